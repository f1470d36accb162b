// XlsxRead.cpp - the spreadsheet application's reader of .xlsx workbooks:
// the zip archive (minizip, from memory) and its XML parts (expat), as far as
// the application keeps them: sheets, shared and inline strings, numbers and
// Booleans, merged areas, number formats, fonts, fills, borders,
// alignments, row heights, column widths and protection.
//
// The reader takes files from anywhere, so it trusts nothing in them: the
// archive, every part it inflates, the total it inflates, the depth of the
// XML, the number of cells and the length of texts are bounded, document
// type declarations (and so entity expansion) are refused, and every
// index a part gives (shared strings, styles, cell references) is checked.
// A file that breaks a rule is refused as a whole with a message that names
// the part and the fault; nothing of it is half-loaded.
#include "SheetModel.h"

#include <expat.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "HostFormat.h"
#include "HostOle.h"
#include "HostPath.h"
#include "HostText.h"

namespace host::sheet {

namespace {

constexpr std::size_t kMaxFileBytes = 64u << 20;   // the archive
// XmlPart::run passes a part's size to expat as an int, so this limit must stay below 2 GB. It is
// also tested before each block is appended, so an entry that inflates without end stops here and
// not at the end of memory.
constexpr std::size_t kMaxPartBytes = 64u << 20;   // one inflated part
constexpr std::size_t kMaxTotalBytes = 256u << 20; // all inflated parts
// What the parts may inflate to, for the archive's size: a reader's work
// follows what it inflates, and workbooks compress about ten to one, so a
// file that inflates far more than that would take far longer than its size
// lets anybody expect (seconds for each of its kilobytes).
constexpr std::size_t kInflatePerByte = 64;
// Small files get this much whatever their size, because 64 times a few kilobytes would refuse
// ordinary workbooks whose repetitive XML compresses very well.
constexpr std::size_t kInflateFloor = 8u << 20;
constexpr std::size_t kMaxEntries = 10000;
constexpr std::size_t kMaxCells = 1u << 20; // a whole column of cells
constexpr std::size_t kMaxMerges = 1u << 20;
constexpr std::size_t kMaxStrings = 2000000;
// The 64th open element is accepted and the 65th stops the parse.
constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxSheets = 1024;
// The limit applies separately to the fonts, the fills, the borders and the cell formats, not to
// their sum.
constexpr std::size_t kMaxStyles = 65536;

// Every refusal that readXlsxBytes words from a ReadError begins with this text, and readXlsx
// finds the place to insert the path by comparing against it. A message that should name the file
// must keep this beginning.
const wchar_t* const kBadFormat = L"파일 형식이 틀립니다";

// Carries a refusal from wherever a rule is broken up to readXlsxBytes, which turns it into the
// caller's message. Inside an expat callback it must not travel further than the callback, since
// expat is C code; XmlPart catches it there and throws again after the parse.
struct ReadError {
    std::wstring detail;
};

[[noreturn]] void fail(const std::wstring& detail)
{
    throw ReadError{detail};
}

// The code page 65001 is UTF-8. The conversion is the lossy one, so damaged names or texts from
// the file still give something to show in a message.
std::wstring widen(std::string_view utf8)
{
    return hostBytesToWideLossy(65001, utf8);
}

// The length of UTF-8 text in UTF-16 units, as the application counts a
// cell's text.
std::size_t utf16Units(const std::string& utf8)
{
    std::size_t n = 0;
    // Continuation bytes (10xxxxxx) count nothing, a lead byte of F0 or above counts two for a
    // surrogate pair, and other bytes count one. A Hangul syllable of three bytes gives 1, and an
    // emoji of four bytes gives 2.
    for (unsigned char b : utf8)
        n += (b & 0xC0) != 0x80 ? (b >= 0xF0 ? 2 : 1) : 0;
    return n;
}

// ---------------------------------------------------------------------------
// The archive, read from memory.

struct MemFile {
    const unsigned char* data;
    std::size_t size;
    // Stays between 0 and size: memRead advances by no more than what is left and memSeek refuses
    // to pass the end. The subtraction in memRead depends on that, as the values are unsigned.
    std::size_t pos = 0;
};

voidpf ZCALLBACK memOpen(voidpf opaque, const void*, int)
{
    // There is no file to open. The opaque pointer set in Archive's constructor is the MemFile
    // itself, and it comes back as the stream that the other callbacks receive. The name minizip
    // passes is ignored.
    auto* f = static_cast<MemFile*>(opaque);
    f->pos = 0;
    return f;
}
uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* f = static_cast<MemFile*>(stream);
    // A read across the end is cut short, not refused: with 10 bytes left and 64 asked for, 10 are
    // copied and 10 returned, and minizip sees the short count.
    std::size_t n = std::min<std::size_t>(size, f->size - f->pos);
    // With nothing to copy, the data pointer may be null (an empty file), and memcpy must not be
    // given a null pointer even for zero bytes.
    if (n)
        std::memcpy(buf, f->data + f->pos, n);
    f->pos += n;
    return uLong(n);
}
uLong ZCALLBACK memWrite(voidpf, voidpf, const void*, uLong)
{
    // The archive is opened for reading, so a write reports that no bytes were taken.
    return 0;
}
ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream)
{
    return static_cast<MemFile*>(stream)->pos;
}
long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* f = static_cast<MemFile*>(stream);
    ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                    : origin == ZLIB_FILEFUNC_SEEK_CUR ? f->pos
                                                       : f->size;
    // Offsets come from the archive's own directory and are unsigned. The first test rejects huge
    // ones before the addition, which could otherwise wrap round to a small number and pass. With
    // size 100 and position 40, a move of 70 from the current position gives 110 and is refused; a
    // move to exactly 100 is allowed.
    if (offset > f->size || base + offset > f->size)
        return -1;
    f->pos = std::size_t(base + offset);
    return 0;
}
int ZCALLBACK memClose(voidpf, voidpf)
{
    // The bytes belong to the caller, so there is nothing to release.
    return 0;
}
int ZCALLBACK memError(voidpf, voidpf)
{
    return 0;
}

// Opens the zip over the caller's bytes without copying them, so those bytes must outlive the
// object. Parts are inflated one at a time by read, and one budget runs across all the calls.
class Archive {
public:
    // The budget is 64 times the archive's size, held between the floor and the overall limit. A
    // file of 100 KB gets the floor of 8 MB, one of 1 MB gets 64 MB, and one of 10 MB is held to
    // 256 MB.
    Archive(const void* data, std::size_t size)
        : mFile{static_cast<const unsigned char*>(data), size},
          mBudget(std::min(kMaxTotalBytes, std::max(kInflateFloor, size * kInflatePerByte)))
    {
        zlib_filefunc64_def io{};
        io.zopen64_file = memOpen;
        io.zread_file = memRead;
        io.zwrite_file = memWrite;
        io.ztell64_file = memTell;
        io.zseek64_file = memSeek;
        io.zclose_file = memClose;
        io.zerror_file = memError;
        // minizip keeps this address for as long as the archive is open, so mFile must not move.
        // That is one reason why copying the class is deleted; the other is that two copies would
        // close the same handle.
        io.opaque = &mFile;
        // The name is a mere label, since memOpen ignores it.
        mZip = unzOpen2_64("memory", &io);
        if (!mZip)
            fail(L"not a zip archive");
        unz_global_info64 info{};
        if (unzGetGlobalInfo64(mZip, &info) != UNZ_OK || info.number_entry > kMaxEntries)
            fail(L"the archive's directory is damaged or too large");
    }
    ~Archive()
    {
        if (mZip)
            unzClose(mZip);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // The inflated part, or false when the archive has no such entry.
    // Names are matched with letter case ignored, as the format allows.
    bool read(const std::string& name, std::string* out)
    {
        // A missing entry is an answer, not a fault, because some parts are optional. The output
        // string is then left as it was, so a caller that reuses one buffer must test the result
        // before it looks at the text.
        if (unzLocateFile(mZip, name.c_str(), 2 /* case-insensitive */) != UNZ_OK)
            return false;
        if (unzOpenCurrentFile(mZip) != UNZ_OK)
            fail(widen(name) + L": the entry cannot be opened (encrypted or damaged)");
        out->clear();
        char buf[65536];
        for (;;) {
            // Returns the number of bytes inflated, 0 at the end of the entry and a negative
            // number on damaged data. The size the directory declares is not consulted, so the
            // limits below work on what really comes out.
            int n = unzReadCurrentFile(mZip, buf, sizeof(buf));
            if (n < 0) {
                unzCloseCurrentFile(mZip);
                fail(widen(name) + L": the compressed data is damaged");
            }
            if (n == 0)
                break;
            if (out->size() + std::size_t(n) > kMaxPartBytes) {
                unzCloseCurrentFile(mZip);
                fail(widen(name) + L": the part is larger than a workbook part may be");
            }
            // Counted before the block is kept. A part read twice, as when two sheets name the
            // same target, is charged twice, because the work is done twice.
            if (mTotal + std::size_t(n) > mBudget) {
                unzCloseCurrentFile(mZip);
                fail(widen(name) + hostFormat(L": the parts inflate to more than %d times the "
                                              L"file's size, more than a workbook needs and "
                                              L"more than can be read in reasonable time",
                                              int(kInflatePerByte)));
            }
            out->append(buf, std::size_t(n));
            mTotal += std::size_t(n);
        }
        // The checksum is checked on close.
        if (unzCloseCurrentFile(mZip) != UNZ_OK)
            fail(widen(name) + L": the part's checksum is wrong");
        return true;
    }

private:
    MemFile mFile;
    unzFile mZip = nullptr;
    std::size_t mBudget;
    std::size_t mTotal = 0;
};

// ---------------------------------------------------------------------------
// XML: a parser that hands each element's local name and attributes and
// the text inside it to the part's handlers.

struct Attrs {
    const XML_Char** list;
    // Looks a name up without its namespace prefix, so "id" finds "r:id" whatever prefix the file
    // chose. Namespace declarations are passed over: otherwise a lookup of "r" could return the
    // value of "xmlns:r". The result is null when the attribute is absent, and it points into
    // expat's memory, so it must be copied before the callback ends.
    const char* get(const char* name) const
    {
        // expat gives names and values in turn, ended by a null pointer, hence the step of two.
        for (const XML_Char** a = list; a && *a; a += 2) {
            const char* n = a[0];
            const char* colon = std::strchr(n, ':');
            if (std::strcmp(colon ? colon + 1 : n, name) == 0 &&
                !(colon && std::strncmp(n, "xmlns", 5) == 0))
                return a[1];
        }
        return nullptr;
    }
};

// Drives expat over a whole part and keeps C++ exceptions out of it. A handler reports a fault by
// throwing ReadError; the callback stores it in mError and stops the parser, and run throws it
// again, with the part's name, once the parser is freed.
class XmlPart {
public:
    using Start = std::function<void(std::string_view name, const Attrs& attrs)>;
    using End = std::function<void(std::string_view name, const std::string& text)>;

    static void parse(const std::string& partName, const std::string& xml, Start start, End end)
    {
        XmlPart p(partName, std::move(start), std::move(end));
        p.run(xml);
    }

private:
    XmlPart(const std::string& name, Start start, End end)
        : mName(name), mStart(std::move(start)), mEnd(std::move(end))
    {
    }
    void run(const std::string& xml)
    {
        // This parser does not process namespaces, so names arrive with their prefixes as written,
        // and local and Attrs::get strip them.
        XML_Parser parser = XML_ParserCreate("UTF-8");
        if (!parser)
            throw std::bad_alloc();
        mParser = parser;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, onStart, onEnd);
        XML_SetCharacterDataHandler(parser, onText);
        XML_SetStartDoctypeDeclHandler(parser, onDoctype);
        // The whole part goes in as one final piece, so an element left open at the end is
        // reported as an error and not taken as input still to come.
        XML_Status st = XML_Parse(parser, xml.data(), int(xml.size()), 1);
        std::wstring why;
        // When a handler stopped the parse, expat reports only that it was aborted, so the stored
        // reason takes precedence. Line number and error code have to be fetched before the parser
        // is freed.
        if (mError.empty() && st != XML_STATUS_OK)
            why = hostFormat(L"XML error at line %d: %s", int(XML_GetCurrentLineNumber(parser)),
                             widen(XML_ErrorString(XML_GetErrorCode(parser))));
        XML_ParserFree(parser);
        if (!mError.empty())
            fail(widen(mName) + L": " + mError);
        if (!why.empty())
            fail(widen(mName) + L": " + why);
    }
    void stop(const std::wstring& why)
    {
        // The first fault is the one the user should see; later ones are often only its
        // consequences.
        if (mError.empty())
            mError = why;
        // XML_FALSE makes the stop final. expat may still deliver a callback or two afterwards,
        // such as the end of an empty element, which is why onStart and onEnd return at once when
        // mError is set.
        XML_StopParser(mParser, XML_FALSE);
    }
    static std::string_view local(const char* name)
    {
        const char* colon = std::strrchr(name, ':');
        return colon ? colon + 1 : name;
    }
    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attrs)
    {
        auto* p = static_cast<XmlPart*>(self);
        if (!p->mError.empty())
            return;
        if (++p->mDepth > kMaxDepth)
            return p->stop(L"the XML is nested too deeply");
        // Text is collected since the latest tag, not for the whole element: in "ab<x/>cd" the
        // handler for the outer element's end receives "cd". That suits the parts read here, whose
        // values stand in elements without children.
        p->mText.clear();
        try {
            p->mStart(local(name), Attrs{attrs});
        } catch (const ReadError& e) {
            p->stop(e.detail);
        }
    }
    static void XMLCALL onEnd(void* self, const XML_Char* name)
    {
        auto* p = static_cast<XmlPart*>(self);
        if (!p->mError.empty())
            return;
        --p->mDepth;
        try {
            p->mEnd(local(name), p->mText);
        } catch (const ReadError& e) {
            p->stop(e.detail);
        }
        p->mText.clear();
    }
    static void XMLCALL onText(void* self, const XML_Char* s, int len)
    {
        auto* p = static_cast<XmlPart*>(self);
        // A cap in bytes while text is still arriving, as expat may deliver one text in many
        // pieces. A UTF-16 unit needs at most three bytes of UTF-8, so four per unit refuses
        // nothing that would fit a cell; the exact count is made later with utf16Units.
        if (p->mText.size() + std::size_t(len) > kMaxCellText * 4)
            return p->stop(L"a text is longer than a cell may hold");
        p->mText.append(s, std::size_t(len));
    }
    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int)
    {
        // The parse ends at the start of the declaration, before any entity in it can be defined.
        static_cast<XmlPart*>(self)->stop(L"document type declarations are not allowed");
    }

    std::string mName;
    Start mStart;
    End mEnd;
    XML_Parser mParser = nullptr;
    int mDepth = 0;
    // Shared by all levels of nesting, and cleared at each start and end tag.
    std::string mText;
    std::wstring mError;
};

// ---------------------------------------------------------------------------
// Values.

bool parseLong(const char* s, long lo, long hi, long* out)
{
    // Takes a whole decimal number between lo and hi, both included. Null, empty text, trailing
    // characters ("12a") and values out of range give false and leave the output untouched, which
    // callers rely on to keep a default. A number too big for long comes back from strtol as its
    // limit and fails the range test, provided the caller's bounds are narrower than long.
    if (!s || !*s)
        return false;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (*end || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

bool parseDouble(const char* s, double* out)
{
    if (!s || !*s)
        return false;
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // Trailing spaces are tolerated, while strtod itself skips leading ones.
    while (*end == ' ')
        ++end;
    // Text such as "1e999" becomes infinity and "nan" parses as well, so both are refused here,
    // and cells and sizes receive finite numbers. On failure the output keeps its value.
    if (*end || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool truthy(const char* s)
{
    // The two spellings XML Schema has for true. Anything else, a missing attribute included,
    // counts as false.
    return s && (std::strcmp(s, "1") == 0 || std::strcmp(s, "true") == 0);
}

// "B3" to row and column, as a file writes a cell's place (capitals, no
// "$", both parts); false for anything else.
bool parseRef(std::string_view s, int* row, int* col)
{
    if (s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string_view::npos)
        return false;
    int r = 0, c = 0;
    // A zero row or column means the text did not name both, so it is no cell.
    if (!parseCorner(s, &r, &c) || r == 0 || c == 0)
        return false;
    *row = r;
    *col = c;
    return true;
}

// Accepts one cell or two corners in any order and gives an area whose first corner is the upper
// left one: "C5:A2" becomes rows 2 to 5 and columns 1 to 3. A second colon ends up in the text for
// the second corner, where parseRef refuses it.
bool parseRange(std::string_view s, Area* a)
{
    std::size_t colon = s.find(':');
    int r1, c1, r2, c2;
    if (colon == std::string_view::npos) {
        if (!parseRef(s, &r1, &c1))
            return false;
        *a = Area{r1, c1, r1, c1};
        return true;
    }
    if (!parseRef(s.substr(0, colon), &r1, &c1) || !parseRef(s.substr(colon + 1), &r2, &c2))
        return false;
    *a = Area{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
    return true;
}

// "FFRRGGBB" to 0xBBGGRR; false for anything else.
bool parseRgb(const char* s, long* out)
{
    if (!s)
        return false;
    std::size_t n = std::strlen(s);
    // Eight digits carry alpha first, which is dropped by the masks below; six digits have none.
    if (n != 8 && n != 6)
        return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(s, &end, 16);
    if (*end)
        return false;
    // The file writes red first and the application keeps red in the lowest byte, so "FFFF0000"
    // becomes 0x0000FF.
    long r = long((v >> 16) & 0xFF), g = long((v >> 8) & 0xFF), b = long(v & 0xFF);
    *out = (b << 16) | (g << 8) | r;
    return true;
}

// The first colours of the application's palette, by index.
const long kPalette[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00,
                         0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};

int colorIndexOf(long bgr)
{
    // Indexes count from 1, so pure red, 0x0000FF at position 2, gives 3. A colour outside these
    // eight has no index here and becomes automatic.
    for (int i = 0; i < 8; ++i)
        if (kPalette[i] == bgr)
            return i + 1;
    return kAutomatic;
}

// A missing style or "none" gives the default Border, and the colour is then dropped. Names are
// looked up in the table from borderNames; one that is not there refuses the file, unlike an
// unknown alignment, which falls back to the default.
Border borderOf(const char* style, int colorIndex)
{
    Border b;
    if (!style || std::strcmp(style, "none") == 0)
        return b;
    std::size_t n;
    const BorderName* names = borderNames(&n);
    for (std::size_t i = 0; i < n; ++i)
        if (std::strcmp(style, names[i].name) == 0) {
            b.lineStyle = names[i].lineStyle;
            b.weight = names[i].weight;
            b.colorIndex = colorIndex;
            return b;
        }
    fail(L"unknown border style \"" + widen(style) + L"\"");
}

// An absent or unknown name gives general alignment and does not refuse the file.
int hAlignOf(const char* s)
{
    if (!s)
        return kGeneral;
    static const std::pair<const char*, int> rows[] = {{"general", kGeneral},
                                                       {"left", kLeft},
                                                       {"center", kCenter},
                                                       {"right", kRight},
                                                       {"fill", kFill},
                                                       {"justify", kJustify},
                                                       {"centerContinuous", kCenterAcross},
                                                       {"distributed", kDistributed}};
    for (const auto& [n, v] : rows)
        if (std::strcmp(s, n) == 0)
            return v;
    return kGeneral;
}

// As for the horizontal names, but the fallback is the bottom, which is the format's default for
// cells.
int vAlignOf(const char* s)
{
    if (!s)
        return kBottom;
    static const std::pair<const char*, int> rows[] = {{"top", kTop},
                                                       {"center", kCenter},
                                                       {"bottom", kBottom},
                                                       {"justify", kJustify},
                                                       {"distributed", kDistributed}};
    for (const auto& [n, v] : rows)
        if (std::strcmp(s, n) == 0)
            return v;
    return kBottom;
}

// ---------------------------------------------------------------------------
// The parts.

struct FontDef {
    // These values stay in force for whatever a font element leaves out or gives in a form the
    // reader does not take, such as a theme colour in place of an rgb value.
    std::wstring name = L"Calibri";
    double size = 11;
    long color = 0;
    bool bold = false, italic = false;
};
struct FillDef {
    int pattern = kNone;
    // Minus one means that no rgb colour was given, and it passes into the cell style as it is. No
    // parsed colour can be negative.
    long color = -1;
};
struct BorderDef {
    // Indexed by EdgeLeft, EdgeRight, EdgeTop and EdgeBottom, the same order as the edges of
    // Style, so readStyles can copy them by position.
    Border edges[4];
};

// The tables of the styles part in file order, because formats refer to fonts, fills and borders
// by position and cells refer to xfs the same way. Dropping or reordering an entry would shift
// every reference after it.
struct Styles {
    std::map<long, std::wstring> numFmts;
    std::vector<FontDef> fonts;
    std::vector<FillDef> fills;
    std::vector<BorderDef> borders;
    std::vector<Style> xfs;
};

Styles readStyles(const std::string& xml)
{
    Styles st;
    // Tells apart elements that share a name: an xf under cellStyleXfs or a font under dxfs must
    // not be added to the tables that cells index. Those two sections are therefore tracked
    // although nothing is read from them.
    std::string section; // fonts, fills, borders, cellXfs
    // The edge whose element is open, or -1 outside one. Its style and colour wait here until the
    // end tag, since the colour is a child element that comes after the style.
    int edge = -1;
    std::string edgeStyle;
    long edgeColor = -1;
    XmlPart::parse(
        "xl/styles.xml", xml,
        [&](std::string_view n, const Attrs& a) {
            if (n == "numFmt") {
                long id;
                const char* code = a.get("formatCode");
                if (!parseLong(a.get("numFmtId"), 0, 100000, &id) || !code)
                    fail(L"a number format without its id or code");
                // Number formats have to be known before the cellXfs section, because each xf
                // resolves its format code at once. The same holds for fonts, fills and borders,
                // and the schema puts all of them earlier in the part.
                st.numFmts[id] = widen(code);
            } else if (n == "fonts" || n == "fills" || n == "borders" || n == "cellXfs" ||
                       n == "cellStyleXfs" || n == "dxfs") {
                section = std::string(n);
            } else if (section == "fonts") {
                if (n == "font") {
                    if (st.fonts.size() >= kMaxStyles)
                        fail(L"too many fonts");
                    st.fonts.emplace_back();
                } else if (!st.fonts.empty()) {
                    FontDef& f = st.fonts.back();
                    if (n == "name" && a.get("val"))
                        f.name = widen(a.get("val"));
                    else if (n == "sz")
                        parseDouble(a.get("val"), &f.size);
                    else if (n == "b")
                        f.bold = !a.get("val") || truthy(a.get("val"));
                    else if (n == "i")
                        f.italic = !a.get("val") || truthy(a.get("val"));
                    else if (n == "color")
                        parseRgb(a.get("rgb"), &f.color);
                }
            } else if (section == "fills") {
                if (n == "fill") {
                    if (st.fills.size() >= kMaxStyles)
                        fail(L"too many fills");
                    st.fills.emplace_back();
                } else if (!st.fills.empty()) {
                    FillDef& f = st.fills.back();
                    if (n == "patternFill") {
                        const char* t = a.get("patternType");
                        // A pattern missing or "none" is no fill. Names not listed here are shown
                        // as solid, so the cell still appears filled.
                        f.pattern = !t || std::strcmp(t, "none") == 0 ? kNone
                                    : std::strcmp(t, "solid") == 0    ? kSolid
                                    : std::strcmp(t, "gray125") == 0  ? 17
                                    : std::strcmp(t, "gray0625") == 0 ? 18
                                                                      : kSolid;
                    } else if (n == "fgColor") {
                        parseRgb(a.get("rgb"), &f.color);
                    }
                }
            } else if (section == "borders") {
                if (n == "border") {
                    if (st.borders.size() >= kMaxStyles)
                        fail(L"too many borders");
                    st.borders.emplace_back();
                } else if (!st.borders.empty()) {
                    // Any other element, such as the color inside an edge, keeps the current
                    // value. For a diagonal the value is still -1, so its colour is ignored.
                    edge = n == "left" || n == "start"  ? EdgeLeft
                           : n == "right" || n == "end" ? EdgeRight
                           : n == "top"                 ? EdgeTop
                           : n == "bottom"              ? EdgeBottom
                                                        : edge;
                    if (n == "left" || n == "start" || n == "right" || n == "end" || n == "top" ||
                        n == "bottom") {
                        const char* s = a.get("style");
                        edgeStyle = s ? s : "";
                        edgeColor = -1;
                    } else if (n == "color" && edge >= 0) {
                        long c;
                        if (parseRgb(a.get("rgb"), &c))
                            edgeColor = c;
                    }
                }
            } else if (section == "cellXfs") {
                if (n == "xf") {
                    if (st.xfs.size() >= kMaxStyles)
                        fail(L"too many cell formats");
                    Style s;
                    long id = 0;
                    if (a.get("numFmtId") && !parseLong(a.get("numFmtId"), 0, 100000, &id))
                        fail(L"a cell format with a bad number format id");
                    // A code defined in the file takes precedence over the built-in one with the
                    // same number. When neither gives a code, the format falls back to General.
                    auto custom = st.numFmts.find(id);
                    s.numberFormat =
                        custom != st.numFmts.end() ? custom->second : builtinNumberFormat(id);
                    if (s.numberFormat.empty())
                        s.numberFormat = L"General";
                    // A reference left out means entry 0. One that is given must exist, even when
                    // the table is empty: fontId="0" without any fonts is refused. The empty tests
                    // further down cover the case where neither table nor reference is there.
                    long font = 0, fill = 0, border = 0;
                    if (a.get("fontId") && (!parseLong(a.get("fontId"), 0, 1 << 20, &font) ||
                                            std::size_t(font) >= st.fonts.size()))
                        fail(L"a cell format names a font that does not exist");
                    if (a.get("fillId") && (!parseLong(a.get("fillId"), 0, 1 << 20, &fill) ||
                                            std::size_t(fill) >= st.fills.size()))
                        fail(L"a cell format names a fill that does not exist");
                    if (a.get("borderId") && (!parseLong(a.get("borderId"), 0, 1 << 20, &border) ||
                                              std::size_t(border) >= st.borders.size()))
                        fail(L"a cell format names a border that does not exist");
                    if (!st.fonts.empty()) {
                        const FontDef& f = st.fonts[std::size_t(font)];
                        s.fontName = f.name;
                        s.fontSize = f.size;
                        s.fontColor = f.color;
                        s.bold = f.bold;
                        s.italic = f.italic;
                    }
                    if (!st.fills.empty()) {
                        s.pattern = st.fills[std::size_t(fill)].pattern;
                        s.fillColor = st.fills[std::size_t(fill)].color;
                    }
                    if (!st.borders.empty())
                        for (int e = 0; e < 4; ++e)
                            s.edges[e] = st.borders[std::size_t(border)].edges[e];
                    // Stored at the start tag, before its children are seen, so that the alignment
                    // element that follows can amend the last entry.
                    st.xfs.push_back(s);
                } else if (n == "alignment" && !st.xfs.empty()) {
                    Style& s = st.xfs.back();
                    s.hAlign = hAlignOf(a.get("horizontal"));
                    s.vAlign = vAlignOf(a.get("vertical"));
                    s.wrap = truthy(a.get("wrapText"));
                }
            }
        },
        [&](std::string_view n, const std::string&) {
            // The edge is complete here, its color child having been read. A colour that is
            // missing or has no rgb value left edgeColor at -1 and becomes automatic.
            if (section == "borders" && edge >= 0 &&
                (n == "left" || n == "start" || n == "right" || n == "end" || n == "top" ||
                 n == "bottom")) {
                if (!st.borders.empty())
                    st.borders.back().edges[edge] =
                        borderOf(edgeStyle.empty() ? nullptr : edgeStyle.c_str(),
                                 edgeColor < 0 ? kAutomatic : colorIndexOf(edgeColor));
                edge = -1;
            }
            if (n == "fonts" || n == "fills" || n == "borders" || n == "cellXfs" ||
                n == "cellStyleXfs" || n == "dxfs")
                section.clear();
        });
    return st;
}

// Cells name these strings by position, so each si element adds exactly one entry, even when it is
// empty. Text split over formatted runs is joined: runs "ab" and "cd" give "abcd", and the
// formatting of the runs is dropped.
std::vector<std::string> readSharedStrings(const std::string& xml)
{
    std::vector<std::string> out;
    std::string current;
    bool inSi = false, inRunProps = false;
    XmlPart::parse(
        "xl/sharedStrings.xml", xml,
        [&](std::string_view n, const Attrs&) {
            if (n == "si") {
                if (out.size() >= kMaxStrings)
                    fail(L"too many shared strings");
                inSi = true;
                current.clear();
            } else if (n == "rPh") {
                inRunProps = true; // phonetic runs are not part of the text
            }
        },
        [&](std::string_view n, const std::string& text) {
            if (n == "t" && inSi && !inRunProps) {
                current += text;
                // Each run passed the limit in onText alone, but many runs could still build up a
                // huge string, so the sum is tested as it grows. The end of the si element makes
                // the exact count.
                if (current.size() > kMaxCellText * 4)
                    fail(L"a shared string is longer than a cell may hold");
            } else if (n == "rPh") {
                inRunProps = false;
            } else if (n == "si") {
                if (utf16Units(current) > kMaxCellText)
                    fail(L"a shared string is longer than a cell may hold");
                out.push_back(current);
                inSi = false;
            }
        });
    return out;
}

// Relationship ids to targets, resolved against the part's folder.
std::map<std::string, std::string> readRels(const std::string& partName, const std::string& xml,
                                            const std::string& folder)
{
    std::map<std::string, std::string> rels;
    XmlPart::parse(
        partName, xml,
        [&](std::string_view n, const Attrs& a) {
            if (n != "Relationship")
                return;
            const char* id = a.get("Id");
            const char* target = a.get("Target");
            if (!id || !target)
                return;
            std::string t = target;
            // A leading slash means the archive's root, as zip entries are named without one;
            // other targets are relative to the folder. With the folder "xl/",
            // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "../a.xml" becomes
            // "a.xml".
            if (!t.empty() && t[0] == '/')
                t = t.substr(1);
            else
                t = folder + t;
            // Resolve "../" against the folder.
            std::vector<std::string> parts;
            std::size_t start = 0;
            while (start <= t.size()) {
                std::size_t slash = t.find('/', start);
                std::string piece =
                    t.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                if (piece == "..") {
                    // More ".." than there are folders stay at the root, so the result is still a
                    // plain entry name.
                    if (!parts.empty())
                        parts.pop_back();
                } else if (!piece.empty() && piece != ".") {
                    parts.push_back(piece);
                }
                if (slash == std::string::npos)
                    break;
                start = slash + 1;
            }
            std::string joined;
            for (const std::string& p : parts)
                joined += (joined.empty() ? "" : "/") + p;
            // An id that occurs twice keeps its last target.
            rels[id] = joined;
        },
        [](std::string_view, const std::string&) {});
    return rels;
}

void readSheet(const std::string& partName, const std::string& xml,
               const std::vector<std::string>& strings, const Styles& styles, Sheet& sheet,
               std::size_t& cellTotal)
{
    // row is 0 until the first row element, which is how a cell outside a row is noticed. nextCol
    // is the place of a cell written without a reference.
    int row = 0, col = 0, nextCol = 1;
    std::string type;
    long styleIndex = 0;
    std::string value, inlineText;
    bool inInline = false;
    // Collected during the parse and handed over together after it, because overlaps are judged
    // over the whole set.
    std::vector<Area> merges;
    // The sheet's numbers of the file's formats and shared strings, made as
    // the cells first use them.
    constexpr std::uint32_t kUnset = 0xFFFFFFFFu;
    // Maps a format's position in the file to its number in this sheet. Formats that no cell uses
    // never enter the sheet, and each one used is interned once instead of being compared again
    // for every cell.
    std::vector<std::uint32_t> sheetStyle(styles.xfs.size(), kUnset);
    std::vector<std::uint32_t> sheetText(strings.size(), kUnset);
    XmlPart::parse(
        partName, xml,
        [&](std::string_view n, const Attrs& a) {
            if (n == "sheetFormatPr") {
                double h;
                // Sizes out of range are ignored and the default stays, here and for single rows
                // and columns; only bad positions refuse the file.
                if (parseDouble(a.get("defaultRowHeight"), &h) && h > 0 && h <= 409)
                    sheet.defaultRowHeight = h;
                double w;
                if (parseDouble(a.get("defaultColWidth"), &w) && w > 0 && w <= 255)
                    sheet.defaultColWidth = w;
            } else if (n == "col") {
                long lo, hi;
                double w;
                if (!parseLong(a.get("min"), 1, kMaxCols, &lo) ||
                    !parseLong(a.get("max"), lo, kMaxCols, &hi))
                    fail(L"a column entry with bad bounds");
                if (parseDouble(a.get("width"), &w) && w >= 0 && w <= 255) {
                    // The file holds the width with the default font's
                    // padding (5 pixels at 7 a character); the application
                    // shows and takes it without.
                    double pixels = std::floor(w * 7 + 0.5);
                    // A width of 9.14 gives 64 pixels and shows as (64 - 5) / 7 = 8.43. Under 12
                    // pixels, which is one character with its padding, the width shrinks in
                    // proportion to zero: a width of 1 is 7 pixels and shows as 0.58. Both
                    // formulas give 1 at 12 pixels, so there is no jump.
                    double shown = pixels >= 12 ? (pixels - 5) / 7 : pixels / 12;
                    sheet.setColWidth(int(lo), int(hi), std::round(shown * 100) / 100);
                }
            } else if (n == "row") {
                long r;
                if (a.get("r")) {
                    if (!parseLong(a.get("r"), 1, kMaxRows, &r))
                        fail(L"a row with a bad number");
                } else {
                    // A row without a number follows the one before it, and the first is row 1.
                    r = row + 1;
                    if (r > kMaxRows)
                        fail(L"too many rows");
                }
                row = int(r);
                nextCol = 1;
                double h;
                if (parseDouble(a.get("ht"), &h) && h >= 0 && h <= 409)
                    sheet.rows[row].height = h;
            } else if (n == "c") {
                if (row == 0)
                    fail(L"a cell outside a row");
                const char* ref = a.get("r");
                // A cell without a reference stands right of the previous one: after C2 comes D2.
                // A reference must name the row it is written in. The column limit is tested
                // afterwards because a position counted up this way can run past the last column.
                int r = row, c = nextCol;
                if (ref && (!parseRef(ref, &r, &c) || r != row))
                    fail(L"a cell with a bad reference \"" + widen(ref) + L"\"");
                if (c > kMaxCols)
                    fail(L"a cell beyond the last column");
                col = c;
                nextCol = c + 1;
                type = a.get("t") ? a.get("t") : "n";
                styleIndex = 0;
                // The format number has to exist, except that 0 is allowed when the file has no
                // cell formats at all; the end handler tests for that empty table before it
                // indexes.
                if (a.get("s") && (!parseLong(a.get("s"), 0, 1 << 20, &styleIndex) ||
                                   (std::size_t(styleIndex) >= styles.xfs.size() &&
                                    !(styleIndex == 0 && styles.xfs.empty()))))
                    fail(L"a cell names a format that does not exist");
                // A cell may come without a value, and it must not inherit that of the cell before
                // it.
                value.clear();
                inlineText.clear();
            } else if (n == "is") {
                inInline = true;
            } else if (n == "mergeCell") {
                Area m;
                if (!a.get("ref") || !parseRange(a.get("ref"), &m))
                    fail(L"a merged area with a bad reference");
                if (merges.size() >= kMaxMerges)
                    fail(L"too many merged areas");
                merges.push_back(m);
            } else if (n == "sheetProtection") {
                sheet.isProtected = truthy(a.get("sheet"));
                const char* pw = a.get("password");
                if (pw)
                    sheet.passwordHash = unsigned(std::strtoul(pw, nullptr, 16)) & 0xFFFF;
            } else if (n == "selection") {
                int r, c;
                // The active cell alone is the selection unless sqref gives a range. A sqref
                // listing several areas contains spaces, which parseRange refuses, so the
                // selection then stays on the active cell.
                if (a.get("activeCell") && parseRef(a.get("activeCell"), &r, &c)) {
                    sheet.activeRow = r;
                    sheet.activeCol = c;
                    sheet.selection = Area{r, c, r, c};
                }
                Area s;
                if (a.get("sqref") && parseRange(a.get("sqref"), &s))
                    sheet.selection = s;
            }
        },
        [&](std::string_view n, const std::string& text) {
            if (n == "v") {
                value = text;
            } else if (n == "t" && inInline) {
                inlineText += text;
            } else if (n == "is") {
                inInline = false;
            } else if (n == "c") {
                // Runs on across all sheets of the workbook, as readArchive passes the same
                // counter each time. Empty cells count too, since reading them costs time.
                if (++cellTotal > kMaxCells)
                    fail(L"more cells than the reader takes");
                std::uint32_t style = 0;
                if (!styles.xfs.empty()) {
                    std::uint32_t& s = sheetStyle[std::size_t(styleIndex)];
                    if (s == kUnset)
                        s = sheet.styles.intern(styles.xfs[std::size_t(styleIndex)]);
                    style = s;
                }
                // A value left empty (a formula whose result another program
                // did not store) leaves the cell empty.
                bool haveValue = !value.empty();
                Value::Kind kind = Value::Empty;
                double number = 0;
                const std::string* literal = nullptr;
                long shared = -1;
                if (type == "s") {
                    if (haveValue) {
                        // Without shared strings the upper bound is -1, so every index is refused.
                        if (!parseLong(value.c_str(), 0, long(strings.size()) - 1, &shared))
                            fail(L"a cell names a shared string that does not exist");
                        kind = Value::Text;
                    }
                } else if (type == "inlineStr") {
                    // An inline string is text even when it is empty, whereas the other types with
                    // an empty value leave the cell empty.
                    kind = Value::Text;
                    // Points at the handler's own buffer, which stays unchanged until the next
                    // cell starts; the text is taken over below.
                    literal = &inlineText;
                } else if (type == "str" || type == "e" || type == "d") {
                    // Formula results, error values and dates are kept as the text the file holds,
                    // so an error such as "#DIV/0!" becomes plain text.
                    if (haveValue) {
                        kind = Value::Text;
                        literal = &value;
                    }
                } else if (type == "b") {
                    if (haveValue) {
                        kind = Value::Boolean;
                        number = truthy(value.c_str()) ? 1 : 0;
                    }
                } else if (type == "n") {
                    if (haveValue) {
                        if (!parseDouble(value.c_str(), &number))
                            fail(L"a number cell holds \"" + widen(value) + L"\"");
                        kind = Value::Number;
                    }
                } else {
                    fail(L"a cell of unknown type \"" + widen(type) + L"\"");
                }
                // Covers inline and formula texts. Shared strings had the same test when their
                // table was read.
                if (literal && utf16Units(*literal) > kMaxCellText)
                    fail(L"a text is longer than a cell may hold");
                // A cell with neither value nor format needs no storage. Erasing matters when the
                // file names the same place twice: the later element counts, even if it is empty.
                if (kind == Value::Empty && style == 0) {
                    sheet.erase(row, col);
                    return;
                }
                Cell& cell = sheet.cells.at(row, col);
                cell.style = style;
                // The first use adds the string to the sheet's pool, and later uses retain that
                // entry, so a text repeated in thousands of cells of a sheet is held there once.
                if (shared >= 0) {
                    std::uint32_t& t = sheetText[std::size_t(shared)];
                    if (t == kUnset) {
                        t = sheet.texts.add(strings[std::size_t(shared)]);
                    } else {
                        sheet.texts.retain(t);
                    }
                    sheet.setPooledText(cell, t);
                } else if (literal) {
                    sheet.setText(cell, *literal);
                } else if (kind != Value::Empty) {
                    sheet.setNumber(cell, number, kind);
                } else {
                    // The cell has a format but no value. Clearing removes what an earlier element
                    // for the same place may have set.
                    sheet.clearValue(cell);
                }
            }
        });
    if (!sheet.merges.addAll(merges))
        fail(L"merged areas overlap");
}

std::shared_ptr<Book> readArchive(Archive& zip)
{
    auto book = std::make_shared<Book>();
    // One buffer for all parts, so the text of one part is gone when the next is read. Each reader
    // below therefore returns copies of what it needs.
    std::string xml;

    // The workbook part, from the package's relationships.
    std::string workbookPart = "xl/workbook.xml";
    // A package without this part falls back to the usual name. Of several targets that fit, the
    // last in the order of their ids is taken.
    if (zip.read("_rels/.rels", &xml))
        for (const auto& [id, target] : readRels("_rels/.rels", xml, ""))
            if (target.size() > 4 && target.compare(target.size() - 4, 4, ".xml") == 0 &&
                target.find("workbook") != std::string::npos)
                workbookPart = target;
    // For "xl/workbook.xml" the folder is "xl/" and the relationships are in
    // "xl/_rels/workbook.xml.rels". Without a slash, rfind gives npos, and adding 1 wraps to 0, so
    // the folder is empty and the whole string is the file name.
    std::string folder = workbookPart.substr(0, workbookPart.rfind('/') + 1);
    std::string relsName =
        folder + "_rels/" + workbookPart.substr(workbookPart.rfind('/') + 1) + ".rels";

    if (!zip.read(workbookPart, &xml))
        fail(L"the archive has no workbook part");
    struct SheetRef {
        std::wstring name;
        std::string rel;
    };
    std::vector<SheetRef> refs;
    long activeTab = 0;
    XmlPart::parse(
        workbookPart, xml,
        [&](std::string_view n, const Attrs& a) {
            if (n == "sheet") {
                if (refs.size() >= kMaxSheets)
                    fail(L"too many sheets");
                const char* name = a.get("name");
                // In the file this is "r:id", the key into the relationships; the sheetId
                // attribute has a different name and is not matched.
                const char* id = a.get("id");
                if (!name || !id)
                    fail(L"a sheet without its name or part");
                refs.push_back({widen(name), id});
            } else if (n == "workbookProtection") {
                book->structureProtected = truthy(a.get("lockStructure"));
                const char* pw = a.get("workbookPassword");
                if (pw)
                    book->passwordHash = unsigned(std::strtoul(pw, nullptr, 16)) & 0xFFFF;
            } else if (n == "workbookView") {
                // A value that is absent or bad leaves the first sheet active.
                parseLong(a.get("activeTab"), 0, kMaxSheets, &activeTab);
            }
        },
        [](std::string_view, const std::string&) {});
    if (refs.empty())
        fail(L"the workbook has no sheets");

    std::map<std::string, std::string> rels;
    if (zip.read(relsName, &xml))
        rels = readRels(relsName, xml, folder);

    // Strings and styles must be loaded before the sheets, whose cells are checked against both
    // tables as they are read. Either part may be absent: the tables then stay empty, and a cell
    // that names a shared string is refused.
    std::vector<std::string> strings;
    if (zip.read(folder + "sharedStrings.xml", &xml))
        strings = readSharedStrings(xml);
    Styles styles;
    if (zip.read(folder + "styles.xml", &xml))
        styles = readStyles(xml);

    std::size_t cellTotal = 0;
    for (const SheetRef& ref : refs) {
        // The order of the sheets is that of the workbook part; the relationships only say where
        // each one is stored.
        auto it = rels.find(ref.rel);
        if (it == rels.end())
            fail(L"the sheet \"" + ref.name + L"\" has no part");
        if (!zip.read(it->second, &xml))
            fail(L"the sheet \"" + ref.name + L"\" is missing from the archive");
        auto sheet = std::make_shared<Sheet>();
        sheet->name = ref.name;
        readSheet(it->second, xml, strings, styles, *sheet, cellTotal);
        book->sheets.push_back(sheet);
    }
    // A tab past the end becomes the last sheet: 5 in a book of three sheets gives 2. There is at
    // least one sheet at this point, so the result is not negative.
    book->activeSheet = int(std::min<long>(activeTab, long(book->sheets.size()) - 1));
    return book;
}

} // namespace

// The border between exceptions and return values: a refusal or lack of memory becomes a null
// result with a message. The book is handed out only when the whole archive was read, so a partly
// filled one is dropped on the way. The error pointer may be null, and it is not written on
// success.
std::shared_ptr<Book> readXlsxBytes(const void* data, std::size_t size, std::wstring* error)
{
    try {
        if (size > kMaxFileBytes)
            fail(L"the file is larger than a workbook may be");
        Archive zip(data, size);
        return readArchive(zip);
    } catch (const ReadError& e) {
        if (error)
            *error = std::wstring(kBadFormat) + L": " + e.detail;
    } catch (const std::bad_alloc&) {
        if (error)
            *error = L"메모리가 부족합니다";
    }
    return nullptr;
}

std::shared_ptr<Book> readXlsx(const std::wstring& path, std::wstring* error)
{
    std::FILE* f = hostOpenFile(path, "rb");
    if (!f) {
        if (error)
            *error = L"파일을 열 수 없습니다: " + path;
        return nullptr;
    }
    std::string bytes;
    char buf[65536];
    bool tooLarge = false;
    for (std::size_t n; (n = std::fread(buf, 1, sizeof(buf), f)) > 0;) {
        // The limit is tested while reading, so a file that is too large costs no more memory than
        // the limit itself, and no size has to be asked for beforehand.
        if (bytes.size() + n > kMaxFileBytes) {
            tooLarge = true;
            break;
        }
        bytes.append(buf, n);
    }
    // fread returns 0 both at the end and on a failure, and only ferror tells them apart; it has
    // to be asked before the file is closed.
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        if (error)
            *error = L"파일을 읽을 수 없습니다: " + path;
        return nullptr;
    }
    if (tooLarge) {
        if (error)
            *error = std::wstring(kBadFormat) + L": " + path +
                     L": the file is larger than a workbook may be";
        return nullptr;
    }
    std::shared_ptr<Book> book = readXlsxBytes(bytes.data(), bytes.size(), error);
    // Name the file in the message.
    std::wstring head = kBadFormat;
    // The remainder after the common beginning starts with ": ", so "head: fault" becomes "head:
    // path: fault". The message about lack of memory does not begin this way and stays as it is.
    if (!book && error && error->compare(0, head.size(), head) == 0)
        *error = head + L": " + path + error->substr(head.size());
    return book;
}

} // namespace host::sheet

bool host::checkWorkbookBytes(const void* data, std::size_t size, std::wstring* error)
{
    std::wstring why;
    // Runs the complete reader and drops the book, so what passes here is what a real load of the
    // same bytes accepts, at the cost of a full read.
    bool ok = sheet::readXlsxBytes(data, size, &why) != nullptr;
    // Written on success too, when it becomes empty, unlike in readXlsxBytes.
    if (error)
        *error = why;
    return ok;
}

// NezFile.cpp - the plain coordinate lists: NEZ (point number, northing,
// easting, elevation, code), its comma-separated form CSV, and ENZ (easting
// before northing); closeNez.
//
// A list may start without point numbers: the first data line decides, its
// first field being a decimal number with a point ("101.5") meaning that the
// numbers are left out and made from the running count. Comment lines ('/'
// or ';' first, "$GIS=") are skipped everywhere; so are blank lines, which
// used to end the reading and silently drop the rest of the file.
#include "PointFileFrame.h"

#include <functional>
#include <map>
#include <new>
#include <string>
#include <string_view>

#include "CatchReport.h"
#include "HostWindow.h"
#include "SiteUtil.h"
#include "ZcEd.h"

namespace {

enum class Axis { NorthFirst, EastFirst };

bool isCommentLine(std::wstring_view line)
{
    if (line.empty())
        return false;
    const wchar_t first = line[0];
    if (first == L'/' || first == L';')
        return true;
    return first == L'$' && line.size() >= 5 && site::equalNoCase(line.substr(0, 5), L"$GIS=");
}

// The code: the rest of the line after the elevation field, up to the first
// '~', without the blanks, tabs and commas around it; at most 127 bytes.
// One pass over a rest that is mostly a short code or nothing.
std::wstring_view codeAfter(std::wstring_view line, std::size_t from)
{
    auto isEdge = [](wchar_t c) {
        return c <= L',' && (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L',');
    };
    std::size_t b = std::wstring_view::npos, e = 0;
    for (std::size_t i = from; i < line.size(); ++i) {
        const wchar_t c = line[i];
        if (c == L'~')
            break;
        if (!isEdge(c)) {
            if (b == std::wstring_view::npos)
                b = i;
            e = i + 1;
        }
    }
    if (b == std::wstring_view::npos)
        return {};
    return site::ansiBytesPrefix(line.substr(b, e - b), 127);
}

bool isDecimalNumber(std::wstring_view text)
{
    return site::isWholeNumber(text) && text.find(L'.') != std::wstring_view::npos;
}

// Whether the first data line of a file leaves the point numbers out: its
// first field is a decimal number with a point ("101.5 2050.25 12.0"). A
// line of four such numbers is a numbered point whose number happens to be
// one ("12.5 100.000 200.000 30.000", as the writer writes it), not three
// coordinates and a numeric code.
bool numbersLeftOut(std::wstring_view line, const std::vector<site::Field>& fields)
{
    if (fields.empty() || !isDecimalNumber(site::fieldText(line, fields[0])))
        return false;
    if (fields.size() < 4)
        return true;
    for (std::size_t k = 1; k < 4; ++k)
        if (!isDecimalNumber(site::fieldText(line, fields[k])))
            return true;
    return false;
}

// The common line read in one pass: the number (when the file has them)
// and the three coordinates separated by blanks, tabs or line feeds, no
// comma among them, each coordinate a plain decimal that ends at such a
// separator or at the line's end. Gives the first c + 3 fields and the
// coordinates exactly as splitFields and readCNumber would; false leaves
// the line to them.
bool readPlainLine(std::wstring_view line, std::size_t c, std::vector<site::Field>& fields,
                   double (&value)[3])
{
    const std::size_t n = line.size();
    fields.clear();
    std::size_t i = 0;
    for (std::size_t k = 0; k < c + 3; ++k) {
        while (i < n && site::isBlankSeparator(line[i]))
            ++i;
        if (i >= n || line[i] == L',')
            return false;
        const std::size_t begin = i;
        if (k < c) {
            while (i < n && !site::isFieldSeparator(line[i]))
                ++i;
            if (i < n && line[i] == L',')
                return false;
        } else {
            std::size_t used = 0;
            if (!site::readPlainDecimal(line.substr(i), value[k - c], used))
                return false;
            i += used;
            if (i < n && !site::isBlankSeparator(line[i]))
                return false;
        }
        fields.push_back({begin, i});
    }
    return true;
}

// The three coordinates of a line that readPlainLine left: fields c to
// c + 2, each a number in range; false when one is missing or is none.
bool readCoordinates(std::wstring_view line, const std::vector<site::Field>& fields, std::size_t c,
                     double (&value)[3])
{
    if (fields.size() < c + 3)
        return false;
    for (std::size_t k = 0; k < 3; ++k) {
        bool finite = false;
        if (fields[c + k].empty())
            return false;
        value[k] = site::readCNumber(site::fieldText(line, fields[c + k]), &finite);
        if (!finite)
            return false;
    }
    return true;
}

PointFileReadResult readCoordinateList(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db,
                                       Axis axis)
{
    site::PointFileReading file(site, db);
    if (!file.open(path, 255)) {
        AfxMessageBox(site::kMsgCannotOpenFile, MB_ICONERROR);
        file.result().status = RTERROR;
        return file.result();
    }
    file.startProgress();
    const bool toList = site::isWorkingDatabase(db);
    site::PointLister lister(site);
    // Open for the whole file; nothing else opens the model space meanwhile.
    site::ModelSpaceAppender space(
        db != nullptr ? db : zcdbHostApplicationServices()->workingDatabase());
    enum class Numbers { Unknown, InFile, Generated } numbers = Numbers::Unknown;
    std::vector<site::Field> fields;
    std::wstring line;
    // The layer of each code met (the empty code's is NOCODE), made once and
    // then set by its id. The key, the code itself, is handed on as the
    // point's code: a line costs no new text for its code or layer.
    struct CodeLayer {
        std::wstring name;
        ZcDbObjectId id;
    };
    std::map<std::wstring, CodeLayer, std::less<>> layers;
    auto lastLayer = layers.end();
    std::wstring number;
    // Made once: a point's creation writes its handle here, and its listing
    // reads the handle and sets the index, nothing else.
    SurvPoint pt;
    bool dataSeen = false;
    enum class Step { Next, Stop };
    auto readPoint = [&]() {
        if (isCommentLine(line))
            return Step::Next;
        double value[3] = {};
        const bool plain = numbers != Numbers::Unknown &&
                           readPlainLine(line, numbers == Numbers::InFile ? 1 : 0, fields, value);
        if (!plain) {
            // The number, three coordinates and what the first line needs to
            // tell whether numbers are left out: the code is read as text.
            site::splitFields(line, fields, 4);
            if (fields.empty())
                return Step::Next;
            if (numbers == Numbers::Unknown)
                numbers = numbersLeftOut(line, fields) ? Numbers::Generated : Numbers::InFile;
        }
        dataSeen = true;
        const std::size_t c = numbers == Numbers::InFile ? 1 : 0;
        if (!plain && !readCoordinates(line, fields, c, value)) {
            file.problem(file.lineNumber(), hostFormat(site::kMsgNoCoordinates, file.lineNumber()));
            return Step::Stop;
        }
        number.clear();
        if (numbers == Numbers::InFile)
            number.assign(site::fieldText(line, fields[0]).substr(0, 15));
        if (number.empty())
            number = std::to_wstring(file.createdCount() + 1);
        const std::wstring_view code = codeAfter(line, fields[c + 2].end);
        const double x = axis == Axis::NorthFirst ? value[1] : value[0];
        const double y = axis == Axis::NorthFirst ? value[0] : value[1];
        const double z = value[2];

        // Points of one code mostly come one after another.
        auto layer = lastLayer;
        if (layer == layers.end() || layer->first != code)
            layer = layers.find(code);
        if (layer == layers.end()) {
            CodeLayer made{code.empty() ? std::wstring(kNoCodeLayer) : site::layerNameFor(code),
                           ZcDbObjectId()};
            // A layer that cannot be made here is made by the creators, which report their own
            // failure; its null id sends them to look for it by name.
            (void)SiteUtil::createLayer(made.name.c_str(), 7, made.id, nullptr, db);
            layer = layers.emplace(std::wstring(code), std::move(made)).first;
        }
        lastLayer = layer;
        ZcDbObjectId id;
        int attrib = 0;
        if (site::createPointOnLayer(site, x, y, z, layer->second.name.c_str(), layer->second.id,
                                     id, attrib, layer->first.c_str(), number.c_str(), pt.handle,
                                     db, &space) != 0) {
            file.problem(file.lineNumber(),
                         hostFormat(site::kMsgCreateFailed, file.createdCount()));
            return Step::Stop;
        }
        file.created();
        if (toList)
            lister.enlist(pt);
        return Step::Next;
    };
    while (file.next(line)) {
        file.updateProgress();
        if (zcedUsrBrk())
            break;
        Step step = Step::Next;
        try {
            step = readPoint();
        } catch (const std::bad_alloc&) {
            file.problem(file.lineNumber(), site::kMsgOutOfMemoryStop);
            AfxMessageBox(site::kMsgOutOfMemoryStop, MB_OK);
            step = Step::Stop;
        } catch (...) {
            qvReportCaught(L"readCoordinateList");
            // Any other failure while one line is handled skips that line.
        }
        if (step == Step::Stop)
            break;
    }
    if (!dataSeen && file.result().error.empty())
        file.problem(0, site::kMsgNoPoints);
    return file.result();
}

} // namespace

// ---------------------------------------------------------------------------
// Readers of the registry.

namespace site {

PointFileReadResult readNezFile(CSiteWork& s, const wchar_t* path, ZcDbDatabase* db)
{
    return readCoordinateList(s, path, db, Axis::NorthFirst);
}

PointFileReadResult readEnzFile(CSiteWork& s, const wchar_t* path, ZcDbDatabase* db)
{
    return readCoordinateList(s, path, db, Axis::EastFirst);
}

namespace {

// Whether the first data line of the head reads as a coordinate line, and
// whether it separates its fields by commas.
bool firstDataLine(std::string_view head, bool& commas)
{
    std::vector<Field> fields;
    for (const std::wstring& line : headLines(head)) {
        if (isCommentLine(line))
            continue;
        splitFields(line, fields);
        if (fields.empty())
            continue;
        commas = line.find(L',') != std::wstring::npos;
        const std::size_t c = numbersLeftOut(line, fields) ? 0 : 1;
        if (fields.size() < c + 3)
            return false;
        for (std::size_t k = c; k < c + 3; ++k)
            if (!isWholeNumber(fieldText(line, fields[k])))
                return false;
        return true;
    }
    return false;
}

} // namespace

PointFileMatch identifyNez(std::string_view head)
{
    bool commas = false;
    return firstDataLine(head, commas) && !commas ? PointFileMatch::Maybe : PointFileMatch::No;
}

PointFileMatch identifyCsv(std::string_view head)
{
    bool commas = false;
    return firstDataLine(head, commas) && commas ? PointFileMatch::Maybe : PointFileMatch::No;
}

PointFileMatch identifyEnz(std::string_view head)
{
    return identifyNez(head);
}

} // namespace site

int CSiteWork::openNez(const wchar_t* path, ZcDbDatabase* db)
{
    return site::readNezFile(*this, path, db).status;
}

int CSiteWork::openEnz(const wchar_t* path, ZcDbDatabase* db)
{
    return site::readEnzFile(*this, path, db).status;
}

void CSiteWork::closeNez()
{
    pointHandles.clear();
    handleToIndex.clear();
    segments.clear();
    breakList.clear();
    pointFileName.Empty();
}

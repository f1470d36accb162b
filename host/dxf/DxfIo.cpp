// DxfIo.cpp - the two-way filer: number formatting, group look-up by
// subclass section, and values checked with the line they came from.
#include "DxfIo.h"
#include "host_drawing/HeaderTable.h"
#include "host_drawing/ShortestReal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <system_error>
#include <utility>

namespace host {

namespace {
// What a spilling sink gathers before it writes: large enough that the
// writes cost nothing, small beside any drawing worth spilling.
constexpr std::size_t kSpillBytes = std::size_t(4) << 20;
constexpr std::size_t kSmallBytes = std::size_t(64) << 10;
// Values up to this long are copied with their code in one piece.
constexpr std::size_t kShortValue = 256;

// The longest code line and number line a group has: "-2147483648\n" for a
// code, 24 characters of a shortest double and its ".0", and the newlines.
constexpr std::size_t kGroupChars = 64;

// The code line at p: right-aligned in three columns, as CAD programs write
// codes. Returns the end.
char* putCode(char* p, int code)
{
    if (code >= 0 && code < 1000) {
        p[0] = code >= 100 ? char('0' + code / 100) : ' ';
        p[1] = code >= 10 ? char('0' + code / 10 % 10) : ' ';
        p[2] = char('0' + code % 10);
        p[3] = '\n';
        return p + 4;
    }
    char* end = std::to_chars(p, p + 12, code).ptr;
    std::size_t n = std::size_t(end - p);
    if (n < 3) { // a negative code of one digit
        std::memmove(p + 3 - n, p, n);
        std::memset(p, ' ', 3 - n);
        end = p + 3;
    }
    *end = '\n';
    return end + 1;
}

// What is not finite is written as 0: a file cannot hold it.
char* putReal(char* p, double v)
{
    return fileReal(p, std::isfinite(v) ? v : 0.0);
}

// Handles as upper-case hexadecimal without leading zeros.
char* putHandle(char* p, std::uint64_t h)
{
    int n = 1;
    for (std::uint64_t rest = h >> 4; rest; rest >>= 4)
        ++n;
    for (int i = n; i-- > 0; h >>= 4)
        p[i] = "0123456789ABCDEF"[h & 15];
    return p + n;
}
} // namespace

TextSink::TextSink(std::string& out, std::ostream* spill)
    : mOut(out), mSpill(spill), mSize(spill ? kSpillBytes : kSmallBytes)
{
    // A sink of a few groups (an entity's text) needs little; a file's
    // sink writes in large pieces, smaller ones when memory is short (the
    // host near its ceiling), so that a drawing still saves.
    for (;;) {
        mBuf.reset(new (std::nothrow) char[mSize]);
        if (mBuf)
            break;
        if (mSize <= kSmallBytes)
            throw std::bad_alloc();
        mSize = std::max(mSize / 4, kSmallBytes);
    }
    mPos = mBuf.get();
    mEnd = mPos + mSize;
}

TextSink::~TextSink()
{
    // Text not passed on is dropped: a sink that ends without finish() ends
    // a write cut short (an exception on its way out), which more work here
    // could only turn into another. The write under way is waited for; its
    // stream outlives the sink.
    if (mSpilling.valid())
        mSpilling.wait();
}

void TextSink::waitForSpill()
{
    if (mSpilling.valid())
        mSpilling.get();
}

void TextSink::pass()
{
    const std::size_t n = std::size_t(mPos - mBuf.get());
    if (!n)
        return;
    if (!mSpill) {
        mOut.append(mBuf.get(), n);
        mPos = mBuf.get();
        return;
    }
    // The copy into the file's pages costs about as much as making the
    // text: done beside it, the save takes the longer of the two.
    waitForSpill();
    if (!mSpare)
        mSpare.reset(new (std::nothrow) char[mSize]);
    if (!mSpare) {
        // No memory for a second buffer: written here, and the one reused.
        mSpill->write(mBuf.get(), std::streamsize(n));
        mPos = mBuf.get();
        return;
    }
    std::swap(mBuf, mSpare);
    mPos = mBuf.get();
    mEnd = mPos + mSize;
    const char* text = mSpare.get();
    std::ostream* spill = mSpill;
    try {
        mSpilling = std::async(std::launch::async,
                               [spill, text, n] { spill->write(text, std::streamsize(n)); });
    } catch (...) {
        // No thread to be had, or no memory for one: written here.
        spill->write(text, std::streamsize(n));
    }
}

void TextSink::finish()
{
    pass();
    waitForSpill();
}

void TextSink::put(std::string_view bytes)
{
    if (std::size_t(mEnd - mPos) < bytes.size()) {
        finish();
        if (std::size_t(mEnd - mPos) < bytes.size()) {
            // Larger than the buffer: straight on.
            if (mSpill)
                mSpill->write(bytes.data(), std::streamsize(bytes.size()));
            else
                mOut.append(bytes);
            return;
        }
    }
    std::memcpy(mPos, bytes.data(), bytes.size());
    mPos += bytes.size();
}

void TextSink::str(int code, std::string_view s)
{
    // A line break inside a value would end the value: written as "^J".
    if (s.size() <= kShortValue) {
        char* p = putCode(room(kGroupChars + kShortValue), code);
        bool plain = true;
        for (char c : s) {
            plain = plain && c != '\n' && c != '\r';
            *p++ = c;
        }
        if (plain) {
            *p++ = '\n';
            mPos = p;
            return;
        }
    }
    mPos = putCode(room(kGroupChars), code);
    if (s.find_first_of("\r\n") == std::string_view::npos) {
        put(s);
    } else {
        for (char c : s) {
            if (c == '\n')
                put("^J");
            else if (c != '\r')
                put(std::string_view(&c, 1));
        }
    }
    put("\n");
}
void TextSink::real(int code, double v)
{
    char* p = putReal(putCode(room(kGroupChars), code), v);
    *p++ = '\n';
    mPos = p;
}
void TextSink::i16(int code, int v)
{
    i32(code, v);
}
void TextSink::i32(int code, long long v)
{
    char* p = putCode(room(kGroupChars), code);
    p = std::to_chars(p, p + 24, v).ptr;
    *p++ = '\n';
    mPos = p;
}
void TextSink::handle(int code, std::uint64_t h)
{
    char* p = putHandle(putCode(room(kGroupChars), code), h);
    *p++ = '\n';
    mPos = p;
}
void TextSink::point(int code, const ZcGePoint3d& p, int dims)
{
    char* q = room(3 * kGroupChars);
    for (int k = 0; k < (dims == 3 ? 3 : 2); ++k) {
        q = putReal(putCode(q, code + 10 * k), p[k]);
        *q++ = '\n';
    }
    mPos = q;
}
void TextSink::raw(int code, const std::string& value)
{
    // A handle kept as another program wrote it ("1f", "01F") is written as
    // the object it names is: readers match handles by their text.
    if (std::uint64_t h = 0; handleCode(code) && parseHandle(value, h)) {
        handle(code, h);
        return;
    }
    mPos = putCode(room(kGroupChars), code);
    put(value);
    put("\n");
}

std::string binaryToHex(const char* buf, int len)
{
    static const char* hex = "0123456789ABCDEF";
    std::string h;
    h.reserve(std::size_t(len > 0 ? len : 0) * 2);
    for (int k = 0; k < len; ++k) {
        auto c = std::uint8_t(buf[k]);
        h += hex[c >> 4];
        h += hex[c & 15];
    }
    return h;
}

void binaryGroups(Sink& s, int code, std::string_view bytes)
{
    forEachBinaryChunk(bytes.size(), [&](std::size_t at, std::size_t n) {
        s.str(code, binaryToHex(bytes.data() + at, int(n)));
    });
}

bool hexToBinary(std::string_view hex, std::string& out)
{
    if (hex.size() % 2)
        return false;
    out.clear();
    auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
    };
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += char(hi << 4 | lo);
    }
    return true;
}

namespace {
struct IoOnDb : Io {
    IoOnDb(Sink* s, DatabaseImpl* d) : Io(s) { setDb(d); }
};
} // namespace

Io* HeaderFiler::var(const char* name)
{
    if (!reading()) {
        mSink->str(9, name);
        mIo = std::make_unique<IoOnDb>(mSink, mDb);
        return mIo.get();
    }
    mAsked.emplace_back(name);
    for (const auto& v : *mVars)
        if (v.first == name) {
            mIo = std::make_unique<Io>(&v.second, mDb);
            mIo->setText(mText);
            return mIo.get();
        }
    return nullptr;
}

bool HeaderFiler::known(const std::string& name) const
{
    return std::find(mAsked.begin(), mAsked.end(), name) != mAsked.end();
}

void HeaderFiler::repaired(int line, std::string message)
{
    if (mRepairs)
        mRepairs->push_back({line, std::move(message)});
}

namespace {
// The line of the group that holds a variable's value (of its first group
// when it lacks that one).
int valueLine(const Io& v, int code)
{
    for (const RawGroup& g : v.groups())
        if (g.code == code)
            return g.line;
    return v.groups().empty() ? 0 : v.groups().front().line;
}
} // namespace

void headerFields(DatabaseImpl& d, HeaderFiler& f)
{
    HeaderVars& h = d.header;
    for (const HeaderVariable& row : headerVariables()) {
        Io* v = f.var(row.name);
        if (!v)
            continue;
        if (row.type == HeaderType::Record) {
            // Names that the file's tables lack leave the default in place.
            ZcDbObjectId read = h.*row.record;
            v->name(row.code, read, d.*row.table, row.defName);
            if (!read.isNull())
                h.*row.record = read;
            continue;
        }
        HeaderNumbers n = row.get(h);
        switch (row.type) {
        case HeaderType::Real:
            v->real(row.code, n[0]);
            break;
        case HeaderType::Short: {
            int i = int(n[0]);
            v->i16(row.code, i);
            n[0] = i;
            break;
        }
        case HeaderType::Point:
        case HeaderType::Point2d: {
            int dims = row.type == HeaderType::Point ? 3 : 2;
            ZcGePoint3d q(n[0], n[1], n[2]);
            v->point(row.code, q, dims);
            n = {q.x, q.y, dims == 3 ? q.z : 0.0};
            break;
        }
        case HeaderType::Record:
            break;
        }
        if (!f.reading())
            continue;
        if (!row.takes(n)) {
            f.repaired(valueLine(*v, row.code),
                       row.refusal(n) + "; read as " + row.valueText(row.def));
            n = row.def;
        }
        row.set(h, n);
    }
}

double stableRadians(double deg)
{
    double r = deg * M_PI / 180.0;
    if (!std::isfinite(r))
        return 0.0;
    for (int i = 0; i < 8 && r * 180.0 / M_PI != deg; ++i)
        r = std::nextafter(r, r * 180.0 / M_PI < deg ? INFINITY : -INFINITY);
    return r;
}

double stableDegrees(double radians)
{
    const double deg = radians * 180.0 / M_PI;
    if (!std::isfinite(deg))
        return deg;
    char buf[32];
    for (int digits = 15; digits <= 16; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, deg);
        const double shorter = std::strtod(buf, nullptr);
        if (stableRadians(shorter) == radians)
            return shorter;
    }
    return deg;
}

// ---------------------------------------------------------------------------
void Io::enterAll()
{
    mUsedP->assign(mGroups->size(), false);
    mBegin = 0;
    mEnd = mGroups->size();
    // Before any subclass marker: the common groups.
    for (std::size_t i = 0; i < mGroups->size(); ++i)
        if ((*mGroups)[i].code == 100) {
            mEnd = i;
            break;
        }
}

void Io::flushKept(int section)
{
    if (!mKept)
        return;
    for (; mKeptPos < mKept->size(); ++mKeptPos) {
        const auto& g = (*mKept)[mKeptPos];
        if (g.code == kSectionMark) {
            if (section >= 0 && std::atoi(g.value.c_str()) > section + mKeptMarkers)
                return;
        } else if (g.code >= 0) {
            mSink->raw(g.code, g.value);
            mKeptMarkers += g.code == 100;
        }
    }
}

std::vector<ZcDbProxyEntity::Group> keptGroups(const Io& io)
{
    std::vector<ZcDbProxyEntity::Group> out;
    int section = 0, tagged = -1;
    const std::vector<std::size_t>& implied = io.impliedMarkers();
    std::string room;
    for (std::size_t i = 0; i < io.groups().size(); ++i) {
        const RawGroup& g = io.groups()[i];
        section += int(std::count(implied.begin(), implied.end(), i));
        if (!io.used(i)) {
            if (section != tagged) {
                out.push_back({kSectionMark, std::to_string(section)});
                tagged = section;
            }
            out.push_back(
                {g.code, std::string(io.text() ? io.text()->utf8(g.value, room) : g.value)});
        }
        if (g.code == 100)
            ++section;
    }
    return out;
}

bool Io::keptFollows(int code) const
{
    if (!mKept)
        return false;
    for (std::size_t k = mKeptPos; k < mKept->size(); ++k) {
        const auto& g = (*mKept)[k];
        // Reading stops at the next marker, and at an embedded object.
        if (g.code == kSectionMark ? std::atoi(g.value.c_str()) > mSection + mKeptMarkers
                                   : g.code == 100 || g.code == 101)
            return false;
        if (g.code == code)
            return true;
    }
    return false;
}

void Io::subclass(const char* name)
{
    if (!reading()) {
        flushKept(mSection++);
        mSink->str(100, name);
        return;
    }
    // The section runs from the marker to the next marker, or to an
    // embedded object (101), whose groups are another object's: a column
    // count there is no field of this one.
    const auto& g = *mGroups;
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (g[i].code == 100 && g[i].value == name && !used(i)) {
            take(i);
            mBegin = i + 1;
            mEnd = g.size();
            for (std::size_t k = i + 1; k < g.size(); ++k)
                if (g[k].code == 100 || g[k].code == 101) {
                    mEnd = k;
                    break;
                }
            return;
        }
    }
    // Files of the oldest format have no markers at all: every group is in
    // the one section. R13 and R14 writers leave out some markers and write
    // the groups on in the section before: while groups of that section are
    // left, or no marker follows, they are this section's. A marker of
    // another name in its place, with nothing left before it, is damage;
    // reading on would give an object of defaults.
    // The error points at the marker that is there instead, when one is.
    bool leftBefore = false;
    for (std::size_t i = mBegin; i < mEnd && !leftBefore; ++i)
        leftBefore = g[i].code != 100 && !used(i);
    bool markers = false, markerFollows = false;
    for (std::size_t i = 0; i < g.size(); ++i)
        if (g[i].code == 100) {
            markers = true;
            markerFollows = markerFollows || i >= mEnd;
        }
    if (markers && (leftBefore || !markerFollows)) {
        std::size_t from = mBegin;
        while (from < mEnd && used(from))
            ++from;
        mImplied.push_back(from);
        return;
    }
    // The common marker of table records holds no groups of its own.
    if (markers && std::string_view(name) == "AcDbSymbolTableRecord") {
        mImplied.push_back(mEnd);
        mBegin = mEnd;
        return;
    }
    long at = -1;
    for (std::size_t i = 0; i < g.size(); ++i)
        if (g[i].code == 100 && (at < 0 || (!used(i) && used(std::size_t(at)))))
            at = long(i);
    if (at >= 0)
        fail(std::size_t(at), "subclass marker '" + std::string(name) + "' missing");
    // A file without markers (R12): every group is the object's own, and one
    // the fields do not take is written back in the last section, the
    // type's own, not before the markers, where readers take it for the
    // head's.
    mImplied.push_back(0);
    mBegin = 0;
    mEnd = g.size();
}

long Io::find(int code)
{
    for (std::size_t i = mBegin; i < mEnd; ++i)
        if ((*mGroups)[i].code == code && !used(i))
            return long(i);
    return -1;
}

long Io::findLastOfAll(int code) const
{
    for (std::size_t i = mGroups->size(); i-- > 0;)
        if ((*mGroups)[i].code == code && !used(i))
            return long(i);
    return -1;
}

std::pair<std::size_t, std::size_t> Io::enterSectionOf(std::size_t i)
{
    const std::pair<std::size_t, std::size_t> before{mBegin, mEnd};
    const std::vector<RawGroup>& g = *mGroups;
    std::size_t b = i, e = i + 1;
    while (b > 0 && g[b - 1].code != 100)
        --b;
    while (e < g.size() && g[e].code != 100)
        ++e;
    mBegin = b;
    mEnd = e;
    return before;
}

void Io::fail(std::size_t i, const std::string& msg) const
{
    throw ReadError(i < mGroups->size() ? (*mGroups)[i].line : 0, msg);
}

namespace {
std::string quoted(std::string_view v)
{
    return "'" + std::string(v.substr(0, 40)) + "'";
}
std::string_view trimmed(std::string_view v)
{
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
    return v;
}
// A number as the standard library reads it: some writers put a plus sign
// before a positive one ("+0.25"), which it does not take.
std::string_view withoutPlus(std::string_view v)
{
    if (v.size() > 1 && v.front() == '+' && (unsigned(v[1] - '0') < 10 || v[1] == '.'))
        v.remove_prefix(1);
    return v;
}
} // namespace

bool parseHandle(std::string_view t, std::uint64_t& h)
{
    return parseHandleText(t, h);
}

bool handleCode(int c)
{
    return c == 5 || c == 105 || referenceCode(c);
}

namespace {
// The value of a real written as drawings write them (an optional minus,
// at most 19 digits with or without a point, an optional exponent) when
// its digits make an integer of at most 2^53 and its power of ten is
// within 10^22: both are then doubles exactly, and one correctly rounded
// multiplication or division of the two gives the double nearest the text,
// bit for bit what std::from_chars gives. False for any other text, which
// std::from_chars reads (or refuses).
bool exactReal(std::string_view s, double& out)
{
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = s.data();
    const char* const end = p + s.size();
    const bool minus = p < end && *p == '-';
    p += minus;
    std::uint64_t digits = 0;
    int count = 0, fraction = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (unsigned(*p - '0') < 10) {
            if (++count > 19)
                return false;
            digits = digits * 10 + unsigned(*p - '0');
            fraction += point;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (count == 0 || digits > (std::uint64_t(1) << 53))
        return false;
    int exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool down = p < end && *p == '-';
        p += p < end && (*p == '-' || *p == '+');
        const char* first = p;
        for (; p < end && p - first < 4 && unsigned(*p - '0') < 10; ++p)
            exponent = exponent * 10 + (*p - '0');
        if (p == first)
            return false;
        exponent = down ? -exponent : exponent;
    }
    if (p != end)
        return false;
    exponent -= fraction;
    if (exponent < -22 || exponent > 22)
        return false;
    double v = double(digits);
    v = exponent < 0 ? v / kTens[-exponent] : v * kTens[exponent];
    out = minus ? -v : v;
    return true;
}
} // namespace

double Io::realAt(std::size_t i) const
{
    std::string_view s = withoutPlus(trimmed((*mGroups)[i].value));
    double v = 0;
    if (exactReal(s, v))
        return v;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        fail(i, "invalid number " + quoted((*mGroups)[i].value) + " for group code " +
                    std::to_string((*mGroups)[i].code));
    return v;
}

long long Io::intAt(std::size_t i) const
{
    std::string_view s = withoutPlus(trimmed((*mGroups)[i].value));
    long long v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Some writers give an integer the form of a real without a fraction
    // ("1.0", "3."): the same number.
    if (r.ec == std::errc() && r.ptr < s.data() + s.size() && *r.ptr == '.')
        for (++r.ptr; r.ptr < s.data() + s.size() && *r.ptr == '0';)
            ++r.ptr;
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        fail(i, "invalid integer " + quoted((*mGroups)[i].value) + " for group code " +
                    std::to_string((*mGroups)[i].code));
    return v;
}

std::uint64_t Io::handleAt(std::size_t i) const
{
    std::uint64_t h = 0;
    if (!parseHandle((*mGroups)[i].value, h))
        fail(i, "invalid handle " + quoted((*mGroups)[i].value));
    return h;
}

std::wstring Io::textAt(std::size_t i) const
{
    std::wstring s = strAt(i);
    std::wstring out;
    out.reserve(s.size());
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k] == L'^' && k + 1 < s.size() && s[k + 1] == L'J') {
            out += L'\n';
            ++k;
        } else {
            out += s[k];
        }
    }
    return out;
}

void Io::str(int code, std::wstring& v)
{
    if (!reading()) {
        mSink->str(code, toUtf8(v));
        return;
    }
    long i = find(code);
    if (i < 0)
        return;
    take(std::size_t(i));
    v = textAt(std::size_t(i));
}
void Io::strOpt(int code, std::wstring& v, const std::wstring& def)
{
    if (!reading() && v == def && !keptFollows(code))
        return;
    str(code, v);
}
void Io::real(int code, double& v)
{
    if (!reading()) {
        mSink->real(code, v);
        return;
    }
    long i = find(code);
    if (i >= 0) {
        take(std::size_t(i));
        v = realAt(std::size_t(i));
    }
}
void Io::realOpt(int code, double& v, double def)
{
    if (!reading() && v == def && !keptFollows(code))
        return;
    real(code, v);
}
void Io::angle(int code, double& v)
{
    if (!reading()) {
        mSink->real(code, stableDegrees(v));
        return;
    }
    long i = find(code);
    if (i >= 0) {
        take(std::size_t(i));
        v = stableRadians(realAt(std::size_t(i)));
    }
}
void Io::angleOpt(int code, double& v, double def)
{
    if (!reading() && v == def && !keptFollows(code))
        return;
    angle(code, v);
}
void Io::i16(int code, int& v)
{
    if (!reading()) {
        mSink->i16(code, v);
        return;
    }
    long i = find(code);
    if (i >= 0) {
        take(std::size_t(i));
        long long x = intAt(std::size_t(i));
        if (x < -32768 || x > 32767)
            fail(std::size_t(i),
                 "16-bit value out of range for group code " + std::to_string(code));
        v = int(x);
    }
}
void Io::i16Opt(int code, int& v, int def)
{
    if (!reading() && v == def && !keptFollows(code))
        return;
    i16(code, v);
}
void Io::checkRange(int code, int v, int lo, int hi)
{
    if (!reading() || (v >= lo && v <= hi))
        return;
    std::size_t at = mBegin;
    for (std::size_t i = 0; i < mGroups->size(); ++i)
        if ((*mGroups)[i].code == code && used(i))
            at = i;
    fail(at, "invalid value " + std::to_string(v) + " for group code " + std::to_string(code));
}

void Io::i32(int code, long long& v)
{
    if (!reading()) {
        mSink->i32(code, v);
        return;
    }
    long i = find(code);
    if (i >= 0) {
        take(std::size_t(i));
        v = intAt(std::size_t(i));
    }
}
void Io::point(int code, ZcGePoint3d& p, int dims)
{
    if (!reading()) {
        mSink->point(code, p, dims);
        return;
    }
    long i = find(code);
    if (i < 0 && mZeroCoordinates && find(code + 10) >= 0) {
        // Its x left out: 0, and the y that stands first leads the point.
        p.x = 0.0;
        i = find(code + 10);
        take(std::size_t(i));
        p.y = realAt(std::size_t(i));
        std::size_t j = std::size_t(i) + 1;
        if (dims > 2 && j < mEnd && at(j).code == code + 20) {
            take(j);
            p.z = realAt(j);
        }
        return;
    }
    if (i < 0)
        return;
    take(std::size_t(i));
    p.x = realAt(std::size_t(i));
    // The y and z groups follow their x.
    std::size_t j = std::size_t(i) + 1;
    for (int k = 1; k < dims; ++k) {
        if (j < mEnd && at(j).code == code + 10 * k) {
            take(j);
            p[k] = realAt(j++);
        } else if (k == 1 && mZeroCoordinates) {
            p.y = 0.0;
        } else if (k == 1) {
            fail(std::size_t(i), "point group " + std::to_string(code) + " without its y");
        }
    }
}
void Io::pointOpt(int code, ZcGePoint3d& p, const ZcGePoint3d& def)
{
    if (!reading() && p.x == def.x && p.y == def.y && p.z == def.z && !keptFollows(code) &&
        !keptFollows(code + 10) && !keptFollows(code + 20))
        return;
    point(code, p);
}
void Io::normal(ZcGeVector3d& n)
{
    ZcGePoint3d p(n.x, n.y, n.z);
    pointOpt(210, p, ZcGePoint3d(0, 0, 1));
    n.set(p.x, p.y, p.z);
}
void Io::ref(int code, ZcDbObjectId& id)
{
    if (!reading()) {
        mSink->handle(code, id.handle().value());
        return;
    }
    long i = find(code);
    if (i < 0)
        return;
    take(std::size_t(i));
    std::uint64_t h = handleAt(std::size_t(i));
    id = h ? ZcDbObjectId(mDb->slotForHandle(h, true)) : ZcDbObjectId();
}
void Io::name(int code, ZcDbObjectId& id, const ZcDbObjectId& table, const std::wstring& def)
{
    if (!reading()) {
        auto* r = mDb ? mDb->object<ZcDbSymbolTableRecord>(id)
                      : (id.slot() && id.slot()->obj ? ZcDbSymbolTableRecord::cast(id.slot()->obj)
                                                     : nullptr);
        mSink->str(code, toUtf8(r ? r->name() : def));
        return;
    }
    nameAt(find(code), id, table, def);
}

void Io::nameAt(long i, ZcDbObjectId& id, const ZcDbObjectId& table, const std::wstring& def)
{
    std::string fallback;
    std::string_view n;
    int line = 0;
    if (i >= 0) {
        take(std::size_t(i));
        n = (*mGroups)[std::size_t(i)].value;
        line = (*mGroups)[std::size_t(i)].line;
    } else {
        fallback = toUtf8(def);
        n = fallback;
    }
    // An empty name the file gives is the resolver's to judge; one the file
    // leaves out, without a default, names nothing.
    if (n.empty() && (!mResolve || i < 0))
        return;
    id = mResolve ? mResolve(table, n, def, line)
                  : mDb->findRecord(table, mText && i >= 0 ? mText->wide(n) : fromUtf8(n));
}

bool validRecordName(const std::wstring& name)
{
    return !name.empty() && name.size() <= 255 &&
           name.find_first_of(L"<>/\\\":;?|,=`") == std::wstring::npos &&
           name.find(L'*', 1) == std::wstring::npos;
}

} // namespace host

// QVTypes.h - the small value records that every library and plug-in of the
// suite passes to the others: a survey point, a segment between two survey
// points, a polyline vertex, the generic four-number record, a plane point,
// an entry of the feature-code table, the options of a point annotation and
// the curve-information record.
//
// The records are plain values, copied member by member, without virtual
// functions; everything here is inline so that each library carries the same
// code. Texts are UTF-16 wide characters in fixed arrays: a text longer than
// its array is cut to the array's width less one, and the last element is
// always the terminator. Handles are entity handles written as upper-case
// hexadecimal text of at most 16 characters.
#ifndef UTIL_QVTYPES_H
#define UTIL_QVTYPES_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The no-elevation value (bit pattern 0xC353B8B5B5056E17): what the terrain
// model's elevation queries answer outside the model, and "unset" for the
// slope and section code. Callers compare it exactly.
inline constexpr double kNoValue = -2.2204460492503132e+16;

namespace qv::text {

// Copies text into a fixed array of N characters, cutting it to N - 1
// characters; a null text gives the empty text.
template <std::size_t N> inline void copyText(wchar_t (&to)[N], const wchar_t* from)
{
    std::size_t i = 0;
    if (from)
        for (; i + 1 < N && from[i] != L'\0'; ++i)
            to[i] = from[i];
    to[i] = L'\0';
}

// Exact equality of two texts (letter case counts).
inline bool sameText(const wchar_t* a, const wchar_t* b)
{
    for (; *a != L'\0' && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// The one case fold of the suite's names and keys: the ASCII letters A to Z
// become a to z and every other character (Hangul among them) stays, so that
// no answer depends on the locale.
template <class Char> constexpr Char foldCase(Char c)
{
    return (c >= Char('A') && c <= Char('Z')) ? Char(c - Char('A') + Char('a')) : c;
}

// Equality under foldCase, for texts of known length, wide and 8-bit: every
// case-insensitive comparison of the suite's names and keys is this one.
template <class Char>
bool sameTextNoCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
}

inline bool sameTextNoCase(std::wstring_view a, std::wstring_view b)
{
    return sameTextNoCase<wchar_t>(a, b);
}

inline bool sameTextNoCase(std::string_view a, std::string_view b)
{
    return sameTextNoCase<char>(a, b);
}

// The same for texts ended by a zero, where a null pointer reads as the
// empty text.
inline bool sameTextNoCase(const wchar_t* a, const wchar_t* b)
{
    return sameTextNoCase(std::wstring_view(a ? a : L""), std::wstring_view(b ? b : L""));
}

// Whether text begins with prefix under foldCase.
inline bool startsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() && sameTextNoCase(text.substr(0, prefix.size()), prefix);
}

inline bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && sameTextNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace qv::text

// One survey point as read from, and written to, a survey POINT entity.
struct SurvPoint {
    int index = 0;            // position in the survey database's point list; -1 when not listed
    wchar_t handle[17] = {};  // handle text of the POINT entity
    wchar_t code[33] = {};    // feature code; two codes may be joined by "+"
    wchar_t pointNo[16] = {}; // point number (the point's name)
    int attrib = 0;           // attribute bits (0x1, 0x2, 0x4, 0x8, 0x80, 0x100)
    double x = 0.0;           // easting
    double y = 0.0;           // northing
    double z = 0.0;           // elevation

    SurvPoint() = default;
    // As set() from the other point, then its index.
    SurvPoint(const SurvPoint& other)
    {
        set(other.x, other.y, other.z, other.pointNo, other.code, other.attrib, other.handle);
        index = other.index;
    }
    SurvPoint& operator=(const SurvPoint& other) = default;

    // Copies position, point number, code, attribute word and handle; null
    // texts give empty texts. index is left as it was.
    void set(double px, double py, double pz, const wchar_t* number, const wchar_t* pointCode,
             int attributes, const wchar_t* pointHandle)
    {
        x = px;
        y = py;
        z = pz;
        qv::text::copyText(pointNo, number);
        qv::text::copyText(code, pointCode);
        attrib = attributes;
        qv::text::copyText(handle, pointHandle);
    }

    // 1 when the indices are equal, x, y and z each differ by at most 1e-6,
    // code and point number are equal ignoring case and the handles are
    // equal exactly; else 0.
    int operator==(const SurvPoint& o) const
    {
        return index == o.index && std::fabs(x - o.x) <= 1e-6 && std::fabs(y - o.y) <= 1e-6 &&
               std::fabs(z - o.z) <= 1e-6 && qv::text::sameTextNoCase(code, o.code) &&
               qv::text::sameTextNoCase(pointNo, o.pointNo) && qv::text::sameText(handle, o.handle);
    }
    // Ordered by x, then by y.
    int operator<(const SurvPoint& o) const { return x < o.x || (x == o.x && y < o.y); }
};

// One segment: a LINE entity between two survey points.
struct ConnectData {
    wchar_t lineHandle[17] = {}; // handle text of the segment LINE
    wchar_t pt1Handle[17] = {};  // survey point at the segment's start
    wchar_t pt2Handle[17] = {};  // survey point at its end
    bool brk = false;            // the segment is a break line of the terrain model

    ConnectData() = default;
    ConnectData(const ConnectData& other) = default;
    ConnectData& operator=(const ConnectData& other) = default;

    // The search key of the segment list: each pair of handles is compared
    // (exactly) only when both texts are non-empty, so an empty handle on
    // either side matches any handle; brk is not compared. 1 when no
    // compared pair differs.
    int operator==(const ConnectData& o) const
    {
        auto pairMatches = [](const wchar_t* a, const wchar_t* b) {
            return a[0] == L'\0' || b[0] == L'\0' || qv::text::sameText(a, b);
        };
        return pairMatches(lineHandle, o.lineHandle) && pairMatches(pt1Handle, o.pt1Handle) &&
               pairMatches(pt2Handle, o.pt2Handle);
    }
};

// One polyline vertex. z is the polyline's elevation at the vertex (writers
// of polylines take the first vertex's z as the elevation); bulge is the
// tangent of a quarter of the included angle of the arc segment that starts
// here, positive counter-clockwise, 0 for a straight segment.
struct TPolyVertex {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double bulge = 0.0;

    TPolyVertex() = default;
    TPolyVertex(double px, double py, double pz = 0.0, double b = 0.0)
        : x(px), y(py), z(pz), bulge(b)
    {
    }
    TPolyVertex(const TPolyVertex& other) = default;
    TPolyVertex& operator=(const TPolyVertex& other) = default;

    // 1 when x and y each differ by at most 1e-6 and the bulges by at most
    // 1e-5; the elevation is not compared.
    int operator==(const TPolyVertex& o) const
    {
        return std::fabs(x - o.x) <= 1e-6 && std::fabs(y - o.y) <= 1e-6 &&
               std::fabs(bulge - o.bulge) <= 1e-5;
    }
};

// Four reals, an integer and a 64-bit value, ordered by the first two reals.
// In crossing lists (a section line against segments or contours): station
// (plan distance from the line's start), elevation, x and y of the crossing;
// in the grid-line lists of tables: x and y of the first end, x and y of the
// second. tag and ref are 0 unless the producer sets them.
struct DP4 {
    double first = 0.0;
    double second = 0.0;
    double third = 0.0;
    double fourth = 0.0;
    int tag = 0;
    std::int64_t ref = 0;

    DP4() = default;
    DP4(double a, double b, double c, double d, int t = 0, std::int64_t r = 0)
        : first(a), second(b), third(c), fourth(d), tag(t), ref(r)
    {
    }

    // Ordered by first, then by second.
    int operator<(const DP4& o) const
    {
        return first < o.first || (first == o.first && second < o.second);
    }
    // 1 when first differs from v by less than 1e-4.
    int operator==(double v) const { return std::fabs(first - v) < 1e-4; }
};

// A plane point.
struct DPoint {
    double x = 0.0;
    double y = 0.0;
};

// One entry of the feature-code table. Default construction empties the
// texts and sets every number to 0 (the table reader applies its own
// defaults when an entry starts in the file).
struct CCodeTemplate {
    wchar_t code[33] = {};
    wchar_t symbol[33] = {};
    wchar_t description[33] = {};
    int eleMark = 0;
    int symbolMark = 0;
    int lining = 0;
    double interval = 0.0;
    double scaleX = 0.0;
    double scaleY = 0.0;
    double rotate = 0.0; // packed degrees-minutes-seconds
    int closing = 0;
    double lineOffset = 0.0;
    double symbolWidth = 0.0;
    int color = 0;
    wchar_t linetype[33] = {};

    CCodeTemplate() = default;
    CCodeTemplate(const CCodeTemplate& other) = default;
    CCodeTemplate& operator=(const CCodeTemplate& other) = default;
};

// The options and the subject of one point annotation.
struct PtAnnotParm {
    int reserved = 0; // not read by any operation
    int showNorth = 0;
    int showEast = 0;
    int showElev = 0;
    int showElevMark = 0;
    int showCode = 0;
    int showPointNo = 0;
    int showSymbol = 0;
    int showSerial = 0;
    int coordDecimals = 0;
    int elevDecimals = 0;
    double textHeight = 0.0;
    wchar_t spareName[33] = {}; // not read by any operation
    wchar_t symbolName[33] = {};
    double symbolScaleX = 0.0;
    double symbolScaleY = 0.0;
    double symbolScaleZ = 0.0;
    SurvPoint point;
    double symbolRotation = 0.0; // degrees

    PtAnnotParm() = default;
    PtAnnotParm(const PtAnnotParm& other) = default;
    PtAnnotParm& operator=(const PtAnnotParm& other) = default;
};

// A pointer and five values; declared with the shared types, used by no
// operation beyond construction and assignment.
struct BatCurvInfo {
    void* ptr = nullptr;
    double value1 = 0.0;
    unsigned char flag1 = 0;
    double value2 = 0.0;
    unsigned char flag2 = 0;
    double value3 = 0.0;
};

#endif // UTIL_QVTYPES_H

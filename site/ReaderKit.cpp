// ReaderKit.cpp - what the instrument and collector readers share beside
// their frame (see ReaderKit.h).
#include "ReaderKit.h"

#include <cmath>

#include "HostTextFile.h"
#include "PlainNumber.h"
#include "Trigo2W.h"
#include "Utf8Text.h"

namespace site::kit {

// ---- Text ---------------------------------------------------------------------

std::string_view column(std::string_view line, std::size_t a, std::size_t b)
{
    // Position 0 is refused because a - 1 would wrap round. For "ABCDEFG", a = 3 and b = 5 take
    // substr(2, 3), which is "CDE"; a b past the end is cut by substr.
    if (a == 0 || b < a || a > line.size())
        return {};
    return line.substr(a - 1, b - a + 1);
}

std::string_view columnFrom(std::string_view line, std::size_t a)
{
    if (a == 0 || a > line.size())
        return {};
    return line.substr(a - 1);
}

std::string_view trim(std::string_view text)
{
    const std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return {};
    // This search cannot fail, since a character that is neither blank nor tab was found above.
    const std::size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

bool isBlank(std::string_view text)
{
    return trim(text).empty();
}

std::vector<std::string_view> splitKeep(std::string_view line, char sep)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(sep, start);
        if (at == std::string_view::npos) {
            // The rest after the last separator is a field even when empty: "A,,B," gives "A", "",
            // "B", "", and an empty line gives one empty field.
            out.push_back(line.substr(start));
            return out;
        }
        out.push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

std::vector<std::string_view> splitRuns(std::string_view line, std::string_view separators)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        // Skips the run before a field, so separators at the start or end of the line add nothing.
        i = line.find_first_not_of(separators, i);
        if (i == std::string_view::npos)
            break;
        std::size_t e = line.find_first_of(separators, i);
        if (e == std::string_view::npos)
            e = line.size();
        out.push_back(line.substr(i, e - i));
        i = e;
    }
    return out;
}

// ---- Numbers --------------------------------------------------------------------

bool isNumber(std::string_view field)
{
    double value = 0.0;
    return qv::text::readPlainNumber(field, value);
}

// ---- Head of a file -------------------------------------------------------------

std::vector<std::string_view> headLines(std::string_view head, std::string& storage)
{
    // A head of kIdentifyBytes was cut from a longer file.
    const bool cut = head.size() >= kIdentifyBytes;
    // The mark is removed after the length was compared; the other way round, a cut head with a
    // mark would seem complete.
    if (head.starts_with(qv::text::kUtf8ByteOrderMark))
        head.remove_prefix(qv::text::kUtf8ByteOrderMark.size());
    // The returned lines are views into storage, so the caller must keep it alive and unchanged
    // while using them.
    storage = hostTextModeDecode(head);
    std::vector<std::string_view> lines;
    const std::string_view text(storage);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos && cut)
            break;
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// ---- Direction-only observations ----------------------------------------------

void DirectionSeries::queue(const std::wstring& reference, DirectionShot shot)
{
    // While the series is open the reference passed in is ignored; place() closes it, and the next
    // shot then fixes a new one.
    if (!mOpen) {
        mOpen = true;
        mReference = reference;
        mShots.clear();
    }
    mShots.push_back(std::move(shot));
}

bool DirectionSeries::readReference(CSiteWork& site, SurvPoint& ref) const
{
    return !mReference.empty() && site.getPointData(CString(mReference), ref) == 0;
}

DirectionSeries::Spot DirectionSeries::spot(const SurvPoint& ref, bool haveRef, double x0,
                                            double y0, double x, double y, double z,
                                            const DirectionShot& shot) const
{
    Spot s;
    // Neither ok nor missed is set, which is how place() tells a missing reference from a line of
    // sight that misses.
    if (!haveRef)
        return s;
    // The test below is written negated so that a NaN distance is refused as well.
    const double d2 = Dist2(x, y, ref.x, ref.y);
    // A closing point on the reference point leaves no chord to divide.
    if (!(d2 > 1e-9)) {
        s.missed = true;
        return s;
    }
    const double md = AZMToMD(shot.azimuth * kPi / 180.0);
    double px = 0, py = 0;
    if (LinePassALine(ref.x, ref.y, x, y, x0, y0, md, px, py) == 0) {
        s.missed = true;
        return s;
    }
    const double d1 = Dist2(px, py, ref.x, ref.y);
    s.ok = std::isfinite(px) && std::isfinite(py);
    s.missed = !s.ok;
    s.x = px;
    s.y = py;
    // Elevation goes in proportion along the chord: with ref.z = 10, z = 14 and d1 / d2 = 0.25 the
    // point gets 11. The check on d2 above keeps this division from zero.
    s.z = ref.z + (z - ref.z) * d1 / d2;
    return s;
}

} // namespace site::kit

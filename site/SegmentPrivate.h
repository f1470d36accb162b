// SegmentPrivate.h - helpers shared by the picking, segment, segment
// collection and code connection sources of the site-work library: the
// survey points that lie at a position, and the layer of a segment.
#ifndef SITE_SEGMENTPRIVATE_H
#define SITE_SEGMENTPRIVATE_H

#include <cwchar>
#include <string>
#include <vector>

#include "CSiteWork.h"
#include "ExtentsView.h"
#include "HeldSelectionSet.h"
#include "HostRbChain.h"
#include "SitePrivate.h"
#include "ZcDbObjects.h"
#include "ZcEd.h"

namespace site {

// Distance in plan within which a picked position names a survey point.
inline constexpr double kPickTolerance = 0.001;

// The survey points whose plan distance from pt is at most kPickTolerance,
// found in the pick window around pt, leaving out points marked attrPurge
// or attrPurge2: the nearest first, points at equal distance in the order
// the host selected them. Empty when there is none.
std::vector<SurvPoint> pointsAt(CSiteWork& site, const double pt[3]);

// Of the points pointsAt gave, the one a segment end should name: the
// nearest, but among the points coincident with it (closer than 1e-8, the
// duplicate check's distance) one that the triangulation keeps, when there
// is one, so that a segment is not tied to the twin left out of it.
const SurvPoint& preferredPoint(const std::vector<SurvPoint>& candidates);

// The parts of a code joined by "+", empty parts left out ("W+F" gives W
// and F; a code without "+" gives itself).
inline std::vector<std::wstring> codeParts(std::wstring_view code)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= code.size()) {
        std::size_t plus = code.find(L'+', start);
        if (plus == std::wstring_view::npos)
            plus = code.size();
        if (plus > start)
            parts.emplace_back(code.substr(start, plus - start));
        start = plus + 1;
    }
    return parts;
}

// Handle texts compared as the lists store them: the first 16 characters,
// exactly.
inline bool sameHandle(const wchar_t* a, const wchar_t* b)
{
    return std::wcsncmp(a, b, 16) == 0;
}

// Makes sure the working database has the layer of a segment: a missing one
// is created with the colour and linetype of the code's table entry (an
// empty linetype stays CONTINUOUS), or colour 7 and CONTINUOUS without
// entry. 0, or the host's status.
[[nodiscard]] int ensureSegmentLayer(CSiteWork& site, const wchar_t* layer, const wchar_t* code,
                                     ZcDbObjectId& layerId);

// Shows the stop for want of memory.
void reportOutOfMemoryStop();

// Takes the segment from the point named from to the point named to (in
// that order, as the list holds it) away: its line from the drawing, its
// entry from the segment list and its copy from the break lines. Nothing
// happens when there is no such segment or its line cannot be erased.
void removeSegment(CSiteWork& site, const wchar_t* from, const wchar_t* to);

// The segment block of a line: the application app's extended data, or the
// older application's where it has none (null where neither is there).
host::RbChain segmentXData(const ZcDbLine& line, const wchar_t* app);

} // namespace site

#endif // SITE_SEGMENTPRIVATE_H

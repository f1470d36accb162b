// DtmInput.cpp - filling the terrain model before a triangulation: its
// points, from the survey database or from plain values, and its break
// segments, from survey segments or from index pairs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "CDtm.h"
#include "CProgressBar.h"
#include "CSiteWork.h"
#include "DtmPrivate.h"

namespace {

// Points that never take part in the triangulation nor in break lines.
constexpr int kUnusableFlags = attrNoTin | attrPurge | attrPurge2;

// The progress window of a walk through the survey database's handles,
// shown for more than 10,000: before handle i it stands at i * 100 / count,
// set only when that percentage rises, so that a million handles cost a
// hundred moves and a walk begun again never takes the window back.
class HandleWalkBar {
public:
    explicit HandleWalkBar(int count) : mCount(count)
    {
        if (count > 10000)
            mBar = std::make_unique<CProgressBar>(1, 100, 1);
    }
    void before(int i)
    {
        if (!mBar)
            return;
        const int percent = static_cast<int>(static_cast<long long>(i) * 100 / mCount);
        if (percent <= mShown)
            return;
        mShown = percent;
        mBar->SetPos(percent);
    }

private:
    int mCount;
    int mShown = 0;
    std::unique_ptr<CProgressBar> mBar;
};

// Appends the pair (a, b) to the model's break segments (room was reserved).
void appendSegment(CDtm& m, int a, int b)
{
    m.brkSegs[2 * m.nBrkSegs] = a;
    m.brkSegs[2 * m.nBrkSegs + 1] = b;
    ++m.nBrkSegs;
}

// New break segments: a triangulated model is triangulated again, and drawn
// contours drawn again.
void rebuildAfterBreakLines(CDtm& m, bool rebuild)
{
    if (!rebuild || m.nTri <= 0)
        return;
    // A failed build has shown why and leaves the model without triangles.
    (void)m.Tin();
    if (m.contDrawn)
        // A run that cannot start has shown why in its own box.
        (void)m.Contour();
}

} // namespace

// Whether a point takes part in the coincidence check: not left out of the
// triangulation (0x1) nor marked a duplicate already (0x80).
static bool checked(const DtmPoint& p)
{
    return !(p.flags & (attrNoTin | attrPurge));
}

// The plan positions of the checked points in ascending order of x (in any
// order among equal x). Survey points spread over their extent: a counting
// sort into as many slices of x as there are points, each slice then sorted
// on its own, costs a fraction of one sort of all, and fresh memory (costly
// here: every page is a fault) only for the result and one count a point.
static std::vector<std::pair<double, double>> checkedByX(const std::vector<DtmPoint>& points)
{
    std::size_t n = 0;
    double low = 0.0, high = 0.0;
    bool finite = true;
    for (const DtmPoint& p : points) {
        if (!checked(p))
            continue;
        finite = finite && std::isfinite(p.x);
        low = n == 0 ? p.x : std::min(low, p.x);
        high = n == 0 ? p.x : std::max(high, p.x);
        ++n;
    }
    std::vector<std::pair<double, double>> xy;
    xy.reserve(n);
    dtm::adviseLargeBlock(xy.data(), n * sizeof(xy[0]));
    xy.resize(n);
    const double scale =
        n > 1 && finite && high > low ? static_cast<double>(n - 1) / (high - low) : 0.0;
    if (n < 1024 || n > 0xFFFFFFFEu || !(scale > 0.0) || !std::isfinite(scale)) {
        std::size_t k = 0;
        for (const DtmPoint& p : points)
            if (checked(p))
                xy[k++] = {p.x, p.y};
        std::sort(xy.begin(), xy.end());
        return xy;
    }
    // Rounding keeps the slices in the order of x: a larger x never falls
    // in an earlier slice.
    auto slice = [&](double x) {
        return std::min(static_cast<std::size_t>((x - low) * scale), n - 1);
    };
    // end[k]: where slice k ends; filled from there down, it then begins.
    std::vector<std::uint32_t> end(n, 0);
    for (const DtmPoint& p : points)
        if (checked(p))
            ++end[slice(p.x)];
    for (std::size_t k = 1; k < n; ++k)
        end[k] += end[k - 1];
    for (const DtmPoint& p : points)
        if (checked(p))
            xy[--end[slice(p.x)]] = {p.x, p.y};
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t to = k + 1 < n ? end[k + 1] : n;
        if (to - end[k] > 1)
            std::sort(xy.begin() + static_cast<std::ptrdiff_t>(end[k]),
                      xy.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return xy;
}

// True when two points that take part in the triangulation (without 0x1
// and 0x80) lie closer than 1e-8 in plan: what the survey database's
// duplicate check settles.
static bool hasCoincidentPoints(const std::vector<DtmPoint>& points)
{
    const std::vector<std::pair<double, double>> usable = checkedByX(points);
    for (std::size_t i = 0; i < usable.size(); ++i)
        for (std::size_t j = i + 1; j < usable.size() && usable[j].first - usable[i].first < 1e-8;
             ++j)
            if (std::hypot(usable[j].first - usable[i].first, usable[j].second - usable[i].second) <
                1e-8)
                return true;
    return false;
}

DtmPoint dtm::modelPoint(const SurvPoint& sp)
{
    DtmPoint p;
    p.id = sp.index;
    p.flags = sp.attrib;
    p.x = sp.x;
    p.y = sp.y;
    p.z = sp.z;
    return p;
}

// Appends every readable point of handles to the model (which the caller
// has cleared), as setPointList reads them; with listed, the list position
// of each point appended.
static void loadPoints(CDtm& m, CSiteWork& sw, std::vector<CString>& handles,
                       std::vector<int>* listed = nullptr)
{
    const int count = static_cast<int>(handles.size());
    HandleWalkBar bar(count);
    m.points.reserve(handles.size());
    m.handleIndex.reserve(handles.size());
    if (listed)
        listed->reserve(handles.size());
    // The whole list, its handles at their own positions: each read spares
    // the look-up of its index in the survey's ordered handle map.
    const bool positional = &handles == &sw.pointHandles && site::listIsPositional(sw);
    SurvPoint sp;
    for (int i = 0; i < count; ++i) {
        bar.before(i);
        const int got = positional ? site::readListedPoint(sw, i, sp)
                                   : sw.getPointData(handles[static_cast<std::size_t>(i)], sp);
        if (got != 0)
            continue;
        const int index = static_cast<int>(m.points.size());
        m.points.push_back(dtm::modelPoint(sp));
        m.handleIndex.emplace(sp.handle, index);
        if (listed)
            listed->push_back(i);
    }
}

// The model's points stand for the survey database's whole list (listed
// gives each one's list position, ascending; none: the model's order is
// the list's, every entry read). The duplicate check works from them, and
// only the points it marked are read again: a reading of the whole list
// once more would cost as much as the check spares.
static void settleCoincidentPoints(CDtm& m, CSiteWork& sw, const std::vector<int>* listed)
{
    if (!hasCoincidentPoints(m.points))
        return;
    // The check and a reading of the whole list anew: also what is left
    // when the model's points are not one per entity (a point listed twice
    // takes the mark of its other entry).
    auto rereadAll = [&] {
        m.clearMemory();
        loadPoints(m, sw, sw.pointHandles);
    };
    if (m.handleIndex.size() != m.points.size()) {
        sw.deleteDupPts();
        rereadAll();
        return;
    }
    std::vector<CSiteWork::DupPlace> places;
    places.reserve(m.points.size());
    for (std::size_t k = 0; k < m.points.size(); ++k) {
        const DtmPoint& p = m.points[k];
        if (checked(p))
            places.push_back({listed ? (*listed)[k] : static_cast<int>(k), p.x, p.y});
    }
    std::vector<int> settled;
    sw.deleteDupPts(places, settled);
    for (int at : settled) {
        std::size_t k = static_cast<std::size_t>(at);
        if (listed)
            k = static_cast<std::size_t>(std::lower_bound(listed->begin(), listed->end(), at) -
                                         listed->begin());
        SurvPoint sp;
        // A point that no longer reads as it did: the model is read anew.
        if (sw.getPointData(sw.pointHandles[static_cast<std::size_t>(at)], sp) != 0 ||
            m.handleIndex.find(sp.handle) != static_cast<int>(k)) {
            rereadAll();
            return;
        }
        m.points[k] = dtm::modelPoint(sp);
    }
}

void CDtm::setPointList(std::vector<CString>& handles)
{
    CSiteWork* sw = GetQVMain();
    if (!sw)
        return;
    const bool wholeList = &handles == &sw->pointHandles;
    try {
        clearMemory();
        if (!wholeList)
            sw->deleteDupPts();
        std::vector<int> listed;
        loadPoints(*this, *sw, handles, wholeList ? &listed : nullptr);
        if (wholeList)
            settleCoincidentPoints(*this, *sw, &listed);
    } catch (const std::bad_alloc&) {
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
    }
}

void CDtm::purgeAndLoadSurveyPoints()
{
    CSiteWork* sw = GetQVMain();
    if (!sw)
        return;
    dtm::PurgeRead read;
    dtm::purgeSurvey(*sw, &read);
    if (!read.whole) {
        setPointList(sw->pointHandles);
        return;
    }
    // Nothing was removed: every point of the list was read, and the
    // drawing is as the purge read it.
    int filled = 0;
    try {
        clearMemory();
        points = std::move(read.points);
        const int count = static_cast<int>(points.size());
        HandleWalkBar bar(count);
        // The points were moved out of what the purge read.
        (void)handleIndex.reserve(points.size());
        std::size_t other = 0;
        for (int i = 0; i < count; ++i) {
            bar.before(i);
            const std::size_t at = static_cast<std::size_t>(i);
            // The purge walked the list backwards.
            const bool differs =
                other < read.otherHandles.size() &&
                read.otherHandles[read.otherHandles.size() - 1 - other].first == at;
            if (differs) {
                handleIndex.emplace(
                    read.otherHandles[read.otherHandles.size() - 1 - other].second.c_str(), i);
                ++other;
            } else {
                handleIndex.emplace(sw->pointHandles[at].GetString(), i);
            }
            filled = i + 1;
        }
        settleCoincidentPoints(*this, *sw, nullptr);
    } catch (const std::bad_alloc&) {
        // As a reading that ran out: the points read so far stay, the last
        // one without its handle.
        if (points.size() > static_cast<std::size_t>(filled) + 1)
            points.resize(static_cast<std::size_t>(filled) + 1);
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
    }
}

void CDtm::setPointList(const std::vector<DtmPoint>& pts)
{
    clearMemory();
    try {
        points = pts;
    } catch (const std::bad_alloc&) {
        points.clear();
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
    }
}

void CDtm::setBrkSegList(std::vector<ConnectData>& segments, bool rebuild)
{
    if (!dtm::logChange(*this))
        return;
    dtm::freeArray(brkSegs);
    nBrkSegs = 0;
    nContBrkSegs = 0;
    brkSegs = dtm::allocArray<int>(2LL * static_cast<long long>(segments.size()));
    if (!brkSegs)
        return;
    if (points.empty()) {
        CSiteWork* sw = GetQVMain();
        if (!sw)
            return;
        // Loading clears the model, the room reserved above included.
        int* room = brkSegs;
        brkSegs = nullptr;
        setPointList(sw->pointHandles);
        brkSegs = room;
        if (points.empty())
            return;
    }
    const int n = getNOfPts();
    for (const ConnectData& seg : segments) {
        const int a = getPtIndex(seg.pt1Handle);
        const int b = getPtIndex(seg.pt2Handle);
        if (a < 0 || a >= n || b < 0 || b >= n || a == b)
            continue;
        if ((points[static_cast<std::size_t>(a)].flags & kUnusableFlags) ||
            (points[static_cast<std::size_t>(b)].flags & kUnusableFlags))
            continue;
        appendSegment(*this, a, b);
    }
    rebuildAfterBreakLines(*this, rebuild);
}

void CDtm::setBrkSegList(const int* pairs, int n, bool rebuild)
{
    if (!dtm::logChange(*this))
        return;
    dtm::freeArray(brkSegs);
    nBrkSegs = 0;
    nContBrkSegs = 0;
    brkSegs = dtm::allocArray<int>(2LL * (n > 0 ? n : 0));
    if (!brkSegs)
        return;
    const int count = getNOfPts();
    for (int i = 0; pairs && i < n; ++i) {
        const int a = pairs[2 * i];
        const int b = pairs[2 * i + 1];
        if (a < 0 || a >= count || b < 0 || b >= count || a == b)
            continue;
        appendSegment(*this, a, b);
    }
    rebuildAfterBreakLines(*this, rebuild);
}

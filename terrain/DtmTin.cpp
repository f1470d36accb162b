// DtmTin.cpp - the TIN build: the model's usable points and break lines go
// to the mesh generator, the vertices it adds where break lines cross become
// survey points, and its triangles and edges become the model's arrays.
//
// The survey database is shared by every model of the process. Only the
// published model owns the points it derives there: it alone purges the
// points an earlier triangulation added or the duplicate check marked, and
// it alone re-applies the deletions and point-pair break lines stored in
// the drawing. A temporary model (faces, duplicate check) must never erase
// crossing points that the published model still uses.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CDtm.h"
#include "CProgressBar.h"
#include "CSiteWork.h"
#include "DtmPrivate.h"
#include "HostFormat.h"
#include "HostRbChain.h"
#include "QVMesh.h"
#include "SiteUtil.h"
#include "Trigo2W.h"
#include "ZcDb.h"
#include "ZcEd.h"

namespace {

constexpr int kUnusableFlags = attrNoTin | attrPurge | attrPurge2;

CProgressBar* gTinBar = nullptr;

// How far a point may lie off a segment of this length and still be on
// it: the rounding of a crossing the generator computed, which grows with
// the segment.
double onSegmentTolerance(double length)
{
    return 1e-6 + 1e-9 * length;
}

} // namespace

// The switch string of a build: plane straight-line graph with the convex
// hull kept, numbers from 0, edges written, no Steiner point but crossings,
// no boundary segment split; a quality angle when one is set, or a gentle
// one when contours were taken as break lines.
std::wstring dtm::tinSwitches(double minAngle, int contourPairs)
{
    std::wstring s = L"Qzec";
    s += L"p";
    s += L"S1";
    s += L"Y";
    if (minAngle > 0.0)
        s += hostFormat(L"q%0.1f", minAngle);
    else if (contourPairs > 0)
        s += hostFormat(L"q%0.1f", 5.0);
    return s;
}

namespace {

// The output segments of a run as links between vertices, a vertex standing
// for all at its position (the generator keeps only one of coinciding
// vertices in the mesh): the lowest-numbered there.
struct SegmentChains {
    const double* xy = nullptr;
    int vertices = 0;
    std::vector<int> canon;
    std::vector<std::pair<int, int>> links; // both directions, sorted
};

SegmentChains chainsOf(const triangulateio& out)
{
    SegmentChains c;
    const int nOut = out.numberofpoints;
    c.xy = out.pointlist;
    c.vertices = nOut;
    const double* xy = out.pointlist;
    std::vector<int> order(static_cast<std::size_t>(nOut));
    for (int i = 0; i < nOut; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::sort(order.begin(), order.end(), [xy](int a, int b) {
        if (xy[2 * a] != xy[2 * b])
            return xy[2 * a] < xy[2 * b];
        if (xy[2 * a + 1] != xy[2 * b + 1])
            return xy[2 * a + 1] < xy[2 * b + 1];
        return a < b;
    });
    c.canon.resize(static_cast<std::size_t>(nOut));
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int v = order[k];
        const int prev = k > 0 ? order[k - 1] : -1;
        c.canon[static_cast<std::size_t>(v)] =
            (prev >= 0 && xy[2 * prev] == xy[2 * v] && xy[2 * prev + 1] == xy[2 * v + 1])
                ? c.canon[static_cast<std::size_t>(prev)]
                : v;
    }
    for (int s = 0; s < out.numberofsegments; ++s) {
        const int a = out.segmentlist[2 * s];
        const int b = out.segmentlist[2 * s + 1];
        if (a < 0 || a >= nOut || b < 0 || b >= nOut)
            continue;
        const int ca = c.canon[static_cast<std::size_t>(a)];
        const int cb = c.canon[static_cast<std::size_t>(b)];
        c.links.emplace_back(ca, cb);
        c.links.emplace_back(cb, ca);
    }
    std::sort(c.links.begin(), c.links.end());
    return c;
}

// Whether a chain of output segments leads from vertex a to vertex b along
// the line a-b; the vertices it passes between them, with the fraction of
// a-b at which each lies, go to through.
bool chainAlong(const SegmentChains& c, int a, int b,
                std::vector<std::pair<int, double>>* through = nullptr)
{
    const double* xy = c.xy;
    const int ca = c.canon[static_cast<std::size_t>(a)];
    const int cb = c.canon[static_cast<std::size_t>(b)];
    if (ca == cb)
        return true;
    const double ax = xy[2 * a], ay = xy[2 * a + 1];
    const double dx = xy[2 * b] - ax, dy = xy[2 * b + 1] - ay;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > 0.0))
        return false;
    const double len = std::sqrt(len2);
    const double tol = onSegmentTolerance(len);
    int cur = ca;
    double tCur = 0.0;
    for (std::size_t step = 0; step <= c.links.size(); ++step) {
        auto it = std::lower_bound(c.links.begin(), c.links.end(), std::make_pair(cur, -1));
        int best = -1;
        double tBest = 0.0;
        for (; it != c.links.end() && it->first == cur; ++it) {
            const int v = it->second;
            const double px = xy[2 * v] - ax, py = xy[2 * v + 1] - ay;
            const double t = (px * dx + py * dy) / len2;
            const double off = std::fabs(px * dy - py * dx) / len;
            if (off <= tol && t > tCur && t <= 1.0 + tol / len && (best < 0 || t < tBest)) {
                best = v;
                tBest = t;
            }
        }
        if (best < 0)
            return false;
        cur = best;
        tCur = tBest;
        if (cur == cb)
            return true;
        if (through)
            through->emplace_back(cur, tCur);
    }
    return false;
}

} // namespace

// Reports, on the command line, the break lines that the generator skipped
// or abandoned: a segment is in the mesh when a chain of output segments
// leads from its first to its second end along it. Coinciding vertices
// count as one.
int dtm::reportLeftOutBreakLines(const triangulateio& in, const triangulateio& out)
{
    const int nOut = out.numberofpoints;
    if (in.numberofsegments <= 0 || !out.pointlist)
        return 0;
    int reported = 0;
    const SegmentChains chains = chainsOf(out);
    const double* xy = out.pointlist;
    for (int s = 0; s < in.numberofsegments; ++s) {
        const int a = in.segmentlist[2 * s];
        const int b = in.segmentlist[2 * s + 1];
        if (a < 0 || a >= nOut || b < 0 || b >= nOut)
            continue;
        if (!chainAlong(chains, a, b)) {
            zcutPrintf(dtm::kMsgBrklineLeftOut, xy[2 * a], xy[2 * a + 1], xy[2 * b], xy[2 * b + 1]);
            ++reported;
        }
    }
    return reported;
}

int dtm::reportPointsOnBreakLines(const triangulateio& in, const triangulateio& out,
                                  const std::vector<double>& heights, double limit)
{
    const int nOut = out.numberofpoints;
    const int nIn = std::min(in.numberofpoints, static_cast<int>(heights.size()));
    if (in.numberofsegments <= 0 || !out.pointlist)
        return 0;
    int reported = 0;
    const SegmentChains chains = chainsOf(out);
    const double* xy = out.pointlist;
    std::vector<std::pair<int, double>> through;
    for (int s = 0; s < in.numberofsegments; ++s) {
        const int a = in.segmentlist[2 * s];
        const int b = in.segmentlist[2 * s + 1];
        if (a < 0 || a >= nIn || b < 0 || b >= nIn || b >= nOut)
            continue;
        through.clear();
        (void)chainAlong(chains, a, b, &through);
        const double za = heights[static_cast<std::size_t>(a)];
        const double zb = heights[static_cast<std::size_t>(b)];
        for (const auto& [v, t] : through) {
            // Vertices the run added lie where lines cross; those are told
            // where they are made.
            if (v >= nIn)
                continue;
            const double onLine = za + std::clamp(t, 0.0, 1.0) * (zb - za);
            const double z = heights[static_cast<std::size_t>(v)];
            if (std::fabs(z - onLine) > limit) {
                zcutPrintf(dtm::kMsgBrklineThroughPoint, xy[2 * v], xy[2 * v + 1], z, onLine);
                ++reported;
            }
        }
    }
    return reported;
}

dtm::CrossingHeights dtm::crossingHeights(const std::vector<BreakLine>& lines, double x, double y)
{
    CrossingHeights h;
    double sum = 0.0;
    for (const BreakLine& l : lines) {
        const double dx = l.bx - l.ax, dy = l.by - l.ay;
        const double len = std::hypot(dx, dy);
        const double tol = onSegmentTolerance(len);
        if (len == 0.0 || x < std::min(l.ax, l.bx) - tol || x > std::max(l.ax, l.bx) + tol ||
            y < std::min(l.ay, l.by) - tol || y > std::max(l.ay, l.by) + tol)
            continue;
        const double px = x - l.ax, py = y - l.ay;
        const double along = (px * dx + py * dy) / len;
        if (std::fabs(px * dy - py * dx) / len > tol || along < -tol || along > len + tol)
            continue;
        const double z = l.az + std::clamp(along / len, 0.0, 1.0) * (l.bz - l.az);
        h.low = h.lines == 0 ? z : std::min(h.low, z);
        h.high = h.lines == 0 ? z : std::max(h.high, z);
        sum += z;
        ++h.lines;
    }
    if (h.lines > 0)
        h.mean = sum / h.lines;
    return h;
}

int tinProgressCallback(int value)
{
    if (value <= 0) {
        delete gTinBar;
        gTinBar = nullptr;
        return 1;
    }
    if (!gTinBar) {
        gTinBar = new (std::nothrow) CProgressBar(1, 100, 1);
        if (!gTinBar)
            return 0;
    }
    // The generator ends each phase with 100: shown as it is, the bar closes
    // full (a position past the range would be clamped to its end anyway).
    gTinBar->SetPos(std::min(value, 100));
    return 1;
}

// ---------------------------------------------------------------------------

void CDtm::packSteinerPoints()
{
    if (CSiteWork* sw = GetQVMain())
        dtm::purgeSurvey(*sw, nullptr);
}

void dtm::purgeSurvey(CSiteWork& sw, PurgeRead* read)
{
    const int n = sw.GetNOfPts();
    std::unique_ptr<CProgressBar> bar;
    if (n > 10000)
        bar = std::make_unique<CProgressBar>(1, 100, 1);
    std::vector<char> drop(static_cast<std::size_t>(n), 0);
    bool removed = false;
    SurvPoint sp;
    if (read) {
        read->otherHandles.clear();
        try {
            read->points.clear();
            read->points.reserve(static_cast<std::size_t>(n));
            dtm::adviseLargeBlock(read->points.data(), read->points.capacity() * sizeof(DtmPoint));
        } catch (const std::bad_alloc&) {
            // The purge goes on without keeping what it reads.
            read->whole = false;
            read = nullptr;
        }
    }
    // A list whose handles stand at their own positions spares each read
    // the look-up of its index in the survey's ordered handle map.
    const bool positional = site::listIsPositional(sw);
    for (int i = n - 1; i >= 0; --i) {
        if (bar)
            bar->SetPos(static_cast<int>(static_cast<long long>(n - i) * 100 / n));
        try {
            const CString& handle = sw.pointHandles[static_cast<std::size_t>(i)];
            const int got =
                positional ? site::readListedPoint(sw, i, sp) : sw.getPointData(handle, sp);
            if (got != 0) {
                drop[static_cast<std::size_t>(i)] = 1;
            } else if (sp.attrib & (attrPurge | attrPurge2)) {
                ads_name ent;
                if (!handle.IsEmpty() && zcdbHandEnt(handle, ent) == RTNORM)
                    zcdbEntDel(ent);
                drop[static_cast<std::size_t>(i)] = 1;
            } else if (read && read->whole) {
                // Appended as the walk goes, backwards, and turned round
                // once all are read: a block filled with empty points first
                // would be written twice over.
                read->points.push_back(dtm::modelPoint(sp));
                if (handle.str() != sp.handle)
                    read->otherHandles.emplace_back(static_cast<std::size_t>(i), sp.handle);
            }
            removed = removed || drop[static_cast<std::size_t>(i)];
        } catch (...) {
            drop[static_cast<std::size_t>(i)] = 0;
            if (read)
                read->whole = false;
        }
    }
    if (read && (removed || read->points.size() != static_cast<std::size_t>(n)))
        read->whole = false;
    if (read && read->whole)
        std::reverse(read->points.begin(), read->points.end());
    if (!removed)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < drop.size(); ++i)
        if (!drop[i])
            sw.pointHandles[kept++] = sw.pointHandles[i];
    sw.pointHandles.resize(kept);
    dtm::rebuildSurveyIndex(sw);
}

// False when a purge would find nothing: the model was loaded from the
// survey database's whole list, in order, and none of its points carries
// 0x80 or 0x100 (nor is unreadable, or it would not be in the model).
static bool needsPurge(const CDtm& m, const CSiteWork& sw)
{
    if (m.points.size() != sw.pointHandles.size() || m.handleIndex.size() != m.points.size())
        return true;
    for (std::size_t i = 0; i < m.points.size(); ++i)
        if (m.points[i].id != static_cast<int>(i) || (m.points[i].flags & (attrPurge | attrPurge2)))
            return true;
    return false;
}

// Takes back the survey points an abandoned build made: their entities are
// erased and the survey list is cut back to its length before the build.
static void removeCreatedPoints(CSiteWork& sw, std::size_t firstCreated,
                                const std::vector<std::wstring>& created)
{
    for (const std::wstring& h : created) {
        ads_name ent;
        if (!h.empty() && zcdbHandEnt(h.c_str(), ent) == RTNORM)
            zcdbEntDel(ent);
    }
    if (sw.pointHandles.size() > firstCreated) {
        sw.pointHandles.resize(firstCreated);
        dtm::rebuildSurveyIndex(sw);
    }
}

// ---------------------------------------------------------------------------

int CDtm::Tin()
{
    CSiteWork* sw = GetQVMain();
    if (!sw) {
        AfxMessageBox(dtm::kMsgNoMainDb, MB_ICONERROR);
        return 0;
    }
    if (!dtm::logChange(*this)) {
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
        return 0;
    }
    const bool published = GetQVDtm() == this;
    if (published && needsPurge(*this, *sw)) {
        const int before = sw->GetNOfPts();
        packSteinerPoints();
        // Purged points move the later ones up the survey list: the model's
        // ids follow their handles.
        if (sw->GetNOfPts() != before && !handleIndex.empty()) {
            for (DtmPoint& p : points)
                p.id = -1;
            handleIndex.forEach([&](const wchar_t* handle, int index) {
                points[static_cast<std::size_t>(index)].id = sw->getPtIndex(handle);
            });
        }
    }
    if (getNOfPts() < 3) {
        dtm::showBox(dtm::kMsgTooFewPoints, dtm::kCaptionConfirm);
        return 0;
    }

    // The previous triangulation goes; the hull stays (it depends on the
    // points only).
    try {
        dtm::freeTin(*this);
    } catch (...) {
    }

    // Input vertices: the usable points, in model order.
    const int nPts = getNOfPts();
    std::vector<int> modelToVertex;
    std::vector<int> vertexToModel;
    std::vector<double> xy;
    try {
        modelToVertex.assign(static_cast<std::size_t>(nPts), -1);
        vertexToModel.resize(static_cast<std::size_t>(nPts));
        xy.resize(2 * static_cast<std::size_t>(nPts));
        std::size_t used = 0;
        for (int i = 0; i < nPts; ++i) {
            const DtmPoint& p = points[static_cast<std::size_t>(i)];
            if (p.flags & kUnusableFlags)
                continue;
            modelToVertex[static_cast<std::size_t>(i)] = static_cast<int>(used);
            vertexToModel[used] = i;
            xy[2 * used] = p.x;
            xy[2 * used + 1] = p.y;
            ++used;
        }
        vertexToModel.resize(used);
        xy.resize(2 * used);
    } catch (const std::bad_alloc&) {
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
        return 0;
    }
    const int nInput = static_cast<int>(vertexToModel.size());
    if (nInput < 3) {
        dtm::showBox(dtm::kMsgTooFewPoints, dtm::kCaptionConfirm);
        return 0;
    }

    // Break lines: the segments (the site's, then the contour pairs), then
    // the point pairs.
    if (digitalMap)
        setAllContToBrkline();
    // The pairs stored in the drawing replace those in memory; without a
    // stored record (or a drawing) the list in memory stays.
    if (published)
        // Without a working drawing or stored pairs the list in memory stays; a malformed record
        // has reported itself.
        (void)readPtBrklineFromDict(zcdbHostApplicationServices()->workingDatabase());
    std::vector<int> segs;
    try {
        segs.reserve(2 * static_cast<std::size_t>(nPtBrklines + nBrkSegs + nContBrkSegs));
        for (int i = 0; brkSegs && i < nBrkSegs + nContBrkSegs; ++i) {
            const int a = brkSegs[2 * i];
            const int b = brkSegs[2 * i + 1];
            if (a < 0 || a >= nPts || b < 0 || b >= nPts)
                continue;
            const int va = modelToVertex[static_cast<std::size_t>(a)];
            const int vb = modelToVertex[static_cast<std::size_t>(b)];
            if (va >= 0 && vb >= 0 && va != vb) {
                segs.push_back(va);
                segs.push_back(vb);
            }
        }
        for (int i = 0; ptBrklines && i < nPtBrklines; ++i) {
            const int a = ptBrklines[2 * i];
            const int b = ptBrklines[2 * i + 1];
            if (a < 0 || a >= nPts || b < 0 || b >= nPts)
                continue;
            const int va = modelToVertex[static_cast<std::size_t>(a)];
            const int vb = modelToVertex[static_cast<std::size_t>(b)];
            if (va >= 0 && va < nInput && vb >= 0 && vb < nInput && va != vb) {
                segs.push_back(va);
                segs.push_back(vb);
            }
        }
    } catch (const std::bad_alloc&) {
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
        return 0;
    }
    std::vector<int> segMarkers(segs.size() / 2, 0);

    triangulateio in{};
    in.pointlist = xy.data();
    in.numberofpoints = nInput;
    in.segmentlist = segs.empty() ? nullptr : segs.data();
    in.segmentmarkerlist = segMarkers.empty() ? nullptr : segMarkers.data();
    in.numberofsegments = static_cast<int>(segs.size() / 2);
    dtm::MeshOutput out;
    const std::wstring switches = dtm::tinSwitches(dtmMinAng, nContBrkSegs);
    // The generator also tells the edge of every triangle side, which the
    // edge use below would otherwise look up three times per triangle.
    int* sideList = nullptr;
    triangulateWithSides(switches.c_str(), &in, &out.io, nullptr, 0,
                         showTinProgress ? &tinProgressCallback : nullptr, &sideList);
    const dtm::MallocList<int> sides(sideList);
    std::vector<double>().swap(xy);
    in.pointlist = nullptr;
    tinProgressCallback(0);

    if (out.io.numberoftriangles <= 0) {
        MessageBoxW(nullptr, dtm::kMsgTinFailed, dtm::kCaptionError, MB_OK);
        // The generator says nothing of why; memory is the cause a user can
        // act on, and the command that called is not to be taken as done.
        if (triangulateRanOutOfMemory()) {
            qv::report::noteOutOfMemory();
            zcutPrintf(L"\n%s", dtm::kMsgOutOfMemory);
        }
        return 0;
    }
    dtm::reportLeftOutBreakLines(in, out.io);
    const double heightLimit = contInterval > 0.0 ? 0.1 * contInterval : 0.1;
    try {
        std::vector<double> heights(static_cast<std::size_t>(nInput));
        for (int v = 0; v < nInput; ++v)
            heights[static_cast<std::size_t>(v)] =
                points[static_cast<std::size_t>(vertexToModel[static_cast<std::size_t>(v)])].z;
        dtm::reportPointsOnBreakLines(in, out.io, heights, heightLimit);
    } catch (const std::bad_alloc&) {
        // Only the report is lost; the model is built all the same.
    }
    // The break lines as the generator took them: a vertex it added where
    // they cross takes its elevation from the lines through it.
    std::vector<dtm::BreakLine> lines;
    if (out.io.numberofpoints > nInput) {
        try {
            lines.reserve(segs.size() / 2);
            for (std::size_t i = 0; i + 1 < segs.size(); i += 2) {
                const DtmPoint& a = points[static_cast<std::size_t>(
                    vertexToModel[static_cast<std::size_t>(segs[i])])];
                const DtmPoint& b = points[static_cast<std::size_t>(
                    vertexToModel[static_cast<std::size_t>(segs[i + 1])])];
                lines.push_back({a.x, a.y, a.z, b.x, b.y, b.z});
            }
        } catch (const std::bad_alloc&) {
            dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionError);
            return 0;
        }
    }
    std::vector<int>().swap(segs);
    std::vector<int>().swap(segMarkers);
    // The vertices are needed only until the added ones are converted.
    dtm::MallocList<double> vertices(std::exchange(out.io.pointlist, nullptr));

    ProgressMeterGuard meter;
    if (showTinProgress)
        meter.start();
    const int T = out.io.numberoftriangles;
    const int E = out.io.numberofedges;

    // Vertices the generator added where break lines cross.
    std::vector<std::wstring> created; // handles of the survey points made here
    const std::size_t firstCreated = sw->pointHandles.size();
    bool converted = true;
    const int nOut = out.io.numberofpoints;
    if (nOut > nInput) {
        DisplayPause pause;
        host::RbChain filter;
        filter.addString(RTDXF0, L"LINE").addString(1001, QV_APP_NAME);
        std::unique_ptr<CProgressBar> bar;
        const int added = nOut - nInput;
        if (added > 100)
            bar = std::make_unique<CProgressBar>(1, 100, 1);
        ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
        for (int v = nInput; v < nOut && converted; ++v) {
            if (bar)
                bar->SetPos(static_cast<int>(static_cast<long long>(v - nInput + 1) * 100 / added));
            const double x = vertices[2 * static_cast<std::size_t>(v)];
            const double y = vertices[2 * static_cast<std::size_t>(v) + 1];
            double z = 0.0;
            // Each break line through the vertex gives it an elevation
            // along itself; lines that cross at different heights
            // (contours of different levels, say) are told to the user and
            // the vertex takes their mean, not the height of whichever line
            // happens to be found first, nor 0.
            const dtm::CrossingHeights heights = dtm::crossingHeights(lines, x, y);
            bool known = heights.lines > 0;
            if (known) {
                z = heights.mean;
                if (heights.high - heights.low > heightLimit)
                    zcutPrintf(dtm::kMsgCrossingHeights, x, y, heights.low, heights.high, z);
            }
            const double at[3] = {x, y, 0.0};
            ZcDbObjectId lineId;
            ads_name lineEnt;
            ConnectData seg;
            if (!known && filter && SiteUtil::getEntityAt(lineId, at, filter.get()) == 0 &&
                zcdbGetZdsName(lineEnt, lineId) == Zcad::eOk &&
                sw->getSegmentData(lineEnt, seg) == 0 && sw->getPtIndex(seg.pt1Handle) >= 0 &&
                sw->getPtIndex(seg.pt2Handle) >= 0) {
                SurvPoint p1, p2;
                const CString h1 =
                    sw->pointHandles[static_cast<std::size_t>(sw->getPtIndex(seg.pt1Handle))];
                const CString h2 =
                    sw->pointHandles[static_cast<std::size_t>(sw->getPtIndex(seg.pt2Handle))];
                if (sw->getPointData(h1, p1) != 0 || sw->getPointData(h2, p2) != 0) {
                    converted = false;
                    break;
                }
                const double d = Dist2(p1.x, p1.y, p2.x, p2.y);
                z = d > 0.0 ? p1.z + (p2.z - p1.z) * Dist2(p1.x, p1.y, x, y) / d : p1.z;
                known = true;
            }
            if (!known) {
                z = getEleFromBrkSeg(x, y);
                if (z == kNoValue)
                    z = 0.0;
            }
            wchar_t pointNo[16];
            swprintf_s(pointNo, L"Stein-%d", v - nInput + 1);
            ZcDbObjectId id;
            int attrib = kAttribSteiner;
            wchar_t handle[17] = {};
            // A point that could not be made would be listed without an
            // entity: the conversion stops and the build is abandoned.
            const int made =
                sw->createQVPoint(x, y, z, steinLayer, id, attrib, L"Stein", pointNo, handle, db);
            if (made != 0) {
                if (made == Zcad::eOutOfMemory) {
                    qv::report::noteOutOfMemory();
                    AfxMessageBox(dtm::kMsgOutOfMemoryStop, MB_OK);
                }
                converted = false;
                break;
            }
            try {
                created.emplace_back(handle);
                DtmPoint p;
                p.id = sw->GetNOfPts();
                p.flags = kAttribSteiner;
                p.x = x;
                p.y = y;
                p.z = z;
                points.push_back(p);
                SurvPoint sp;
                sp.set(x, y, z, pointNo, L"Stein", kAttribSteiner, handle);
                sw->enlistPt(sp);
                modelToVertex.push_back(v);
                vertexToModel.push_back(static_cast<int>(points.size()) - 1);
            } catch (const std::bad_alloc&) {
                qv::report::noteOutOfMemory();
                AfxMessageBox(dtm::kMsgOutOfMemoryStop, MB_OK);
                converted = false;
            }
        }
    }
    if (!converted) {
        removeCreatedPoints(*sw, firstCreated, created);
        return -1;
    }
    vertices.reset();

    // The model's arrays, owned here until the model takes them whole.
    dtm::HostArray<int> tri(dtm::allocArray<int>(3LL * T));
    dtm::HostArray<bool> deleted(dtm::allocArray<bool>(T));
    dtm::HostArray<bool> boundary(dtm::allocArray<bool>(E));
    dtm::HostArray<signed char> use(dtm::allocArray<signed char>(E));
    dtm::HostRows edgeRows;
    edgeRows.reset(dtm::allocRows(E, 2), E);
    if (!tri || !deleted || !boundary || !use || !edgeRows) {
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionError);
        return 0;
    }
    std::fill(use.get(), use.get() + E, static_cast<signed char>(0));
    const int nMapped = static_cast<int>(vertexToModel.size());
    // When every point took part, vertex v is model point v (the added ones
    // follow in both lists): the mapping of millions of corners then reads
    // no table.
    const bool sameNumbers = nInput == nPts;
    auto modelNumber = [&](int vertex) {
        return sameNumbers ? vertex + 1 : vertexToModel[static_cast<std::size_t>(vertex)] + 1;
    };

    int** rows = edgeRows.get();
    for (int i = 0; i < E; ++i) {
        meter.setPercent(static_cast<int>(static_cast<long long>(i + 1) * 30 / E));
        const int a = out.io.edgelist[2 * i];
        const int b = out.io.edgelist[2 * i + 1];
        if (a < 0 || a >= nMapped || b < 0 || b >= nMapped) {
            removeCreatedPoints(*sw, firstCreated, created);
            return -1;
        }
        const int pa = modelNumber(a);
        const int pb = modelNumber(b);
        rows[i][0] = std::min(pa, pb);
        rows[i][1] = std::max(pa, pb);
    }
    // Without the generator's sides, each side is looked up among the edges.
    dtm::EdgeIndex index;
    if (!sides && !index.build(rows, E)) {
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionError);
        return 0;
    }
    for (int t = 0; t < T; ++t) {
        meter.setProgress(static_cast<long long>(t + 1) * 70 / T + 30, 100);
        int* corners = tri.get() + 3 * t;
        for (int k = 0; k < 3; ++k) {
            const int v = out.io.trianglelist[3 * t + k];
            if (v < 0 || v >= nMapped) {
                removeCreatedPoints(*sw, firstCreated, created);
                return -1;
            }
            corners[k] = modelNumber(v);
        }
        deleted[t] = false;
        if (sides) {
            for (int k = 0; k < 3; ++k) {
                const int e = sides[3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(k)];
                if (e >= 0 && e < E)
                    ++use[e];
            }
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const int e = index.find(corners[k], corners[(k + 1) % 3]);
            if (e > 0)
                ++use[e - 1];
        }
    }
    for (int i = 0; i < E; ++i)
        boundary[i] = use[i] == 1;
    meter.end();

    // Built whole: the model takes the arrays.
    triangles = tri.release();
    triDeleted = deleted.release();
    boundaryEdge = boundary.release();
    edgeUse = use.release();
    edges = edgeRows.release();
    nTri = T;
    nEdges = E;

    // Deletions stored in the drawing.
    if (published) {
        double* xs = nullptr;
        double* ys = nullptr;
        const int n = readTriDelList(xs, ys, zcdbHostApplicationServices()->workingDatabase());
        const dtm::HostArray<double> ownedX(xs);
        const dtm::HostArray<double> ownedY(ys);
        if (n > 0) {
            std::unique_ptr<CProgressBar> bar;
            if (n > 100)
                bar = std::make_unique<CProgressBar>(1, 100, 1);
            for (int i = 0; i < n; ++i) {
                if (bar)
                    bar->SetPos(static_cast<int>(static_cast<long long>(i) * 100 / n));
                const double pt[2] = {xs[i], ys[i]};
                deleteTriangle(pt);
            }
            zcutPrintf(dtm::kMsgDeletionsApplied, n);
        }
    }
    return 1;
}

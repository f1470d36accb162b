// ContourGen.cpp - contour generation: the driver that lays out the levels
// and the edge adjacency and runs the tracing level by level, and the
// builder that turns one level's traced vertices into polylines (smoothed
// when asked) and labels.
//
// Levels are handled one at a time and written to the drawing before the
// next starts, so memory holds only one level's crossings and vertices
// whatever the number of levels.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "CDtm.h"
#include "CatchReport.h"
#include "CSiteWork.h"
#include "ContourPrivate.h"
#include "SiteUtil.h"
#include "ZcDbEntities.h"
#include "ZcEd.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The arrays of one contour run, released on every way out.
struct RunArrays {
    CDtm& m;
    double* x = nullptr;
    double* y = nullptr;
    double* z = nullptr;
    int* crossEdge = nullptr;
    double* crossX = nullptr;
    double* crossY = nullptr;

    explicit RunArrays(CDtm& model) : m(model) {}
    ~RunArrays()
    {
        dtm::freeArray(x);
        dtm::freeArray(y);
        dtm::freeArray(z);
        dtm::freeArray(crossEdge);
        dtm::freeArray(crossX);
        dtm::freeArray(crossY);
        dtm::freeRows(m.edgeLinks, m.nEdges);
        m.FreeContLevels();
        m.contVertices.clear();
    }
    RunArrays(const RunArrays&) = delete;
    RunArrays& operator=(const RunArrays&) = delete;
};

// The edges of the model grouped by their lower point number, each group
// sorted by the higher number (then by edge number): the sorted look-up
// table of the edges, indexed by its first key instead of searched for it,
// so that the adjacency of a million triangles is built in one pass.
class EdgesByPoint {
public:
    bool build(int** edges, int edgeCount)
    {
        try {
            int top = 0;
            for (int e = 0; e < edgeCount; ++e)
                top = std::max({top, edges[e][0], edges[e][1]});
            mStart.assign(static_cast<std::size_t>(top) + 2, 0);
            for (int e = 0; e < edgeCount; ++e)
                ++mStart[static_cast<std::size_t>(std::min(edges[e][0], edges[e][1])) + 1];
            for (std::size_t p = 1; p < mStart.size(); ++p)
                mStart[p] += mStart[p - 1];
            mHigher.resize(static_cast<std::size_t>(edgeCount));
            mEdge.resize(static_cast<std::size_t>(edgeCount));
            std::vector<int> cursor(mStart.begin(), mStart.end() - 1);
            for (int e = 0; e < edgeCount; ++e) {
                const int lo = std::min(edges[e][0], edges[e][1]);
                const int at = cursor[static_cast<std::size_t>(lo)]++;
                mHigher[static_cast<std::size_t>(at)] = std::max(edges[e][0], edges[e][1]);
                mEdge[static_cast<std::size_t>(at)] = e + 1;
            }
            // Groups are a few edges long: insertion sort, stable on edge numbers.
            for (std::size_t p = 0; p + 1 < mStart.size(); ++p)
                for (int i = mStart[p] + 1; i < mStart[p + 1]; ++i)
                    for (int j = i; j > mStart[p] && mHigher[static_cast<std::size_t>(j) - 1] >
                                                         mHigher[static_cast<std::size_t>(j)];
                         --j) {
                        std::swap(mHigher[static_cast<std::size_t>(j) - 1],
                                  mHigher[static_cast<std::size_t>(j)]);
                        std::swap(mEdge[static_cast<std::size_t>(j) - 1],
                                  mEdge[static_cast<std::size_t>(j)]);
                    }
        } catch (const std::bad_alloc&) {
            qv::report::caught(L"EdgesByPoint::build");
            return false;
        }
        return true;
    }
    // The number of the edge from point number lo to the higher hi; -1.
    int find(int lo, int hi) const
    {
        if (lo < 0 || static_cast<std::size_t>(lo) + 1 >= mStart.size())
            return -1;
        for (int i = mStart[static_cast<std::size_t>(lo)];
             i < mStart[static_cast<std::size_t>(lo) + 1]; ++i)
            if (mHigher[static_cast<std::size_t>(i)] == hi)
                return mEdge[static_cast<std::size_t>(i)];
        return -1;
    }

private:
    std::vector<int> mStart; // per point number: first entry of its group
    std::vector<int> mHigher;
    std::vector<int> mEdge;
};

// Fills the edge adjacency: for each edge the other two edges and the number
// of each triangle that uses it. False when memory runs out.
bool buildEdgeLinks(CDtm& m, ProgressMeterGuard& meter)
{
    m.edgeLinks = dtm::allocRows(m.nEdges, 6);
    if (!m.edgeLinks)
        return false;
    for (int e = 0; e < m.nEdges; ++e)
        std::fill(m.edgeLinks[e], m.edgeLinks[e] + 6, 0);
    EdgesByPoint table;
    if (!table.build(m.edges, m.nEdges))
        return false;
    auto enter = [&](int edge, int other1, int other2, int tri) {
        int* row = m.edgeLinks[edge - 1];
        if (row[0] == 0) {
            row[0] = other1;
            row[1] = other2;
            row[4] = tri;
        } else {
            row[2] = other1;
            row[3] = other2;
            row[5] = tri;
        }
    };
    for (int t = 1; t <= m.nTri; ++t) {
        meter.setProgress(static_cast<long long>(t) * 5, m.nTri * 100LL);
        const int* tri = m.triangles + 3 * (t - 1);
        int v[3] = {tri[0], tri[1], tri[2]};
        std::sort(v, v + 3);
        const int e1 = table.find(v[0], v[1]);
        const int e2 = table.find(v[1], v[2]);
        const int e3 = table.find(v[0], v[2]);
        if (e1 < 0 || e2 < 0 || e3 < 0)
            continue;
        enter(e1, e2, e3, t);
        enter(e2, e1, e3, t);
        enter(e3, e1, e2, t);
    }
    return true;
}

void repaintHost()
{
    if (CWnd* frame = zcedGetZcadFrame())
        frame->UpdateWindow();
}

} // namespace

int CDtm::Contour()
{
    try {
        ZcDbObjectId id;
        // A layer that cannot be made here is made by the creators, which report their own failure.
        (void)SiteUtil::createLayer(mainLayer.GetString(), 3, id);
        (void)SiteUtil::createLayer(indexLayer.GetString(), 1, id);
        (void)SiteUtil::createLayer(lblLayer.GetString(), 7, id);
    } catch (...) {
        qv::report::caught(L"CDtm::Contour");
    }
    contVertices.clear();
    if (getNOfPts() < 3) {
        dtm::showBox(dtm::kMsgTooFewPoints, dtm::kCaptionConfirm);
        return 0;
    }
    // A zero or negative interval would give levels without end.
    if (!(contInterval > 0.0) || !std::isfinite(contInterval)) {
        dtm::showBox(dtm::kMsgCheckInterval, dtm::kCaptionConfirm);
        return 0;
    }
    if (nTri < 1)
        // A failed build has shown why; the triangle count below tells.
        (void)Tin();
    if (nTri < 1 || !triangles || !edges || nEdges < 1)
        return 0;

    RunArrays run(*this);
    ProgressMeterGuard meter;
    const int n = getNOfPts();
    const long long levelCount = dtm::contourLevelCount(contMin, contMax, contInterval);
    run.x = dtm::allocArray<double>(n);
    run.y = dtm::allocArray<double>(n);
    run.z = dtm::allocArray<double>(n);
    bool ok = run.x && run.y && run.z && levelCount >= 0 &&
              AllocContLevels(static_cast<int>(std::max<long long>(levelCount, 1)));
    if (ok) {
        meter.start();
        ok = buildEdgeLinks(*this, meter);
    }
    if (ok) {
        run.crossEdge = dtm::allocArray<int>(nEdges);
        run.crossX = dtm::allocArray<double>(nEdges);
        run.crossY = dtm::allocArray<double>(nEdges);
        ok = run.crossEdge && run.crossX && run.crossY;
    }
    if (!ok) {
        meter.end();
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        const DtmPoint& p = points[static_cast<std::size_t>(i)];
        run.x[i] = p.x;
        run.y[i] = p.y;
        // No level then passes exactly through a point: each triangle is
        // cut on none or on two of its sides.
        run.z[i] = p.z + 1e-7;
    }

    // Which levels each edge spans is noted once, so that a level is not a
    // scan of every edge of the model.
    dtm::LevelCrossings crossings(edges, nEdges, run.z, contLevels, nLevels);
    if (!crossings.prepare()) {
        meter.end();
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
        return 0;
    }

    DisplayPause pause;
    const int ratio = dtm::indexRatio(indexInterval, contInterval);
    dtm::traceBreakSeen() = false;
    // Memory that runs out while a level is drawn (said where it was met)
    // ends the run there: every later level would only fail again.
    const unsigned long long memoryNotes = qv::report::outOfMemoryNotes();
    try {
        for (int m = 0; m < nLevels; ++m) {
            const double level = contLevels[m];
            int count = 0;
            if (!crossings.crossings(m, run.x, run.y, run.crossEdge, run.crossX, run.crossY,
                                     count)) {
                dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
                break;
            }
            meter.setPercent(static_cast<int>(static_cast<long long>(m) * 95 / nLevels + 5));
            const CString& layer = (m % ratio == 0) ? indexLayer : mainLayer;
            contVertices.clear();
            bool traced = false;
            try {
                traced = NSCntour(level, run.crossX, run.crossY, run.crossEdge, count, boundaryEdge,
                                  edgeLinks, layer);
            } catch (...) {
                dtm::showBox(dtm::kMsgTraceFailed, dtm::kCaptionEnglishError);
                break;
            }
            if (!traced) {
                dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
                break;
            }
            try {
                ContObjToStr(nullptr, nullptr);
            } catch (...) {
                dtm::showBox(dtm::kMsgObjectsFailed, dtm::kCaptionEnglishError);
            }
            if (qv::report::outOfMemoryNotes() != memoryNotes || dtm::traceBreakSeen() ||
                zcedUsrBrk())
                break;
            repaintHost();
            if (m + 1 == nLevels)
                // The meter shows each level as it starts: the last one done
                // fills it.
                meter.setPercent(100);
        }
    } catch (...) {
        dtm::showBox(dtm::kMsgContourFailed, dtm::kCaptionError);
    }
    contDrawn = true;
    return 1;
}

void CDtm::setSmoothingFactor(int factor, double spacing, double height)
{
    labelSpacing = spacing;
    labelHeight = height;
    smoothing = factor / 10.0;
    if (contDrawn)
        // A run that cannot start has shown why in its own box.
        (void)Contour();
}

// ---------------------------------------------------------------------------
// The builder.

namespace {

// The state of one ContObjToStr call.
struct Builder {
    CDtm& m;
    const std::vector<ContourVertex>& v;
    std::vector<TPolyVertex> poly;
    const wchar_t* lineLayer = nullptr;
    bool open = false;
    bool written = false;
    bool ringStart = false;
    int ring = 0;
    double lastLabelX = 0.0;
    double lastLabelY = 0.0;
    bool outOfMemory = false;

    Builder(CDtm& model) : m(model), v(model.contVertices) {}
};

// A contour polyline that could not be made for want of memory.
void reportContourOutOfMemory()
{
    qv::report::noteOutOfMemory();
    zcutPrintf(dtm::kMsgContourOutOfMemory);
}

} // namespace

int CDtm::ContObjToStr(const wchar_t* /*unused1*/, const wchar_t* /*unused2*/)
{
    const int count = static_cast<int>(contVertices.size());
    if (count < 2)
        return 0;
    Builder b(*this);
    const bool bounded = !incBoundary.isNull();

    // Writes the gathered line; 0 when written or when nothing was gathered.
    auto write = [&]() -> int {
        if (b.poly.empty())
            return 0;
        const TPolyVertex& first = b.poly.front();
        const TPolyVertex& last = b.poly.back();
        const bool closed = first.x == last.x && first.y == last.y && first.z == last.z;
        if (closed)
            b.poly.pop_back();
        ZcDbObjectId id;
        const int rc = CreateContPoly(b.poly, closed ? 1 : 0, b.lineLayer, id);
        b.poly.clear();
        if (rc == 0 && bounded) {
            const int where = SiteUtil::getPolygonsGeom(incBoundary, id, 0.0);
            if (where == 2)
                // A contour that cannot be erased (a locked layer) is left as it is.
                (void)SiteUtil::deleteEntity(id);
            else if (where == 3)
                trimOutsideBnd(incBoundary, id);
        }
        return rc;
    };

    // Places a label on the piece from (x1, y1) to (x2, y2) when it is long
    // enough and far enough from the last one; (cx0, cy0)-(cx1, cy1) is the
    // chord of the stretch whose left side decides the text's reading.
    auto label = [&](double level, double x1, double y1, double x2, double y2, double cx0,
                     double cy0, double cx1, double cy1) {
        const std::wstring text = dtm::levelLabel(level);
        const double length = SiteUtil::dist2(x1, y1, x2, y2);
        if (!(static_cast<double>(text.size()) * labelHeight / 1000.0 < length))
            return;
        const double mx = (x1 + x2) / 2.0;
        const double my = (y1 + y2) / 2.0;
        if (!(SiteUtil::dist2(mx, my, b.lastLabelX, b.lastLabelY) > labelSpacing))
            return;
        double direction = SiteUtil::getAZM(x1, y1, x2, y2);
        const double chordAzm = SiteUtil::getAZM(cx0, cy0, cx1, cy1);
        const double px = (cx0 + cx1) / 2.0 - 0.1 * std::cos(chordAzm);
        const double py = (cy0 + cy1) / 2.0 + 0.1 * std::sin(chordAzm);
        if (getElev(px, py, triDeleted, 2) < level)
            direction += kPi;
        double degrees = SiteUtil::AZMToMD(direction) * 180.0 / kPi;
        if (degrees > 360.0)
            degrees -= 360.0;
        if (degrees < 0.0)
            degrees += 360.0;
        const double pos[3] = {mx, my, level};
        bool place = true;
        if (bounded) {
            int where = -1;
            place = SiteUtil::isPtInPolyline(incBoundary, pos, where, 1e-8) == 0 && where == 1;
        }
        if (place)
            // A label that cannot be placed is left out; the contour stays.
            (void)SiteUtil::createGenText(pos, text.c_str(), labelHeight, degrees * kPi / 180.0, 1,
                                          2, lblLayer.GetString(), nullptr, 256, srcDtmContour);
        b.lastLabelX = mx;
        b.lastLabelY = my;
    };

    try {
        for (int i = 0; i < count; ++i) {
            const ContourVertex& cv = contVertices[static_cast<std::size_t>(i)];
            int base = cv.code % 10;
            if (base == 3) {
                b.ring = cv.code > 10 ? cv.code / 10 : 0;
                b.ringStart = true;
            }
            // A contour is broken where it enters a deleted triangle.
            if (cv.triangle >= 1 && cv.triangle <= nTri && triDeleted &&
                triDeleted[cv.triangle - 1])
                base = 3;
            const wchar_t* layer = cv.isIndex == 1 ? indexLayer.GetString() : mainLayer.GetString();
            const bool labels = cv.isIndex == 1 && labelHeight > 0.0 && labelSpacing > 0.0;

            if (base == 3) {
                const bool single =
                    i == count - 1 || contVertices[static_cast<std::size_t>(i) + 1].code % 10 == 3;
                if (i > 0 && b.open && !b.written) {
                    if (write() == Zcad::eOutOfMemory) {
                        reportContourOutOfMemory();
                        contDrawn = true;
                        return 0;
                    }
                    b.written = true;
                }
                if (!single) {
                    b.open = true;
                    if (!b.poly.empty() && write() == Zcad::eOutOfMemory) {
                        reportContourOutOfMemory();
                        contDrawn = true;
                        return 0;
                    }
                    b.poly.assign(1, TPolyVertex(cv.x, cv.y, cv.z));
                    b.lineLayer = layer;
                }
                b.written = false;
                continue;
            }
            if (base != 2 && base != 4)
                continue;

            const ContourVertex& p0 = contVertices[static_cast<std::size_t>(i) - (i > 0 ? 1 : 0)];
            if (smoothing == 0.0 || i < 1 || cv.triangle < 1) {
                // Straight stretch (also where no triangle bounds a curve).
                b.poly.emplace_back(cv.x, cv.y, cv.z);
                b.written = false;
                if (labels && i >= 1)
                    label(cv.z, p0.x, p0.y, cv.x, cv.y, p0.x, p0.y, cv.x, cv.y);
                continue;
            }

            // Tangent point before P0.
            const auto at = [&](int k) -> const ContourVertex& {
                return contVertices[static_cast<std::size_t>(k)];
            };
            const auto near = [](const ContourVertex& a, const ContourVertex& c) {
                const double dx = a.x - c.x, dy = a.y - c.y;
                return dx * dx + dy * dy < 0.001;
            };
            const ContourVertex* pb = &p0;
            if (b.ringStart) {
                if (b.ring > 0 && i - 1 + b.ring < count)
                    pb = &at(i - 1 + b.ring);
                b.ringStart = false;
            } else if (i >= 2) {
                int k = i - 2;
                while (k > 0 && near(at(k), p0))
                    --k;
                pb = &at(k);
            }
            // Tangent point after P1.
            const ContourVertex* pa = &cv;
            const bool last = i == count - 1;
            const bool nextStarts = !last && at(i + 1).code % 10 == 3;
            if (last) {
                if (b.ring > 0 && i - b.ring >= 0)
                    pa = &at(i - b.ring);
            } else if (nextStarts) {
                if (b.ring > 0 && b.ring <= i)
                    pa = &at(i - b.ring);
            } else {
                int k = i + 1;
                while (near(at(k), cv) && k + 2 < count)
                    ++k;
                pa = &at(k);
            }

            int pointsWanted = static_cast<int>(10.0 * smoothing) + 2;
            bool stretchLabels = labels;
            if (pointsWanted < 2) {
                pointsWanted = 2;
                stretchLabels = false;
            }
            if (pointsWanted % 2 != 0)
                ++pointsWanted;

            // The curve is held where the stretch's contour may run: inside
            // the triangle it crosses, nearer its own level than any other,
            // never turning back. Where no curve keeps there, or the
            // stretch's triangle is unknown, the stretch stays straight.
            dtm::SmoothingFrame frame;
            double limit = 0.0;
            bool curved =
                cv.triangle <= nTri && dtm::smoothingFrame(pb->x, pb->y, p0.x, p0.y, cv.x, cv.y,
                                                           pa->x, pa->y, smoothing, frame);
            if (curved) {
                double corners[3][3];
                for (int k = 0; k < 3 && curved; ++k) {
                    const int pt = triangles[3 * (cv.triangle - 1) + k] - 1;
                    curved = pt >= 0 && pt < getNOfPts();
                    if (curved) {
                        const DtmPoint& corner = points[static_cast<std::size_t>(pt)];
                        corners[k][0] = corner.x;
                        corners[k][1] = corner.y;
                        corners[k][2] = corner.z;
                    }
                }
                curved = curved &&
                         dtm::smoothingLimit(frame, pointsWanted, corners, contInterval, limit);
            }

            std::vector<double> xs(static_cast<std::size_t>(pointsWanted));
            std::vector<double> ys(static_cast<std::size_t>(pointsWanted));
            if (!curved || TyCSpline(pb->x, pb->y, p0.x, p0.y, cv.x, cv.y, pa->x, pa->y,
                                     pointsWanted, xs.data(), ys.data(), smoothing, limit) != 0) {
                pointsWanted = 2;
                xs.assign({p0.x, cv.x});
                ys.assign({p0.y, cv.y});
            }
            for (int j = 1; j < pointsWanted; ++j) {
                b.poly.emplace_back(xs[static_cast<std::size_t>(j)],
                                    ys[static_cast<std::size_t>(j)], cv.z);
                b.written = false;
                if (!stretchLabels || j + 1 >= pointsWanted)
                    continue;
                label(cv.z, xs[static_cast<std::size_t>(j)], ys[static_cast<std::size_t>(j)],
                      xs[static_cast<std::size_t>(j) + 1], ys[static_cast<std::size_t>(j) + 1],
                      xs.front(), ys.front(), xs.back(), ys.back());
            }
        }
        if (b.open && !b.written && write() == Zcad::eOutOfMemory)
            reportContourOutOfMemory();
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CDtm::ContObjToStr");
        return 0;
    }
    contDrawn = true;
    return 0;
}

// DtmDupCheck.cpp - the duplicate point check: points of a loaded model that
// coincide, or that a TIN edge joins over less than a tolerance.
//
// The check marks points in the model only; the terrain plug-in carries the
// marks into the survey database.
#include <algorithm>
#include <new>
#include <set>
#include <vector>

#include "CDtm.h"
#include "CatchReport.h"
#include "DtmPrivate.h"
#include "Trigo2W.h"

int CDtm::checkDupPoints(double tol, std::vector<IPoint>& pairs, bool mark)
{
    const std::size_t before = pairs.size();
    if (mark && !dtm::logChange(*this))
        return 0;
    std::vector<SortPts> recs;
    try {
        recs.reserve(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            if (!(points[i].flags & 0x80))
                recs.push_back({static_cast<int>(i), points[i].x, points[i].y});
        std::stable_sort(recs.begin(), recs.end(), [](const SortPts& a, const SortPts& b) {
            return dtm::comparePointRecords(&a, &b) < 0;
        });
        // Marks the later of two points and records the pair of their ids
        // (once only, with unique).
        std::set<IPoint> held;
        auto addPair = [&](int i, int j, bool unique) {
            const int later = std::max(i, j);
            if (mark)
                points[static_cast<std::size_t>(later)].flags |= 0x80;
            const int a = points[static_cast<std::size_t>(i)].id;
            const int b = points[static_cast<std::size_t>(j)].id;
            const IPoint p(std::min(a, b), std::max(a, b));
            if (unique && held.count(p))
                return;
            pairs.push_back(p);
            held.insert(p);
        };
        held.insert(pairs.begin(), pairs.end());
        for (std::size_t k = 1; k < recs.size(); ++k)
            if (recs[k].x == recs[k - 1].x && recs[k].y == recs[k - 1].y)
                addPair(recs[k - 1].index, recs[k].index, false);
        std::sort(pairs.begin(), pairs.end());
        if (tol <= 0.0)
            return static_cast<int>(pairs.size() - before);

        // A failed build has shown why and leaves no edge to walk.
        (void)Tin();
        for (int e = 0; e < nEdges; ++e) {
            const int i = edges[e][0] - 1;
            const int j = edges[e][1] - 1;
            const DtmPoint& p = points[static_cast<std::size_t>(i)];
            const DtmPoint& q = points[static_cast<std::size_t>(j)];
            if (Dist2(p.x, p.y, q.x, q.y) <= tol)
                addPair(i, j, true);
        }
        std::sort(pairs.begin(), pairs.end());
        return static_cast<int>(pairs.size() - before);
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CDtm::checkDupPoints");
        return static_cast<int>(pairs.size() - before);
    }
}

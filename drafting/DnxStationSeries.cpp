// DnxStationSeries.cpp - work along a route given as a vertex list: points,
// cross lines and rectangles at regular stations, the crossings of lines
// with the route, the pieces of the route inside strips, and the route cut
// into drawable straight and arc pieces around gaps.
#include "DNXUtil.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

#include "CatchReport.h"
#include "DnxGeometry.h"
#include "DraftingMessages.h"
#include "Trigo2W.h"
#include "ZcDbCore.h"
#include "ZcEd.h"

using dnx::azX;
using dnx::azY;
using dnx::kPi;

namespace {

// The most stations a series is made of. Ten million points already take
// hundreds of megabytes in the callers' vectors; an interval typed a
// thousand times too small would otherwise exhaust memory.
constexpr double kMostStations = 1e7;

// What rounding may take from a series of interval d over a stretch.
double slackOver(double stretch, double d)
{
    return 1e-9 * (std::fabs(stretch) + d);
}

// The stations of a series along a route of the given total length. The
// k-th station is taken as f0 + k d rather than summed step by step, so
// that a long series neither drifts nor stalls.
std::vector<double> seriesOf(double total, int mode, double s0, double d, int flag)
{
    std::vector<double> out;
    // An interval that is not positive would never reach the end.
    if (!(d > 0.0) || !std::isfinite(s0))
        return out;
    const bool toStart = mode == 1 && flag == 0;
    const double end = toStart ? std::min(s0, total) : total;
    double f0 = s0;
    if ((flag != 0 || mode != 0) && s0 >= 0.0) {
        f0 = std::fmod(s0, d);
        // s0 a multiple of d but for the binary rounding of its decimals
        // (fmod(0.3, 0.1) is 0.0999...): the series starts at 0, forgiven
        // as its end is, by the stretch it covers.
        if (d - f0 <= slackOver(end, d))
            f0 = 0.0;
    }
    // Counted before anything is allocated.
    const double count = std::floor((end - f0) / d) + 1.0;
    if (!(count <= kMostStations)) {
        zcutPrintf(dnxmsg::kTooManyStations, d, count, kMostStations);
        return out;
    }
    // Rounding must not lose the station s0 itself at the end of a series
    // that stops there, nor add one at the route's end. It grows with the
    // stretch the series covers, not with where it starts: a start far
    // before the route would otherwise forgive whole intervals.
    const double slack = slackOver(end - f0, d);
    // One station more than counted, for a count the division rounded
    // down; none where a step is lost in the rounding of a far start.
    for (double k = 0.0; k <= count; k += 1.0) {
        const double f = k == 0.0 ? f0 : f0 + k * d;
        if (f >= total - slack || (toStart && f > s0 + slack) || (!out.empty() && f <= out.back()))
            break;
        out.push_back(f);
    }
    return out;
}

// The route's point at a station (a station equal to a vertex's belongs to
// the segment after it), moved by offset to the right of travel.
struct Place {
    int segment = -1;
    double x = 0.0, y = 0.0;
};

Place placeAt(const dnx::Stations& st, const std::vector<TPolyVertex>& list, double f,
              double offset)
{
    Place p;
    p.segment = dnx::segmentAt(st, f, true);
    if (p.segment >= 0)
        dnx::pointOnSegment(list[p.segment], list[p.segment + 1], f - st.start[p.segment], offset,
                            p.x, p.y);
    return p;
}

void polar(double x, double y, double angle, double distance, double& rx, double& ry)
{
    const ads_point from = {x, y, 0.0};
    ads_point to = {0.0, 0.0, 0.0};
    zcutPolar(from, angle, distance, to);
    rx = to[0];
    ry = to[1];
}

double angleOf(double fx, double fy, double tx, double ty)
{
    const ads_point from = {fx, fy, 0.0}, to = {tx, ty, 0.0};
    return zcutAngle(from, to);
}

// The crossings of segment i of the route with the segment A-B: a
// straight segment's meeting point, or the points where an arc meets it (a
// tangent contact twice).
int segmentCrossings(const std::vector<TPolyVertex>& list, int i, double ax, double ay, double bx,
                     double by, double xs[2], double ys[2])
{
    dnx::Piece piece;
    if (!dnx::pieceOf(list[i], list[i + 1], piece))
        return 0;
    return dnx::lineMeetsPiece(piece, ax, ay, bx, by, xs, ys);
}

// Direction of travel where segment i starts (atStart) or ends: the chord
// for a straight segment, the chord turned by half the arc's included angle
// for an arc (away from the chord at the start, back towards it at the end).
void tangentOf(const TPolyVertex& p, const TPolyVertex& q, bool atStart, double& tx, double& ty)
{
    const double ux = q.x - p.x, uy = q.y - p.y;
    const double turn = 2.0 * std::atan(dnx::bulgeOf(p, q)) * (atStart ? -1.0 : 1.0);
    tx = ux * std::cos(turn) - uy * std::sin(turn);
    ty = ux * std::sin(turn) + uy * std::cos(turn);
}

int sideOf(double wx, double wy, double vx, double vy)
{
    const double c = wx * vy - wy * vx;
    return c > 0.0 ? 1 : (c < 0.0 ? -1 : 0);
}

void crossingsOfLine(const std::vector<TPolyVertex>& list, int n, double ax, double ay, double bx,
                     double by, std::vector<DP4>& out)
{
    std::vector<std::vector<DP4>> found(n > 1 ? n - 1 : 0);
    for (int i = 0; i + 1 < n; ++i) {
        double xs[2], ys[2];
        const int k = segmentCrossings(list, i, ax, ay, bx, by, xs, ys);
        for (int j = 0; j < k; ++j)
            found[i].emplace_back(xs[j], ys[j], 0.0, 0.0, i);
    }
    // A vertex on A-B is met by both its segments, or by one of them, or by
    // neither, as the tests on each side happen to round. Where the route
    // passes through A-B there it is one crossing; where it only touches
    // A-B and turns back it is two, as a tangent arc's contact is.
    auto near = [](const DP4& c, const TPolyVertex& v) {
        return std::fabs(c.first - v.x) <= 1e-5 && std::fabs(c.second - v.y) <= 1e-5;
    };
    for (int k = 1; k + 1 < n; ++k) {
        const TPolyVertex& v = list[k];
        if (!DNXUtil::IsPtOnLine(ax, ay, bx, by, v.x, v.y))
            continue;
        double inX, inY, outX, outY;
        tangentOf(list[k - 1], v, false, inX, inY);
        tangentOf(v, list[k + 1], true, outX, outY);
        const int before = sideOf(bx - ax, by - ay, -inX, -inY);
        const int after = sideOf(bx - ax, by - ay, outX, outY);
        if (before == 0 || after == 0)
            continue; // running along A-B: left as found
        auto drop = [&](std::vector<DP4>& list2) {
            list2.erase(std::remove_if(list2.begin(), list2.end(),
                                       [&](const DP4& c) { return near(c, v); }),
                        list2.end());
        };
        drop(found[k - 1]);
        drop(found[k]);
        if (before == after)
            found[k - 1].emplace_back(v.x, v.y, 0.0, 0.0, k - 1);
        found[k].insert(found[k].begin(), DP4(v.x, v.y, 0.0, 0.0, k));
    }
    for (const std::vector<DP4>& f : found)
        out.insert(out.end(), f.begin(), f.end());
}

// The count of usable lines: m when it lies within the vector, else -1.
int usableLines(int m, const std::vector<DP4>& lines)
{
    return m >= 0 && static_cast<std::size_t>(m) <= lines.size() ? m : -1;
}

int crossLines(int n, const std::vector<TPolyVertex>& list, int mode, double s0, double d,
               double halfLength, double angle, std::vector<DP4>& out,
               std::vector<double>* stations, int flag, int full)
{
    out.clear();
    if (stations)
        stations->clear();
    const dnx::Stations st = dnx::stationsOf(n, list);
    if (!(st.total > 0.0))
        return 0;
    const double e = std::fabs(halfLength) < 1e-5 ? st.total / 2.0 : halfLength;
    try {
        for (double f : seriesOf(st.total, mode, s0, d, flag)) {
            const Place p = placeAt(st, list, f, 0.0);
            if (p.segment < 0)
                continue;
            double x1, y1, x2, y2;
            if (angle == 0.0) {
                const Place right = placeAt(st, list, f, e);
                if (full == 0) {
                    x1 = p.x;
                    y1 = p.y;
                    x2 = right.x;
                    y2 = right.y;
                } else {
                    const Place left = placeAt(st, list, f, -e);
                    // Across a straight segment from its right to its left; across
                    // an arc from its left to its right.
                    const bool arc = dnx::bulgeOf(list[p.segment], list[p.segment + 1]) != 0.0;
                    x1 = arc ? left.x : right.x;
                    y1 = arc ? left.y : right.y;
                    x2 = arc ? right.x : left.x;
                    y2 = arc ? right.y : left.y;
                }
            } else {
                double ax, ay;
                polar(p.x, p.y, angle, e, ax, ay);
                if (full == 0) {
                    x1 = p.x;
                    y1 = p.y;
                    x2 = ax;
                    y2 = ay;
                } else {
                    x1 = ax;
                    y1 = ay;
                    polar(p.x, p.y, angle - kPi, e, x2, y2);
                }
            }
            out.emplace_back(x1, y1, x2, y2, stations ? p.segment : 0);
            if (stations)
                stations->push_back(f);
        }
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"DNXUtil::GetVtxCntLines");
        out.clear();
        if (stations)
            stations->clear();
    }
    return static_cast<int>(out.size());
}

} // namespace

int DNXUtil::GetVtxCntPts(int n, const std::vector<TPolyVertex>& list, int mode, double s0,
                          double d, double offset, std::vector<TPolyVertex>& out, int flag)
{
    out.clear();
    const dnx::Stations st = dnx::stationsOf(n, list);
    if (!(st.total > 0.0))
        return 0;
    try {
        for (double f : seriesOf(st.total, mode, s0, d, flag)) {
            const Place p = placeAt(st, list, f, offset);
            if (p.segment >= 0)
                out.emplace_back(p.x, p.y, f, 0.0);
        }
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"DNXUtil::GetVtxCntPts");
        out.clear();
    }
    return static_cast<int>(out.size());
}

int DNXUtil::GetVtxCntLines(int n, const std::vector<TPolyVertex>& list, int mode, double s0,
                            double d, double halfLength, double angle, std::vector<DP4>& out,
                            int flag, int full)
{
    return crossLines(n, list, mode, s0, d, halfLength, angle, out, nullptr, flag, full);
}

int DNXUtil::GetVtxCntLines(int n, const std::vector<TPolyVertex>& list, int mode, double s0,
                            double d, double halfLength, double angle, std::vector<DP4>& out,
                            std::vector<double>& stations, int flag, int full)
{
    return crossLines(n, list, mode, s0, d, halfLength, angle, out, &stations, flag, full);
}

int DNXUtil::GetVtxCntRect(int n, const std::vector<TPolyVertex>& list, int mode, double s0,
                           double d, double depth, double length, double angle,
                           std::vector<DP4>& nearSides, std::vector<DP4>& farSides, int flag)
{
    nearSides.clear();
    farSides.clear();
    const dnx::Stations st = dnx::stationsOf(n, list);
    if (!(st.total > 0.0))
        return 0;
    if (d < length) {
        zcutPrintf(dnxmsg::kIntervalShorterThanLength);
        return 0;
    }
    const double half = std::fabs(depth) / 2.0, w = std::fabs(length) / 2.0;
    try {
        for (double f : seriesOf(st.total, mode, s0, d, flag)) {
            const Place p = placeAt(st, list, f, 0.0);
            if (p.segment < 0)
                continue;
            double qx, qy;
            if (angle != 0.0) {
                polar(p.x, p.y, angle, half, qx, qy);
            } else {
                // Right of a straight segment, left of an arc.
                const bool arc = dnx::bulgeOf(list[p.segment], list[p.segment + 1]) != 0.0;
                const Place q = placeAt(st, list, f, arc ? -half : half);
                qx = q.x;
                qy = q.y;
            }
            const double J = angleOf(p.x, p.y, qx, qy);
            double x1, y1, x2, y2, x3, y3, x4, y4;
            polar(qx, qy, J - kPi / 2.0, w, x1, y1);
            polar(qx, qy, J + kPi / 2.0, w, x2, y2);
            polar(x1, y1, J - kPi, depth, x3, y3);
            polar(x2, y2, J - kPi, depth, x4, y4);
            nearSides.emplace_back(x1, y1, x2, y2);
            farSides.emplace_back(x3, y3, x4, y4);
        }
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"DNXUtil::GetVtxCntRect");
        nearSides.clear();
        farSides.clear();
    }
    return static_cast<int>(nearSides.size());
}

int DNXUtil::InterVtxLineIdxPt(int n, const std::vector<TPolyVertex>& list, double ax, double ay,
                               double bx, double by, double& x, double& y)
{
    n = dnx::usableCount(n, list);
    bool held = false;
    double best = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        double xs[2], ys[2];
        const int k = segmentCrossings(list, i, ax, ay, bx, by, xs, ys);
        int pick = -1;
        if (k == 1) {
            pick = 0;
        } else if (k == 2) {
            const double d0 = Dist2(ax, ay, xs[0], ys[0]), d1 = Dist2(ax, ay, xs[1], ys[1]);
            pick = d0 < d1 ? 0 : (d0 > d1 ? 1 : -1);
        }
        if (pick < 0)
            continue;
        const double dist = Dist2(ax, ay, xs[pick], ys[pick]);
        if (!held || dist < best) {
            held = true;
            best = dist;
            x = xs[pick];
            y = ys[pick];
        }
    }
    return held ? 1 : 0;
}

int DNXUtil::InterVtxLineIdxPt2(int n, const std::vector<TPolyVertex>& list, double ax, double ay,
                                double bx, double by, std::vector<DP4>& out)
{
    out.clear();
    n = dnx::usableCount(n, list);
    crossingsOfLine(list, n, ax, ay, bx, by, out);
    return static_cast<int>(out.size());
}

int DNXUtil::GetVtxInterCntPts(int n, const std::vector<TPolyVertex>& list, int m,
                               const std::vector<DP4>& lines, std::vector<DP4>& out)
{
    out.clear();
    m = usableLines(m, lines);
    for (int k = 0; k < m; ++k) {
        const DP4& l = lines[k];
        double x, y;
        if (InterVtxLineIdxPt(n, list, l.first, l.second, l.third, l.fourth, x, y))
            out.emplace_back(x, y, 0.0, 0.0, k);
    }
    return static_cast<int>(out.size());
}

int DNXUtil::GetVtxInterCntPts2(int n, const std::vector<TPolyVertex>& list, int m,
                                const std::vector<DP4>& lines, std::vector<TPolyVertex>& out)
{
    out.clear();
    m = usableLines(m, lines);
    std::vector<DP4> found;
    for (int k = 0; k < m; ++k) {
        const DP4& l = lines[k];
        InterVtxLineIdxPt2(n, list, l.first, l.second, l.third, l.fourth, found);
        for (const DP4& c : found)
            out.emplace_back(c.first, c.second, 0.0, 0.0);
    }
    return static_cast<int>(out.size());
}

int DNXUtil::GetVtxInterCntPts3(int n, const std::vector<TPolyVertex>& list, int m,
                                const std::vector<DP4>& first, const std::vector<DP4>& second,
                                std::vector<DP4>& pieces, std::vector<DP4>& stations)
{
    pieces.clear();
    stations.clear();
    n = dnx::usableCount(n, list);
    const dnx::Stations st = dnx::stationsOf(n, list);
    if (!(st.total > 0.0))
        return 0;
    m = std::min(usableLines(m, first), usableLines(m, second));
    for (int k = 0; k < m; ++k) {
        const DP4 &a = first[k], &b = second[k];
        const DP4 sides[4] = {a, b, DP4(a.first, a.second, b.first, b.second),
                              DP4(a.third, a.fourth, b.third, b.fourth)};
        std::vector<DP4> crossings, found;
        for (const DP4& s : sides) {
            InterVtxLineIdxPt2(n, list, s.first, s.second, s.third, s.fourth, found);
            crossings.insert(crossings.end(), found.begin(), found.end());
        }
        if (crossings.empty()) {
            zcutPrintf(dnxmsg::kBadStrip, k);
            continue;
        }
        if (crossings.size() == 1) {
            // The strip holds one end of the route.
            double s = 0.0, offset, fx, fy;
            const double total = GetVtxTLStaRtPt(n, list, crossings[0].first, crossings[0].second,
                                                 s, offset, fx, fy);
            const DP4& c = crossings[0];
            if (s < total / 2.0) {
                pieces.emplace_back(list[0].x, list[0].y, c.first, c.second);
                stations.emplace_back(0.0, s, 0.0, 0.0);
            } else {
                pieces.emplace_back(c.first, c.second, list[n - 1].x, list[n - 1].y);
                stations.emplace_back(s, total, 0.0, 0.0);
            }
            continue;
        }
        std::vector<std::pair<double, DP4>> along;
        for (const DP4& c : crossings) {
            double s = 0.0, offset, fx, fy;
            int segment;
            GetVtxTLStaRtPt(n, list, c.first, c.second, s, offset, fx, fy, segment);
            along.emplace_back(s, c);
        }
        std::stable_sort(along.begin(), along.end(),
                         [](const auto& l, const auto& r) { return l.first < r.first; });
        if (along.size() != 2 && along.size() != 4)
            zcutPrintf(dnxmsg::kBadStrip, k);
        // Pairs of crossings bound the pieces inside; a last crossing
        // without a partner bounds nothing.
        for (std::size_t j = 0; j + 1 < along.size(); j += 2) {
            const double sa = along[j].first, sb = along[j + 1].first;
            const DP4 &xa = along[j].second, &xb = along[j + 1].second;
            std::size_t at = 0;
            while (at < stations.size() && !(stations[at].first > sa))
                ++at;
            pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at),
                          DP4(xa.first, xa.second, xb.first, xb.second));
            stations.insert(stations.begin() + static_cast<std::ptrdiff_t>(at),
                            DP4(sa, sb, 0.0, 0.0));
        }
    }
    return static_cast<int>(pieces.size());
}

int DNXUtil::GetVtxCntLineArc(int n, const std::vector<TPolyVertex>& list, int m,
                              const std::vector<DP4>& gapPoints,
                              const std::vector<DP4>& gapStations, std::vector<DP4>& geometry,
                              std::vector<DP4>& information)
{
    geometry.clear();
    information.clear();
    const dnx::Stations st = dnx::stationsOf(n, list);
    if (!(st.total > 0.0))
        return 0;
    m = std::min(usableLines(m, gapPoints), usableLines(m, gapStations));
    // A piece of segment i from S to E, beginning the next piece at next.
    auto emit = [&](int i, double sx, double sy, double ex, double ey, double next) {
        const ads_point s = {sx, sy, 0.0}, e = {ex, ey, 0.0};
        if (!(zcutDistance(s, e) > 1e-7))
            return;
        double cx, cy, r;
        if (!dnx::segmentArc(list[i], list[i + 1], cx, cy, r)) {
            geometry.emplace_back(sx, sy, ex, ey);
            information.emplace_back(-1.0, next, ex, ey);
            return;
        }
        const double as = angleOf(cx, cy, sx, sy), ae = angleOf(cx, cy, ex, ey);
        // Counter-clockwise from the first angle to the second.
        if (dnx::bulgeOf(list[i], list[i + 1]) > 0.0)
            geometry.emplace_back(cx, cy, as, ae);
        else
            geometry.emplace_back(cx, cy, ae, as);
        information.emplace_back(r, next, ex, ey);
    };
    double sx = list[0].x, sy = list[0].y, u = 0.0;
    for (int i = 0; i < st.segments(); ++i) {
        const double a = st.start[i], z = st.end[i];
        for (int k = 0; k < m; ++k) {
            const double K = gapStations[k].first;
            if (K > z)
                break;
            if (K < a)
                continue;
            if (K >= u && std::fabs(K) >= 1e-7) {
                if (K == z)
                    break; // the gap starts at the segment's end: the next one's
                emit(i, sx, sy, gapPoints[k].first, gapPoints[k].second, gapStations[k].second);
            }
            u = gapStations[k].second;
            sx = gapPoints[k].third;
            sy = gapPoints[k].fourth;
        }
        if (u < z || std::fabs(u - z) < 1e-7) {
            emit(i, sx, sy, list[i + 1].x, list[i + 1].y, z);
            u = z;
            sx = list[i + 1].x;
            sy = list[i + 1].y;
        }
    }
    return static_cast<int>(geometry.size());
}

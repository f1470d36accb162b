// SplitJoin.cpp - cutting curves into pieces and chaining pieces into one
// polyline.
#include "ZcCurveKernel.h"

#include "CurvePrim.h"

#include <algorithm>
#include <cmath>

namespace host::curve {

using namespace detail;

namespace {

// Points of one curve by parameter, from primitives built once; parameters
// past the end of a closed curve wrap.
class Sampler {
public:
    explicit Sampler(const Curve& c)
        : mGeom(buildGeom(c, curveOrigin(c), false, false, ZcGeContext::gTol)), mClosed(isClosed(c))
    {
    }
    // The wrap takes off a single period, so t may lie at most one full turn past the end. With
    // parameters 0 to 4 on a closed polyline, 5.5 becomes 1.5, while exactly 4 stays at the end.
    // The clamp then absorbs rounding at either limit.
    ZcGePoint3d operator()(double t) const
    {
        if (mClosed && t > mGeom.end)
            t -= mGeom.end - mGeom.start;
        t = std::max(mGeom.start, std::min(mGeom.end, t));
        std::size_t i;
        double u;
        locate(mGeom, t, i, u);
        const Prim& p = mGeom.prims[i];
        V2 q = primPoint(p, u);
        // The primitives are stored relative to the geometry's origin, so it is added back to x
        // and y here; z comes from the primitive unshifted.
        return {q.x + mGeom.origin.x, q.y + mGeom.origin.y, p.zAt(u)};
    }

private:
    Geom mGeom;
    bool mClosed;
};

// The piece of c from parameter t0 to t1 (t0 < t1; on closed curves t1 may
// run past the end, across the seam).
Curve piece(const Curve& c, const Sampler& at, double t0, double t1)
{
    switch (c.kind) {
    case Kind::kLine:
        return Curve::line(at(t0), at(t1));
    case Kind::kArc:
    case Kind::kCircle: {
        Curve a = c;
        a.kind = Kind::kArc;
        a.startParam = normAngle(t0);
        // The end is built from the start rather than normalised by itself, so it stays above the
        // start across the seam. A circle piece from 3pi/2 to 5pi/2 keeps its sweep of pi.
        a.endParam = a.startParam + (t1 - t0);
        return a;
    }
    case Kind::kEllipse: {
        Curve e = c;
        e.startParam = normAngle(t0);
        e.endParam = e.startParam + (t1 - t0);
        return e;
    }
    case Kind::kPolyline:
        break;
    }
    // Polyline: the partial first segment, whole inner segments, the partial
    // last one. Parameters past the end of a closed polyline wrap.
    std::size_t n = c.vertices.size();
    // Each pass ends at the next whole parameter or at t1. From 0.5 to 2.25 the steps are 0.5 to
    // 1, 1 to 2 and 2 to 2.25, giving three vertices plus the closing one.
    std::vector<PolyVertex> out;
    double cur = t0;
    while (cur < t1) {
        double base = std::floor(cur);
        double next = std::min(t1, base + 1.0);
        std::size_t seg = static_cast<std::size_t>(base) % n;
        double bulge = c.is3d ? 0.0 : c.vertices[seg].bulge;
        // A bulge is the tangent of a quarter of the sweep, so the angle is scaled and not the
        // bulge. Half of a semicircle (bulge 1) gets tan(pi/8), about 0.414, which is a quarter
        // circle.
        if (bulge != 0.0)
            bulge = std::tan(std::atan(bulge) * (next - cur));
        out.push_back({at(cur), bulge});
        if (next <= cur)
            break;
        cur = next;
    }
    out.push_back({at(t1), 0.0});
    Curve p = Curve::polyline(std::move(out), false);
    p.is3d = c.is3d;
    return p;
}

} // namespace

// An open curve with k kept cuts gives k + 1 pieces, a closed one gives k, and with no kept cut
// the curve itself is the only piece. The output is cleared only after every parameter has been
// accepted, so a failure leaves the caller's pieces as they were.
Status splitAtParams(const Curve& c, const std::vector<double>& params, std::vector<Curve>& pieces)
{
    if (!isValid(c))
        return Status::kInvalidInput;
    double s = startParam(c), e = endParam(c);
    double slack = 1e-9 * std::max(1.0, e - s);
    bool closed = isClosed(c);
    double total = length(c);
    double tol = effectiveTol(ZcGeContext::gTol, curveMagnitude(c));

    // Each cut with its distance along the curve, so that cuts closer than
    // the tolerance along the curve count as one.
    std::vector<std::pair<double, double>> cuts;
    for (double t : params) {
        if (!std::isfinite(t))
            return Status::kOutOfRange;
        if (t < s - slack || t > e + slack) {
            if (!isPeriodic(c))
                return Status::kOutOfRange;
            // fmod keeps the sign of its first argument, hence the extra period below. On a range
            // from 0 to 2pi, -pi/2 stays -pi/2 and is then raised to 3pi/2.
            t = s + std::fmod(t - s, e - s);
            if (t < s)
                t += e - s;
        }
        t = std::max(s, std::min(e, t));
        // The end and start of a closed curve are one point; using the start for both lets cuts
        // given at either merge.
        if (closed && t >= e)
            t = s;
        double d = 0.0;
        distAtParam(c, t, d);
        // A cut this near an open end would leave a piece shorter than the tolerance, so it is
        // dropped without an error.
        if (!closed && (d <= tol || d >= total - tol))
            continue;
        cuts.emplace_back(t, d);
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<double> ts;
    double lastD = -kInf;
    for (const auto& [t, d] : cuts) {
        // The distance is measured from the last kept cut, not the last one seen. With a tolerance
        // of 1, cuts at 0, 0.6 and 1.2 keep 0 and 1.2.
        if (d - lastD <= tol)
            continue;
        ts.push_back(t);
        lastD = d;
    }
    // The loop above cannot see that the last and first cuts are neighbours across the seam. With
    // length 10 and tolerance 0.01, cuts at 0.002 and 9.995 are 0.007 apart, so the last goes.
    if (closed && ts.size() > 1) {
        double d0 = 0.0;
        distAtParam(c, ts.front(), d0);
        if (total - lastD + d0 <= tol)
            ts.pop_back();
    }

    pieces.clear();
    Sampler at(c);
    if (ts.empty()) {
        pieces.push_back(c);
        return Status::kOk;
    }
    if (closed) {
        double period = e - s;
        for (std::size_t i = 0; i < ts.size(); ++i) {
            double t0 = ts[i];
            // The last piece runs over the seam to the first cut one period later; a single cut
            // therefore yields the whole curve, opened there.
            double t1 = i + 1 < ts.size() ? ts[i + 1] : ts[0] + period;
            pieces.push_back(piece(c, at, t0, t1));
        }
    } else {
        double prev = s;
        for (double t : ts) {
            pieces.push_back(piece(c, at, prev, t));
            prev = t;
        }
        pieces.push_back(piece(c, at, prev, e));
    }
    return Status::kOk;
}

Status splitAtPoints(const Curve& c, const std::vector<ZcGePoint3d>& points,
                     std::vector<Curve>& pieces, const ZcGeTol& tol)
{
    if (!isValid(c))
        return Status::kInvalidInput;
    std::vector<double> params;
    for (const auto& p : points) {
        double t;
        Status st = paramAtPoint(c, p, t, tol);
        if (st != Status::kOk)
            return st;
        params.push_back(t);
    }
    return splitAtParams(c, params, pieces);
}

// The chain grows from the first curve, whose direction it keeps. When some curves cannot be
// attached, the result still holds the chain built so far, the status is kNotConnected and
// leftOver lists the unused indices in ascending order.
Status join(const std::vector<Curve>& curves, Curve& result, std::vector<std::size_t>* leftOver,
            const ZcGeTol& tol)
{
    if (curves.empty())
        return Status::kInvalidInput;
    bool any3d = false;
    double mag = 0.0;
    for (const auto& c : curves) {
        if (!isValid(c))
            return Status::kInvalidInput;
        if (c.kind == Kind::kEllipse)
            return Status::kNotApplicable;
        any3d = any3d || (c.kind == Kind::kPolyline && c.is3d);
        mag = std::max(mag, curveMagnitude(c));
    }
    std::vector<Curve> polys(curves.size());
    for (std::size_t i = 0; i < curves.size(); ++i) {
        toPolyline(curves[i], polys[i]);
        // A 3D result has no bulges, so a curved segment from a planar curve cannot be carried
        // over and the join is refused.
        if (any3d)
            for (const auto& v : polys[i].vertices)
                if (v.bulge != 0.0 && !polys[i].is3d)
                    return Status::kNotApplicable;
    }
    double e = effectiveTol(tol, mag);
    // Only x and y are compared. Ends at different heights still meet, and the shared vertex keeps
    // the z already in the chain.
    auto meet = [&](const ZcGePoint3d& p, const ZcGePoint3d& q) {
        return std::hypot(p.x - q.x, p.y - q.y) <= e;
    };

    std::vector<bool> used(curves.size(), false);
    used[0] = true;
    std::vector<PolyVertex> chain = polys[0].vertices;
    bool closedAlone = isClosed(curves[0]);
    if (closedAlone && chain.size() > 1) {
        // A closed first curve takes no partners.
    } else {
        bool grew = true;
        // A curve passed over early may touch an end added later, so passes repeat until one adds
        // nothing. With spans 0-1, 2-3 and 1-2, the second curve attaches only in the second pass.
        while (grew) {
            grew = false;
            for (std::size_t j = 1; j < curves.size(); ++j) {
                if (used[j] || isClosed(curves[j]))
                    continue;
                std::vector<PolyVertex> v = polys[j].vertices;
                const ZcGePoint3d head = chain.front().point, tail = chain.back().point;
                auto reversed = [&]() {
                    Curve r = Curve::polyline(v, false);
                    reverse(r);
                    return r.vertices;
                };
                if (meet(v.front().point, tail) || meet(v.back().point, tail)) {
                    if (!meet(v.front().point, tail))
                        v = reversed();
                    // A bulge belongs to the segment leaving its vertex. The old tail had none, so
                    // it takes over the bulge of the duplicate vertex skipped below.
                    chain.back().bulge = v.front().bulge;
                    chain.insert(chain.end(), v.begin() + 1, v.end());
                } else if (meet(v.back().point, head) || meet(v.front().point, head)) {
                    if (!meet(v.back().point, head))
                        v = reversed();
                    // The dropped vertex coincides with the head; the bulge of the segment leading
                    // there sits on the vertex before it and is kept.
                    v.pop_back();
                    chain.insert(chain.begin(), v.begin(), v.end());
                } else {
                    continue;
                }
                used[j] = true;
                grew = true;
            }
        }
    }
    bool closed = closedAlone;
    // Two semicircles chain into three vertices, the last repeating the first; removing it leaves
    // a closed polyline of two, with the closing segment's bulge on the second.
    if (!closed && chain.size() >= 3 && meet(chain.front().point, chain.back().point)) {
        chain.pop_back();
        closed = true;
    }
    result = Curve::polyline(std::move(chain), closed);
    result.is3d = any3d;
    if (any3d)
        for (auto& v : result.vertices)
            v.bulge = 0.0;
    if (leftOver)
        leftOver->clear();
    bool all = true;
    for (std::size_t j = 0; j < curves.size(); ++j) {
        if (!used[j]) {
            all = false;
            if (leftOver)
                leftOver->push_back(j);
        }
    }
    return all ? Status::kOk : Status::kNotConnected;
}

} // namespace host::curve

// Prim.cpp - points, lengths, closest points, extents and areas of the
// kernel's primitives.
//
// Arcs are evaluated from their chord: the point at u is the start plus the
// chord turned by -theta * (1 - u) / 2 and scaled by sin(theta * u / 2) /
// sin(theta / 2). With s = sin(theta / 2) and c = cos(theta / 2), which are
// bounded for every bulge, the centre sits at h * c / s on the left of the
// chord's midpoint; formulas are scaled by s so that they never form it.
#include "CurvePrim.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>

namespace host::curve::detail {

namespace {

// Sine and cosine of half the sweep from the bulge, exactly bounded.
void halfSweep(double bulge, double& s, double& c)
{
    double b2 = bulge * bulge;
    s = 2.0 * bulge / (1.0 + b2);
    c = (1.0 - b2) / (1.0 + b2);
}

double posMod(double x, double period)
{
    double r = std::fmod(x, period);
    return r < 0.0 ? r + period : r;
}

// Ellipse helpers.
V2 ellPoint(const Prim& p, double t)
{
    return p.c + p.maj * std::cos(t) + p.mnr * std::sin(t);
}
V2 ellTangent(const Prim& p, double t)
{
    return p.maj * -std::sin(t) + p.mnr * std::cos(t);
}
double ellAngleOf(const Prim& p, const V2& q)
{
    // Solve q - c = maj * x + mnr * y for (x, y); the axes are orthogonal.
    V2 d = q - p.c;
    double x = d.dotProduct(p.maj) / p.maj.lengthSqrd();
    double y = d.dotProduct(p.mnr) / p.mnr.lengthSqrd();
    return std::atan2(y, x);
}

// Gauss-Legendre nodes and weights on [-1, 1], 8 points.
constexpr double kGlX[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                            0.9602898564975363};
constexpr double kGlW[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                            0.1012285362903763};

template <class F> double gauss8(F f, double a, double b)
{
    double m = 0.5 * (a + b), r = 0.5 * (b - a), s = 0.0;
    for (int i = 0; i < 4; ++i)
        s += kGlW[i] * (f(m - r * kGlX[i]) + f(m + r * kGlX[i]));
    return s * r;
}

template <class F> double adaptive(F f, double a, double b, double whole, int depth)
{
    double m = 0.5 * (a + b);
    double left = gauss8(f, a, m), right = gauss8(f, m, b);
    if (depth <= 0 || std::fabs(left + right - whole) <= 1e-15 * std::fabs(left + right) + 1e-300)
        return left + right;
    return adaptive(f, a, m, left, depth - 1) + adaptive(f, m, b, right, depth - 1);
}

// Plan length of an elliptical primitive between local parameters.
double ellLength(const Prim& p, double u0, double u1)
{
    if (u1 == u0)
        return 0.0;
    auto speed = [&](double u) { return p.dt * ellTangent(p, p.t0 + u * p.dt).length(); };
    // Split at quarters of the span so that each piece is smooth and short.
    int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(u1 - u0) * p.dt / (kPi / 4))));
    double total = 0.0;
    for (int i = 0; i < pieces; ++i) {
        double a = u0 + (u1 - u0) * i / pieces, b = u0 + (u1 - u0) * (i + 1) / pieces;
        total += adaptive(speed, a, b, gauss8(speed, a, b), 30);
    }
    return total;
}

} // namespace

double thetaMinusSin(double t)
{
    if (std::fabs(t) < 0.02) {
        double t2 = t * t;
        return t * t2 / 6.0 * (1.0 - t2 / 20.0 * (1.0 - t2 / 42.0 * (1.0 - t2 / 72.0)));
    }
    return t - std::sin(t);
}

double wrapFrom(double angle, double lo)
{
    return lo + posMod(angle - lo, kTwoPi);
}

ArcFrame::ArcFrame(const Prim& p) : bulge(p.bulge)
{
    V2 d = p.b - p.a;
    double len = d.length();
    m = (p.a + p.b) * 0.5;
    ex = len > 0.0 ? d / len : V2(1.0, 0.0);
    ey = V2(-ex.y, ex.x);
    h = 0.5 * len;
    K = h * (1.0 - bulge * bulge) / 2.0;
}

double ArcFrame::radius() const
{
    double s, c;
    halfSweep(bulge, s, c);
    return h / std::fabs(s);
}

double ArcFrame::circleDist(const V2& q) const
{
    double s, c;
    halfSweep(bulge, s, c);
    V2 l = local(q);
    double sF = s * (l.x * l.x + l.y * l.y - h * h) - 2.0 * h * c * l.y;
    double den = std::hypot(s * l.x, s * l.y - h * c) + h;
    return s > 0.0 ? sF / den : -sF / den;
}

double ArcFrame::angleFromStart(const V2& q) const
{
    double s, c;
    halfSweep(bulge, s, c);
    V2 l = local(q);
    if (l.x == -h && l.y == 0.0)
        return 0.0;
    double y = s * (c * (h + l.x) - s * l.y);
    double x = h * c * c - c * s * l.y - s * s * l.x;
    return std::atan2(y, x);
}

V2 primPoint(const Prim& p, double u)
{
    switch (p.type) {
    case PrimType::kSeg:
        if (u == 1.0)
            return p.b;
        return p.a + (p.b - p.a) * u;
    case PrimType::kArc: {
        if (u == 0.0)
            return p.a;
        if (u == 1.0)
            return p.b;
        double s, c;
        halfSweep(p.bulge, s, c);
        V2 d = p.b - p.a;
        return p.a + rotate(d, -p.theta * (1.0 - u) / 2.0) * (std::sin(p.theta * u / 2.0) / s);
    }
    case PrimType::kEll:
        if (u == 0.0)
            return p.a;
        if (u == 1.0 && p.dt < kTwoPi)
            return p.b;
        return ellPoint(p, p.t0 + u * p.dt);
    }
    return p.a;
}

V2 primDeriv(const Prim& p, double u)
{
    switch (p.type) {
    case PrimType::kSeg:
        return p.b - p.a;
    case PrimType::kArc: {
        V2 d = p.b - p.a;
        double len = d.length();
        if (len == 0.0)
            return {};
        return rotate(d / len, p.theta * u - p.theta / 2.0) * primPlanLength(p);
    }
    case PrimType::kEll:
        return ellTangent(p, p.t0 + u * p.dt) * p.dt;
    }
    return {};
}

double primPlanLength(const Prim& p)
{
    switch (p.type) {
    case PrimType::kSeg:
        return (p.b - p.a).length();
    case PrimType::kArc: {
        double s, c;
        halfSweep(p.bulge, s, c);
        double h = 0.5 * (p.b - p.a).length();
        return std::fabs(p.theta) * h / std::fabs(s);
    }
    case PrimType::kEll:
        return ellLength(p, 0.0, 1.0);
    }
    return 0.0;
}

double primLength(const Prim& p)
{
    return std::hypot(primPlanLength(p), p.zb - p.za);
}

double primLengthTo(const Prim& p, double u)
{
    if (p.type == PrimType::kEll)
        return std::hypot(ellLength(p, 0.0, u), u * (p.zb - p.za));
    return u * primLength(p);
}

double primUAtLength(const Prim& p, double s)
{
    double total = primLength(p);
    if (total <= 0.0)
        return 0.0;
    double u = std::max(0.0, std::min(1.0, s / total));
    if (p.type != PrimType::kEll)
        return u;
    // Newton on the arc length, kept inside a shrinking bracket.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 60; ++i) {
        double f = ellLength(p, 0.0, u) - s;
        if (std::fabs(f) <= 1e-14 * total)
            return u;
        if (f > 0.0)
            hi = u;
        else
            lo = u;
        double speed = p.dt * ellTangent(p, p.t0 + u * p.dt).length();
        double next = speed > 0.0 ? u - f / speed : 0.5 * (lo + hi);
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        if (std::fabs(next - u) <= 1e-16)
            return next;
        u = next;
    }
    return u;
}

double primUOf(const Prim& p, const V2& q, double lo)
{
    switch (p.type) {
    case PrimType::kSeg: {
        V2 d = p.b - p.a;
        double l2 = d.lengthSqrd();
        return l2 > 0.0 ? (q - p.a).dotProduct(d) / l2 : 0.0;
    }
    case PrimType::kArc: {
        ArcFrame f(p);
        // At the centre every point of the circle is as near: take the
        // window's start.
        double r = f.radius();
        if (std::fabs(f.circleDist(q) + r) <= 1e-12 * r)
            return lo;
        double alpha = f.angleFromStart(q);
        double period = kTwoPi / std::fabs(p.theta);
        return lo + posMod(alpha / p.theta - lo, period);
    }
    case PrimType::kEll: {
        double t = ellAngleOf(p, q);
        double period = kTwoPi / p.dt;
        return lo + posMod((t - p.t0) / p.dt - lo, period);
    }
    }
    return 0.0;
}

double primClosestU(const Prim& p, const V2& q, double lo, double hi)
{
    switch (p.type) {
    case PrimType::kSeg: {
        if (p.degenerate())
            return std::max(lo, std::min(0.0, hi));
        double u = primUOf(p, q, lo);
        return std::max(lo, std::min(hi, u));
    }
    case PrimType::kArc: {
        double u = primUOf(p, q, lo);
        if (u <= hi)
            return u;
        double dl = (primPoint(p, lo) - q).length(), dh = (primPoint(p, hi) - q).length();
        return dl <= dh ? lo : hi;
    }
    case PrimType::kEll: {
        // No closed form: sample the window, then refine the best sample's
        // neighbourhood by golden section on the squared distance.
        double span = hi - lo;
        int n = std::max(16, static_cast<int>(std::ceil(span * p.dt / (kPi / 32))));
        auto d2 = [&](double u) { return (primPoint(p, u) - q).lengthSqrd(); };
        int best = 0;
        double bestD = d2(lo);
        for (int i = 1; i <= n; ++i) {
            double di = d2(lo + span * i / n);
            if (di < bestD) {
                bestD = di;
                best = i;
            }
        }
        double a = lo + span * std::max(0, best - 1) / n, b = lo + span * std::min(n, best + 1) / n;
        double u = goldenMin(d2, a, b);
        // The minimum is flat, so golden section only places it to the
        // square root of the round-off: finish with Newton steps on the
        // derivative of the squared distance.
        for (int k = 0; k < 4; ++k) {
            V2 d = primPoint(p, u) - q, d1 = primDeriv(p, u);
            V2 d2v = (primPoint(p, u) - p.c) * -(p.dt * p.dt);
            double g = d.dotProduct(d1), gp = d1.lengthSqrd() + d.dotProduct(d2v);
            if (gp <= 0.0)
                break;
            double next = u - g / gp;
            if (!(next >= a && next <= b))
                break;
            u = next;
        }
        // The ends of the window stay candidates (a point beyond the end).
        if (d2(lo) < d2(u))
            u = lo;
        if (d2(hi) < d2(u))
            u = hi;
        return u;
    }
    }
    return 0.0;
}

double primDistance(const Prim& p, const V2& q, double lo, double hi, double* uOut)
{
    double u = primClosestU(p, q, lo, hi);
    if (uOut)
        *uOut = u;
    return (primPoint(p, u) - q).length();
}

void primExtents(const Prim& p, V2& lo, V2& hi)
{
    auto add = [&](const V2& v) {
        lo.x = std::min(lo.x, v.x);
        lo.y = std::min(lo.y, v.y);
        hi.x = std::max(hi.x, v.x);
        hi.y = std::max(hi.y, v.y);
    };
    add(p.a);
    add(p.b);
    if (p.type == PrimType::kArc) {
        // Direction from the centre to the start, in world axes.
        double s, c;
        halfSweep(p.bulge, s, c);
        ArcFrame f(p);
        V2 dir = (f.ex * -s + f.ey * -c) * (s > 0.0 ? 1.0 : -1.0);
        double start = std::atan2(dir.y, dir.x);
        for (int k = 0; k < 4; ++k) {
            double alpha = k * kPi / 2 - start;
            double u = posMod(alpha / p.theta, kTwoPi / std::fabs(p.theta));
            if (u > 0.0 && u < 1.0)
                add(primPoint(p, u));
        }
    } else if (p.type == PrimType::kEll) {
        double tx = std::atan2(p.mnr.x, p.maj.x), ty = std::atan2(p.mnr.y, p.maj.y);
        for (double t : {tx, tx + kPi, ty, ty + kPi}) {
            double u = posMod((t - p.t0) / p.dt, kTwoPi / p.dt);
            if (u > 0.0 && u < 1.0)
                add(primPoint(p, u));
        }
    }
}

void primBox(const Prim& p, V2& lo, V2& hi)
{
    lo = V2(std::min(p.a.x, p.b.x), std::min(p.a.y, p.b.y));
    hi = V2(std::max(p.a.x, p.b.x), std::max(p.a.y, p.b.y));
    double grow = 0.0;
    if (p.type == PrimType::kArc) {
        // A minor arc stays within its sagitta of the chord; a major one
        // within its diameter.
        double h = 0.5 * (p.b - p.a).length(), b = std::fabs(p.bulge);
        grow = b <= 1.0 ? h * b : h * (1.0 + b * b) / b;
    } else if (p.type == PrimType::kEll) {
        lo = hi = p.c;
        grow = p.maj.length();
    }
    lo = V2(lo.x - grow, lo.y - grow);
    hi = V2(hi.x + grow, hi.y + grow);
}

double boxDistance(const V2& lo, const V2& hi, const V2& q)
{
    double dx = std::max(0.0, std::max(lo.x - q.x, q.x - hi.x));
    double dy = std::max(0.0, std::max(lo.y - q.y, q.y - hi.y));
    if (dx == 0.0 || dy == 0.0)
        return dx + dy;
    return std::sqrt(dx * dx + dy * dy);
}

Nearest nearestPrim(const Geom& g, const V2& q, bool useWindows)
{
    Nearest best;
    for (std::size_t i = 0; i < g.prims.size(); ++i) {
        const Prim& p = g.prims[i];
        bool windowed = useWindows && (p.uMin != 0.0 || p.uMax != 1.0);
        if (!windowed) {
            V2 lo, hi;
            primBox(p, lo, hi);
            if (boxDistance(lo, hi, q) >= best.distance)
                continue;
        }
        double u;
        double d = primDistance(p, q, windowed ? p.uMin : 0.0, windowed ? p.uMax : 1.0, &u);
        if (d < best.distance) {
            best.distance = d;
            best.u = u;
            best.index = i;
        }
    }
    return best;
}

double primArea2(const Prim& p)
{
    double chord = p.a.crossProduct(p.b);
    switch (p.type) {
    case PrimType::kSeg:
        return chord;
    case PrimType::kArc: {
        double r = ArcFrame(p).radius();
        return chord + r * r * thetaMinusSin(p.theta);
    }
    case PrimType::kEll:
        // The integral of cross(P, P') over the span: the centre's share plus
        // cross(major, minor) per radian.
        return p.c.crossProduct(p.b - p.a) + p.maj.crossProduct(p.mnr) * p.dt;
    }
    return chord;
}

int primLoopWinding(const Prim& p, const V2& q)
{
    if (p.type == PrimType::kSeg)
        return 0;
    int side;
    if (p.a.x == p.b.x && p.a.y == p.b.y) {
        side = -1; // a full ellipse: the loop is the whole ellipse
    } else {
        side = orient2d(p.a, p.b, q);
        if (side == 0) {
            // On the chord's line: decide as the chord polygon does, which
            // treats such a point as moved by +x (then +y).
            double dy = p.b.y - p.a.y, dx = p.b.x - p.a.x;
            side = dy != 0.0 ? (dy > 0.0 ? -1 : 1) : (dx > 0.0 ? 1 : -1);
        }
    }
    if (p.type == PrimType::kArc) {
        int sweepSign = p.theta > 0.0 ? 1 : -1;
        // The loop lies on the right of the chord for a counter-clockwise arc.
        if (side == -sweepSign && ArcFrame(p).circleDist(q) < 0.0)
            return sweepSign;
        return 0;
    }
    V2 d = q - p.c;
    double x = d.dotProduct(p.maj) / p.maj.lengthSqrd(),
           y = d.dotProduct(p.mnr) / p.mnr.lengthSqrd();
    if (side == -1 && x * x + y * y < 1.0)
        return 1;
    return 0;
}

} // namespace host::curve::detail

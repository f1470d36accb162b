// AlignmentTest.cpp - curves at an intersection point: the simple arc, the
// clothoid and cubic-parabola transitions, the exit transitions laid from
// the arc's end and the single clothoid across the point.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "DNXUtil.h"
#include "Trigo2W.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct XY {
    double x = 0.0, y = 0.0;
};

double dist(XY a, XY b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance of P from the infinite line through A and B.
double offLine(XY a, XY b, XY p)
{
    return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / dist(a, b);
}

TEST(DnxAlignment, SimpleArc)
{
    struct Row {
        const char* name;
        XY pp, ip, pn;
        double R;
        int d;
        double length;
        XY bc, ec;
    } rows[] = {
        {"right turn of 90 degrees",
         {0, 0},
         {0, 100},
         {100, 100},
         50,
         -1,
         25 * kPi,
         {0, 50},
         {50, 100}},
        {"left turn of 90 degrees",
         {0, 0},
         {0, 100},
         {-100, 100},
         -50,
         1,
         25 * kPi,
         {0, 50},
         {-50, 100}},
        {"collinear points heading north",
         {0, 0},
         {0, 100},
         {0, 300},
         50,
         0,
         0,
         {0, 100},
         {0, 100}},
        {"collinear points heading south-west",
         {0, 0},
         {-10, -10},
         {-30, -30},
         50,
         0,
         0,
         {-10, -10},
         {-10, -10}},
    };
    for (const Row& r : rows) {
        double length, bcx, bcy, ecx, ecy;
        int d = 9;
        DNXUtil::IPArc(r.pp.x, r.pp.y, r.ip.x, r.ip.y, r.R, r.pn.x, r.pn.y, length, bcx, bcy, ecx,
                       ecy, d);
        EXPECT_EQ(d, r.d) << r.name;
        EXPECT_NEAR(length, r.length, 1e-9) << r.name;
        EXPECT_NEAR(bcx, r.bc.x, 1e-9) << r.name;
        EXPECT_NEAR(bcy, r.bc.y, 1e-9) << r.name;
        EXPECT_NEAR(ecx, r.ec.x, 1e-9) << r.name;
        EXPECT_NEAR(ecy, r.ec.y, 1e-9) << r.name;
    }
}

// Every output of the transition members at one intersection point.
struct Curve {
    XY ts, sc, cs, st;
    double az1 = 0, az2 = 0, straight1 = 0, L1 = 0, Lc = 0, L2 = 0, straight2 = 0;
    double T1 = 0, T2 = 0;
    int d = 9;
};

struct Corner {
    XY pp, ip, pn;
};

Curve clothoid(const Corner& c, double R, double A1, double A2)
{
    Curve k;
    DNXUtil::IPClothoid(c.pp.x, c.pp.y, c.ip.x, c.ip.y, R, A1, A2, c.pn.x, c.pn.y, k.ts.x, k.ts.y,
                        k.sc.x, k.sc.y, k.cs.x, k.cs.y, k.st.x, k.st.y, k.az1, k.az2, k.d,
                        k.straight1, k.L1, k.Lc, k.L2, k.straight2);
    return k;
}

Curve cubic(const Corner& c, double R, double X1, double X2)
{
    Curve k;
    DNXUtil::IPCubic(c.pp.x, c.pp.y, c.ip.x, c.ip.y, R, X1, X2, c.pn.x, c.pn.y, k.ts.x, k.ts.y,
                     k.sc.x, k.sc.y, k.cs.x, k.cs.y, k.st.x, k.st.y, k.az1, k.az2, k.d, k.straight1,
                     k.L1, k.Lc, k.L2, k.straight2, k.T1, k.T2);
    return k;
}

// Random corners of a route at survey coordinates or near the origin,
// turning either way by 10 to 150 degrees, with tangents of 300 to 800.
class RandomCorners : public ::testing::Test {
protected:
    Corner next()
    {
        std::uniform_real_distribution<double> az(0.0, 2 * kPi), deflection(0.17, 2.6),
            length(300.0, 800.0), unit(0.0, 1.0);
        Corner c;
        const double base = unit(gen) < 0.5 ? 0.0 : 452317.25;
        c.ip = {base + 1000 * unit(gen), base / 2 + 1000 * unit(gen)};
        const double a1 = az(gen), turn = (unit(gen) < 0.5 ? -1 : 1) * deflection(gen);
        const double a2 = a1 + turn, d1 = length(gen), d2 = length(gen);
        c.pp = {c.ip.x - d1 * std::sin(a1), c.ip.y - d1 * std::cos(a1)};
        c.pn = {c.ip.x + d2 * std::sin(a2), c.ip.y + d2 * std::cos(a2)};
        return c;
    }
    std::mt19937 gen{32};
};

// With transitions of no length both transition members fit the simple
// arc: TS = SC = BC and CS = ST = EC.
TEST_F(RandomCorners, TransitionsOfNoLengthAreTheSimpleArc)
{
    std::uniform_real_distribution<double> radius(50.0, 400.0);
    for (int k = 0; k < 300; ++k) {
        const Corner c = next();
        const double R = radius(gen);
        double length, bcx, bcy, ecx, ecy;
        int d;
        DNXUtil::IPArc(c.pp.x, c.pp.y, c.ip.x, c.ip.y, R, c.pn.x, c.pn.y, length, bcx, bcy, ecx,
                       ecy, d);
        for (const Curve& t : {clothoid(c, R, 0, 0), cubic(c, R, 0, 0)}) {
            const double tol = 1e-9 * (1 + std::fabs(c.ip.x));
            EXPECT_EQ(t.d, d);
            EXPECT_NEAR(t.ts.x, bcx, tol) << "case " << k;
            EXPECT_NEAR(t.ts.y, bcy, tol) << "case " << k;
            EXPECT_NEAR(t.sc.x, bcx, tol) << "case " << k;
            EXPECT_NEAR(t.sc.y, bcy, tol) << "case " << k;
            EXPECT_NEAR(t.cs.x, ecx, tol) << "case " << k;
            EXPECT_NEAR(t.cs.y, ecy, tol) << "case " << k;
            EXPECT_NEAR(t.st.x, ecx, tol) << "case " << k;
            EXPECT_NEAR(t.st.y, ecy, tol) << "case " << k;
            EXPECT_NEAR(t.Lc, length, 1e-9 * length) << "case " << k;
            EXPECT_EQ(t.L1, 0.0);
            EXPECT_EQ(t.L2, 0.0);
            // Negative where the arc's tangents reach beyond Pp or Pn.
            EXPECT_NEAR(t.straight1, dist(c.pp, c.ip) - dist(c.ip, {bcx, bcy}), tol)
                << "case " << k;
            EXPECT_NEAR(t.straight2, dist(c.ip, c.pn) - dist({ecx, ecy}, c.ip), tol)
                << "case " << k;
        }
    }
}

// The exit members, given the CS of the entry call, give back its ST; and
// SC and CS lie on one circle of radius R, an arc of length Lc apart.
TEST_F(RandomCorners, ExitTransitionsAndTheArcBetweenThem)
{
    std::uniform_real_distribution<double> radius(150.0, 600.0), unit(0.2, 0.9);
    for (int k = 0; k < 300; ++k) {
        const Corner c = next();
        const double R = radius(gen);
        const double A1 = R * unit(gen), A2 = R * unit(gen);
        const Curve t = clothoid(c, R, A1, A2);
        double stx, sty, az2, L;
        int d;
        DNXUtil::IPClothoidOut(c.pp.x, c.pp.y, c.ip.x, c.ip.y, R, A2, c.pn.x, c.pn.y, t.cs.x,
                               t.cs.y, stx, sty, az2, d, L);
        const double tol = 1e-9 * (1 + std::fabs(c.ip.x));
        EXPECT_NEAR(stx, t.st.x, tol) << "case " << k;
        EXPECT_NEAR(sty, t.st.y, tol) << "case " << k;
        EXPECT_EQ(az2, t.az2);
        EXPECT_EQ(d, t.d);
        EXPECT_NEAR(L, t.L2, 1e-12 * L);
        if (t.Lc > 0) {
            EXPECT_NEAR(dist(t.sc, t.cs), 2 * R * std::sin(t.Lc / (2 * R)), 1e-6 * R)
                << "case " << k;
        }

        const double X1 = A1 * A1 / R, X2 = A2 * A2 / R;
        const Curve u = cubic(c, R, X1, X2);
        DNXUtil::IPCubicOut(c.pp.x, c.pp.y, c.ip.x, c.ip.y, R, X2, c.pn.x, c.pn.y, u.cs.x, u.cs.y,
                            stx, sty, az2, d, L);
        // The cubic's abscissa comes from a Newton solver stopped at 1e-4.
        EXPECT_NEAR(stx, u.st.x, 1e-3) << "case " << k;
        EXPECT_NEAR(sty, u.st.y, 1e-3) << "case " << k;
        EXPECT_NEAR(L, u.L2, 1e-12 * L);
        EXPECT_NEAR(u.straight1 + u.T1, dist(c.pp, c.ip), 1e-9 * u.T1);
        EXPECT_NEAR(u.straight2 + u.T2, dist(c.ip, c.pn), 1e-9 * u.T2);
        if (u.Lc > 0) {
            EXPECT_NEAR(dist(u.sc, u.cs), 2 * R * std::sin(u.Lc / (2 * R)), 1e-3) << "case " << k;
        }
    }
}

TEST(DnxAlignment, SymmetricAndOverlappingTransitions)
{
    // A right turn of 60 degrees.
    const Corner c{{0, 0}, {0, 500}, {500 * std::sin(kPi / 3), 500 + 500 * std::cos(kPi / 3)}};
    const Curve t = clothoid(c, 200, 120, 120);
    EXPECT_EQ(t.d, -1);
    EXPECT_NEAR(t.straight1, t.straight2, 1e-9) << "T1 = T2";
    // SC and CS mirror each other about the bisector of the angle at the IP.
    const double bis = (t.az1 + kPi + t.az2) / 2; // azimuth of the bisector from the IP
    auto mirror = [&](XY p) {
        const double ux = std::sin(bis), uy = std::cos(bis);
        const double along = (p.x - c.ip.x) * ux + (p.y - c.ip.y) * uy;
        return XY{2 * (c.ip.x + along * ux) - p.x, 2 * (c.ip.y + along * uy) - p.y};
    };
    EXPECT_NEAR(mirror(t.sc).x, t.cs.x, 1e-9);
    EXPECT_NEAR(mirror(t.sc).y, t.cs.y, 1e-9);
    EXPECT_NEAR(mirror(t.ts).x, t.st.x, 1e-9);

    const Curve u = cubic(c, 200, 70, 70);
    EXPECT_NEAR(u.T1, u.T2, 1e-9);
    EXPECT_NEAR(mirror(u.sc).x, u.cs.x, 1e-9);
    EXPECT_NEAR(mirror(u.sc).y, u.cs.y, 1e-9);

    // Spirals that turn more than the deflection leave a negative arc.
    EXPECT_LT(clothoid(c, 200, 300, 300).Lc, 0.0);
    EXPECT_LT(cubic(c, 200, 300, 300).Lc, 0.0);
}

// One clothoid spanning the corner: the deflection is the spiral's own
// turn, and the clothoid touches the back tangent at its first point and
// the forward tangent at its second.
TEST(DnxAlignment, OneClothoidAcrossTheCorner)
{
    const double A = 150;
    auto spiralAngle = [&](double R) { return R == 0 ? 0.0 : A * A / R / (2 * R); };
    struct Row {
        const char* name;
        double R1, R2;
        int turn; // 1 left, -1 right
        int code;
        bool azimuthIsAz1;
    } rows[] = {
        {"from the straight into 200, right", 0, 200, -1, -1, true},
        {"from the straight into 200, left", 0, 200, 1, 1, true},
        {"out of 200 to the straight, right", 200, 0, -1, -11, false},
        {"out of 200 to the straight, left", 200, 0, 1, 11, false},
        {"from 400 into 200, right", 400, 200, -1, -1, true},
        {"from 400 into 200, left", 400, 200, 1, 1, true},
        {"from 200 out to 400, right", 200, 400, -1, -11, false},
        {"from 200 out to 400, left", 200, 400, 1, 11, false},
    };
    for (const Row& r : rows) {
        const double I = std::fabs(spiralAngle(r.R1) - spiralAngle(r.R2));
        const double a2 = 0.3 - r.turn * I; // a left turn lowers the azimuth
        const Corner c{{1000 - 400 * std::sin(0.3), 2000 - 400 * std::cos(0.3)},
                       {1000, 2000},
                       {1000 + 400 * std::sin(a2), 2000 + 400 * std::cos(a2)}};
        double length, x1, y1, x2, y2, azimuth, ox, oy, dist1, dist2;
        int code = 0;
        DNXUtil::IPClothoidPart(c.pp.x, c.pp.y, c.ip.x, c.ip.y, r.R1, r.R2, A, c.pn.x, c.pn.y,
                                length, x1, y1, x2, y2, azimuth, code, ox, oy, dist1, dist2);
        EXPECT_EQ(code, r.code) << r.name;
        EXPECT_NEAR(azimuth, r.azimuthIsAz1 ? 0.3 : a2, 1e-12) << r.name;
        const double L1 = r.R1 ? A * A / r.R1 : 0, L2 = r.R2 ? A * A / r.R2 : 0;
        EXPECT_NEAR(length, std::fabs(L1 - L2), 1e-9) << r.name;
        const XY first{x1, y1}, second{x2, y2};
        EXPECT_NEAR(dist1, dist(c.pp, first), 1e-9) << r.name;
        EXPECT_NEAR(dist2, dist(second, c.pn), 1e-9) << r.name;
        // The chord between the two ends of the part.
        double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
        CalcBCCLocal(0, 0, 0, 0, r.R1, L1, X1, Y1);
        CalcBCCLocal(0, 0, 0, 0, r.R2, L2, X2, Y2);
        EXPECT_NEAR(dist(first, second), std::hypot(X1 - X2, Y1 - Y2), 1e-6) << r.name;
        if (r.R1 == 0 || r.R2 == 0) {
            // The straight end is the first point, on the tangent it leaves.
            const bool intoCurve = r.R1 == 0;
            EXPECT_NEAR(offLine(intoCurve ? c.pp : c.pn, c.ip, first), 0, 1e-9) << r.name;
            EXPECT_NEAR(offLine(intoCurve ? c.pn : c.pp, c.ip, second), 0, 1e-9) << r.name;
            EXPECT_EQ(ox, 0.0);
            EXPECT_EQ(oy, 0.0);
        } else {
            EXPECT_NEAR(offLine(c.pp, c.ip, first), 0, 1e-6) << r.name;
            EXPECT_NEAR(offLine(c.ip, c.pn, second), 0, 1e-6) << r.name;
            EXPECT_NEAR(dist({ox, oy}, first), std::hypot(X1, Y1), 1e-6) << r.name;
            EXPECT_NEAR(dist({ox, oy}, second), std::hypot(X2, Y2), 1e-6) << r.name;
        }
    }

    double length, x1, y1, x2, y2, azimuth, ox, oy, dist1, dist2;
    int code = 0;
    DNXUtil::IPClothoidPart(0, 0, 0, 100, 0, 0, A, 100, 100, length, x1, y1, x2, y2, azimuth, code,
                            ox, oy, dist1, dist2);
    EXPECT_EQ(length, 0.0) << "no clothoid between two straights";
    EXPECT_EQ(code, -1);
    EXPECT_EQ(x1, 0.0);
    EXPECT_EQ(y1, 100.0);
    EXPECT_EQ(dist1, 100.0);
}

} // namespace

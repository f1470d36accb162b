// SurvAdjustTest.cpp - the coordinate transformations and their
// least-squares estimations: the documented cases, the matrix routines'
// size rules, and fits checked against an independent computation with
// numpy (closed-form SVD similarity, plain linear least squares).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "SiteTestSupport.h"
#include "SurvAdjust.h"
#include "SurvMatrix.h"

namespace {

using site::Matrix;

constexpr double kNotWritten = -12345.0;
constexpr double kPi = 3.14159265358979323846;

// Control points in parallel arrays.
struct Pairs {
    std::vector<double> x, y, z, X, Y, Z;
    int n() const { return static_cast<int>(x.size()); }
    void add(double px, double py, double pz, double qx, double qy, double qz)
    {
        x.push_back(px);
        y.push_back(py);
        z.push_back(pz);
        X.push_back(qx);
        Y.push_back(qy);
        Z.push_back(qz);
    }
};

// ---- The documented cases -------------------------------------------------

struct Helmert4Case {
    const char* name;
    std::vector<std::vector<double>> pairs; // x, y, X, Y
    int result;
    std::vector<double> p; // expected parameters when estimated
};

TEST(Helmert4, DocumentedCases)
{
    const Helmert4Case cases[] = {
        {"identity of two pairs", {{0, 0, 0, 0}, {3, 4, 3, 4}}, 1, {1, 0, 0, 0}},
        {"quarter turn clockwise and shift",
         {{0, 0, 10, 20}, {5, 0, 10, 15}, {0, 7, 17, 20}, {2, 3, 13, 18}},
         1,
         {0, 1, 10, 20}},
        {"one pair", {{1, 2, 3, 4}}, 0, {}},
        {"two pairs on one point", {{1, 2, 3, 4}, {1, 2, 5, 6}}, 0, {}},
    };
    for (const Helmert4Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x, y, X, Y;
        for (const auto& q : c.pairs) {
            x.push_back(q[0]);
            y.push_back(q[1]);
            X.push_back(q[2]);
            Y.push_back(q[3]);
        }
        const int n = static_cast<int>(x.size());
        double p[4] = {kNotWritten, kNotWritten, kNotWritten, kNotWritten};
        double sigma0 = kNotWritten;
        std::vector<double> residuals(std::size_t(2 * n), kNotWritten);
        ASSERT_EQ(Helmert4(n, x.data(), y.data(), X.data(), Y.data(), p, sigma0, residuals.data(),
                           nullptr),
                  c.result);
        if (c.result == 0) {
            EXPECT_EQ(p[0], kNotWritten);
            continue;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(p[k], c.p[std::size_t(k)], 1e-12) << k;
        if (n == 2) {
            // The fit of two pairs is exact: no residuals are written.
            EXPECT_EQ(sigma0, 0.0);
            EXPECT_EQ(residuals[0], kNotWritten);
        } else {
            EXPECT_NEAR(sigma0, 0.0, 1e-12);
            for (double r : residuals)
                EXPECT_NEAR(r, 0.0, 1e-12);
        }
    }
}

TEST(Helmert4, ResidualsSigmaAndCofactorsOfAnOverdeterminedFit)
{
    // The unit square onto itself, one corner off by 0.1 in X.
    const double x[] = {0, 1, 1, 0}, y[] = {0, 0, 1, 1};
    const double X[] = {0, 1.1, 1, 0}, Y[] = {0, 0, 1, 1};
    double p[4], sigma0 = 0, residuals[8], cofactors[4];
    ASSERT_EQ(Helmert4(4, x, y, X, Y, p, sigma0, residuals, cofactors), 1);
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        double tx, ty;
        Helmert4Trans(p, x[i], y[i], tx, ty);
        EXPECT_NEAR(residuals[2 * i], tx - X[i], 1e-12);
        EXPECT_NEAR(residuals[2 * i + 1], ty - Y[i], 1e-12);
        sum += residuals[2 * i] * residuals[2 * i] + residuals[2 * i + 1] * residuals[2 * i + 1];
    }
    EXPECT_NEAR(sigma0, std::sqrt(sum / 4), 1e-12);
    // N = At A of the unit square couples the shifts with the scale and
    // rotation through the corners' sums; its inverse has 0.5 down the
    // diagonal.
    EXPECT_NEAR(cofactors[0], 0.5, 1e-12);
    EXPECT_NEAR(cofactors[1], 0.5, 1e-12);
    EXPECT_NEAR(cofactors[2], 0.5, 1e-12);
    EXPECT_NEAR(cofactors[3], 0.5, 1e-12);
}

TEST(Helmert, HeightShiftIsTheDifferenceOfTheMeanHeights)
{
    const double x[] = {0, 10}, y[] = {0, 0}, z[] = {1, 2};
    const double X[] = {5, 15}, Y[] = {5, 5}, Z[] = {3, 6};
    double p0, p1, p2, p3, shift = 0, sigma0 = -1;
    ASSERT_EQ(Helmert(2, x, y, z, X, Y, Z, p0, p1, p2, p3, shift, sigma0, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(shift, 3.0);
    EXPECT_NEAR(p0, 1.0, 1e-12);
    EXPECT_NEAR(p1, 0.0, 1e-12);
    EXPECT_NEAR(p2, 5.0, 1e-12);
    EXPECT_NEAR(p3, 5.0, 1e-12);
    EXPECT_EQ(sigma0, 0.0);
    EXPECT_EQ(Helmert(1, x, y, z, X, Y, Z, p0, p1, p2, p3, shift, sigma0, nullptr, nullptr), 0);
}

TEST(Helmert7, IdentityAndTooFewPoints)
{
    Pairs c;
    c.add(0, 0, 0, 0, 0, 0);
    c.add(10, 0, 1, 10, 0, 1);
    c.add(0, 10, 2, 0, 10, 2);
    c.add(7, 3, -4, 7, 3, -4);
    double p[7], sigma0 = -1;
    ASSERT_EQ(Helmert7(c.n(), c.x.data(), c.y.data(), c.z.data(), c.X.data(), c.Y.data(),
                       c.Z.data(), p, sigma0),
              1);
    EXPECT_NEAR(p[0], 1.0, 1e-12);
    for (int k = 1; k < 7; ++k)
        EXPECT_NEAR(p[k], 0.0, 1e-12) << k;
    EXPECT_NEAR(sigma0, 0.0, 1e-12);
    double untouched[7] = {kNotWritten};
    EXPECT_EQ(Helmert7(2, c.x.data(), c.y.data(), c.z.data(), c.X.data(), c.Y.data(), c.Z.data(),
                       untouched, sigma0),
              0);
    EXPECT_EQ(untouched[0], kNotWritten);
}

TEST(Helmert7, CollinearPointsDetermineNoRotation)
{
    // The rotation about their line is undetermined.
    Pairs line;
    for (int i = 0; i < 5; ++i)
        line.add(i, 2.0 * i, 3.0 * i, 100 + i, 200 + 2.0 * i, 300 + 3.0 * i);
    double p[7] = {kNotWritten}, sigma0 = 0;
    EXPECT_EQ(Helmert7(line.n(), line.x.data(), line.y.data(), line.z.data(), line.X.data(),
                       line.Y.data(), line.Z.data(), p, sigma0),
              0);
    EXPECT_EQ(p[0], kNotWritten);
}

TEST(Affine2D, DocumentedCases)
{
    // The unit square onto a rectangle 4 wide and 2 high at (10, 20).
    const double x[] = {0, 1, 1, 0}, y[] = {0, 0, 1, 1};
    const double X[] = {10, 14, 14, 10}, Y[] = {20, 20, 22, 22};
    double p[6];
    ASSERT_EQ(Affine2D(4, x, y, X, Y, p), 1);
    const double expected[6] = {4, 0, 10, 0, 2, 20};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(p[k], expected[k], 1e-12) << k;
    double tx, ty;
    Affine2DTrans(p, 0.5, 0.5, tx, ty);
    EXPECT_NEAR(tx, 12.0, 1e-12);
    EXPECT_NEAR(ty, 21.0, 1e-12);

    // Collinear points, along an axis (a zero row) or along a diagonal
    // (singular without one), leave the parameters undetermined.
    struct Line {
        const char* name;
        double x[3], y[3];
    } lines[] = {{"along x", {0, 1, 2}, {0, 0, 0}}, {"diagonal", {0, 1.5, 4.25}, {1, 2.5, 5.25}}};
    for (const Line& l : lines) {
        SCOPED_TRACE(l.name);
        double untouched[6] = {kNotWritten};
        EXPECT_EQ(Affine2D(3, l.x, l.y, X, Y, untouched), 0);
        EXPECT_EQ(untouched[0], kNotWritten);
    }
}

using SurvAdjustBoxes = sitetest::SiteTest;

TEST_F(SurvAdjustBoxes, AffineWithoutPointsIsAMatrixError)
{
    double p[6] = {kNotWritten};
    EXPECT_EQ(Affine2D(0, nullptr, nullptr, nullptr, nullptr, p), 999);
    EXPECT_EQ(p[0], kNotWritten);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(said(L"A transpose"));
    EXPECT_TRUE(said(L"Matrix error"));
}

// ---- The matrix routines -----------------------------------------------------

TEST(MatrixRoutines, SizeRules)
{
    Matrix a(2, 3), b(3, 2), c(2, 2);
    struct Case {
        const char* name;
        int result;
        int expected;
    } cases[] = {
        {"transpose", site::MatTranspose(a.rows(), b.rows(), 2, 3), 0},
        {"transpose of no rows", site::MatTranspose(a.rows(), b.rows(), 0, 3), 999},
        {"transpose of no columns", site::MatTranspose(a.rows(), b.rows(), 2, -1), 999},
        {"product", site::MatMultiply(a.rows(), b.rows(), c.rows(), 2, 3, 3, 2), 0},
        {"product of mismatched sizes", site::MatMultiply(a.rows(), b.rows(), c.rows(), 2, 3, 2, 2),
         999},
        {"product without columns", site::MatMultiply(a.rows(), b.rows(), c.rows(), 2, 3, 3, 0),
         999},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.result, k.expected) << k.name;

    Matrix big(501, 501), zero(2, 2), one(1, 1);
    big.at(0, 0) = 1.0;
    EXPECT_EQ(site::MatInverse(big.rows(), 501, 1e-20), 999);
    EXPECT_EQ(big.at(0, 0), 1.0); // untouched
    EXPECT_EQ(site::MatInverse(one.rows(), 1, 1e-20), 999);
    EXPECT_EQ(site::MatInverse(zero.rows(), 2, 0.0), 999);
    EXPECT_EQ(site::MatInverse(zero.rows(), 2, 1e-20), 1);
}

TEST(MatrixRoutines, InverseAndSolutionOfAPivotingSystem)
{
    // The first pivot must come from another row.
    const double m[3][3] = {{0, 2, 1}, {1, 1, 0}, {3, 0, 1}};
    Matrix a(3, 3), inv(3, 3), b(3, 1), x(3, 1);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a.at(i, j) = inv.at(i, j) = m[i][j];
    ASSERT_EQ(site::MatInverse(inv.rows(), 3, 1e-20), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += m[i][k] * inv.at(k, j);
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
        }

    b.at(0, 0) = 5; // x = (1, 2, 1)
    b.at(1, 0) = 3;
    b.at(2, 0) = 4;
    ASSERT_EQ(LUSolveEq(a.rows(), b.rows(), x.rows(), 3, 3), 1);
    EXPECT_NEAR(x.at(0, 0), 1.0, 1e-12);
    EXPECT_NEAR(x.at(1, 0), 2.0, 1e-12);
    EXPECT_NEAR(x.at(2, 0), 1.0, 1e-12);
    EXPECT_EQ(a.at(0, 0), 0.0); // A and B are not changed
    EXPECT_EQ(b.at(0, 0), 5.0);

    a.at(1, 0) = a.at(1, 1) = a.at(1, 2) = 0.0; // a zero row
    x.at(0, 0) = kNotWritten;
    EXPECT_EQ(LUSolveEq(a.rows(), b.rows(), x.rows(), 3, 3), 0);
    EXPECT_EQ(x.at(0, 0), kNotWritten);
}

// ---- Fits against an independent computation ---------------------------------

// The fits of lsq_fit.py for the cases, each the source points transformed;
// one vector of x y z per case.
std::vector<std::vector<double>> numpyFits(const std::vector<std::string>& cases)
{
    const testsupport::ScratchDir scratch("site_lsq_cases");
    const std::string input = (scratch.path() / "cases.txt").string();
    {
        std::ofstream out(input);
        for (const std::string& c : cases)
            out << c << '\n';
    }
    const std::string command =
        "/usr/bin/python3 " SUITE_SOURCE_DIR "/site/tests/lsq_fit.py < " + input;
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::vector<double>> fits;
    if (!pipe)
        return fits;
    std::string text;
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << "python3-numpy is needed (scripts/install-deps)";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream values(line);
        fits.emplace_back();
        for (double v; values >> v;)
            fits.back().push_back(v);
    }
    return fits;
}

std::string caseLine(const char* kind, const Pairs& c)
{
    std::ostringstream out;
    out.precision(17);
    out << kind << ' ' << c.n();
    for (int i = 0; i < c.n(); ++i)
        out << ' ' << c.x[std::size_t(i)] << ' ' << c.y[std::size_t(i)] << ' '
            << c.z[std::size_t(i)];
    for (int i = 0; i < c.n(); ++i)
        out << ' ' << c.X[std::size_t(i)] << ' ' << c.Y[std::size_t(i)] << ' '
            << c.Z[std::size_t(i)];
    return out.str();
}

// Each source point of c taken through the seven parameters lands within
// 1e-6 of its target, or of numpy's fitted point (x y z per point) when a
// fit is given.
void expectLandings(const double p[7], const Pairs& c, const std::vector<double>* fit = nullptr)
{
    for (int i = 0; i < c.n(); ++i) {
        const std::size_t k = std::size_t(i);
        double X, Y, Z;
        Helmert7Trans(p, c.x[k], c.y[k], c.z[k], X, Y, Z);
        EXPECT_NEAR(X, fit ? (*fit)[3 * k] : c.X[k], 1e-6) << "point " << i;
        EXPECT_NEAR(Y, fit ? (*fit)[3 * k + 1] : c.Y[k], 1e-6) << "point " << i;
        EXPECT_NEAR(Z, fit ? (*fit)[3 * k + 2] : c.Z[k], 1e-6) << "point " << i;
    }
}

// Random space similarities as a survey meets them: a site surveyed in
// assumed local coordinates (5000, 5000 about its middle) taken onto the
// grid of its control points (shifts of a few kilometres), rotations of up
// to about 30 degrees, scales near 1.
class SimilarityProperty : public ::testing::Test {
protected:
    static constexpr int kCases = 40;

    struct Case {
        double p[7];
        Pairs exact, noisy;
    };

    static std::vector<Case> makeCases()
    {
        std::mt19937_64 rng(20240525);
        std::uniform_real_distribution<double> local(-500, 500), height(0, 80), angle(-0.5, 0.5),
            scale(0.999, 1.001), east(-3000, 3000), north(-3000, 3000), count(4, 12);
        std::normal_distribution<double> noise(0.0, 0.02);
        std::vector<Case> cases(kCases);
        for (Case& c : cases) {
            const double p[7] = {scale(rng), angle(rng), angle(rng), angle(rng),
                                 east(rng),  north(rng), height(rng)};
            std::copy(p, p + 7, c.p);
            const int n = static_cast<int>(count(rng));
            for (int i = 0; i < n; ++i) {
                const double x = 5000 + local(rng), y = 5000 + local(rng), z = height(rng);
                double X, Y, Z;
                Helmert7Trans(p, x, y, z, X, Y, Z);
                c.exact.add(x, y, z, X, Y, Z);
                c.noisy.add(x, y, z, X + noise(rng), Y + noise(rng), Z + noise(rng));
            }
        }
        return cases;
    }
};

TEST_F(SimilarityProperty, ExactSevenParametersAreRecovered)
{
    for (const Case& c : makeCases()) {
        const Pairs& e = c.exact;
        double p[7], sigma0 = -1;
        ASSERT_EQ(Helmert7(e.n(), e.x.data(), e.y.data(), e.z.data(), e.X.data(), e.Y.data(),
                           e.Z.data(), p, sigma0),
                  1);
        EXPECT_NEAR(p[0], c.p[0], 1e-9);
        for (int k = 1; k < 4; ++k)
            EXPECT_NEAR(p[k], c.p[k], 1e-9) << k;
        // The shifts act at the origin, far from the site, where the
        // rotation's rounding is magnified: compare the transformed points,
        // which is what a user sees.
        expectLandings(p, e);
    }
}

TEST_F(SimilarityProperty, NoisyFitsEqualNumpysLeastSquares)
{
    const std::vector<Case> cases = makeCases();
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        lines.push_back(caseLine("sim3", c.noisy));
        lines.push_back(caseLine("sim2", c.noisy));
        lines.push_back(caseLine("aff2", c.noisy));
    }
    const std::vector<std::vector<double>> fits = numpyFits(lines);
    ASSERT_EQ(fits.size(), lines.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Pairs& c = cases[k].noisy;
        SCOPED_TRACE(lines[3 * k]);
        double p7[7], p4[4], p6[6], sigma0;
        ASSERT_EQ(Helmert7(c.n(), c.x.data(), c.y.data(), c.z.data(), c.X.data(), c.Y.data(),
                           c.Z.data(), p7, sigma0),
                  1);
        ASSERT_EQ(Helmert4(c.n(), c.x.data(), c.y.data(), c.X.data(), c.Y.data(), p4, sigma0,
                           nullptr, nullptr),
                  1);
        ASSERT_EQ(Affine2D(c.n(), c.x.data(), c.y.data(), c.X.data(), c.Y.data(), p6), 1);
        for (int i = 0; i < c.n(); ++i) {
            const std::size_t at = std::size_t(3 * i);
            const double x = c.x[std::size_t(i)], y = c.y[std::size_t(i)], z = c.z[std::size_t(i)];
            double X, Y, Z;
            Helmert7Trans(p7, x, y, z, X, Y, Z);
            EXPECT_NEAR(X, fits[3 * k][at], 1e-6);
            EXPECT_NEAR(Y, fits[3 * k][at + 1], 1e-6);
            EXPECT_NEAR(Z, fits[3 * k][at + 2], 1e-6);
            Helmert4Trans(p4, x, y, X, Y);
            EXPECT_NEAR(X, fits[3 * k + 1][at], 1e-6);
            EXPECT_NEAR(Y, fits[3 * k + 1][at + 1], 1e-6);
            Affine2DTrans(p6, x, y, X, Y);
            EXPECT_NEAR(X, fits[3 * k + 2][at], 1e-6);
            EXPECT_NEAR(Y, fits[3 * k + 2][at + 1], 1e-6);
        }
    }
}

// The space similarity at every turn about the vertical and about the
// east axis, on a site of 50 m relief: exact targets give back the turn
// (the same rotation, a positive scale, sigma0 0); noisy ones the fit of
// numpy's closed form. Started from no rotation, turns of about 100 to 280
// degrees about the vertical converged on a mirror image with a negative
// scale, heights turned upside down, and were reported as a fit.
TEST(Helmert7, RotationsAroundTheWholeCircle)
{
    std::mt19937_64 rng(47);
    std::uniform_real_distribution<double> local(-300, 300), height(0, 50);
    std::normal_distribution<double> noise(0.0, 0.01);
    struct Turn {
        double omega, phi, kappa;
    };
    std::vector<Turn> turns;
    for (int deg = 0; deg < 360; deg += 10)
        turns.push_back({0.01, -0.02, deg * kPi / 180});
    for (int deg = 0; deg < 360; deg += 30)
        turns.push_back({deg * kPi / 180, 0.05, 0.3});
    std::vector<std::string> lines;
    std::vector<Pairs> exact, noisy;
    for (const Turn& t : turns) {
        const double p[7] = {1.0003, t.omega, t.phi, t.kappa, 2500.0, -1800.0, 35.0};
        Pairs e, o;
        for (int i = 0; i < 8; ++i) {
            const double x = 5000 + local(rng), y = 5000 + local(rng), z = height(rng);
            double X, Y, Z;
            Helmert7Trans(p, x, y, z, X, Y, Z);
            e.add(x, y, z, X, Y, Z);
            o.add(x, y, z, X + noise(rng), Y + noise(rng), Z + noise(rng));
        }
        lines.push_back(caseLine("sim3", o));
        exact.push_back(e);
        noisy.push_back(o);
    }
    const std::vector<std::vector<double>> fits = numpyFits(lines);
    ASSERT_EQ(fits.size(), lines.size());
    for (std::size_t k = 0; k < turns.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "omega " << turns[k].omega * 180 / kPi << " kappa "
                                        << turns[k].kappa * 180 / kPi);
        const Pairs& e = exact[k];
        double p[7], sigma0 = -1;
        ASSERT_EQ(Helmert7(e.n(), e.x.data(), e.y.data(), e.z.data(), e.X.data(), e.Y.data(),
                           e.Z.data(), p, sigma0),
                  1);
        EXPECT_NEAR(p[0], 1.0003, 1e-9);
        EXPECT_NEAR(sigma0, 0.0, 1e-6);
        expectLandings(p, e);
        const Pairs& o = noisy[k];
        ASSERT_EQ(Helmert7(o.n(), o.x.data(), o.y.data(), o.z.data(), o.X.data(), o.Y.data(),
                           o.Z.data(), p, sigma0),
                  1);
        EXPECT_GT(p[0], 0.0);
        expectLandings(p, o, &fits[k]);
    }
}

// Target points unrelated to the source, on which the iteration from no
// rotation never settled: started from the closed form it settles on the
// least-squares similarity, numpy's, with the misfit in sigma0.
TEST(Helmert7, UnrelatedPointsGetTheirLeastSquaresSimilarity)
{
    const double wild[8][6] = {
        {894.952153, -581.187269, -871.490785, -259.781192, 970.057636, -801.056623},
        {216.947234, 60.792935, -34.334584, 650.418571, 510.025934, -220.048844},
        {-520.372411, -688.769803, 448.657456, 828.390790, -53.947705, 357.007795},
        {603.441807, -83.630837, 347.669350, -704.310618, -285.809457, 232.953220},
        {-114.978989, 151.904715, -830.317471, -553.432798, -564.219557, 651.183982},
        {-79.517212, 91.384751, 575.219517, 479.721705, 440.195144, 595.652537},
        {763.792773, 643.209387, -388.117351, 490.750285, -223.561508, -60.664687},
        {420.088744, -269.746748, 854.500659, 464.374207, -512.325813, 359.328779},
    };
    Pairs unrelated;
    for (const auto& w : wild)
        unrelated.add(w[0], w[1], w[2], w[3], w[4], w[5]);
    const std::vector<std::vector<double>> fits = numpyFits({caseLine("sim3", unrelated)});
    ASSERT_EQ(fits.size(), 1u);
    double p[7], sigma0 = -1;
    ASSERT_EQ(Helmert7(unrelated.n(), unrelated.x.data(), unrelated.y.data(), unrelated.z.data(),
                       unrelated.X.data(), unrelated.Y.data(), unrelated.Z.data(), p, sigma0),
              1);
    EXPECT_GT(p[0], 0.0);
    EXPECT_GT(sigma0, 100.0);
    expectLandings(p, unrelated, &fits[0]);
}

// A mirror image is no similarity: the fit is never reported with a
// negative scale (the best similarity, with a positive scale, or none).
TEST(Helmert7, AMirrorImageIsNoFitWithANegativeScale)
{
    Pairs mirrored;
    const double pts[6][3] = {{0, 0, 0},   {100, 0, 5},  {100, 80, 10},
                              {0, 80, 30}, {40, 30, 50}, {70, 60, 20}};
    for (const auto& q : pts)
        mirrored.add(q[0], q[1], q[2], 1000 - q[0], 2000 + q[1], q[2]);
    double p[7] = {kNotWritten}, sigma0 = -1;
    const int result =
        Helmert7(mirrored.n(), mirrored.x.data(), mirrored.y.data(), mirrored.z.data(),
                 mirrored.X.data(), mirrored.Y.data(), mirrored.Z.data(), p, sigma0);
    if (result == 1) {
        EXPECT_GT(p[0], 0.0);
        EXPECT_GT(sigma0, 1.0) << "the misfit of a mirror image shows";
    } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(p[0], kNotWritten);
    }
}

// Control points a few metres apart at national-grid coordinates: the
// plane fits equal numpy's least squares to the micrometre (normal
// equations formed on the raw coordinates lost one to two millimetres).
TEST(Helmert4, SmallControlAtNationalGridCoordinatesFitsAsNumpy)
{
    std::mt19937_64 rng(2047);
    std::uniform_real_distribution<double> unit(0, 1), angle(-kPi, kPi);
    std::normal_distribution<double> noise(0.0, 0.003);
    std::vector<std::string> lines;
    std::vector<Pairs> cases;
    for (double span : {5.0, 10.0, 20.0})
        for (int k = 0; k < 4; ++k) {
            const double a = 0.9999 * std::cos(angle(rng)), b = 0.9999 * std::sin(angle(rng));
            const double x0 = 195000 + 1000 * unit(rng), y0 = 545000 + 1000 * unit(rng);
            Pairs c;
            for (int i = 0; i < 5; ++i) {
                const double x = x0 + span * unit(rng), y = y0 + span * unit(rng);
                c.add(x, y, 0, a * x + b * y + 1234.5 + noise(rng),
                      -b * x + a * y - 987.25 + noise(rng), 0);
            }
            lines.push_back(caseLine("sim2", c));
            lines.push_back(caseLine("aff2", c));
            cases.push_back(c);
        }
    const std::vector<std::vector<double>> fits = numpyFits(lines);
    ASSERT_EQ(fits.size(), lines.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(lines[2 * k]);
        const Pairs& c = cases[k];
        double p4[4], p6[6], sigma0, cofactors[4];
        ASSERT_EQ(Helmert4(c.n(), c.x.data(), c.y.data(), c.X.data(), c.Y.data(), p4, sigma0,
                           nullptr, cofactors),
                  1);
        ASSERT_EQ(Affine2D(c.n(), c.x.data(), c.y.data(), c.X.data(), c.Y.data(), p6), 1);
        for (int i = 0; i < c.n(); ++i) {
            const std::size_t at = std::size_t(3 * i);
            const double x = c.x[std::size_t(i)], y = c.y[std::size_t(i)];
            double X, Y;
            Helmert4Trans(p4, x, y, X, Y);
            EXPECT_NEAR(X, fits[2 * k][at], 1e-6);
            EXPECT_NEAR(Y, fits[2 * k][at + 1], 1e-6);
            Affine2DTrans(p6, x, y, X, Y);
            EXPECT_NEAR(X, fits[2 * k + 1][at], 1e-6);
            EXPECT_NEAR(Y, fits[2 * k + 1][at + 1], 1e-6);
        }
        // The cofactors are those of the parameters as written: the
        // diagonal of the inverse of the normal equations on the raw
        // coordinates, here formed in long double.
        long double N[4][4] = {};
        for (int i = 0; i < c.n(); ++i) {
            const long double x = c.x[std::size_t(i)], y = c.y[std::size_t(i)];
            const long double rows[2][4] = {{x, y, 1, 0}, {y, -x, 0, 1}};
            for (const auto& r : rows)
                for (int a = 0; a < 4; ++a)
                    for (int b = 0; b < 4; ++b)
                        N[a][b] += r[a] * r[b];
        }
        // Its scale and rotation decouple from the shifts only about the
        // centroid; with the raw sums, 1 / N00 understates the cofactor.
        const long double q = 1 / (N[0][0] - (N[0][2] * N[0][2] + N[0][3] * N[0][3]) / N[2][2]);
        EXPECT_NEAR(cofactors[0], static_cast<double>(q), 1e-7 * static_cast<double>(q));
        EXPECT_NEAR(cofactors[1], static_cast<double>(q), 1e-7 * static_cast<double>(q));
        const long double xm = N[0][2] / N[2][2], ym = N[1][2] / N[2][2];
        const long double q2 = 1 / N[2][2] + (xm * xm + ym * ym) * q;
        EXPECT_NEAR(cofactors[2], static_cast<double>(q2), 1e-7 * static_cast<double>(q2));
        EXPECT_NEAR(cofactors[3], static_cast<double>(q2), 1e-7 * static_cast<double>(q2));
    }
}

} // namespace

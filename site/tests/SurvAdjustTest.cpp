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

#include "SiteTestSupport.h"
#include "SurvAdjust.h"
#include "SurvMatrix.h"

namespace {

using site::Matrix;

constexpr double kNotWritten = -12345.0;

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

TEST(Helmert7, DegenerateOrDivergentDataGivesUpInsteadOfIterating)
{
    // Collinear points leave the rotation about their line undetermined.
    Pairs line;
    for (int i = 0; i < 5; ++i)
        line.add(i, 2.0 * i, 3.0 * i, 100 + i, 200 + 2.0 * i, 300 + 3.0 * i);
    double p[7] = {kNotWritten}, sigma0 = 0;
    EXPECT_EQ(Helmert7(line.n(), line.x.data(), line.y.data(), line.z.data(), line.X.data(),
                       line.Y.data(), line.Z.data(), p, sigma0),
              0);
    EXPECT_EQ(p[0], kNotWritten);

    // Target points unrelated to the source, on which the iteration never
    // settles: it gives up after its bound on the passes instead of
    // running on.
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
    EXPECT_EQ(Helmert7(unrelated.n(), unrelated.x.data(), unrelated.y.data(), unrelated.z.data(),
                       unrelated.X.data(), unrelated.Y.data(), unrelated.Z.data(), p, sigma0),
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
    const std::string input = ::testing::TempDir() + "site_lsq_cases.txt";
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

// Random space similarities as a survey meets them: a site surveyed in
// assumed local coordinates (5000, 5000 about its middle) taken onto the
// grid of its control points (shifts of a few kilometres), rotations of up
// to about 30 degrees, scales near 1. (The plane similarity solves its
// normal equations directly; with targets in a national grid, hundreds of
// kilometres from the origin, it agrees with an orthogonal least-squares
// solution to some 1e-5 m rather than 1e-6.)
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
        for (int i = 0; i < e.n(); ++i) {
            double X, Y, Z;
            Helmert7Trans(p, e.x[std::size_t(i)], e.y[std::size_t(i)], e.z[std::size_t(i)], X, Y,
                          Z);
            EXPECT_NEAR(X, e.X[std::size_t(i)], 1e-6);
            EXPECT_NEAR(Y, e.Y[std::size_t(i)], 1e-6);
            EXPECT_NEAR(Z, e.Z[std::size_t(i)], 1e-6);
        }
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

} // namespace

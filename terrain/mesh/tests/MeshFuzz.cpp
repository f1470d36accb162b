// MeshFuzz.cpp - libFuzzer target: random point and segment sets, often
// degenerate (duplicates, collinear runs, lattices, survey coordinates), run
// through the generator with varied switches; the result must be a valid
// mesh or an empty one, and the run must end. Segments come one by one from
// the input or, dense, hundreds at a time from a seed, crossing each other,
// overlapping and passing through vertices; where the mesh keeps its convex
// hull every one of them must be covered by output segments.
#include "MeshCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::int16_t i16() { return std::int16_t(u8() | (u8() << 8)); }
    bool empty() const { return pos_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

[[noreturn]] void fail(const std::string& why, const std::wstring& switches)
{
    std::fprintf(stderr, "invalid mesh with switches %ls:\n%s", switches.c_str(), why.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    const std::uint8_t mode = in.u8();
    const std::uint8_t extra = in.u8();

    // Coordinates: small integers on one of a few grids, at a few origins.
    static const double kScales[] = {1.0, 0.5, 0.001, 1.0 / 1024, 37.25, 1e-6};
    static const double kOrigins[] = {0.0, 200000.0, 612345.678, -3.5};
    const double scale = kScales[(extra & 7) % 6];
    const double x0 = kOrigins[(extra >> 3) & 3], y0 = kOrigins[(extra >> 5) & 3] * 2.0;
    const int range = 1 + (in.u8() % 64);

    meshcheck::Input input;
    const int n = in.u8() % 200 + 3;
    for (int i = 0; i < n && !in.empty(); ++i) {
        input.points.push_back(x0 + scale * double(in.i16() % range));
        input.points.push_back(y0 + scale * double(in.i16() % range));
    }
    const int points = int(input.points.size() / 2);
    const int count = (mode & 1) ? in.u8() : 0;
    if (count < 200) {
        for (int s = 0; s < count % 40 && !in.empty(); ++s) {
            // Mostly valid endpoint numbers, now and then out of range.
            input.segments.push_back(int(in.u8()) % (points + 2) - 1);
            input.segments.push_back(int(in.u8()) % (points + 2) - 1);
        }
    } else {
        // Dense: up to 448 segments between the points, from a seed.
        std::uint32_t state = in.u8() | (std::uint32_t(in.u8()) << 8);
        auto draw = [&state](int bound) {
            state = state * 1103515245u + 12345u;
            return int((state >> 8) % std::uint32_t(bound));
        };
        for (int s = 0; s < (count - 199) * 8; ++s) {
            input.segments.push_back(draw(points));
            input.segments.push_back(draw(points));
        }
    }
    const bool holes = (mode & 2) != 0 && !in.empty();
    if (holes)
        input.holes = {x0 + scale * double(in.i16() % range),
                       y0 + scale * double(in.i16() % range)};

    std::wstring sw = L"Qze";
    if (mode & 1)
        sw += L"p";
    const bool convex = (mode & 4) != 0;
    if (convex)
        sw += L"c";
    if (mode & 8)
        sw += L"l";
    const bool refine = (mode & 16) != 0;
    if (refine)
        sw += (mode & 32) ? L"q25" : L"q20a50";
    if (mode & 64)
        sw += L"Y";
    if (mode & 128)
        sw += L"X";
    // A bounded budget: an unbounded one may refine for a long time.
    const int budget = refine ? int(in.u8()) : 0;

    meshcheck::Result r;
    meshcheck::run(sw.c_str(), input, r, budget);
    if (r.io.numberoftriangles == 0)
        return 0;
    if (r.io.numberofpoints < points && !(mode & 1) && !refine)
        fail("vertices lost\n", sw);
    if (mode & 128)
        return 0; // plain predicates promise nothing
    meshcheck::Options o;
    o.first = 0;
    o.delaunay = true;
    // One disc covering the convex hull only without carving and holes.
    const bool carved = (mode & 1) && (!convex || holes);
    o.disc = !carved;
    o.convex = !carved;
    std::string why = meshcheck::check(r.io, o);
    if (!why.empty())
        fail(why, sw);
    if ((mode & 1) && convex && !holes) {
        // Crossings and the midpoints of refinement are rounded to the
        // precision of the coordinates: a few units in their last place.
        const double magnitude = std::fmax(std::fabs(x0), std::fabs(y0)) + scale * range;
        const double tolerance = std::ldexp(magnitude, -43);
        why = meshcheck::uncovered(input, r.io, 0, tolerance);
        if (!why.empty())
            fail(why, sw);
    }
    return 0;
}

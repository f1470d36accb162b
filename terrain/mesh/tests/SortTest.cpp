// SortTest.cpp - the vertex order of the divide and conquer. The run sorts
// by a radix sort when no points coincide and arranges the alternating cuts
// from presorted ranks; both must give exactly the order of the randomised
// quicksort and the randomised median selection they stand for.
#include "Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

using qvmesh::Mesh;
using qvmesh::u32;
using qvmesh::Vertex;

bool less(const Vertex& a, const Vertex& b, int axis)
{
    if (axis == 0)
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

// The reference: a random pivot, left and right indices that stop at
// elements not less and not greater than it, exchanges while they have
// not met.
struct Reference {
    u32 state = 1;
    u32 draw(u32 n)
    {
        state = (state * 1366u + 150889u) % 714025u;
        return state / (714025u / n + 1u);
    }
    void partition(Vertex* a, long n, int axis, long& left, long& right)
    {
        Vertex p = a[draw(u32(n))];
        left = -1;
        right = n;
        while (left < right) {
            do {
                ++left;
            } while (left <= right && less(a[left], p, axis));
            do {
                --right;
            } while (left <= right && less(p, a[right], axis));
            if (left < right)
                std::swap(a[left], a[right]);
        }
    }
    void sort(Vertex* a, long n)
    {
        if (n == 2) {
            if (less(a[1], a[0], 0))
                std::swap(a[0], a[1]);
            return;
        }
        long left, right;
        partition(a, n, 0, left, right);
        if (left > 1)
            sort(a, left);
        if (right < n - 2)
            sort(a + right + 1, n - right - 1);
    }
    void select(Vertex* a, long n, long median, int axis)
    {
        if (n == 2) {
            if (less(a[1], a[0], axis))
                std::swap(a[0], a[1]);
            return;
        }
        long left, right;
        partition(a, n, axis, left, right);
        if (left > median)
            select(a, left, median, axis);
        else if (right < median - 1)
            select(a + right + 1, n - right - 1, median - right - 1, axis);
    }
    void alternate(Vertex* a, long n, int axis)
    {
        if (n <= 3)
            axis = 0;
        long d = n / 2;
        select(a, n, d, axis);
        if (n - d >= 2) {
            if (d >= 2)
                alternate(a, d, 1 - axis);
            alternate(a + d, n - d, 1 - axis);
        }
    }
};

std::vector<double> points(std::mt19937_64& rng, int n, int kind)
{
    std::vector<double> p;
    for (int i = 0; i < n; ++i) {
        switch (kind) {
        case 0: // small grid: ties on both axes, and duplicates
            p.insert(p.end(), {double(rng() % 40), double(rng() % 30) - 15});
            break;
        case 1: // survey coordinates, millimetres
            p.insert(p.end(), {200000 + double(rng() % 100000) / 1000,
                               400000 + double(rng() % 100000) / 1000});
            break;
        default: // signs, zeros of both signs, wide exponents
            p.insert(p.end(), {std::ldexp(double(rng() % 500), int(rng() % 30) - 15) *
                                   ((rng() & 1) != 0 ? 1 : -1),
                               (rng() % 7 == 0) ? -0.0 : double(rng() % 5)});
            break;
        }
    }
    return p;
}

TEST(Sort, FastOrdersMatchTheRandomisedOnes)
{
    std::mt19937_64 rng(61);
    int radix = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 3 + int(rng() % (trial % 10 == 0 ? 20000 : 700));
        std::vector<double> p = points(rng, n, trial % 3);
        triangulateio in{};
        in.pointlist = p.data();
        in.numberofpoints = n;

        Mesh fast(qvmesh::Switches{}, nullptr);
        fast.loadVertices(in);
        fast.initStores();
        std::vector<Vertex> ref(fast.V, fast.V + n);
        Reference r;
        r.sort(ref.data(), n);

        // The sort: radix when no two points coincide, else the quicksort.
        if (fast.sortByRadix(u32(n))) {
            ++radix;
        } else {
            fast.loadVertices(in);
            fast.sortVertices(fast.V, u32(n));
        }
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(fast.V[i].tri, ref[std::size_t(i)].tri) << trial << " at " << i;

        // The arrangement, over the distinct points.
        ref.erase(
            std::unique(ref.begin(), ref.end(),
                        [](const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y; }),
            ref.end());
        const long m = long(ref.size());
        if (m < 3)
            continue;
        std::copy(ref.begin(), ref.end(), fast.V);
        long d = m / 2;
        if (m - d >= 2) {
            if (d >= 2)
                r.alternate(ref.data(), d, 1);
            r.alternate(ref.data() + d, m - d, 1);
        }
        fast.reserveTriangles(2 * std::size_t(m) + 16);
        fast.arrangeForCuts(u32(m));
        // The arrangement fixes the ids: vertex i came from store position posOf[i].
        for (long i = 0; i < m; ++i)
            ASSERT_EQ(fast.posOf[std::size_t(i)], ref[std::size_t(i)].tri) << trial << " at " << i;
    }
    EXPECT_GT(radix, 50);
}

} // namespace

// TestData.h - point sets shared by the mesh generator tests.
#ifndef TERRAIN_MESH_TESTS_TESTDATA_H
#define TERRAIN_MESH_TESTS_TESTDATA_H

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace meshcheck {

// n uniform random points in a square of the given size at (x0, y0).
inline std::vector<double> randomPoints(int n, std::uint32_t seed, double x0 = 0.0, double y0 = 0.0,
                                        double size = 1000.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, size);
    std::vector<double> p;
    p.reserve(2 * std::size_t(n));
    for (int i = 0; i < n; ++i) {
        p.push_back(x0 + u(rng));
        p.push_back(y0 + u(rng));
    }
    return p;
}

// A k x k lattice of the given spacing at (x0, y0), in a shuffled order so
// that the input order says nothing about the geometry.
inline std::vector<double> lattice(int k, double spacing, double x0, double y0, std::uint32_t seed)
{
    std::vector<std::pair<double, double>> p;
    p.reserve(std::size_t(k) * k);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            p.emplace_back(x0 + spacing * i, y0 + spacing * j);
    std::mt19937 rng(seed);
    std::shuffle(p.begin(), p.end(), rng);
    std::vector<double> out;
    out.reserve(2 * p.size());
    for (auto& [x, y] : p) {
        out.push_back(x);
        out.push_back(y);
    }
    return out;
}

} // namespace meshcheck

#endif // TERRAIN_MESH_TESTS_TESTDATA_H

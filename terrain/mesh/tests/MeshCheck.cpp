// MeshCheck.cpp - independent checks of a mesh generator result.
#include "MeshCheck.h"

#include "Predicates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace meshcheck {

namespace {

const qvmesh::Predicates& exact()
{
    static const qvmesh::Predicates p(false);
    return p;
}

// Twice the area of the convex hull of the points (monotone chain).
double hullArea(std::vector<std::pair<double, double>> p)
{
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3)
        return 0.0;
    auto cross = [](const std::pair<double, double>& o, const std::pair<double, double>& a,
                    const std::pair<double, double>& b) {
        double pa[2] = {o.first, o.second}, pb[2] = {a.first, a.second},
               pc[2] = {b.first, b.second};
        return orient(pa, pb, pc);
    };
    std::vector<std::pair<double, double>> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0)
            --k;
        h[k++] = p[i - 1];
    }
    h.resize(k - 1);
    double area = 0.0;
    double ox = h[0].first, oy = h[0].second;
    for (std::size_t i = 1; i + 1 < h.size(); ++i)
        area += (h[i].first - ox) * (h[i + 1].second - oy) -
                (h[i].second - oy) * (h[i + 1].first - ox);
    return area;
}

} // namespace

Result::~Result()
{
    for (triangulateio* r : {&io, &vor}) {
        std::free(r->pointlist);
        std::free(r->pointattributelist);
        std::free(r->pointmarkerlist);
        std::free(r->trianglelist);
        std::free(r->triangleattributelist);
        std::free(r->neighborlist);
        std::free(r->segmentlist);
        std::free(r->segmentmarkerlist);
        std::free(r->edgelist);
        std::free(r->edgemarkerlist);
        std::free(r->normlist);
    }
}

const triangulateio& Input::record()
{
    io = triangulateio{};
    io.pointlist = points.empty() ? nullptr : points.data();
    io.numberofpoints = int(points.size() / 2);
    io.segmentlist = segments.empty() ? nullptr : segments.data();
    io.numberofsegments = int(segments.size() / 2);
    io.segmentmarkerlist = segmentMarkers.empty() ? nullptr : segmentMarkers.data();
    io.holelist = holes.empty() ? nullptr : holes.data();
    io.numberofholes = int(holes.size() / 2);
    io.regionlist = regions.empty() ? nullptr : regions.data();
    io.numberofregions = int(regions.size() / 4);
    return io;
}

void run(const wchar_t* switches, Input& in, Result& out, int steinerLimit,
         TriangulateProgress progress)
{
    triangulate(switches, &in.record(), &out.io, &out.vor, steinerLimit, progress);
}

double orient(const double* a, const double* b, const double* c)
{
    return exact().orient(a[0], a[1], b[0], b[1], c[0], c[1]);
}

double incircle(const double* a, const double* b, const double* c, const double* d)
{
    return exact().incircle(a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]);
}

std::vector<std::pair<int, int>> triangleEdges(const triangulateio& out)
{
    std::vector<std::pair<int, int>> edges;
    const int corners = out.numberofcorners;
    for (int t = 0; t < out.numberoftriangles; ++t) {
        const int* c = out.trianglelist + std::size_t(t) * corners;
        for (int k = 0; k < 3; ++k) {
            int a = c[k], b = c[(k + 1) % 3];
            edges.emplace_back(std::min(a, b), std::max(a, b));
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

std::string check(const triangulateio& out, const Options& options)
{
    std::ostringstream err;
    const int nv = out.numberofpoints, nt = out.numberoftriangles;
    const int corners = out.numberofcorners;
    const int first = options.first;
    if (nt == 0)
        return {};
    if (out.trianglelist == nullptr || out.pointlist == nullptr)
        return "missing lists\n";
    auto pt = [&](int n) { return out.pointlist + 2 * std::size_t(n - first); };

    // Directed edges: each at most once, and a shared edge in both directions.
    std::map<std::pair<int, int>, int> directed; // (from, to) -> triangle
    std::vector<char> used(std::size_t(nv), 0);
    for (int t = 0; t < nt; ++t) {
        const int* c = out.trianglelist + std::size_t(t) * corners;
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            if (c[k] < first || c[k] >= first + nv) {
                err << "triangle " << t << " corner out of range\n";
                ok = false;
            }
        }
        if (!ok)
            continue;
        for (int k = 0; k < 3; ++k)
            used[std::size_t(c[k] - first)] = 1;
        if (!(orient(pt(c[0]), pt(c[1]), pt(c[2])) > 0.0))
            err << "triangle " << t << " not counterclockwise\n";
        for (int k = 0; k < 3; ++k) {
            auto key = std::make_pair(c[k], c[(k + 1) % 3]);
            if (!directed.emplace(key, t).second)
                err << "edge " << key.first << "-" << key.second << " used twice in one direction\n";
        }
    }
    std::set<std::pair<int, int>> segments;
    for (int s = 0; s < out.numberofsegments && out.segmentlist != nullptr; ++s) {
        int p = out.segmentlist[2 * s], q = out.segmentlist[2 * s + 1];
        segments.insert({std::min(p, q), std::max(p, q)});
    }
    std::size_t undirected = 0;
    for (const auto& [key, t] : directed) {
        auto rev = directed.find({key.second, key.first});
        if (rev == directed.end()) {
            ++undirected;
            continue;
        }
        if (key.first < key.second)
            ++undirected;
        if (options.delaunay && key.first < key.second &&
            !segments.count({key.first, key.second})) {
            // Local Delaunay test across an edge that is not a segment: the
            // far vertex of one triangle against the circle of the other.
            const int* a = out.trianglelist + std::size_t(t) * corners;
            const int* b = out.trianglelist + std::size_t(rev->second) * corners;
            int far = b[0] + b[1] + b[2] - key.first - key.second;
            if (incircle(pt(a[0]), pt(a[1]), pt(a[2]), pt(far)) > 0.0)
                err << "edge " << key.first << "-" << key.second << " not Delaunay\n";
        }
    }

    // Euler's formula for a triangulated disc: V - E + T = 1, counting the
    // vertices that triangles use.
    long long usedCount = std::count(used.begin(), used.end(), 1);
    if (usedCount - (long long)undirected + nt != 1)
        err << "Euler: V " << usedCount << " E " << undirected << " T " << nt << "\n";
    if (out.edgelist != nullptr && out.numberofedges != (int)undirected)
        err << "edge list has " << out.numberofedges << " edges, triangles " << undirected
            << "\n";
    if (out.edgelist != nullptr) {
        auto edges = triangleEdges(out);
        std::vector<std::pair<int, int>> listed;
        for (int e = 0; e < out.numberofedges; ++e) {
            int a = out.edgelist[2 * e], b = out.edgelist[2 * e + 1];
            listed.emplace_back(std::min(a, b), std::max(a, b));
        }
        std::sort(listed.begin(), listed.end());
        if (listed != edges)
            err << "edge list differs from the triangles\n";
    }

    if (options.segmentsAsEdges && out.segmentlist != nullptr) {
        auto edges = triangleEdges(out);
        for (int s = 0; s < out.numberofsegments; ++s) {
            int p = out.segmentlist[2 * s], q = out.segmentlist[2 * s + 1];
            if (!std::binary_search(edges.begin(), edges.end(),
                                    std::make_pair(std::min(p, q), std::max(p, q))))
                err << "segment " << p << "-" << q << " is not an edge\n";
        }
    }

    if (options.convex) {
        std::vector<std::pair<double, double>> p;
        for (int v = 0; v < nv; ++v)
            p.emplace_back(out.pointlist[2 * v], out.pointlist[2 * v + 1]);
        double hull = hullArea(p);
        double sum = 0.0;
        for (int t = 0; t < nt; ++t) {
            const int* c = out.trianglelist + std::size_t(t) * corners;
            const double *a = pt(c[0]), *b = pt(c[1]), *d = pt(c[2]);
            sum += (b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]);
        }
        if (std::fabs(sum - hull) > 1e-9 * std::max(1.0, std::fabs(hull)))
            err << "area " << sum << " differs from the hull " << hull << "\n";
    }
    return err.str();
}

} // namespace meshcheck

// MeshCheck.cpp - independent checks of a mesh generator result.
#include "MeshCheck.h"

#include "Predicates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>

namespace meshcheck {

namespace {

// Counting and handing back the stream happen in one call, so a message written through it is also
// counted. The loops that use it stop at ten faults, which keeps the report on a badly broken mesh
// short.
std::ostream& fault(std::ostringstream& err, int& faults)
{
    ++faults;
    return err;
}

// The predicates are built on the first call and shared from then on by orient and incircle.
const qvmesh::Predicates& exact()
{
    static const qvmesh::Predicates p(false);
    return p;
}

// Packs the ordered pair with a in the high half, so key(1, 2) is 0x0000000100000002 and differs
// from key(2, 1). The casts through 32 unsigned bits keep a negative b from spreading its sign
// into the half that holds a.
std::uint64_t key(int a, int b)
{
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

// Twice the area of the convex hull of the points (monotone chain).
double hullArea(std::vector<std::pair<double, double>> p)
{
    // The chain needs the points in order of x, then y. Sorting also brings equal points together
    // for unique to drop; with fewer than three distinct points left there is no area.
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3)
        return 0.0;
    auto turn = [](const std::pair<double, double>& o, const std::pair<double, double>& a,
                   const std::pair<double, double>& b) {
        double po[2] = {o.first, o.second}, pa[2] = {a.first, a.second},
               pb[2] = {b.first, b.second};
        return orient(po, pa, pb);
    };
    std::vector<std::pair<double, double>> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // A turn of zero pops as well, so points along a hull side are dropped and just the
        // corners stay.
        while (k >= 2 && turn(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The upper chain walks back from the point before the last. t is one more than the size of
    // the lower chain, so the popping stops before it removes the rightmost point, where the two
    // chains join.
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && turn(h[k - 2], h[k - 1], p[i - 1]) <= 0)
            --k;
        h[k++] = p[i - 1];
    }
    // The walk back ends on the starting point, so the last entry repeats h[0] and is cut off.
    h.resize(k - 1);
    double area = 0.0;
    // The area is a fan of triangles around h[0]. Taking differences from that corner first keeps
    // the products small at survey coordinates.
    const double ox = h[0].first, oy = h[0].second;
    for (std::size_t i = 1; i + 1 < h.size(); ++i)
        area +=
            (h[i].first - ox) * (h[i + 1].second - oy) - (h[i].second - oy) * (h[i + 1].first - ox);
    return area;
}

} // namespace

Result::~Result()
{
    // holelist and regionlist are not freed here: with the p switch they are the input's own
    // pointers, which lead into the vectors of Input. trianglearealist is used for input only.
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

// The record borrows the vectors' storage, so it goes stale once one of them grows or is replaced.
// Starting from an empty record clears what an earlier call set, and an empty vector becomes a
// null pointer with a count of 0.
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

// The record is rebuilt on each run, so a test just fills the vectors. out should be a fresh
// Result: a list pointer left from an earlier run is not null and would be taken as caller
// storage, with the size of the earlier lists.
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

// An inner edge comes up once from each of its two triangles; ordering each pair, sorting and
// removing repeats leaves it once. The stride is numberofcorners but just the first three entries
// are read, so a record with six corners gives the same corner-to-corner edges.
std::vector<std::pair<int, int>> triangleEdges(const triangulateio& out)
{
    std::vector<std::pair<int, int>> edges;
    const int corners = out.numberofcorners;
    edges.reserve(std::size_t(out.numberoftriangles) * 3);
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

// The checks build on each other: corner numbers are proved in range before they index anything
// else, and a fault in that first pass ends the check. A result without triangles counts as valid,
// so a test that expects some has to assert that itself.
std::string check(const triangulateio& out, const Options& options)
{
    std::ostringstream err;
    int faults = 0;
    auto fault = [&]() -> std::ostream& {
        ++faults;
        return err;
    };
    const int nv = out.numberofpoints, nt = out.numberoftriangles;
    const int corners = out.numberofcorners;
    const int first = options.first;
    if (nt == 0)
        return {};
    if (out.trianglelist == nullptr || out.pointlist == nullptr)
        return "missing lists\n";
    auto pt = [&](int n) { return out.pointlist + 2 * std::size_t(n - first); };

    // Corners in range and triangles counterclockwise.
    std::vector<char> used(std::size_t(nv), 0);
    for (int t = 0; t < nt && faults < 10; ++t) {
        const int* c = out.trianglelist + std::size_t(t) * corners;
        bool inRange = true;
        for (int k = 0; k < 3; ++k)
            inRange = inRange && c[k] >= first && c[k] < first + nv;
        // The number would index both the point list and used, so the triangle is left before
        // either is touched.
        if (!inRange) {
            fault() << "triangle " << t << " has a corner out of range\n";
            continue;
        }
        for (int k = 0; k < 3; ++k)
            used[std::size_t(c[k] - first)] = 1;
        // Written as a negated test so that a triangle of zero area fails too, and so would a
        // value that is not a number.
        if (!(orient(pt(c[0]), pt(c[1]), pt(c[2])) > 0.0))
            fault() << "triangle " << t << " is not counterclockwise\n";
    }
    if (faults > 0)
        return err.str();

    // Directed edges, each at most once; a shared edge runs both ways.
    std::vector<std::pair<std::uint64_t, int>> directed;
    directed.reserve(std::size_t(nt) * 3);
    for (int t = 0; t < nt; ++t) {
        const int* c = out.trianglelist + std::size_t(t) * corners;
        for (int k = 0; k < 3; ++k)
            directed.emplace_back(key(c[k], c[(k + 1) % 3]), t);
    }
    // After sorting, two triangles that run along an edge in the same direction are neighbours in
    // the list. An edge with three triangles must repeat one of its two directions, so this also
    // catches edges used more than twice.
    std::sort(directed.begin(), directed.end());
    for (std::size_t i = 1; i < directed.size() && faults < 10; ++i)
        if (directed[i].first == directed[i - 1].first)
            fault() << "an edge is used twice in one direction\n";

    std::vector<std::uint64_t> segments;
    if (out.segmentlist != nullptr)
        for (int s = 0; s < out.numberofsegments; ++s) {
            int p = out.segmentlist[2 * s], q = out.segmentlist[2 * s + 1];
            // The lower number goes first, which matches the lookup in the Delaunay test, made
            // where a < b.
            segments.push_back(key(std::min(p, q), std::max(p, q)));
        }
    std::sort(segments.begin(), segments.end());

    std::size_t undirected = 0;
    // Triangle numbers start at 0, so the pair (k, -1) sorts before each real entry of k and the
    // search lands on the first of them. The result is the triangle that runs along the edge in
    // that direction, or -1.
    auto find = [&](std::uint64_t k) {
        auto it = std::lower_bound(directed.begin(), directed.end(), std::make_pair(k, -1));
        return it != directed.end() && it->first == k ? it->second : -1;
    };
    for (const auto& [k, t] : directed) {
        int a = int(k >> 32), b = int(k & 0xFFFFFFFFu);
        int other = find(key(b, a));
        // An inner edge is met in both directions and counted where a < b; a boundary edge has one
        // direction and is counted there. The test below skips a > b for the same reason, so an
        // inner edge is judged once.
        if (other < 0 || a < b)
            ++undirected;
        if (other < 0 || a > b || !options.delaunay ||
            std::binary_search(segments.begin(), segments.end(), key(a, b)))
            continue;
        // Local Delaunay test across an edge that is not a segment: the far
        // vertex of one triangle against the circle of the other.
        const int* ta = out.trianglelist + std::size_t(t) * corners;
        const int* tb = out.trianglelist + std::size_t(other) * corners;
        // Taking the two shared numbers from the sum of the corners leaves the third: for corners
        // 4, 7, 9 and the edge 4-7 it is 20 - 11 = 9. Four points on one circle give exactly 0 and
        // pass with either diagonal.
        int far = tb[0] + tb[1] + tb[2] - a - b;
        if (incircle(pt(ta[0]), pt(ta[1]), pt(ta[2]), pt(far)) > 0.0 && faults < 10)
            fault() << "edge " << a << "-" << b << " is not Delaunay\n";
    }

    // Euler's formula for a triangulated disc, over the vertices in use.
    long long usedCount = std::count(used.begin(), used.end(), 1);
    // A square cut by one diagonal has V 4, E 5, T 2, and 4 - 5 + 2 = 1. A hole or a second
    // separate piece changes the sum. Vertices in no triangle, such as duplicates, are left out of
    // V.
    if (options.disc && usedCount - (long long)undirected + nt != 1)
        fault() << "Euler: V " << usedCount << " E " << undirected << " T " << nt << "\n";

    if (out.edgelist != nullptr) {
        if (out.numberofedges != (int)undirected)
            fault() << "edge list has " << out.numberofedges << " edges, the triangles "
                    << undirected << "\n";
        auto edges = triangleEdges(out);
        std::vector<std::pair<int, int>> listed;
        listed.reserve(std::size_t(out.numberofedges));
        for (int e = 0; e < out.numberofedges; ++e) {
            int a = out.edgelist[2 * e], b = out.edgelist[2 * e + 1];
            listed.emplace_back(std::min(a, b), std::max(a, b));
        }
        std::sort(listed.begin(), listed.end());
        // The listed edges are sorted but not stripped of repeats, so an edge listed twice shows
        // up as a difference even when the count is right.
        if (listed != edges)
            fault() << "edge list differs from the triangles\n";
    }

    if (options.segmentsAsEdges)
        for (std::uint64_t s : segments) {
            int a = int(s >> 32), b = int(s & 0xFFFFFFFFu);
            // The edge may be on the boundary, where just one direction exists, so both are tried.
            // The first missing segment ends the loop.
            if (find(key(a, b)) < 0 && find(key(b, a)) < 0) {
                fault() << "segment " << a << "-" << b << " is not an edge\n";
                break;
            }
        }

    if (options.convex) {
        std::vector<std::pair<double, double>> p;
        p.reserve(std::size_t(nv));
        for (int v = 0; v < nv; ++v)
            p.emplace_back(out.pointlist[2 * v], out.pointlist[2 * v + 1]);
        // The hull is taken over all output vertices, in use or not, so a corner that no triangle
        // reaches still widens it and the area sum falls short.
        double hull = hullArea(p);
        // Vertices made on the hull are rounded off it by up to a unit in the
        // last place of the coordinates.
        double big = 0.0, xmin = p[0].first, xmax = xmin, ymin = p[0].second, ymax = ymin;
        for (const auto& [x, y] : p) {
            big = std::max({big, std::fabs(x), std::fabs(y)});
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }
        double perimeter = 2.0 * ((xmax - xmin) + (ymax - ymin));
        // Both terms are in units of twice the area. The second allows for a rounding shift along
        // the whole outline. A square of side 1000 with coordinates up to 400000 gets 1e-9 * 2e6 =
        // 0.002 from the first and 1e-15 * 4e5 * 4000 = 1.6e-6 from the second.
        double tolerance = 1e-9 * std::fabs(hull) + 1e-15 * big * perimeter;
        double sum = 0.0;
        for (int t = 0; t < nt; ++t) {
            const int* c = out.trianglelist + std::size_t(t) * corners;
            const double *a = pt(c[0]), *b = pt(c[1]), *d = pt(c[2]);
            sum += (b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]);
        }
        if (std::fabs(sum - hull) > tolerance)
            fault() << "area " << sum << " differs from the hull's " << hull << "\n";
    }
    return err.str();
}

namespace {

// Distance from point p to the segment a-b, or a huge value when p lies
// beyond either end by more than tolerance.
double distanceToSegment(const double* p, const double* a, const double* b, double tolerance)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double len2 = dx * dx + dy * dy;
    // t is the place of the foot of p along a-b, 0 at a and 1 at b. For a (0, 0), b (10, 0) and p
    // (4, 3) it is 0.4 and the distance is 30 / 10 = 3; p (12, 0) has t 1.2, which is 2 past the
    // end. The ends must differ, or len2 is 0; callers check this with validSegment.
    const double t = ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2;
    const double len = std::sqrt(len2);
    if (t * len < -tolerance || (t - 1.0) * len > tolerance)
        return HUGE_VAL;
    return std::fabs(dx * (p[1] - a[1]) - dy * (p[0] - a[0])) / len;
}

// a and b are positions from 0, with the first number already taken off. The range tests come
// first because the comparison of places indexes the points.
bool validSegment(const std::vector<double>& points, int a, int b)
{
    const int n = int(points.size() / 2);
    return a >= 0 && a < n && b >= 0 && b < n &&
           !(points[2 * std::size_t(a)] == points[2 * std::size_t(b)] &&
             points[2 * std::size_t(a) + 1] == points[2 * std::size_t(b) + 1]);
}

} // namespace

// For each input segment this searches the graph of output segments from the vertices at a's
// place, stepping just to vertices near a-b, until one at b's place turns up.
std::string uncovered(const Input& in, const triangulateio& out, int first, double tolerance)
{
    std::ostringstream err;
    int faults = 0;
    const int nv = out.numberofpoints;
    const double* pl = out.pointlist;
    // Output segments as lists of neighbours per vertex.
    std::vector<int> start(std::size_t(nv) + 1, 0), next;
    for (int s = 0; s < out.numberofsegments; ++s)
        for (int k = 0; k < 2; ++k) {
            int v = out.segmentlist[2 * s + k] - first;
            if (v >= 0 && v < nv)
                ++start[std::size_t(v) + 1];
        }
    for (int v = 0; v < nv; ++v)
        start[std::size_t(v) + 1] += start[std::size_t(v)];
    next.resize(std::size_t(start[std::size_t(nv)]));
    // start now holds where each vertex's neighbours begin in next. For segments 0-1 and 1-2 it is
    // 0, 1, 3, 4, so vertex 1 owns entries 1 and 2. fill is a copy that moves on as entries are
    // written, while start stays intact for the search.
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int s = 0; s < out.numberofsegments; ++s) {
        int u = out.segmentlist[2 * s] - first, v = out.segmentlist[2 * s + 1] - first;
        if (u >= 0 && u < nv && v >= 0 && v < nv) {
            next[std::size_t(fill[std::size_t(u)]++)] = v;
            next[std::size_t(fill[std::size_t(v)]++)] = u;
        }
    }
    // Vertices by place, so that a duplicate stands for its twin.
    std::map<std::pair<double, double>, std::vector<int>> byPlace;
    for (int v = 0; v < nv; ++v)
        byPlace[{pl[2 * v], pl[2 * v + 1]}].push_back(v);

    // seen holds the number of the last segment whose search met the vertex, so it needs no
    // clearing between segments.
    std::vector<int> seen(std::size_t(nv), -1), stack;
    const int segments = int(in.segments.size() / 2);
    for (int s = 0; s < segments && faults < 10; ++s) {
        const int a = in.segments[2 * std::size_t(s)] - first;
        const int b = in.segments[2 * std::size_t(s) + 1] - first;
        if (!validSegment(in.points, a, b))
            continue;
        const double* pa = &in.points[2 * std::size_t(a)];
        const double* pb = &in.points[2 * std::size_t(b)];
        // When no output vertex stands at a's place the list is empty, the search ends at once and
        // the segment is reported.
        stack = byPlace[{pa[0], pa[1]}];
        for (int v : stack)
            seen[std::size_t(v)] = s;
        bool reached = false;
        while (!stack.empty() && !reached) {
            int u = stack.back();
            stack.pop_back();
            // The end is recognised by its coordinates, not its number, so a twin of b will do.
            if (pl[2 * u] == pb[0] && pl[2 * u + 1] == pb[1]) {
                reached = true;
                break;
            }
            for (int k = start[std::size_t(u)]; k < start[std::size_t(u) + 1]; ++k) {
                int w = next[std::size_t(k)];
                if (seen[std::size_t(w)] == s ||
                    distanceToSegment(pl + 2 * w, pa, pb, tolerance) > tolerance)
                    continue;
                seen[std::size_t(w)] = s;
                stack.push_back(w);
            }
        }
        if (!reached)
            fault(err, faults) << "segment " << s << " (" << a + first << "-" << b + first
                               << ") is not covered\n";
    }
    return err.str();
}

// A crossing lies on two input segments, so a made vertex near fewer than two has no place in the
// mesh. This suits runs in which crossings are the only new vertices.
std::string strayVertices(const Input& in, const triangulateio& out, int first, double tolerance)
{
    std::ostringstream err;
    int faults = 0;
    const int n = int(in.points.size() / 2);
    const int segments = int(in.segments.size() / 2);
    // The segments filed in a grid by their boxes grown by the tolerance, so
    // that a vertex meets only those that can be near it: a dense survey's
    // crossings number hundreds of thousands.
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    std::vector<int> valid;
    for (int s = 0; s < segments; ++s) {
        const int a = in.segments[2 * std::size_t(s)] - first;
        const int b = in.segments[2 * std::size_t(s) + 1] - first;
        if (!validSegment(in.points, a, b))
            continue;
        valid.push_back(s);
        for (int v : {a, b})
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], in.points[2 * std::size_t(v) + std::size_t(k)] - tolerance);
                hi[k] = std::max(hi[k], in.points[2 * std::size_t(v) + std::size_t(k)] + tolerance);
            }
    }
    // About as many cells as segments: 3000 valid segments give 54 by 54. The upper limit bounds
    // the memory of the grid.
    const int side = std::clamp(int(std::sqrt(double(valid.size()))), 1, 1024);
    auto cellOf = [&](double x, int k) {
        const double extent = hi[k] - lo[k];
        const double t = extent > 0.0 ? (x - lo[k]) / extent * side : 0.0;
        // A coordinate at the upper end gives t equal to side and is pulled back into the last
        // cell; places outside the box fall into a border cell, so the index is always in range.
        return int(std::clamp(t, 0.0, double(side - 1)));
    };
    std::vector<std::vector<int>> grid(std::size_t(side) * std::size_t(side));
    for (int s : valid) {
        const double* pa = &in.points[2 * std::size_t(in.segments[2 * std::size_t(s)] - first)];
        const double* pb = &in.points[2 * std::size_t(in.segments[2 * std::size_t(s) + 1] - first)];
        // A vertex looks in one cell only, so a segment has to be filed in each cell its grown box
        // touches.
        const int i0 = cellOf(std::min(pa[0], pb[0]) - tolerance, 0);
        const int i1 = cellOf(std::max(pa[0], pb[0]) + tolerance, 0);
        const int j0 = cellOf(std::min(pa[1], pb[1]) - tolerance, 1);
        const int j1 = cellOf(std::max(pa[1], pb[1]) + tolerance, 1);
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j)
                grid[std::size_t(i) * std::size_t(side) + std::size_t(j)].push_back(s);
    }
    // The input vertices come first in the output, so the positions from n on are those made by
    // the run.
    for (int v = n; v < out.numberofpoints && faults < 10; ++v) {
        const double* p = out.pointlist + 2 * v;
        int near = 0;
        if (!valid.empty())
            for (int s : grid[std::size_t(cellOf(p[0], 0)) * std::size_t(side) +
                              std::size_t(cellOf(p[1], 1))]) {
                const int a = in.segments[2 * std::size_t(s)] - first;
                const int b = in.segments[2 * std::size_t(s) + 1] - first;
                // near grows only when the distance test passes, and the scan stops at the second
                // hit. Two input segments on the same line count as two.
                if (distanceToSegment(p, &in.points[2 * std::size_t(a)],
                                      &in.points[2 * std::size_t(b)], tolerance) <= tolerance &&
                    ++near == 2)
                    break;
            }
        if (near < 2)
            fault(err, faults) << "vertex " << v + first << " lies on " << near
                               << " input segments\n";
    }
    return err.str();
}

} // namespace meshcheck

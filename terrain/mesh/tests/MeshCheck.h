// MeshCheck.h - independent checks of a mesh generator result, shared by the
// unit tests and the fuzz target.
//
// The checks read only the output lists (and the input for what must be kept)
// and judge with the exact predicates, so that a result is accepted on what
// it is, not on how the generator built it.
#ifndef TERRAIN_MESH_TESTS_MESHCHECK_H
#define TERRAIN_MESH_TESTS_MESHCHECK_H

#include "QVMesh.h"

#include <string>
#include <utility>
#include <vector>

namespace meshcheck {

// Owns the lists of one output record and frees them with free().
struct Result {
    triangulateio io{};
    triangulateio vor{};
    Result() = default;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result();
};

// Input built from vectors; the record points into them.
struct Input {
    std::vector<double> points; // x, y pairs
    std::vector<int> segments;  // endpoint pairs
    std::vector<int> segmentMarkers;
    std::vector<double> holes;
    std::vector<double> regions;
    triangulateio io{};
    // Points the record at the vectors (call after filling them).
    const triangulateio& record();
};

// Runs the generator.
void run(const wchar_t* switches, Input& in, Result& out, int steinerLimit = -1,
         TriangulateProgress progress = nullptr);

struct Options {
    int first = 0;               // 0 with z, else 1
    bool delaunay = true;        // no vertex strictly inside the circle of a neighbour
                                 // across an edge that is not a segment
    bool disc = true;            // Euler's formula of one triangulated disc
    bool convex = false;         // the triangles cover the convex hull of the input exactly
    bool segmentsAsEdges = true; // every output segment is a mesh edge
};

// Structural and geometric problems of out, one line each; empty when valid:
// corner numbers in range, counterclockwise triangles (exact test), every
// edge used at most twice and then in opposite directions, Euler's formula
// for a disc, the Delaunay test across edges that are not segments, segments
// present as edges, the edge list matching the triangles, and with convex
// the area of the convex hull covered.
std::string check(const triangulateio& out, const Options& options);

// Input segments that the output segments do not cover, one line each; empty
// when every one is covered. Segment a-b is covered when output segments
// join a to b (or vertices at their places, for duplicates) through vertices
// that all lie within tolerance of a-b: crossings are rounded, so the chain
// bends by up to a rounding error. Segments with an endpoint out of range or
// with coincident endpoints are skipped, as the generator skips them.
std::string uncovered(const Input& in, const triangulateio& out, int first, double tolerance);

// Vertices made by the run (numbered from the input's count on) that do not
// lie within tolerance of two input segments, one line each.
std::string strayVertices(const Input& in, const triangulateio& out, int first, double tolerance);

// The undirected edges of the triangles (pairs with the lower number first).
std::vector<std::pair<int, int>> triangleEdges(const triangulateio& out);

// Twice the signed area of a, b, c with an exact sign.
double orient(const double* a, const double* b, const double* c);
// Positive when d is inside the circle through a, b, c (counterclockwise).
double incircle(const double* a, const double* b, const double* c, const double* d);

} // namespace meshcheck

#endif // TERRAIN_MESH_TESTS_MESHCHECK_H

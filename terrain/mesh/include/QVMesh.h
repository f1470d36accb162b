// QVMesh.h - the mesh generator: Delaunay, constrained Delaunay and quality
// triangulation of plan points.
//
// The terrain model triangulates its survey points and break lines through
// this one entry. A run is self-contained: it keeps no state between calls,
// shows and prints nothing, never ends the process, and reports every failure
// as an empty result, so a caller only has to look at numberoftriangles.
#ifndef TERRAIN_MESH_QVMESH_H
#define TERRAIN_MESH_QVMESH_H

#include "QVMesh_export.h"
#include "TriangulateIO.h"

// Called with a percentage from 0 to 100; returns nonzero to go on and 0 to
// cancel. Only the calls made while the vertices are triangulated honour a
// cancel; it must not start another run.
using TriangulateProgress = int (*)(int percent);

// Triangulates in into out. (The terrain library also exports this entry
// with the platform's signature, in Triangulate.h.)
//
// switches: a null-terminated string of switch letters, scanned once.
//   p  the input is a planar straight-line graph: segments, holes and regions
//      are read; segments are forced into the mesh and, without c, holes and
//      concavities are removed. Every valid segment (endpoint numbers in
//      range, endpoints apart) ends as a chain of output segments from its
//      first vertex to its last, split where it passes through a vertex and
//      where it crosses another segment; segments that overlap share their
//      pieces. A crossing gets a new vertex, rounded to the coordinates'
//      precision, so a chain may bend by a few units in the last place; a
//      crossing within that distance of a vertex near it uses that vertex.
//   r  the input is a mesh (trianglelist, and segments with p) to be rebuilt
//      and refined rather than triangulated.
//   q  quality: minimum angle in degrees after the letter, 20 when none.
//   a  area bound after the letter (must be > 0); without a number the bounds
//      come from trianglearealist (with r) or from the regions (with p).
//   A  one more triangle attribute: the attribute of its region (p, no r).
//   c  keep the convex hull as the boundary; every hull edge becomes a segment
//      with marker 1.
//   z  numbers start at 0.     e  write the edges.     n  write the neighbours.
//   v  write the Voronoi diagram into vorout (nothing when vorout is null).
//   B  no markers.   P  no segments.   N  no vertices (only numbered).
//   E  no triangles.   O  ignore holes.   o2  six-node triangles.
//   X  plain floating-point predicates instead of the exact ones.
//   Y  refinement never splits a boundary segment; YY splits no segment.
//   S  Steiner budget after the letter; always replaced by steinerlimit.
//   l  vertical cuts only.   Q, V, g  accepted, no effect.
//   Other characters are ignored.
// in: the input. Duplicate vertices (equal x and y) are left out of the mesh
//   but still written, so output vertex k is input vertex k for every k below
//   in->numberofpoints as long as the run removes no vertex (no carving, no
//   refinement); vertices made by the run follow in the order of creation.
// out: the output; every count is overwritten.
// vorout: the Voronoi output, or null.
// steinerlimit: how many vertices refinement may add: negative for no limit,
//   0 for none. Vertices where two segments cross are added even at 0.
// progress: a callback or null.
//
// A failed run (fewer than three distinct vertices, a coordinate that is not
// finite or beyond 1e60 in magnitude, no memory, a cancel, bad switches or an
// invalid mesh to rebuild) returns with every output count 0 and every list
// that the run allocated freed and null. When all distinct vertices lie on one
// line the run succeeds with the vertices written and no triangle.
QVMESH_EXPORT void triangulate(const wchar_t* switches, const triangulateio* in, triangulateio* out,
                               triangulateio* vorout, int steinerlimit,
                               TriangulateProgress progress);

// As triangulate, and with e among the switches (and neither v, E nor o2)
// also the edge of each triangle side, which a caller would otherwise find
// by looking the two corners up among the edges: *sides is then a list of 3
// per output triangle (allocated as the other lists, freed with free), entry
// 3t + j the position in out->edgelist (from 0, whatever z says) of the
// edge between corners j and (j + 1) % 3 of triangle t. Otherwise, and on a
// failed run, *sides is null.
QVMESH_EXPORT void triangulateWithSides(const wchar_t* switches, const triangulateio* in,
                                        triangulateio* out, triangulateio* vorout, int steinerlimit,
                                        TriangulateProgress progress, int** sides);

// Whether the last run on the calling thread failed because memory ran out:
// the one failure whose cause the caller tells its user, since the run
// itself says nothing.
QVMESH_EXPORT bool triangulateRanOutOfMemory();

#endif // TERRAIN_MESH_QVMESH_H

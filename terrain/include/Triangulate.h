// Triangulate.h - the mesh generator's entry as the terrain library exports
// it to programs.
//
// Programs written against the platform call the generator with this
// signature: the switches and the input record are passed without const,
// although the run only reads them. The suite's own code calls the
// const-correct form of the generator directly.
#ifndef TERRAIN_TRIANGULATE_H
#define TERRAIN_TRIANGULATE_H

#include "TriangulateIO.h"
#include "ZWQVDtm_export.h"

// Triangulates in into out, exactly as the terrain model's own calls do:
// switches is a null-terminated wide string of switch letters ("pzeQ" ...),
// in is only read, out receives the lists (each null on entry is allocated
// with malloc and released by the caller with free), vorout the Voronoi
// diagram with the v switch (or null), steinerlimit the number of vertices
// refinement may add (negative: no limit; crossings of segments are added
// even at 0), progress a callback told percentages that returns 0 to cancel
// (or null). A failed run (fewer than three distinct vertices, a coordinate
// that is not finite or beyond 1e60 in magnitude, no memory, a cancel, bad
// switches) returns with every output count 0. Nothing is shown or printed.
ZWQVDTM_EXPORT void triangulate(wchar_t* switches, triangulateio* in, triangulateio* out,
                                triangulateio* vorout, int steinerlimit, int (*progress)(int));

#endif // TERRAIN_TRIANGULATE_H

// TriangulateIO.h - the exchange record of the mesh generator.
//
// Shared by the generator itself and by the terrain library, which exports
// the generator's entry to programs (Triangulate.h): the one definition of
// the record both sides fill.
#ifndef TERRAIN_MESH_TRIANGULATEIO_H
#define TERRAIN_MESH_TRIANGULATEIO_H

// The exchange record of a run, used for the input, the output and the
// Voronoi output. Counts are 32-bit, reals 64-bit; list item k of an entry
// with width w is at index entry * w + k. Vertex numbers in trianglelist,
// segmentlist and edgelist, and triangle numbers in neighborlist, start at 1,
// or at 0 with the z switch.
//
// Input lists belong to the caller and are only read during the run. For
// each output list the caller sets the pointer to null before the call; the
// run then allocates the list from the C run time (malloc, or aligned_alloc
// for large lists) and the caller releases it with free. A pointer that is
// not null on entry is taken as caller storage large enough for the list
// and is filled in place. With the p switch the holelist
// and regionlist pointers of the input are copied into the output: they stay
// the caller's input storage and are freed once, as input.
struct triangulateio {
    double* pointlist;          // x, y per vertex (plan metres, east and north)
    double* pointattributelist; // numberofpointattributes per vertex
    int* pointmarkerlist;       // one per vertex; null on input means all 0
    int numberofpoints;
    int numberofpointattributes;

    int* trianglelist;             // numberofcorners per triangle, counterclockwise
    double* triangleattributelist; // numberoftriangleattributes per triangle
    double* trianglearealist;      // input only: one area bound per triangle (r with a)
    int* neighborlist;             // output only (n): the triangles opposite corners 1, 2
                                   // and 3, -1 on the boundary
    int numberoftriangles;
    int numberofcorners; // 3, or 6 with o2
    int numberoftriangleattributes;

    int* segmentlist;       // two vertex numbers per segment
    int* segmentmarkerlist; // one per segment; null on input means all 0
    int numberofsegments;

    double* holelist; // x, y of one point inside each hole
    int numberofholes;

    double* regionlist; // x, y, attribute, maximum area per region
    int numberofregions;

    int* edgelist;       // output only (e): two vertex numbers per edge
    int* edgemarkerlist; // output only (e): one per edge
    double* normlist;    // Voronoi output only: direction of each infinite ray
    int numberofedges;
};

#endif // TERRAIN_MESH_TRIANGULATEIO_H

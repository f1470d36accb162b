// DnxEnclosure.h - which loops of an outline that touches itself lie inside
// an odd number of its other loops (the holes of the area it encloses).
//
// The loops are cut from one outline that does not cross itself: they meet
// only at vertices, so each lies wholly inside or outside each other one.
// A point of each loop is tested against all the others in one sweep, so
// that an outline of many loops (petals round one vertex) costs
// O(n log n) in its n vertices rather than loops times vertices.
#ifndef DRAFTING_DNXENCLOSURE_H
#define DRAFTING_DNXENCLOSURE_H

#include <vector>

#include "QVTypes.h"

namespace dnx {

// A point of a loop, on its outline (not on any other loop), and whether
// the loop has one.
struct LoopPoint {
    double x = 0.0, y = 0.0;
    bool usable = false;
};

// For each loop (closed from its last vertex to its first, bulges as
// drawn) whose point is usable: 1 when the point lies inside an odd number
// of the other loops by the even-odd rule, the circular segments between
// arcs and their chords included; 0 otherwise and for the loops without
// a usable point.
std::vector<char> enclosedOddly(const std::vector<std::vector<TPolyVertex>>& loops,
                                const std::vector<LoopPoint>& points);

} // namespace dnx

#endif // DRAFTING_DNXENCLOSURE_H

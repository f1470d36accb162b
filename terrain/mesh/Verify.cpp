// Verify.cpp - a consistency check of the working mesh, for debugging
// builds (QVMESH_VERIFY) and for tests of the internal stages.
#include "Mesh.h"

#include <sstream>

namespace qvmesh {

// Checks each live triangle's corners, neighbour links, subsegments and orientation, gathering
// faults as text; an empty string means none was found, which verifyStage relies on to let a run
// continue.
std::string Mesh::verify() const
{
    std::ostringstream err;
    int count = 0;
    auto fault = [&]() -> std::ostream& {
        ++count;
        return err;
    };
    // The limit is tested only between triangles: with 7 faults counted, one with two more ends
    // the walk at 9.
    for (u32 t = 1; t < tUsed && count < 8; ++t) {
        if (triDead(t))
            continue;
        for (int o = 0; o < 3; ++o) {
            u32 h = handle(t, o);
            u32 v = corner(t, o);
            if (v == kNoVertex || v >= vUsed || vertexDead(v)) {
                fault() << "triangle " << t << " has a bad vertex\n";
                continue;
            }
            // Neighbours traverse a shared edge in opposite directions, so origin and destination
            // must swap, and sym must lead back to h.
            u32 nb = sym(h);
            if (!isOuter(nb)) {
                if (triDead(tri(nb)))
                    fault() << "triangle " << t << " borders a freed triangle\n";
                else if (sym(nb) != h || org(nb) != dest(h) || dest(nb) != org(h))
                    fault() << "triangle " << t << " edge " << o << " is glued wrongly\n";
            }
            if (sw.useSegments) {
                // A subsegment may run either way along the side.
                u32 sh = tspivot(h);
                if (sh != kNoSub) {
                    if (subDead(sh >> 2))
                        fault() << "triangle " << t << " holds a freed subsegment\n";
                    else if (!((sorg(sh) == dest(h) && sdest(sh) == org(h)) ||
                               (sorg(sh) == org(h) && sdest(sh) == dest(h))))
                        fault() << "triangle " << t << " holds a subsegment of another edge\n";
                }
            }
        }
        // Rotating the corners keeps the sign; the negated test also catches zero area and NaN.
        if (!(orient(corner(t, 1), corner(t, 2), corner(t, 0)) > 0.0))
            fault() << "triangle " << t << " is not counterclockwise\n";
    }
    return err.str();
}

} // namespace qvmesh

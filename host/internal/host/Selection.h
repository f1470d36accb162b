// Selection.h - choosing entities of the current drawing by geometry and
// filter lists, for selection sets, entity picks and the host's commands.
#ifndef HOST_SELECTION_H
#define HOST_SELECTION_H

#include <vector>

#include "HostFunctionRef.h"
#include "host/Editor.h"
#include "host/Filter.h"
#include "host_drawing/EntityShape.h"

namespace host {

struct SelectQuery {
    enum class Kind { All, Window, Crossing, WindowPolygon, CrossingPolygon, Fence };
    Kind kind = Kind::All;
    Box2 box;                        // Window, Crossing
    std::vector<ZcGePoint2d> points; // polygons and fences
};

// Model-space entities of the current document passing the query and the
// filter (may be null), in model-space order. The geometric kinds skip
// invisible entities and entities on layers that are off or frozen.
std::vector<ZcDbObjectId> selectEntities(Editor& ed, const SelectQuery& q, const Filter* filter);
// Which entities a pick considers; the others are passed over as if not drawn.
using EntityTest = FunctionRef<bool(const ZcDbEntity&)>;

// The entities nearest to p within the pick box that pass the filter and
// the test (either may be null): the nearest and every one as near as p is
// known (knownTo: half a unit of its last typed digit, 0 for a point given
// exactly; rounding error at least), the topmost in draw order first;
// empty when none lies there.
std::vector<ZcDbObjectId> pickEntities(Editor& ed, const ZcGePoint2d& p, const Filter* filter,
                                       const EntityTest* accepts, double knownTo);
// The first of pickEntities: the topmost of the nearest; null id when none.
ZcDbObjectId pickEntity(Editor& ed, const ZcGePoint2d& p, const Filter* filter, double knownTo);
// The interactive "Select objects:" prompt. Returns RTNORM with a non-empty
// list, RTERROR when nothing was chosen, RTCAN when cancelled.
int selectObjectsPrompt(Editor& ed, bool single, const Filter* filter,
                        std::vector<ZcDbObjectId>& out);
// A point on the entity's outline, for picks handed over as entity names.
ZcGePoint3d pointOnEntity(const ZcDbObjectId& id);

} // namespace host

#endif // HOST_SELECTION_H

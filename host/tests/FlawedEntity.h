// FlawedEntity.h - an entity in a drawing past the entry checks, for the
// tests of what the audit finds and mends.
#ifndef HOST_TESTS_FLAWEDENTITY_H
#define HOST_TESTS_FLAWEDENTITY_H

#include "DxfTestDrawing.h"
#include "ZcDbEntities.h"
#include "host_drawing/DbImpl.h"

namespace hosttest {

// Puts bad in the drawing as no append would take it (appends refuse what
// the save's audit refuses): what an older build or a fault could have left
// in a drawing. A point appended first gives it its place in the block, its
// handle and its properties.
inline ZcDbObjectId addFlawedEntity(ZcDbDatabase& db, ZcDbEntity* bad,
                                    const ZcDbObjectId& block = ZcDbObjectId())
{
    ZcDbObjectId id = addEntity(db, new ZcDbPoint(ZcGePoint3d::kOrigin), block);
    host::ObjectSlot* s = id.slot();
    ZcDbEntity* stand = ZcDbEntity::cast(s->obj);
    static_cast<ZcDbEntity&>(*bad) = *stand;
    host::UndoAccess::setSlot(*bad, s);
    host::UndoAccess::setSlot(*stand, nullptr);
    s->obj = bad;
    delete stand;
    return id;
}

} // namespace hosttest

#endif // HOST_TESTS_FLAWEDENTITY_H

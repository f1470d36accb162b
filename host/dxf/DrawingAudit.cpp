// DrawingAudit.cpp - the audit of a drawing in a session (the AUDIT
// command): the findings of the save's audit, told one a line, and the
// repairs that mend them.
//
// The repairs are the reader's (the auditor's with fixing), so that a
// drawing mended in the session is the drawing its file would open as.
// What the reader cannot repair it refuses to open; in a session the
// drawing is there already, and an entity that no repair can mend (a
// coordinate not finite, a polyline of one vertex) would keep every later
// save from writing the rest of it, so it is erased, as the platform's
// AUDIT erases an entity it cannot read.
#include "HostDxf.h"
#include "DxfIo.h"

#include <set>

namespace host {

namespace {

// "INSERT #29: " for an object, "" for the drawing as a whole.
std::string who(DatabaseImpl& d, const AuditFinding& f)
{
    const ObjectSlot* s = f.handle.isNull() ? nullptr : d.find(f.handle.value());
    return s && s->obj ? dxfTypeOf(s->obj) + " #" + toUtf8(f.handle.text()) + ": " : "";
}

// The entity a finding's object is part of: the polyline of a vertex, the
// reference of an attribute; null when the object is no entity.
ZcDbEntity* wholeEntity(DatabaseImpl& d, const AuditFinding& f)
{
    const ObjectSlot* s = f.handle.isNull() ? nullptr : d.find(f.handle.value());
    ZcDbEntity* e = s && s->obj ? ZcDbEntity::cast(s->obj) : nullptr;
    while (e) {
        const ObjectSlot* owner = e->ownerId().slot();
        ZcDbEntity* up = owner && owner->obj ? ZcDbEntity::cast(owner->obj) : nullptr;
        if (!up)
            break;
        e = up;
    }
    return e;
}

// Erased as a write open would erase it (recorded in the open undo group,
// announced to the editor), also on a locked layer: the audit mends the
// drawing whatever the user locked.
void eraseRecorded(DatabaseImpl& d, ZcDbEntity& e)
{
    const int mode = e.openMode();
    d.recordModified(&e);
    d.touch(e.hostSlot());
    UndoAccess::setOpenMode(e, ZcDb::kForWrite);
    e.erase(true);
    UndoAccess::setOpenMode(e, mode);
    d.writeEnded(e);
}

} // namespace

DrawingAudit auditDrawing(ZcDbDatabase& db, bool fix)
{
    DatabaseImpl& d = *db.impl();
    DrawingAudit result;
    if (fix) {
        Auditor repair(true);
        repair.run(db);
        for (const AuditFinding& f : repair.fixes())
            result.fixed.push_back(who(d, f) + f.message);
        std::set<const ZcDbEntity*> erased;
        for (const AuditFinding& f : repair.errors()) {
            ZcDbEntity* e = wholeEntity(d, f);
            if (!e)
                continue;
            // A vertex or attribute goes with the entity it is part of.
            const std::string done =
                e->handle() == f.handle
                    ? std::string("erased")
                    : dxfTypeOf(e) + " #" + toUtf8(e->handle().text()) + " erased";
            result.fixed.push_back(who(d, f) + f.message + "; " + done);
            if (erased.insert(e).second)
                eraseRecorded(d, *e);
        }
    }
    // What is wrong now: after the repairs, what they could not mend.
    Auditor check;
    check.run(db);
    for (const AuditFinding& f : check.errors())
        result.errors.push_back(who(d, f) + f.message);
    return result;
}

} // namespace host

// HostDbObserver.h - notice of changes to a database's entities, for the
// editor's spatial index of model space.
//
// The editor answers window and crossing selections over large drawings
// from an index of entity boxes. The index must hear every change that can
// move an entity: the database calls the notify functions below, and the
// editor's observers keep their boxes up to date. The calls are cheap when
// nobody observes a database.
//
// Contract for the database implementation (host/db keeps it):
//   - notifyEntityAppended after an entity became database-resident in a
//     block (appendZcDbEntity, copies between drawings; file reading does not
//     send it, it resets instead);
//   - notifyEntityModified when an entity that was open for write is closed
//     (or downgraded), and when undo restores an entity's earlier state;
//   - notifyEntityErased when an entity is erased or unerased (also by undo
//     of its creation, and by undo that brings an erased entity back);
//   - notifyBlockModified when the record of a block definition (not model
//     or paper space) that was open for write is closed or restored by undo:
//     the outline of every reference to the block may have changed;
//   - notifyDatabaseReset when the whole contents are replaced (reading a
//     file into the database) and notifyDatabaseDestroyed from its destructor.
// Sub-entities (vertices, attributes) are announced as themselves: an
// observer maps them to their owner. Notices come while the entity may still
// be open (an erase is announced before the close): observers note what
// changed and read it later. Observers rely on the notices only while
// dbObserversSupported() is true (else the editor scans instead of
// indexing); the host's database sends them, so it is true from the start.
#ifndef HOST_HOSTDBOBSERVER_H
#define HOST_HOSTDBOBSERVER_H

#include "ZcDbDatabase.h"
#include "host_drawing_export.h"

namespace host {

class HOST_DRAWING_EXPORT DbObserver {
public:
    virtual ~DbObserver();
    virtual void entityAppended(ZcDbDatabase& db, const ZcDbEntity& entity) = 0;
    virtual void entityModified(ZcDbDatabase& db, const ZcDbEntity& entity) = 0;
    virtual void entityErased(ZcDbDatabase& db, const ZcDbEntity& entity, bool erased) = 0;
    // A block definition's record changed (its base point); does nothing
    // unless overridden.
    virtual void blockModified(ZcDbDatabase& db, const ZcDbBlockTableRecord& block);
    virtual void databaseReset(ZcDbDatabase& db) = 0;
    virtual void databaseDestroyed(ZcDbDatabase& db) = 0;
};

HOST_DRAWING_EXPORT void addDbObserver(ZcDbDatabase* db, DbObserver* observer);
HOST_DRAWING_EXPORT void removeDbObserver(ZcDbDatabase* db, DbObserver* observer);
// Whether the database sends the notices (the host's always does).
HOST_DRAWING_EXPORT bool dbObserversSupported();

// Called by the database implementation.
HOST_DRAWING_EXPORT void notifyDatabaseSupportsObservers();
HOST_DRAWING_EXPORT void notifyEntityAppended(ZcDbDatabase* db, const ZcDbEntity& entity);
HOST_DRAWING_EXPORT void notifyEntityModified(ZcDbDatabase* db, const ZcDbEntity& entity);
HOST_DRAWING_EXPORT void notifyEntityErased(ZcDbDatabase* db, const ZcDbEntity& entity,
                                            bool erased);
HOST_DRAWING_EXPORT void notifyBlockModified(ZcDbDatabase* db, const ZcDbBlockTableRecord& block);
HOST_DRAWING_EXPORT void notifyDatabaseReset(ZcDbDatabase* db);
HOST_DRAWING_EXPORT void notifyDatabaseDestroyed(ZcDbDatabase* db);

} // namespace host

#endif // HOST_HOSTDBOBSERVER_H

// HostDbObserver.h - notice of changes to a database's entities, for the
// editor's spatial index of model space.
//
// The editor answers window and crossing selections over large drawings
// from an index of entity boxes. The index must hear every change that can
// move an entity: the database calls the notify functions below, and the
// editor's observers keep their boxes up to date. The calls are cheap when
// nobody observes a database.
//
// Contract for the database implementation:
//   - notifyEntityAppended after an entity became database-resident in a
//     block (appendZcDbEntity, copies, file reading may skip it: an observer
//     attached later reads the block itself);
//   - notifyEntityModified when an entity that was open for write is closed
//     (or downgraded), and when undo restores an entity's earlier state;
//   - notifyEntityErased when an entity is erased or unerased (also by undo
//     of its creation);
//   - notifyDatabaseReset when the whole contents are replaced (reading a
//     file into the database) and notifyDatabaseDestroyed from its destructor.
// Until a database calls notifyDatabaseSupportsObservers once, observers
// must not rely on the notices (the editor then scans instead of indexing).
#ifndef HOST_HOSTDBOBSERVER_H
#define HOST_HOSTDBOBSERVER_H

#include "ZcDbDatabase.h"
#include "host_export.h"

namespace host {

class HOST_EXPORT DbObserver {
public:
    virtual ~DbObserver();
    virtual void entityAppended(ZcDbDatabase& db, const ZcDbEntity& entity) = 0;
    virtual void entityModified(ZcDbDatabase& db, const ZcDbEntity& entity) = 0;
    virtual void entityErased(ZcDbDatabase& db, const ZcDbEntity& entity, bool erased) = 0;
    virtual void databaseReset(ZcDbDatabase& db) = 0;
    virtual void databaseDestroyed(ZcDbDatabase& db) = 0;
};

HOST_EXPORT void addDbObserver(ZcDbDatabase* db, DbObserver* observer);
HOST_EXPORT void removeDbObserver(ZcDbDatabase* db, DbObserver* observer);
// True once the database implementation has declared that it sends the notices.
HOST_EXPORT bool dbObserversSupported();

// Called by the database implementation.
HOST_EXPORT void notifyDatabaseSupportsObservers();
HOST_EXPORT void notifyEntityAppended(ZcDbDatabase* db, const ZcDbEntity& entity);
HOST_EXPORT void notifyEntityModified(ZcDbDatabase* db, const ZcDbEntity& entity);
HOST_EXPORT void notifyEntityErased(ZcDbDatabase* db, const ZcDbEntity& entity, bool erased);
HOST_EXPORT void notifyDatabaseReset(ZcDbDatabase* db);
HOST_EXPORT void notifyDatabaseDestroyed(ZcDbDatabase* db);

} // namespace host

#endif // HOST_HOSTDBOBSERVER_H

// Observers.cpp - the database's notices of entity changes to the editor's
// observers (HostDbObserver.h).
//
// Each database keeps its own observers, so that a drawing nobody observes
// pays one test of an empty list per change, and a million appends to it
// cost nothing more.
#include "HostDbObserver.h"

#include <algorithm>

#include "host_drawing/DbImpl.h"

namespace host {

namespace {

// The observers live in the database itself, which sends every notice:
// support holds from the start, not from the first database made.
bool gSupported = true;

// Calls f for each observer of db. An observer may add or remove observers
// while it hears a notice; with several, they are taken from a copy and
// each is asked only while it is still registered.
template <class F> void each(ZcDbDatabase* db, F f)
{
    DatabaseImpl* d = implOf(db);
    if (!d || d->observers.empty())
        return;
    if (d->observers.size() == 1) {
        f(*d->observers.front());
        return;
    }
    std::vector<DbObserver*> copy = d->observers;
    for (DbObserver* o : copy)
        if (std::find(d->observers.begin(), d->observers.end(), o) != d->observers.end())
            f(*o);
}

} // namespace

DbObserver::~DbObserver() = default;
void DbObserver::blockModified(ZcDbDatabase&, const ZcDbBlockTableRecord&) {}

void addDbObserver(ZcDbDatabase* db, DbObserver* observer)
{
    DatabaseImpl* d = implOf(db);
    if (!d || !observer)
        return;
    if (std::find(d->observers.begin(), d->observers.end(), observer) == d->observers.end())
        d->observers.push_back(observer);
}

void removeDbObserver(ZcDbDatabase* db, DbObserver* observer)
{
    DatabaseImpl* d = implOf(db);
    if (!d)
        return;
    d->observers.erase(std::remove(d->observers.begin(), d->observers.end(), observer),
                       d->observers.end());
}

bool dbObserversSupported()
{
    return gSupported;
}
void notifyDatabaseSupportsObservers()
{
    gSupported = true;
}

void notifyEntityAppended(ZcDbDatabase* db, const ZcDbEntity& entity)
{
    each(db, [&](DbObserver& o) { o.entityAppended(*db, entity); });
}

void notifyEntityModified(ZcDbDatabase* db, const ZcDbEntity& entity)
{
    each(db, [&](DbObserver& o) { o.entityModified(*db, entity); });
}

void notifyEntityErased(ZcDbDatabase* db, const ZcDbEntity& entity, bool erased)
{
    each(db, [&](DbObserver& o) { o.entityErased(*db, entity, erased); });
}

void notifyBlockModified(ZcDbDatabase* db, const ZcDbBlockTableRecord& block)
{
    each(db, [&](DbObserver& o) { o.blockModified(*db, block); });
}

void notifyDatabaseReset(ZcDbDatabase* db)
{
    each(db, [&](DbObserver& o) { o.databaseReset(*db); });
}

void notifyDatabaseDestroyed(ZcDbDatabase* db)
{
    each(db, [&](DbObserver& o) { o.databaseDestroyed(*db); });
    if (DatabaseImpl* d = implOf(db))
        d->observers.clear();
}

// ---------------------------------------------------------------------------
void DatabaseImpl::noticeAppended(const ZcDbEntity& e)
{
    if (!observers.empty())
        notifyEntityAppended(self, e);
}

void DatabaseImpl::noticeModified(const ZcDbObject& o)
{
    if (observers.empty())
        return;
    if (const ZcDbEntity* e = ZcDbEntity::cast(&o))
        notifyEntityModified(self, *e);
    else if (const ZcDbBlockTableRecord* b = ZcDbBlockTableRecord::cast(&o);
             b && b->objectId() != modelSpace && b->objectId() != paperSpace)
        notifyBlockModified(self, *b);
}

void DatabaseImpl::noticeErased(const ZcDbObject& o, bool erased)
{
    if (observers.empty())
        return;
    if (const ZcDbEntity* e = ZcDbEntity::cast(&o))
        notifyEntityErased(self, *e, erased);
}

} // namespace host

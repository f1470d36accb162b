// EntityList.h - entity and table-entry definition lists (zcdbEntGet,
// zcdbTblSearch), built from the same property tables as DXF files.
#ifndef HOST_DB_ENTITYLIST_H
#define HOST_DB_ENTITYLIST_H

#include "ZcDb.h"

namespace host {
// (-1 name) (0 type) (330 owner) (5 handle) then the object's groups;
// with xdata, (-3) and the data of the applications in apps (strings; "*"
// or null: all).
resbuf* entityList(const ZcDbObject* obj, bool withXdata, const resbuf* apps);
// (0 type) (2 name) (70 flags) and the record's groups.
resbuf* tableEntryList(const ZcDbObject* rec);
} // namespace host

#endif // HOST_DB_ENTITYLIST_H

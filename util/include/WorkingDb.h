// WorkingDb.h - the host's working database, as every library and plug-in
// of the suite asks for it.
#ifndef UTIL_WORKINGDB_H
#define UTIL_WORKINGDB_H

#include "ZWQVUtil_export.h"

class ZcDbDatabase;

namespace qv::db {

// The drawing the host works on; null when the host runs no services or has
// no drawing.
ZWQVUTIL_EXPORT ZcDbDatabase* workingDb();

} // namespace qv::db

#endif // UTIL_WORKINGDB_H

// ZcDb.h - the whole drawing-database interface of the host in one include.
#ifndef HOST_ZCDB_H
#define HOST_ZCDB_H

#include "ZcDbCore.h"
#include "ZcDbDatabase.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"
#include "HostDxf.h"

#endif // HOST_ZCDB_H

// WriteGate.h - the question asked before an object of a database is opened
// for write: may anyone write to this drawing now?
//
// The database cannot answer it: whether a drawing may be written depends
// on its document (a command running in it, a lock held on it), which only
// the running host knows. The host installs the gate while it runs; without
// one every write open goes on, as a database of its own (a library's test,
// a side drawing) is written by whoever made it.
#ifndef HOST_DRAWING_WRITEGATE_H
#define HOST_DRAWING_WRITEGATE_H

#include "ZcDb.h"

namespace host {

// eOk lets the write open of an object of db go on; any other status is
// returned by the open instead.
using WriteGate = Zcad::ErrorStatus (*)(const ZcDbDatabase* db);

// Installs the gate (null: none). The previous gate is returned.
HOST_DRAWING_EXPORT WriteGate setWriteGate(WriteGate gate);

// The gate's answer for db; eOk without a gate.
Zcad::ErrorStatus askWriteGate(const ZcDbDatabase* db);

} // namespace host

#endif // HOST_DRAWING_WRITEGATE_H

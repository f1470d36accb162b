// KeptHandles.h - the handles an object holds as text rather than by id:
// in the groups kept as read (of an entity or object of a type the host
// does not know, or the groups of a known one that its fields did not
// take), in the 1005 items of its extended data and in the handle groups
// of a record's data.
//
// The database knows them as it knows the links it holds by id: an object
// owned through one (an image's reactor, named in the image's 360) is
// erased with its owner and listed by it for the auditor, and a copy to
// another drawing renumbers them with the objects it copies.
#ifndef HOST_DRAWING_KEPTHANDLES_H
#define HOST_DRAWING_KEPTHANDLES_H

#include "HostFunctionRef.h"
#include "ZcDb.h"

#include <cstdint>
#include <vector>

namespace host {

// Calls f with the group code and the handle of each reference
// (referenceCode) o holds as text; a text that holds no handle is none.
void forEachKeptHandle(const ZcDbObject& o, FunctionRef<void(int code, std::uint64_t h)> f);

// The same for the references by which o owns another (ownerCode), which
// extended data never holds: its 1005 items are not looked at.
void forEachKeptOwnerHandle(const ZcDbObject& o, FunctionRef<void(std::uint64_t h)> f);

// The objects o owns through its kept handles (ownerCode): the live ones
// that name o as their owner, in the order o names them, each once.
std::vector<ZcDbObjectId> keptOwned(const ZcDbObject& o);

// Each reference o holds as text replaced by the handle f gives for it (its
// code and handle; the same handle keeps it, 0 makes it the null handle),
// written in the host's spelling. o must be open for write, or free.
void rewriteKeptHandles(ZcDbObject& o, FunctionRef<std::uint64_t(int code, std::uint64_t h)> f);

} // namespace host

#endif // HOST_DRAWING_KEPTHANDLES_H

// UtilPrivate.h - helpers shared by the sources of the utility library.
//
// Not installed: the database look-ups, the creators' ending and the bridge to the
// host's curve kernel that several members use.
#ifndef UTIL_UTILPRIVATE_H
#define UTIL_UTILPRIVATE_H

#include <string>
#include <vector>

#include "COpenObject.h"
#include "CadSrc.h"
#include "CreateCore.h"
#include "QVTypes.h"
#include "SourceTag.h"
#include "ZcCurveKernel.h"
#include "ZcDbObjects.h"

class ProgressMeterGuard;

namespace qv::detail {

// An entity opened for read or write for the length of a scope (anything
// else is refused with eNotThatKindOfClass).
using OpenEntity = COpenObjectOf<ZcDbEntity>;

// The object id of an entity name; null for a name that names nothing.
ZcDbObjectId idOf(const ads_name ent);

// The given database, or the host's working database for null (may be null).
ZcDbDatabase* targetDb(ZcDbDatabase* db);

// The layer record's id in db, null when db has no layer of that name.
ZcDbObjectId findLayer(ZcDbDatabase* db, const wchar_t* name);

// Puts a free entity on layer (null: the current layer of db), creating a
// missing layer with colour 7 first. eOk or the host's status.
[[nodiscard]] Zcad::ErrorStatus placeOnLayer(ZcDbEntity* ent, const wchar_t* layer,
                                             ZcDbDatabase* db);

// The site library's ending: the layer is required (the current one of db
// for none), POINT stands before ID, the entity goes to model space of db
// (null: the working database).
qv::make::Ending siteEnding(const wchar_t* layer, const wchar_t* app, int src,
                            const wchar_t* pointHandle, const wchar_t* id, ZcDbDatabase* db,
                            ZcDbObjectId* newId);

// Puts the entity on its layer, sets the tag, appends it to model space of
// db and closes it; on any failure deletes the entity. The creators' result: 0, Zcad::eOutOfMemory
// when the tag cannot be allocated, or RTERROR.
[[nodiscard]] int finishCreated(ZcDbEntity* ent, const wchar_t* layer, const wchar_t* app, int src,
                                const wchar_t* pointHandle, const wchar_t* id, ZcDbDatabase* db,
                                ZcDbObjectId* newId);

// The kernel value of an entity that is a curve the kernel can answer for;
// with flat, every z is set to 0 so that questions of length are asked in
// the plan. False for other entities.
bool toKernel(const ZcDbEntity* ent, host::curve::Curve& out, bool flat = false);

// DXF type name of an object ("LINE", "LWPOLYLINE" ...).
std::wstring dxfName(const ZcDbObject* obj);

// A new text for the caller to release with zcutDelBuffer.
wchar_t* newBuffer(const std::wstring& text);

// The source code of an open entity (0 without a SOURCE entry of app).
int sourceOf(const ZcDbEntity* ent, const wchar_t* app);

// The live entities of the model space of db whose DXF type is one of the
// names (any type for none) and whose source code is src, in drawing order.
std::vector<ZcDbObjectId> entitiesBySource(ZcDbDatabase* db, const wchar_t* const* types,
                                           int nTypes, int src, const wchar_t* app,
                                           ProgressMeterGuard* meter = nullptr);

// The ids of the entities of a selection set, in its order. False for an
// invalid set.
bool idsOfSelection(const ads_name ss, std::vector<ZcDbObjectId>& ids);

// The crossings of the section curve with the entities, appended to out as
// calcIntersectPts describes; stations along the flattened section.
[[nodiscard]] int crossingsWithSection(const std::vector<ZcDbObjectId>& ids,
                                       const host::curve::Curve& section,
                                       const ZcDbObjectId& sectionId, std::vector<DP4>& out,
                                       bool sorted);

// Converts a kernel status to the library's result (0 or RTERROR).
[[nodiscard]] inline int kernelResult(host::curve::Status s)
{
    return s == host::curve::Status::kOk ? 0 : RTERROR;
}

} // namespace qv::detail

#endif // UTIL_UTILPRIVATE_H

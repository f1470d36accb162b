// DnxPrivate.h - what the sources of the drafting utilities share: the
// working drawing, the tag's application, the common ending of the
// creators and the text creator that takes world points.
//
// Not installed: the grid table and the scale rod use these to draw in
// world coordinates whatever the user coordinate system is.
#ifndef DRAFTING_DNXPRIVATE_H
#define DRAFTING_DNXPRIVATE_H

#include <memory>
#include <string>

#include "CadSrc.h"
#include "WorkingDb.h"
#include "ZcDb.h"

namespace dnx {

// The common ending of every creator: puts the entity on the layer of db (a
// missing layer made there with colour 7; a null layer or one that cannot
// be made leaves the entity on "0"), sets the tag (1001 app) (1002 "{")
// [SOURCE] [ID] [POINT] (1002 "}") when it has an entry, and appends the
// entity to the block (null: model space) of db, registering app there.
// The entity is deleted on every failure. 0 (and newId), or RTERROR.
int finishEntity(std::unique_ptr<ZcDbEntity> ent, const wchar_t* layer, CadSrc code,
                 const wchar_t* app, const wchar_t* id, const wchar_t* pointHandle,
                 const wchar_t* block, ZcDbDatabase* db, ZcDbObjectId* newId = nullptr);

// createGenText without the move by the user system's origin: the text is
// placed at the world point. Same arguments and results; newId, when given,
// names the text.
int createTextAt(const double pt[3], const wchar_t* text, double height, double rotation, int hMode,
                 int vMode, const wchar_t* layer, const wchar_t* style, int colour, CadSrc code,
                 const wchar_t* pointHandle, const wchar_t* app, const wchar_t* id,
                 const wchar_t* block, ZcDbDatabase* db, ZcDbObjectId* newId = nullptr);

// The block name a drawing file gives: its file name without the folder and
// without its last extension; empty for a path that names no file.
std::wstring blockNameOfFile(const wchar_t* path);

} // namespace dnx

#endif // DRAFTING_DNXPRIVATE_H

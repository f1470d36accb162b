// ModelDrawing.h - which drawing the terrain model was built from, so that
// a model is neither drawn into nor stored with a drawing that does not
// hold its points.
//
// The model is one for the running host while drawings are many: after NEW
// or a switch of drawing it still holds the points, triangles and break
// lines of the drawing it was built in. Its triangles name those points by
// position and its records only mean something beside them, so the
// commands that draw the model or write it into the drawing, and the save
// hook, first ask whether the working drawing is the model's own.
//
// The model's drawing goes back and forth with U and REDO like the model:
// setting it records it in the open undo group first.
#ifndef PLUGINS_TERRAIN_MODELDRAWING_H
#define PLUGINS_TERRAIN_MODELDRAWING_H

#include <memory>
#include <string>

#include "ZcDbDatabase.h"

class CDtm;

namespace dtmplugin {

// Notes that the model now holds the survey points of the working drawing
// (loaded, rebuilt or emptied there). Records the earlier drawing in the
// working drawing's open undo group; throws std::bad_alloc when no record
// can be made.
void setModelDrawing();

// Whether model may be drawn into or stored with db: a model without
// points, one built in db, or one whose drawing no command has set (built
// by a program, not by a command).
bool modelBelongsTo(const CDtm* model, const ZcDbDatabase* db);

// Whether a command loaded, rebuilt or emptied the model in db.
bool modelSetIn(const ZcDbDatabase* db);

// The title of the drawing the model was built in: its document's title
// while it is open, else the title it had when it was left; empty when no
// command has set it.
std::wstring modelDrawingTitle();

// For a command about to draw model into the working drawing or to store it
// there: false, after saying so in an error box that names the model's
// drawing, when the model belongs to another drawing; true otherwise.
bool modelUsableHere(const CDtm* model);

// The drawing of db is closed: a drawing opened later in its place is
// another drawing, also when the host gives it the same address.
void forgetDrawing(const ZcDbDatabase* db);

// The model's drawing as undo records it (ZcDbDatabase::recordMemory).
class ModelDrawingMemory : public ZcDbUndoMemory {
public:
    std::shared_ptr<void> capture() override;
    bool matches(const void* state) override;
    void exchange(void* state) noexcept override;
};

// The one record of the model's drawing that setModelDrawing makes; the
// module has the drawings forget it when it is unloaded.
ModelDrawingMemory& modelDrawingMemory();

} // namespace dtmplugin

#endif // PLUGINS_TERRAIN_MODELDRAWING_H

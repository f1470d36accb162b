// DtmMemory.h - the terrain model as memory that undo and redo take back and
// forth with the drawing.
//
// The model holds what the drawing does not: the triangles (stored only
// when the drawing is saved), their deletion marks, the break lines as the
// model took them, the contour range and the flags of what it drew. A
// command that changes them records them with its undo step, so that after
// U the model is the one that went with the drawing the undo gives back.
#ifndef PLUGINS_TERRAIN_DTMMEMORY_H
#define PLUGINS_TERRAIN_DTMMEMORY_H

#include <memory>

#include "ZcDbDatabase.h"

class CDtm;

namespace dtmplugin {

// The triangulated model of the model that model names: a capture starts a
// log of the model's changes (DtmChangeLog), which the group's end stops;
// undo and redo take the logged changes back and do them again. A group
// that changed nothing in the model keeps no log.
class TerrainModelMemory : public ZcDbUndoMemory {
public:
    explicit TerrainModelMemory(CDtm* const& model) : mModel(model) {}
    std::shared_ptr<void> capture() override;
    bool matches(const void* state) override;
    Zcad::ErrorStatus ready(void* state) noexcept override;
    void exchange(void* state) noexcept override;

private:
    CDtm* const& mModel;
};

// The model's settings: contour range and intervals, labels, layer names,
// the flags of what it drew, the minimum angle, the face colours, the
// digital-map switch and the contour boundary.
class TerrainSettingsMemory : public ZcDbUndoMemory {
public:
    explicit TerrainSettingsMemory(CDtm* const& model) : mModel(model) {}
    std::shared_ptr<void> capture() override;
    bool matches(const void* state) override;
    void exchange(void* state) noexcept override;

private:
    CDtm* const& mModel;
};

} // namespace dtmplugin

#endif // PLUGINS_TERRAIN_DTMMEMORY_H

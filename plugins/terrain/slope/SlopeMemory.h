// SlopeMemory.h - the slope manager's analysis as memory that undo and redo
// take back and forth with the drawing.
//
// The manager holds the analysis last run or picked: its regions, its cells
// with the handles of what they drew, and its settings. The drawing holds
// the same analysis as entities and a stored record; after U the manager
// must hold the analysis that goes with what the undo gives back, or the
// next step (a new grid erasing "its" cells, an annotation) would work on
// entities that are no longer there.
#ifndef PLUGINS_TERRAIN_SLOPE_SLOPEMEMORY_H
#define PLUGINS_TERRAIN_SLOPE_SLOPEMEMORY_H

#include <memory>

#include "ZcDbDatabase.h"

namespace dtmplugin {

// The analysis of the slope manager that GetQVSlope gives at the time of
// each call; nothing without one.
class SlopeAnalysisMemory : public ZcDbUndoMemory {
public:
    std::shared_ptr<void> capture() override;
    bool matches(const void* state) override;
    void exchange(void* state) noexcept override;
};

} // namespace dtmplugin

#endif // PLUGINS_TERRAIN_SLOPE_SLOPEMEMORY_H

// SurveyMemory.h - the survey database's lists as memory that undo and redo
// take back and forth with the drawing.
//
// The point list, the segment list and the break list name entities of the
// drawing by their handles, in an order that the terrain model and the
// stored records rely on: after an undo they must be the lists that went
// with the drawing the undo gives back, not lists rebuilt from it.
#ifndef PLUGINS_COMMON_SURVEYMEMORY_H
#define PLUGINS_COMMON_SURVEYMEMORY_H

#include <memory>

#include "ZcDbDatabase.h"

namespace plugincommon {

// The lists of the survey database that GetQVMain gives at the time of each
// call (nothing is recorded or given back without one): pointHandles,
// segments, breakList and the seg3D switch; handleToIndex is built again
// from the point list when the lists come back.
class SurveyListsMemory : public ZcDbUndoMemory {
public:
    std::shared_ptr<void> capture() override;
    bool matches(const void* state) override;
    void exchange(void* state) noexcept override;
};

} // namespace plugincommon

#endif // PLUGINS_COMMON_SURVEYMEMORY_H

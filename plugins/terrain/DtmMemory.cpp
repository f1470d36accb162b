// DtmMemory.cpp - the terrain model's changes logged, and its settings
// captured, compared and exchanged, for undo and redo.
#include "DtmMemory.h"

#include <tuple>
#include <utility>

#include "CDtm.h"
#include "DtmChangeLog.h"

namespace dtmplugin {

namespace {

struct Settings {
    CString contFile, mainLayer, indexLayer, steinLayer, lblLayer;
    bool contDrawn = false, facesDrawn = false, linesDrawn = false, cont3D = true;
    bool digitalMap = false, showTinProgress = true, scanMode = false;
    double contInterval = 0, indexInterval = 0, labelSpacing = 0, contMin = 0, contMax = 0;
    double labelHeight = 0, smoothing = 0, dtmMinAng = 0;
    int faceColor = 0, nFaceColors = 0, drawMode = 0;
    ZcDbObjectId incBoundary;
};

// The settings of a model and of a capture as tuples of references, the
// same members in the same order: one list to copy, compare and swap.
template <class M> auto fields(M& m)
{
    return std::tie(m.contFile, m.mainLayer, m.indexLayer, m.steinLayer, m.lblLayer, m.contDrawn,
                    m.facesDrawn, m.linesDrawn, m.cont3D, m.digitalMap, m.showTinProgress,
                    m.scanMode, m.contInterval, m.indexInterval, m.labelSpacing, m.contMin,
                    m.contMax, m.labelHeight, m.smoothing, m.dtmMinAng, m.faceColor, m.nFaceColors,
                    m.drawMode, m.incBoundary);
}

} // namespace

std::shared_ptr<void> TerrainModelMemory::capture()
{
    return std::make_shared<DtmChangeLog>(mModel);
}

bool TerrainModelMemory::matches(const void* state)
{
    // The group ends: what the model did since the capture is in the log.
    auto* log = static_cast<DtmChangeLog*>(const_cast<void*>(state));
    log->stop();
    return log->empty();
}

Zcad::ErrorStatus TerrainModelMemory::ready(void* state) noexcept
{
    auto* log = static_cast<DtmChangeLog*>(state);
    return mModel != nullptr && mModel == log->model() ? log->ready() : Zcad::eOk;
}

void TerrainModelMemory::exchange(void* state) noexcept
{
    auto* log = static_cast<DtmChangeLog*>(state);
    // A model made after the log began is not the one it holds changes of.
    if (mModel != nullptr && mModel == log->model())
        log->exchange();
}

std::shared_ptr<void> TerrainSettingsMemory::capture()
{
    auto copy = std::make_shared<Settings>();
    if (mModel != nullptr)
        fields(*copy) = fields(*mModel);
    return copy;
}

bool TerrainSettingsMemory::matches(const void* state)
{
    return mModel == nullptr ||
           fields(*mModel) == fields(*static_cast<Settings*>(const_cast<void*>(state)));
}

void TerrainSettingsMemory::exchange(void* state) noexcept
{
    if (mModel == nullptr)
        return;
    auto mine = fields(*mModel);
    auto theirs = fields(*static_cast<Settings*>(state));
    mine.swap(theirs);
}

} // namespace dtmplugin

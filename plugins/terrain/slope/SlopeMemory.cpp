// SlopeMemory.cpp - the slope manager's analysis captured, compared and
// exchanged for undo and redo.
#include "SlopeMemory.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "CSlopeManager.h"

namespace dtmplugin {

namespace {

// A manager's analysis apart from the manager: the regions are the
// capture's own (copies), deleted with it.
struct Analysis {
    // The defaults matter when capture() finds no manager: the capture then holds these values and
    // empty lists, and a manager that exists by the time of exchange() is given them.
    CSlopeManager::eCellSort sortMethod{};
    CSlopeManager::eCalcMethod calcMethod{};
    CSlopeManager::eCellAnnot cellAnnot{};
    double cellWidth = 0, cellHeight = 0, rotate = 0, mainContInter = 0, arrowRatio = 0;
    CString cellBndLayer, cellAnnotLayer, cellMinMaxLineLayer, cellHatchLayer, name;
    CSlopeManager::eOuterCellShow outerCellShow{};
    std::int32_t reserved = 0, firstNumber = 0;
    bool noStore = false, useEffectiveBnd = false;
    // An array cannot be assigned through a tuple of references, so the flags are copied, compared
    // and swapped element by element beside fields().
    bool calculated[3] = {false, false, false};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Owned raw pointers. After exchange() these are the regions the manager held before, and the
    // destructor deletes whichever set is here at the end.
    std::vector<CSlopeRegion*> regions;
    std::vector<CCell> gridCells;
    std::vector<CCell> activeCells;

    Analysis() = default;
    // A copied Analysis would hold the same region pointers, and both destructors would delete
    // them.
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;
    ~Analysis()
    {
        for (CSlopeRegion* r : regions)
            delete r;
    }
};

// The settings and extent of a manager and of a capture as tuples of
// references in one order: one list to copy, compare and swap. The regions,
// the cells and the three flags are handled beside it.
template <class M> auto fields(M& m)
{
    // Assignment, == and swap on these tuples act on the referenced members, position by position.
    // A new setting needs a member in Analysis of the manager's type and an entry here; left out,
    // it is neither captured, compared nor exchanged.
    return std::tie(m.sortMethod, m.calcMethod, m.cellAnnot, m.cellWidth, m.cellHeight, m.rotate,
                    m.mainContInter, m.arrowRatio, m.cellBndLayer, m.cellAnnotLayer,
                    m.cellMinMaxLineLayer, m.cellHatchLayer, m.name, m.outerCellShow, m.reserved,
                    m.firstNumber, m.noStore, m.useEffectiveBnd, m.minX, m.minY, m.maxX, m.maxY);
}

// Neither text may be null. Characters left behind the terminator do not count, as they would in a
// byte comparison.
bool sameText(const wchar_t* a, const wchar_t* b)
{
    return std::wcscmp(a, b) == 0;
}

// Exact, without tolerance: a capture holds copied values, so an untouched point compares equal
// and the smallest move counts as a change.
bool samePoint(const ZcGePoint3d& a, const ZcGePoint3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool sameCell(const CCell& a, const CCell& b)
{
    return samePoint(a.LU, b.LU) && samePoint(a.RU, b.RU) && samePoint(a.LB, b.LB) &&
           samePoint(a.RB, b.RB) && sameText(a.bndHandle, b.bndHandle) &&
           std::memcmp(a.slope, b.slope, sizeof a.slope) == 0 && a.minByContN == b.minByContN &&
           a.maxByContN == b.maxByContN && a.effectiveArea == b.effectiveArea &&
           a.nOfCont == b.nOfCont && a.nOfTri == b.nOfTri && a.triArea == b.triArea &&
           sameText(a.textHandle, b.textHandle) && sameText(a.lineHandle, b.lineHandle) &&
           sameText(a.hatchHandle, b.hatchHandle) && sameText(a.arrowHandle, b.arrowHandle) &&
           a.owner == b.owner && std::memcmp(a.minPt, b.minPt, sizeof a.minPt) == 0 &&
           std::memcmp(a.maxPt, b.maxPt, sizeof a.maxPt) == 0 && a.effectiveID == b.effectiveID &&
           a.useEffectiveBnd == b.useEffectiveBnd && a.effectiveBnds == b.effectiveBnds;
}

// The sizes are compared first because std::equal reads as many cells from b as a has. The order
// counts too: the same cells in another order do not match.
bool sameCells(const std::vector<CCell>& a, const std::vector<CCell>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameCell);
}

// Compares contents, not addresses, since the capture's regions are separate objects from the
// manager's.
bool sameRegion(const CSlopeRegion* a, const CSlopeRegion* b)
{
    return sameText(a->outerBnd, b->outerBnd) && a->innerBnds == b->innerBnds &&
           a->owner == b->owner && a->regionKey == b->regionKey && a->regionFlag == b->regionFlag &&
           a->minX == b->minX && a->minY == b->minY && a->maxX == b->maxX && a->maxY == b->maxY &&
           a->useEffectiveBnd == b->useEffectiveBnd;
}

} // namespace

// The shared_ptr<void> remembers how to delete an Analysis, so the regions are freed although the
// caller sees no type. Without a manager the result is a default Analysis, not null.
std::shared_ptr<void> SlopeAnalysisMemory::capture()
{
    auto copy = std::make_shared<Analysis>();
    CSlopeManager* manager = GetQVSlope();
    if (manager == nullptr)
        return copy;
    fields(*copy) = fields(*manager);
    copy->gridCells = manager->gridCells;
    copy->activeCells = manager->activeCells;
    std::copy(std::begin(manager->calculated), std::end(manager->calculated), copy->calculated);
    copy->regions.reserve(manager->regions.size());
    for (const CSlopeRegion* r : manager->regions) {
        // The unique_ptr holds the new region until the list has it; release() comes last, so an
        // exception before that leaks nothing and the regions already listed go with the capture.
        auto region = std::make_unique<CSlopeRegion>(*r);
        copy->regions.push_back(region.get());
        region.release();
    }
    return copy;
}

// Without a manager there is nothing that could differ, so any state matches.
bool SlopeAnalysisMemory::matches(const void* state)
{
    CSlopeManager* manager = GetQVSlope();
    if (manager == nullptr)
        return true;
    // state must come from capture(), as a void pointer carries no type to check. The cast only
    // drops const; nothing is written through a.
    auto& a = *static_cast<Analysis*>(const_cast<void*>(state));
    return fields(*manager) == fields(a) &&
           std::equal(std::begin(manager->calculated), std::end(manager->calculated),
                      std::begin(a.calculated)) &&
           manager->regions.size() == a.regions.size() &&
           std::equal(manager->regions.begin(), manager->regions.end(), a.regions.begin(),
                      sameRegion) &&
           sameCells(manager->gridCells, a.gridCells) &&
           sameCells(manager->activeCells, a.activeCells);
}

// Swaps instead of copying, so one state serves both directions: with B in the manager and A in
// the state, the first call leaves A in the manager and B in the state, and a second call restores
// both.
void SlopeAnalysisMemory::exchange(void* state) noexcept
{
    CSlopeManager* manager = GetQVSlope();
    if (manager == nullptr)
        return;
    auto& a = *static_cast<Analysis*>(state);
    // Both tuples are named because swap() takes its argument by non-const reference. Swapping
    // them exchanges the members they refer to.
    auto mine = fields(*manager);
    auto theirs = fields(a);
    mine.swap(theirs);
    std::swap_ranges(std::begin(manager->calculated), std::end(manager->calculated),
                     std::begin(a.calculated));
    // Only the pointers change hands; no region is created or deleted, and their addresses stay
    // valid.
    std::swap(manager->regions, a.regions);
    std::swap(manager->gridCells, a.gridCells);
    std::swap(manager->activeCells, a.activeCells);
}

} // namespace dtmplugin

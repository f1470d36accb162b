// SlopeArea.cpp - area correction: the total effective area of an analysis,
// or of one region, brought to a given figure (an area applied for) by
// changing the partial cells, the ones a boundary cuts, in equal steps;
// whole cells keep their full area.
#include "CSlopeManager.h"

#include <cmath>
#include <exception>

#include "CatchReport.h"
#include "SlopePrivate.h"

namespace {

// Brings the summed effective area of the cells (indexes into gridCells)
// to target. The steps are worked out on copies of the areas: only a
// correction that reaches the target is applied and stored.
int correctAreas(CSlopeManager& m, const std::vector<int>& cells, double target)
{
    if (cells.empty())
        return 0;
    const double full = m.cellWidth * m.cellHeight;
    double total = 0.0;
    std::vector<int> partial;
    std::vector<double> areas;
    for (int i : cells) {
        const double a = m.gridCells[std::size_t(i)].effectiveArea;
        if (a == kNoValue || !(a > slope::kAreaEps))
            continue;
        total += a;
        // Rounding of the clipped area must not make a whole cell partial.
        if (a < full - full * 1e-12) {
            partial.push_back(i);
            areas.push_back(a);
        }
    }
    if (partial.empty())
        return -1;
    double d = target - total;
    if (std::fabs(d) <= slope::kAreaEps || target <= slope::kAreaEps)
        return 0;
    if (target >= double(cells.size()) * full)
        return -1;

    const double p = double(partial.size());
    double step = d / p;
    while (std::fabs(d) > slope::kAreaEps) {
        bool changed = false;
        for (double& a : areas) {
            const double v = a + step;
            if (v >= slope::kAreaEps && v <= full) {
                a = v;
                d -= step;
                changed = true;
            }
        }
        if (!changed)
            break;
        step = d / p;
    }
    // The partial cells cannot take the whole difference: nothing changes.
    if (std::fabs(d) > slope::kAreaEps)
        return -1;
    for (std::size_t k = 0; k < partial.size(); ++k)
        m.gridCells[std::size_t(partial[k])].effectiveArea = areas[k];
    m.UpdateDictionary();
    return 1;
}

} // namespace

int CSlopeManager::EditTotalArea(double target)
{
    try {
        std::vector<int> cells(gridCells.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = int(i);
        return correctAreas(*this, cells, target);
    } catch (const std::exception&) {
        qv::report::caught(L"CSlopeManager::EditTotalArea");
        return 0;
    }
}

int CSlopeRegion::SelectRegionCells(std::vector<int>& out)
{
    if (!owner || owner->gridCells.empty())
        return 0;
    try {
        slope::Ring region;
        if (!slope::readRing(outerBnd, region, true))
            return 0;
        std::vector<int> found;
        for (std::size_t i = 0; i < owner->gridCells.size(); ++i) {
            slope::Ring cell;
            if (!slope::readCellCorners(owner->gridCells[i].bndHandle, cell))
                return 0;
            const slope::Overlap o = slope::intersect(region, cell, false);
            if (o.failed) {
                if (o.outOfMemory)
                    slope::reportOutOfMemory();
                return 0;
            }
            if (o.area > 0.0)
                found.push_back(int(i));
        }
        out.swap(found);
        return int(out.size());
    } catch (const std::exception&) {
        qv::report::caught(L"CSlopeRegion::SelectRegionCells");
        return 0;
    }
}

double CSlopeRegion::CalcEffectiveArea()
{
    std::vector<int> cells;
    if (SelectRegionCells(cells) <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i : cells) {
        const double a = owner->gridCells[std::size_t(i)].effectiveArea;
        if (a != kNoValue)
            sum += a;
    }
    return sum;
}

int CSlopeRegion::EditTotalArea(double target)
{
    if (!owner)
        return 0;
    try {
        std::vector<int> cells;
        if (SelectRegionCells(cells) <= 0)
            return 0;
        return correctAreas(*owner, cells, target);
    } catch (const std::exception&) {
        qv::report::caught(L"CSlopeRegion::EditTotalArea");
        return 0;
    }
}

// SlopeHatch.cpp - the results of the computed slopes: every cell hatched in
// the colour of its slope class, and the areas per class with the total and
// the smallest, largest and area-weighted mean slope.
#include "CSlopeManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "CatchReport.h"
#include "SiteUtil.h"
#include "SlopePrivate.h"

namespace {

// The slope of a cell in degrees as the calculation sheets print it (2
// decimals, from the same product): a cell is counted and coloured in the
// class of the value the user reads there, so that a plane of 10 degrees,
// whose cells read 9.9999999 and 10.0000001, lies in one class.
double printedDegrees(double radians)
{
    return SiteUtil::round(radians * 180.0 / M_PI, 2);
}

// Class of a slope in degrees by the bounds: class j from bounds[j] up to
// (not including) bounds[j + 1], as the statistics count it and the
// legends name it ("10˚이상15˚미만"); class 0 below bounds[1], class
// count - 2 from bounds[count - 2] on.
int slopeClass(double degrees, const double* bounds, int count)
{
    for (int j = count - 2; j > 0; --j)
        if (degrees >= bounds[j])
            return j;
    return 0;
}
} // namespace

int CSlopeManager::hatchCells(const double* bounds, int count, const wchar_t* layer,
                              const int* colours, int method)
{
    if (!bounds || !colours || count < 2)
        return RTERROR;
    if (gridCells.empty())
        return RTNONE;
    // Every cell is checked first, so that a cell without a slope leaves the
    // earlier hatches in place instead of half a new set.
    double value = 0.0;
    for (const CCell& c : gridCells)
        if (slope::hasArea(c) && !c.GetSlopeData(method, value))
            return RTNONE;

    const CString hatchLayer = layer ? CString(layer) : GetCellHatchLayer();
    int result = 0;
    try {
        ProgressMeterGuard meter;
        meter.start();
        const long long total = static_cast<long long>(gridCells.size());
        for (long long i = 0; i < total; ++i) {
            CCell& cell = gridCells[std::size_t(i)];
            meter.setProgress(i + 1, total);
            if (!slope::hasArea(cell))
                continue;
            cell.DeleteHatch();
            ZcArray<ZcGePoint3d> loop;
            for (const ZcGePoint3d* p : {&cell.LB, &cell.RB, &cell.RU, &cell.LU, &cell.LB})
                loop.append(ZcGePoint3d(p->x, p->y, 0.0));
            cell.GetSlopeData(method, value);
            const int cls = slopeClass(printedDegrees(value), bounds, count);
            ZcDbObjectId id;
            if (CDtm::createSolidHatch(loop, hatchLayer.GetString(), colours[cls], srcNone, &id) !=
                0)
                break; // the hatches made so far stay and are recorded
            wchar_t handle[kSlopeHandleSize] = {};
            // A new entity always has a handle.
            (void)SiteUtil::objIdToHandleStr(id, handle, kSlopeHandleSize);
            cell.SetHatchHandle(handle);
        }
    } catch (const std::exception&) {
        qv::report::caught(L"CSlopeManager::hatchCells");
        result = RTERROR;
    }
    CDtm::setHatchDrawOrderToBottom();
    slope::storeStep(*this);
    return result;
}

bool CSlopeManager::GetStatistics(double width, std::vector<double>& areas, double& total,
                                  double& minSlope, double& maxSlope, double& meanSlope) const
{
    total = 0.0;
    meanSlope = 0.0;
    minSlope = 90.0;
    maxSlope = 0.0;
    areas.clear();
    if (!(width > 0.0))
        return false;
    int classes = 0;
    while (double(classes) < 90.0 / width)
        ++classes;
    areas.assign(std::size_t(classes), 0.0);
    for (const CCell& c : gridCells)
        if (c.effectiveArea != kNoValue)
            total += c.effectiveArea;
    for (const CCell& c : gridCells) {
        double radians = 0.0;
        if (c.effectiveArea == kNoValue || !(c.effectiveArea > slope::kAreaEps) ||
            !c.GetSlopeData(calcMethod, radians))
            continue;
        const double d = radians * 180.0 / M_PI;
        const int k = std::clamp(int(std::floor(printedDegrees(radians) / width)), 0, classes - 1);
        areas[std::size_t(k)] += c.effectiveArea;
        minSlope = std::min(minSlope, d);
        maxSlope = std::max(maxSlope, d);
        if (total != 0.0)
            meanSlope += d * c.effectiveArea / total;
    }
    return true;
}

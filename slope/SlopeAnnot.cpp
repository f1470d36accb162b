// SlopeAnnot.cpp - writing into each cell its number and, by the layout the
// manager holds, its area, a slope, its contour count or the heights of its
// lowest and highest points, with the line between those points and an
// arrow head pointing downhill.
#include "CSlopeManager.h"

#include <cmath>
#include <new>

#include "HostFormat.h"
#include "SiteUtil.h"
#include "SlopePrivate.h"
#include "TrigoAngle.h"

namespace {

constexpr double kDegPerRad = 180.0 / M_PI;
constexpr double kWing1 = 3.665191429188092;  // 210 degrees
constexpr double kWing2 = 2.6179938779914944; // 150 degrees

// The method whose results a layout shows: -1 none, 0 to 2.
int methodOfLayout(int layout)
{
    switch (layout) {
    case CSlopeManager::kAnnotNumberSlope0:
    case CSlopeManager::kAnnotNumberContours:
    case CSlopeManager::kAnnotNumberContZ:
    case CSlopeManager::kAnnotSlope0:
        return CSlopeManager::kByContourCount;
    case CSlopeManager::kAnnotNumberSlope1:
    case CSlopeManager::kAnnotSlope1:
        return CSlopeManager::kByTin;
    case CSlopeManager::kAnnotNumberSlope2:
    case CSlopeManager::kAnnotNumberMinMaxZ:
    case CSlopeManager::kAnnotMinMaxZLine:
    case CSlopeManager::kAnnotNumberLine:
    case CSlopeManager::kAnnotMinMaxZArrow:
    case CSlopeManager::kAnnotNumberArrow:
    case CSlopeManager::kAnnotSlope2:
        return CSlopeManager::kByMinMaxPoint;
    default:
        return -1;
    }
}

// A slope in degrees with one decimal, or "---" for one never computed.
std::wstring degrees(const CCell& c, int method)
{
    double v = 0.0;
    if (!c.GetSlopeData(method, v))
        return L"---";
    return hostFormat(L"%0.1f", v * kDegPerRad);
}

// The text of a cell in the layout; n is its number.
std::wstring cellText(const CCell& c, int layout, int n)
{
    switch (layout) {
    case CSlopeManager::kAnnotNumber:
    case CSlopeManager::kAnnotNumberLine:
    case CSlopeManager::kAnnotNumberArrow:
        return hostFormat(L"%d", n);
    case CSlopeManager::kAnnotNumberArea:
        return hostFormat(L"%d, %0.1f", n, c.effectiveArea);
    case CSlopeManager::kAnnotNumberSlope0:
    case CSlopeManager::kAnnotNumberSlope1:
    case CSlopeManager::kAnnotNumberSlope2:
        return hostFormat(L"%d, %s", n, degrees(c, layout - CSlopeManager::kAnnotNumberSlope0));
    case CSlopeManager::kAnnotNumberContours:
        return c.nOfCont < 0 ? hostFormat(L"%d, ---", n) : hostFormat(L"%d, %d", n, c.nOfCont);
    case CSlopeManager::kAnnotNumberContZ: {
        double lo = 0.0, hi = 0.0;
        if (!c.GetMinMaxByContN(lo, hi))
            return hostFormat(L"%d, ---, ---", n);
        return hostFormat(L"%d, %0.1f, %0.1f", n, lo, hi);
    }
    case CSlopeManager::kAnnotNumberMinMaxZ:
    case CSlopeManager::kAnnotMinMaxZLine:
    case CSlopeManager::kAnnotMinMaxZArrow: {
        double lo[3], hi[3];
        if (!c.GetMinMaxPts(lo, hi))
            return hostFormat(L"%d, ---, ---", n);
        return hostFormat(L"%d, %0.1f, %0.1f", n, lo[2], hi[2]);
    }
    case CSlopeManager::kAnnotSlope0:
    case CSlopeManager::kAnnotSlope1:
    case CSlopeManager::kAnnotSlope2:
        return degrees(c, layout - CSlopeManager::kAnnotSlope0);
    default:
        return std::wstring();
    }
}

} // namespace

void CSlopeManager::AnnotateCells()
{
    if (gridCells.empty() || cellAnnot == kAnnotNone)
        return;
    const int layout = cellAnnot;
    if (layout < 0 || layout > 15)
        return;
    const int method = methodOfLayout(layout);
    if (method >= 0 && !calculated[method]) {
        slope::print(slope::kMsgNoData);
        return;
    }
    ZcDbObjectId layerId;
    // A layer that cannot be made here is made by the creators, which report their own failure.
    (void)SiteUtil::createLayer(cellMinMaxLineLayer.GetString(), 5, layerId);

    const bool drawLine = layout >= kAnnotMinMaxZLine && layout <= kAnnotNumberArrow;
    const bool drawArrow = layout == kAnnotMinMaxZArrow || layout == kAnnotNumberArrow;
    {
        ProgressMeterGuard meter;
        meter.start(slope::kMsgAnnotProgress);
        const long long count = static_cast<long long>(gridCells.size());
        int number = firstNumber;
        for (long long i = 0; i < count; ++i) {
            if (zcedUsrBrk())
                break;
            meter.setProgress(i + 1, count);
            CCell& cell = gridCells[std::size_t(i)];
            if (!slope::hasArea(cell))
                continue;
            try {
                const std::wstring text = cellText(cell, layout, number);
                cell.Annotate(text.c_str(), drawLine, drawArrow);
            } catch (const std::bad_alloc&) {
                slope::print(slope::kMsgAnnotFailed);
            }
            ++number;
        }
    }
    slope::storeStep(*this);
}

void CCell::Annotate(const wchar_t* text, bool drawLine, bool drawArrow)
{
    try {
        CString cellLayer, annotLayer, lineLayer, hatchLayer;
        double ratio = 0.1;
        if (owner) {
            owner->GetLayer(cellLayer, annotLayer, lineLayer, hatchLayer);
            ratio = owner->arrowRatio;
        } else {
            annotLayer = L"SM_Annotate";
            lineLayer = L"SM_CellMinMaxLine";
        }
        ZcDbObjectId layerId;
        // A layer that cannot be made here is made by the creators, which report their own failure.
        (void)SiteUtil::createLayer(annotLayer.GetString(), 7, layerId);
        ZcGePoint3d centre;
        GetCenter(centre);
        const double anchor[3] = {centre.x, centre.y, 0.0};
        const double height = SiteUtil::getRealVar(L"TEXTSIZE");

        DeleteAnnot();
        ZcDbObjectId id;
        if (!text || SiteUtil::createGenText(anchor, text, height, 0.0, 1, 2,
                                             annotLayer.GetString(), nullptr, 256, srcSlopeAnnot,
                                             nullptr, nullptr, nullptr, nullptr, &id) != 0)
            return;
        // A new entity always has a handle.
        (void)SiteUtil::objIdToHandleStr(id, textHandle, kSlopeHandleSize);

        if (!drawLine || minPt[0] == kNoValue || maxPt[0] == kNoValue)
            return;
        if (SiteUtil::createLine(minPt, maxPt, lineLayer.GetString(), srcSlopeAnnot, nullptr,
                                 nullptr, &id) != 0)
            return;
        // A new entity always has a handle.
        (void)SiteUtil::objIdToHandleStr(id, lineHandle, kSlopeHandleSize);

        if (!drawArrow)
            return;
        const double a = getAZM(maxPt[0], maxPt[1], minPt[0], minPt[1]);
        const double e = ratio * Dist2(maxPt[0], maxPt[1], minPt[0], minPt[1]);
        // Lowest and highest at one place: there is no direction to point.
        if (!(e > 0.0))
            return;
        ads_point pts[3];
        SiteUtil::setAdsPoint(pts[0], minPt[0] + e * std::sin(a + kWing1),
                              minPt[1] + e * std::cos(a + kWing1), minPt[2]);
        SiteUtil::setAdsPoint(pts[1], minPt[0], minPt[1], minPt[2]);
        SiteUtil::setAdsPoint(pts[2], minPt[0] + e * std::sin(a + kWing2),
                              minPt[1] + e * std::cos(a + kWing2), minPt[2]);
        if (SiteUtil::createPolyline(3, pts, 0, lineLayer.GetString(), srcSlopeAnnot, nullptr,
                                     nullptr, &id) == 0)
            // A new entity always has a handle.
            (void)SiteUtil::objIdToHandleStr(id, arrowHandle, kSlopeHandleSize);
    } catch (const std::exception&) {
        slope::print(slope::kMsgAnnotFailed);
    }
}

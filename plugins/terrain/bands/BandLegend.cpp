// BandLegend.cpp - the legend tables and point labels of a band map.
#include "BandLegend.h"

#include <cmath>
#include <string>

#include "CPyo.h"
#include "DtmMessages.h"
#include "HostFormat.h"
#include "ProgressMeterGuard.h"
#include "SiteUtil.h"
#include "ZcDbEntities.h"
#include "ZcEd.h"

namespace {

// Turns the results of one hatching run into two tables and, when a place is given, two labelled
// leaders. drawBandLegend leads: it asks for the insertion point, fills and draws the band table
// from bandTableTexts, then puts the table of extremes at a distance taken from the first table's
// lower edge. Labels come last, at the spots labelLocations works out. Row numbers tie the parts
// together: row 0 is the heading, rows 1 to n are the bands and row n + 1 is the total.
inline constexpr const wchar_t* kHeaderLayer = L"HatchHeader";
inline constexpr const wchar_t* kDataLayer = L"HatchData";
inline constexpr const wchar_t* kPointHeaderLayer = L"HatchMinMaxHeader";

std::wstring number(double v)
{
    return hostFormat(L"%0.3f", v);
}

// Frees the table however the drawing ends.
struct Table {
    // The destructor frees this pointer, so a Table must not be copied: both copies would free the
    // same object.
    CPyo* pyo = CreateCPyo();
    ~Table() { DeleteCPyo(pyo); }
};

// The fills go in first so that the lines and texts drawn after them are not covered.
void draw(CPyo& t, const ZcGePoint3d& at)
{
    t.DrawCellsHatch(at.x, at.y, 1);
    t.DrawPyoLines(at.x, at.y, 1);
    t.DrawCells(at.x, at.y, 1);
}

// The MTEXT label and its leader from the point to it.
void label(const ZcGePoint3d& point, const ZcGePoint3d& where, const std::wstring& text)
{
    auto* mtext = new ZcDbMText();
    mtext->setDatabaseDefaults();
    mtext->setContents(text.c_str());
    mtext->setLocation(where);
    ZcDbObjectId textId;
    // Until the append succeeds the entity belongs to this function and must be deleted here;
    // afterwards the drawing owns it and it is reached through its id.
    if (SiteUtil::appendEntity(textId, mtext, true) != 0) {
        delete mtext;
        return;
    }
    auto* leader = new ZcDbLeader();
    leader->setDatabaseDefaults();
    // The arrowhead sits at a leader's first vertex, so the surveyed point goes before the label's
    // position.
    leader->appendVertex(point);
    leader->appendVertex(where);
    ZcDbObjectId leaderId;
    // If this append fails, the text already added stays in the drawing without a leader.
    if (SiteUtil::appendEntity(leaderId, leader, true) != 0) {
        delete leader;
        return;
    }
    ZcDbLeader* open = nullptr;
    // The text is attached only now because both entities must be in the drawing first; the leader
    // is then evaluated to fit its annotation.
    if (zcdbOpenObject(open, leaderId, ZcDb::kForWrite) == Zcad::eOk && open) {
        open->attachAnnotation(textId);
        open->evaluateLeader();
        open->close();
    }
}

} // namespace

// Both heights must have moved off the 1e30 and -1e30 marks. Otherwise drawBandLegend leaves the
// coordinate cells blank and adds no labels.
bool hasExtremes(const BandResults& r)
{
    return r.lowest.z != 1e30 && r.highest.z != -1e30;
}

// Returns n + 2 rows of six texts. Needs n areas, n surfaces and n + 1 bounds for n colours, since
// band k runs from bounds[k] to bounds[k + 1]. The second column stays empty below the heading, as
// drawBandLegend puts the colour there.
std::vector<std::vector<std::wstring>> bandTableTexts(const BandResults& r)
{
    const int n = int(r.colours.size());
    std::vector<std::vector<std::wstring>> rows;
    rows.push_back({L"구분", L"범례", L"면적", L"구성비(%)", L"표면적", L"구성비(%)"});
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < n; ++k) {
        // With a total of 200, a band of 50 gets a share of 25. The sums add the unrounded values,
        // so the printed total can differ in the last digit from the sum of the printed rows.
        const double area = r.areas[std::size_t(k)], surface = r.surfaces[std::size_t(k)];
        // Nothing hatched (a boundary beside the model) shares nothing.
        const double areaShare = r.totalArea != 0.0 ? area * 100.0 / r.totalArea : 0.0;
        const double surfaceShare = r.totalSurface != 0.0 ? surface * 100.0 / r.totalSurface : 0.0;
        sums[0] += area;
        sums[1] += areaShare;
        sums[2] += surface;
        sums[3] += surfaceShare;
        rows.push_back(
            {hostFormat(L"%0.1f-%0.1f", r.bounds[std::size_t(k)], r.bounds[std::size_t(k) + 1]),
             L"", number(area), number(areaShare), number(surface), number(surfaceShare)});
    }
    rows.push_back(
        {L"합계", L"", number(sums[0]), number(sums[1]), number(sums[2]), number(sums[3])});
    return rows;
}

void labelLocations(const BandResults& r, const LabelPlace& place, ZcGePoint3d& lowLabel,
                    ZcGePoint3d& highLabel)
{
    // Both labels share one x, and the second test uses the x already moved. With highestX 100, a
    // lowest point at 95 moves it to 110, and a highest point at 115 then moves it to 120.
    double x = place.highestX;
    if (std::fabs(r.lowest.x - x) < 10.0)
        x += 10.0;
    if (std::fabs(r.highest.x - x) < 10.0)
        x += 10.0;
    // The extreme lying farther from the lower edge gets the upper label, which keeps the leaders
    // from crossing. For edges 0 and 100, a highest point at y 80 and a lowest at 30 put the high
    // label at 100 and the low one at 0. A tie puts the low label on top.
    const bool highFarther =
        std::fabs(r.highest.y - place.lowestY) > std::fabs(r.lowest.y - place.lowestY);
    lowLabel.set(x, highFarther ? place.lowestY : place.highestY, 0.0);
    highLabel.set(x, highFarther ? place.highestY : place.lowestY, 0.0);
}

bool drawBandLegend(const BandResults& r, double textScale, const LabelPlace* place)
{
    ads_point picked;
    // Without a picked point nothing has been drawn yet, and the caller's hatches stay.
    if (zcedGetPoint(nullptr, dtmmsg::kAskLegendPoint, picked) != RTNORM)
        return false;
    const ZcGePoint3d at(picked[0], picked[1], picked[2]);
    const int n = int(r.colours.size());

    double bandTableBottom = 0.0;
    {
        ProgressMeterGuard meter;
        meter.start(dtmmsg::kLegendProgress);
        Table band;
        CPyo& t = *band.pyo;
        t.TextScale = textScale;
        t.SetColRow(6, n + 2);
        const auto rows = bandTableTexts(r);
        for (int row = 0; row < int(rows.size()); ++row) {
            if (row >= 1 && row <= n) {
                meter.setProgress(row, n + 2);
            }
            const bool header = row == 0 || row == n + 1;
            for (int col = 0; col < 6; ++col) {
                const std::wstring& text = rows[std::size_t(row)][std::size_t(col)];
                if (row >= 1 && row <= n && col == 1) {
                    // Row 0 is the heading, so band row 1 takes colours[0].
                    t.SetHatch(col, row, r.colours[std::size_t(row - 1)]);
                    continue;
                }
                if (text.empty())
                    continue;
                t.SetaText(col, row, text.c_str());
                // The whole heading row goes on the header layer, but of the total row only its
                // first cell; its sums count as data.
                t.SetLay(col, row, header && (row == 0 || col == 0) ? kHeaderLayer : kDataLayer);
            }
        }
        t.AutoWid();
        t.SetLines();
        meter.setPercent(100);
        meter.end();
        draw(t, at);
        bandTableBottom = t.LineMinY;
    }
    {
        Table point;
        CPyo& t = *point.pyo;
        t.TextScale = textScale;
        t.SetColRow(4, 3);
        const wchar_t* heads[] = {L"구분", L"N", L"E", L"Z"};
        for (int col = 0; col < 4; ++col) {
            t.SetaText(col, 0, heads[col]);
            t.SetLay(col, 0, kPointHeaderLayer);
        }
        t.SetaText(0, 1, L"최저점");
        t.SetLay(0, 1, kPointHeaderLayer);
        t.SetaText(0, 2, L"최고점");
        t.SetLay(0, 2, kPointHeaderLayer);
        if (hasExtremes(r)) {
            const ZcGePoint3d* pts[2] = {&r.lowest, &r.highest};
            for (int row = 1; row <= 2; ++row) {
                const ZcGePoint3d& p = *pts[row - 1];
                // N is the y coordinate and E the x, hence the swapped order; the label texts
                // below do the same.
                const double values[3] = {p.y, p.x, p.z};
                for (int col = 1; col <= 3; ++col) {
                    t.SetaText(col, row, number(values[col - 1]).c_str());
                    t.SetLay(col, row, kDataLayer);
                }
            }
        }
        t.AutoWid();
        t.SetLines();
        // The lower edge is used as an offset from the picked point: at -40 this table starts 44
        // below it, leaving a gap of a tenth of the first table's height.
        draw(t, ZcGePoint3d(at.x, at.y + 1.1 * bandTableBottom, 0.0));
    }
    if (place && hasExtremes(r)) {
        ZcGePoint3d low, high;
        labelLocations(r, *place, low, high);
        label(r.lowest, low,
              hostFormat(L"최저점 N : %0.3f E : %0.3f Z : %0.3f", r.lowest.y, r.lowest.x,
                         r.lowest.z));
        label(r.highest, high,
              hostFormat(L"최고점 N : %0.3f E : %0.3f Z : %0.3f", r.highest.y, r.highest.x,
                         r.highest.z));
    }
    return true;
}

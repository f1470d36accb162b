// SheetAppCharts.cpp - the chart types a sheet takes, a chart named by its
// place, and a chart's source range.
#include "SheetAppCharts.h"
#include "SheetAppRange.h"

namespace host::sheetapp {

using namespace host::ole;
using namespace host::sheet;

// The chart types the saved workbook can hold.
bool knownChartType(long t)
{
    switch (t) {
    case 51:    // clustered columns
    case 52:    // stacked columns
    case 57:    // clustered bars
    case 58:    // stacked bars
    case 4:     // lines
    case 65:    // lines with markers
    case 5:     // pie
    case -4120: // doughnut
    case 1:     // area
    case -4169: // scatter
    case -4151: // radar
        return true;
    default:
        return false;
    }
}

// The sheet's i-th chart (from 1), refused for none.
Object* chartObject(const std::shared_ptr<Sheet>& sheet, long i)
{
    if (i < 1 || std::size_t(i) > sheet->charts.size())
        refuse(L"no such chart");
    return new ChartObjectObj(ChartRef{sheet, std::size_t(i - 1)});
}

void ChartObj::setSource(const Args& args, std::size_t i)
{
    Range* r = asRange(args.toObject(i));
    if (!r)
        refuse(L"the chart's source must be a range", DISP_E_TYPEMISMATCH);
    Chart& chart = mChart.get();
    chart.sourceSheet = r->sheet()->name;
    chart.source = r->area();
    chart.hasSource = true;
}

} // namespace host::sheetapp

// SheetAppCharts.h - the chart objects of a sheet of the in-process
// spreadsheet application: the sheet's list of charts, each chart, its
// title and the title's text and font.
#ifndef HOST_OLE_SHEETAPPCHARTS_H
#define HOST_OLE_SHEETAPPCHARTS_H

#include <memory>
#include <span>
#include <string>

#include "SheetAppState.h"
#include "SheetAppValues.h"

namespace host::sheetapp {

using namespace host::ole;
using namespace host::sheet;

// A chart of a sheet, named by its place in the sheet's list, which charts
// are only added to; the objects that stand for a part of it hold one.
struct ChartRef {
    // Shared ownership lets a chart, title or font object keep the sheet alive by itself.
    std::shared_ptr<Sheet> sheet;
    // Counted from 0, while Item counts from 1: chartObject turns Item(1) into index 0. Removing
    // or reordering list entries would make refs already handed out name a different chart.
    std::size_t index;
    // The chart is looked up at the moment of use, since a push_back on the list may move the
    // charts and leave a stored reference dangling. An index past the end makes at() throw
    // std::out_of_range.
    Chart& get() const { return sheet->charts.at(index); }
};

// An object that stands for a chart or a part of it.
template <class T> class ChartPart : public Members<T> {
public:
    explicit ChartPart(ChartRef chart) : mChart(std::move(chart)) {}

protected:
    Chart& target() const { return mChart.get(); }
    ChartRef mChart;
};

// The chart's title text, read or set; a title set is shown.
inline void titleText(const Call& c, Chart& chart)
{
    if (!c.put())
        return setText(c.result, chart.title);
    // The text is not examined, so an empty one turns the title on as well.
    chart.title = c.args.toText(c.valueIndex());
    chart.hasTitle = true;
}

// Stands for the whole title text: ChartTitleObj::characters passes no start or length on, so a
// put of Text here replaces the full title, just as a put of ChartTitleObj's own Text does.
class CharactersObj final : public ChartPart<CharactersObj> {
public:
    using ChartPart::ChartPart;
    static std::span<const Member> table()
    {
        // The array has to be static, because the returned span only points at it.
        static const Member m[] = {{L"Text", Access::GetPut, &CharactersObj::text}};
        return m;
    }

private:
    void text(const Call& c) { titleText(c, target()); }
};

class TitleFontObj final : public ChartPart<TitleFontObj> {
public:
    using ChartPart::ChartPart;
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Name", Access::GetPut, &TitleFontObj::name},
            {L"Size", Access::GetPut, &TitleFontObj::size},
            {L"Color", Access::GetPut, &TitleFontObj::color},
            {L"Bold", Access::GetPut, &TitleFontObj::bold},
            {L"Italic", Access::GetPut, &TitleFontObj::italic},
        };
        return m;
    }

private:
    void name(const Call& c) { property(c, target().titleFont); }
    void size(const Call& c) { property(c, target().titleSize); }
    void color(const Call& c)
    {
        Chart& ch = target();
        if (!c.put())
            return setDouble(c.result, double(ch.titleColor));
        // Keeps the low 24 bits, so the stored colour lies between 0 and 0xFFFFFF: a put of
        // 0x1FF0000 stores 0xFF0000, and -1 stores 0xFFFFFF.
        ch.titleColor = c.args.toLong(c.valueIndex()) & 0xFFFFFF;
    }
    void bold(const Call& c) { property(c, target().titleBold); }
    void italic(const Call& c) { property(c, target().titleItalic); }
};

// ChartObj::chartTitle hands this out while the chart has a title, and that is checked at that
// moment only. An object obtained earlier goes on working once the title is turned off, and a put
// of Text through it turns the title on again.
class ChartTitleObj final : public ChartPart<ChartTitleObj> {
public:
    using ChartPart::ChartPart;
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Characters", Access::Method, &ChartTitleObj::characters},
            {L"Text", Access::GetPut, &ChartTitleObj::text},
            {L"Font", Access::Get, &ChartTitleObj::font},
        };
        return m;
    }

private:
    void characters(const Call& c) { setObject(c.result, new CharactersObj(mChart)); }
    void font(const Call& c) { setObject(c.result, new TitleFontObj(mChart)); }
    void text(const Call& c) { titleText(c, target()); }
};

// The chart types the saved workbook can hold.
bool knownChartType(long t);

class ChartObj final : public ChartPart<ChartObj> {
public:
    using ChartPart::ChartPart;
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"ChartWizard", Access::Method, &ChartObj::chartWizard},
            {L"HasTitle", Access::GetPut, &ChartObj::hasTitle},
            {L"ChartTitle", Access::Get, &ChartObj::chartTitle},
            {L"ChartType", Access::GetPut, &ChartObj::chartType},
            {L"SetSourceData", Access::Method, &ChartObj::setSourceData},
        };
        return m;
    }

private:
    // Takes argument i as a range and refuses anything else before the chart is touched. The chart
    // keeps the name of the range's sheet and its area, not the range object, so the source may
    // lie on another sheet.
    void setSource(const Args& args, std::size_t i);
    void chartWizard(const Call& c)
    {
        Chart& chart = target();
        // Arguments are found by position and may be left out: 0 is the source, 3 the direction, 7
        // the title. One left out keeps the chart's present value. The source goes first, so a
        // refused one leaves direction and title unchanged.
        if (c.args.has(0))
            setSource(c.args, 0);
        // 1 means the series run along rows; another number, such as 2, means columns.
        if (c.args.has(3))
            chart.byRows = c.args.toLong(3) == 1;
        if (c.args.has(7)) {
            chart.title = c.args.toText(7);
            chart.hasTitle = true;
        }
    }
    void setSourceData(const Call& c)
    {
        // The source is required here, unlike in chartWizard, so there is no test for its
        // presence.
        setSource(c.args, 0);
        if (c.args.has(1))
            target().byRows = c.args.toLong(1) == 1;
    }
    void hasTitle(const Call& c) { property(c, target().hasTitle); }
    void chartTitle(const Call& c)
    {
        if (!target().hasTitle)
            refuse(L"the chart has no title");
        setObject(c.result, new ChartTitleObj(mChart));
    }
    void chartType(const Call& c)
    {
        Chart& chart = target();
        if (!c.put())
            return setLong(c.result, chart.type);
        long t = c.args.toLong(c.valueIndex());
        if (!knownChartType(t))
            refuse(L"chart type not supported");
        // The narrowing loses nothing, as knownChartType has let through only its listed values,
        // from -4169 to 65.
        chart.type = int(t);
    }
};

class ChartObjectObj final : public ChartPart<ChartObjectObj> {
public:
    using ChartPart::ChartPart;
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Chart", Access::Get, &ChartObjectObj::chart},
            {L"Left", Access::GetPut, &ChartObjectObj::left},
            {L"Top", Access::GetPut, &ChartObjectObj::top},
            {L"Width", Access::GetPut, &ChartObjectObj::width},
            {L"Height", Access::GetPut, &ChartObjectObj::height},
        };
        return m;
    }

private:
    void chart(const Call& c) { setObject(c.result, new ChartObj(mChart)); }
    void left(const Call& c) { property(c, target().left); }
    void top(const Call& c) { property(c, target().top); }
    void width(const Call& c) { property(c, target().width); }
    void height(const Call& c) { property(c, target().height); }
};

// The sheet's i-th chart (from 1), refused for none.
Object* chartObject(const std::shared_ptr<Sheet>& sheet, long i);

class ChartObjectsObj final : public Members<ChartObjectsObj> {
public:
    explicit ChartObjectsObj(std::shared_ptr<Sheet> sheet) : mSheet(std::move(sheet)) {}
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Add", Access::Method, &ChartObjectsObj::add},
            {L"Count", Access::Get, &ChartObjectsObj::count},
            {L"Item", Access::Get, &ChartObjectsObj::item},
        };
        return m;
    }

private:
    void count(const Call& c) { setLong(c.result, long(mSheet->charts.size())); }
    void item(const Call& c) { setObject(c.result, chartObject(mSheet, c.args.toLong(0))); }
    void add(const Call& c)
    {
        Chart chart;
        chart.left = c.args.toDouble(0);
        chart.top = c.args.toDouble(1);
        chart.width = c.args.toDouble(2);
        chart.height = c.args.toDouble(3);
        // Written as a negated positive test so that NaN, for which each comparison is false, is
        // refused too. A left or top of 0 passes, a width or height of 0 does not. The chart is
        // still a local here, so a refusal leaves the sheet's list as it was.
        if (!(chart.width > 0 && chart.height > 0 && chart.left >= 0 && chart.top >= 0))
            refuse(L"chart position or size not accepted");
        mSheet->charts.push_back(chart);
        // The index is taken after the push_back: with two charts already there the size is now 3,
        // the new chart has index 2, and Item(3) finds it.
        setObject(c.result, new ChartObjectObj(ChartRef{mSheet, mSheet->charts.size() - 1}));
    }

    std::shared_ptr<Sheet> mSheet;
};

} // namespace host::sheetapp

#endif // HOST_OLE_SHEETAPPCHARTS_H

// SheetApp.cpp - the in-process spreadsheet application reached by
// automation: the application, its workbooks, sheets, ranges, fonts, fills,
// borders and charts, with the members the suite's automation code calls.
//
// The application behaves as a desktop spreadsheet does towards an
// automation client: it runs (and is found in the running-object table)
// from its start until it is told to Quit, whatever references the client
// drops; it has a main window whose title follows the active workbook,
// shown only while the application is visible; a string put into a cell
// that reads as a number becomes a number unless the cell is formatted as
// text; selecting a cell of a merged area selects the whole area; a
// protected sheet refuses changes.
#include "OleInternal.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "Dispatch.h"
#include "HostFormat.h"
#include "HostPath.h"
#include "HostTextMetrics.h"
#include "HostWindow.h"
#include "SheetModel.h"

namespace host {

using namespace host::ole;
using namespace host::sheet;

namespace {

// ---------------------------------------------------------------------------
// Addresses.

std::wstring fileNameOf(const std::wstring& path)
{
    std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring columnLetters(int col)
{
    std::wstring s;
    while (col > 0) {
        int r = (col - 1) % 26;
        s.insert(s.begin(), wchar_t(L'A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

std::wstring cellAddress(int r, int c)
{
    return L"$" + columnLetters(c) + L"$" + std::to_wstring(r);
}

std::wstring areaAddress(const Area& a)
{
    if (a.row1 == a.row2 && a.col1 == a.col2)
        return cellAddress(a.row1, a.col1);
    if (a.row1 == 1 && a.row2 == kMaxRows)
        return L"$" + columnLetters(a.col1) + L":$" + columnLetters(a.col2);
    if (a.col1 == 1 && a.col2 == kMaxCols)
        return L"$" + std::to_wstring(a.row1) + L":$" + std::to_wstring(a.row2);
    return cellAddress(a.row1, a.col1) + L":" + cellAddress(a.row2, a.col2);
}

// One corner: column letters and/or row number, each with an optional "$".
// Returns false for anything else.
bool parseCorner(std::wstring_view s, int* row, int* col)
{
    std::size_t i = 0;
    *row = 0;
    *col = 0;
    if (i < s.size() && s[i] == L'$')
        ++i;
    long c = 0;
    std::size_t letters = 0;
    while (i < s.size() && std::iswalpha(s[i]) && s[i] < 128) {
        c = c * 26 + (std::towupper(s[i]) - L'A' + 1);
        if (c > kMaxCols)
            return false;
        ++i, ++letters;
    }
    if (i < s.size() && s[i] == L'$') {
        if (letters == 0)
            return false;
        ++i;
    }
    long r = 0;
    std::size_t digits = 0;
    while (i < s.size() && std::iswdigit(s[i])) {
        r = r * 10 + (s[i] - L'0');
        if (r > kMaxRows)
            return false;
        ++i, ++digits;
    }
    if (i != s.size() || (letters == 0 && digits == 0))
        return false;
    if (digits && r == 0)
        return false;
    *row = int(r);
    *col = int(c);
    return true;
}

// "A1", "$A$1:$B$3", "A:C", "3:5"; false for anything else.
bool parseArea(const std::wstring& text, Area* area)
{
    std::wstring s;
    for (wchar_t ch : text)
        if (!std::iswspace(ch))
            s += ch;
    std::size_t colon = s.find(L':');
    std::wstring_view a = s, b = s;
    if (colon != std::wstring::npos) {
        a = std::wstring_view(s).substr(0, colon);
        b = std::wstring_view(s).substr(colon + 1);
    }
    int r1, c1, r2, c2;
    if (!parseCorner(a, &r1, &c1) || !parseCorner(b, &r2, &c2))
        return false;
    bool wholeCols = r1 == 0 && r2 == 0 && c1 && c2;
    bool wholeRows = c1 == 0 && c2 == 0 && r1 && r2;
    if (wholeCols) {
        r1 = 1;
        r2 = kMaxRows;
    } else if (wholeRows) {
        c1 = 1;
        c2 = kMaxCols;
    } else if (!r1 || !c1 || !r2 || !c2) {
        return false;
    }
    area->row1 = std::min(r1, r2);
    area->row2 = std::max(r1, r2);
    area->col1 = std::min(c1, c2);
    area->col2 = std::max(c1, c2);
    return true;
}

// ---------------------------------------------------------------------------
// Values and styles.

Value valueFromVariant(const VARIANT& in, const std::wstring& numberFormat)
{
    Value v;
    VARIANT x;
    VariantInit(&x);
    switch (in.vt & ~VT_BYREF) {
    case VT_EMPTY:
    case VT_NULL:
        return v;
    case VT_BOOL:
        VariantChangeType(&x, &in, 0, VT_BOOL);
        v.kind = Value::Boolean;
        v.number = x.boolVal ? 1 : 0;
        return v;
    case VT_BSTR: {
        VariantChangeType(&x, &in, 0, VT_BSTR);
        std::wstring s = x.bstrVal ? std::wstring(x.bstrVal, SysStringLen(x.bstrVal)) : L"";
        VariantClear(&x);
        if (s.empty())
            return v;
        VARIANT num;
        VariantInit(&num);
        VARIANT str;
        VariantInit(&str);
        str.vt = VT_BSTR;
        str.bstrVal = SysAllocString(s.c_str());
        bool isNumber = numberFormat != L"@" && SUCCEEDED(VariantChangeType(&num, &str, 0, VT_R8));
        VariantClear(&str);
        if (isNumber) {
            v.kind = Value::Number;
            v.number = num.dblVal;
        } else {
            v.kind = Value::Text;
            v.text = s;
        }
        return v;
    }
    default:
        if (FAILED(VariantChangeType(&x, &in, 0, VT_R8)))
            refuse(L"a value of this type cannot go into a cell", DISP_E_TYPEMISMATCH);
        v.kind = Value::Number;
        v.number = x.dblVal;
        return v;
    }
}

void valueToVariant(const Value& v, VARIANT* result)
{
    switch (v.kind) {
    case Value::Empty:
        setEmpty(result);
        break;
    case Value::Number:
        setDouble(result, v.number);
        break;
    case Value::Text:
        setText(result, v.text);
        break;
    case Value::Boolean:
        setBool(result, v.number != 0);
        break;
    }
}

int normalHAlign(long a)
{
    switch (a) {
    case 1:
        return kGeneral;
    case 2:
        return kLeft;
    case 3:
        return kCenter;
    case 4:
        return kRight;
    case 5:
        return kFill;
    case 6:
        return kJustify;
    case 7:
        return kCenterAcross;
    case 8:
        return kDistributed;
    case kLeft:
    case kCenter:
    case kRight:
    case kJustify:
    case kDistributed:
        return int(a);
    default:
        refuse(L"unknown horizontal alignment");
    }
}

int normalVAlign(long a)
{
    switch (a) {
    case 1:
        return kTop;
    case 2:
        return kCenter;
    case 3:
        return kBottom;
    case 4:
        return kJustify;
    case 5:
        return kDistributed;
    case kTop:
    case kCenter:
    case kBottom:
    case kJustify:
    case kDistributed:
        return int(a);
    default:
        refuse(L"unknown vertical alignment");
    }
}

int checkedLineStyle(long s)
{
    switch (s) {
    case kNone:
    case kContinuous:
    case kDash:
    case kDot:
    case kDouble:
    case kDashDot:
    case kDashDotDot:
    case 13: // slanted dash-dot
        return int(s);
    default:
        refuse(L"unknown line style");
    }
}

int checkedWeight(long w)
{
    if (w != kHairline && w != kThin && w != kMedium && w != kThick)
        refuse(L"unknown border weight");
    return int(w);
}

// Width of a text's longest line in characters of the default font (7
// pixels of 96 to the inch), measured with the host's font model at the
// cell's font size.
double textWidthChars(const std::wstring& s, double fontSize)
{
    double best = 0, line = 0;
    for (wchar_t ch : s) {
        if (ch == L'\n') {
            best = std::max(best, line);
            line = 0;
            continue;
        }
        line += hostCharAdvance(ch);
    }
    double points = std::max(best, line) * fontSize;
    return points * 4.0 / 3.0 / 7.0;
}

std::wstring displayText(const Sheet& sheet, const Cell& cell)
{
    const Value v = sheet.value(cell);
    switch (v.kind) {
    case Value::Text:
        return v.text;
    case Value::Boolean:
        return v.number ? L"TRUE" : L"FALSE";
    case Value::Number: {
        // Decimals of a plain "0.00"-style format; the shortest text else.
        const std::wstring& f = sheet.styles[cell.style].numberFormat;
        std::size_t dot = f.find(L'.');
        if (f != L"General" && dot != std::wstring::npos) {
            int decimals = 0;
            for (std::size_t i = dot + 1; i < f.size() && f[i] == L'0'; ++i)
                ++decimals;
            return hostFormat(L"%.*f", decimals, v.number);
        }
        VARIANT x, t;
        VariantInit(&x);
        VariantInit(&t);
        x.vt = VT_R8;
        x.dblVal = v.number;
        VariantChangeType(&t, &x, 0, VT_BSTR);
        std::wstring s = t.bstrVal ? t.bstrVal : L"";
        VariantClear(&t);
        return s;
    }
    case Value::Empty:
        break;
    }
    return {};
}

// ---------------------------------------------------------------------------
// The application's state, shared by all its objects.

class MainWindow : public CWnd {
public:
    MainWindow() { attachNewHandle(); }
};

struct AppState {
    std::vector<std::shared_ptr<Book>> books;
    int activeBook = -1;
    bool visible = false;
    bool running = true;
    int nextBookNumber = 1;
    DWORD registration = 0;
    std::unique_ptr<MainWindow> window;

    Book* active() { return activeBook >= 0 ? books[std::size_t(activeBook)].get() : nullptr; }
    std::shared_ptr<Sheet> activeSheet()
    {
        Book* b = active();
        if (!b || b->sheets.empty())
            return nullptr;
        return b->sheets[std::size_t(b->activeSheet)];
    }
    void activate(const std::shared_ptr<Book>& book)
    {
        for (std::size_t i = 0; i < books.size(); ++i)
            if (books[i] == book)
                activeBook = int(i);
        updateWindow();
    }
    void updateWindow()
    {
        if (!window)
            return;
        Book* b = active();
        std::wstring title = b ? b->name + L" - Excel" : std::wstring(L"Excel");
        window->SetWindowText(title.c_str());
        bool show = visible && running;
        if (bool(window->IsWindowVisible()) != show)
            window->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
};

std::vector<std::weak_ptr<AppState>>& allApps()
{
    static std::vector<std::weak_ptr<AppState>> apps;
    return apps;
}

void requireChangeable(const Sheet& sheet)
{
    if (sheet.isProtected)
        refuse(L"The cell or chart is on a protected sheet.");
}

// Changes made cell by cell keep each cell in memory: a range of more cells
// than a sheet sensibly holds (a whole sheet, a whole column) is refused
// rather than exhausting memory.
constexpr std::size_t kMaxChangedCells = 1u << 18;

void requireCellCount(const Area& a)
{
    std::size_t n = std::size_t(a.row2 - a.row1 + 1) * std::size_t(a.col2 - a.col1 + 1);
    if (n > kMaxChangedCells)
        refuse(L"the range is too large for this change");
}

// A text longer than a cell holds is refused before any cell takes it,
// naming the cell, rather than lost when the workbook is saved.
void requireCellText(const VARIANT& in, const Area& a)
{
    VARIANT x;
    VariantInit(&x);
    if ((in.vt & ~VT_BYREF) != VT_BSTR || FAILED(VariantChangeType(&x, &in, 0, VT_BSTR)))
        return;
    std::size_t units =
        textUnits(std::wstring(x.bstrVal ? x.bstrVal : L"", SysStringLen(x.bstrVal)));
    VariantClear(&x);
    if (units > kMaxCellText)
        refuse(hostFormat(L"The text of %d characters is longer than the %d a cell holds: %s",
                          int(units), int(kMaxCellText), cellName(a.row1, a.col1)));
}

// Changes the style of every cell of the area (adding the cells that have
// none yet): each takes the style that fn makes of its own.
template <class F> void restyle(Sheet& sheet, const Area& a, F fn)
{
    requireCellCount(a);
    for (int r = a.row1; r <= a.row2; ++r)
        for (int c = a.col1; c <= a.col2; ++c) {
            Cell& cell = sheet.cells.at(r, c);
            Style s = sheet.styles[cell.style];
            fn(r, c, s);
            cell.style = sheet.styles.intern(s);
        }
}

std::shared_ptr<Sheet> newSheet(const std::wstring& name)
{
    auto s = std::make_shared<Sheet>();
    s->name = name;
    return s;
}

// ---------------------------------------------------------------------------
// Objects.

class Range;
Object* newRange(std::shared_ptr<AppState> app, std::shared_ptr<Book> book,
                 std::shared_ptr<Sheet> sheet, Area area);

class FontObj final : public Object {
public:
    FontObj(std::shared_ptr<Sheet> sheet, Area area) : mSheet(std::move(sheet)), mArea(area) {}

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{L"Name", L"Size", L"Color", L"Bold",
                                                      L"Italic"};
        return m;
    }
    void invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result) override
    {
        if (isPut(flags)) {
            requireChangeable(*mSheet);
            auto apply = [&](auto fn) {
                restyle(*mSheet, mArea, [&](int, int, Style& s) { fn(s); });
            };
            std::size_t v = args.size() - 1;
            if (member == L"Name") {
                std::wstring name = args.toText(v);
                if (name.empty() || name.size() > 31)
                    refuse(L"font name not accepted");
                apply([&](Style& s) { s.fontName = name; });
            } else if (member == L"Size") {
                double size = args.toDouble(v);
                if (!(size >= 1 && size <= 409))
                    refuse(L"font size not accepted");
                apply([&](Style& s) { s.fontSize = size; });
            } else if (member == L"Color") {
                long color = args.toLong(v) & 0xFFFFFF;
                apply([&](Style& s) { s.fontColor = color; });
            } else if (member == L"Bold") {
                bool b = args.toBool(v);
                apply([&](Style& s) { s.bold = b; });
            } else if (member == L"Italic") {
                bool b = args.toBool(v);
                apply([&](Style& s) { s.italic = b; });
            }
            return;
        }
        const Style& s = mSheet->style(mSheet->find(mArea.row1, mArea.col1));
        if (member == L"Name")
            setText(result, s.fontName);
        else if (member == L"Size")
            setDouble(result, s.fontSize);
        else if (member == L"Color")
            setDouble(result, double(s.fontColor));
        else if (member == L"Bold")
            setBool(result, s.bold);
        else
            setBool(result, s.italic);
    }

private:
    std::shared_ptr<Sheet> mSheet;
    Area mArea;
};

class InteriorObj final : public Object {
public:
    InteriorObj(std::shared_ptr<Sheet> sheet, Area area) : mSheet(std::move(sheet)), mArea(area) {}

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{L"Color", L"Pattern"};
        return m;
    }
    void invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result) override
    {
        if (isPut(flags)) {
            requireChangeable(*mSheet);
            long v = args.toLong(args.size() - 1);
            if (member == L"Pattern" && v != kNone && v != kSolid && (v < 1 || v > 18) &&
                v != 4105 /* automatic */)
                refuse(L"unknown fill pattern");
            restyle(*mSheet, mArea, [&](int, int, Style& s) {
                if (member == L"Color") {
                    s.fillColor = v & 0xFFFFFF;
                    // A colour given to an unfilled cell fills it, as the
                    // application does.
                    if (s.pattern == kNone)
                        s.pattern = kSolid;
                } else {
                    s.pattern = int(v == 4105 ? kSolid : v);
                    if (s.fillColor < 0)
                        s.fillColor = 0xFFFFFF; // the colour the cell shows
                }
            });
            return;
        }
        const Style& s = mSheet->style(mSheet->find(mArea.row1, mArea.col1));
        if (member == L"Color")
            setDouble(result, double(s.fillColor < 0 ? 0xFFFFFF : s.fillColor));
        else
            setLong(result, s.pattern);
    }

private:
    std::shared_ptr<Sheet> mSheet;
    Area mArea;
};

// One edge (7 left, 8 top, 9 bottom, 10 right, 11 inside vertical, 12
// inside horizontal) of a range.
class BorderObj final : public Object {
public:
    BorderObj(std::shared_ptr<Sheet> sheet, Area area, int edge)
        : mSheet(std::move(sheet)), mArea(area), mEdge(edge)
    {
    }

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{L"LineStyle", L"Weight", L"ColorIndex",
                                                      L"Color"};
        return m;
    }
    void invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result) override
    {
        if (isPut(flags)) {
            requireChangeable(*mSheet);
            std::size_t v = args.size() - 1;
            if (member == L"LineStyle") {
                int style = checkedLineStyle(args.toLong(v));
                each([&](Border& b) { b.lineStyle = style; });
            } else if (member == L"Weight") {
                int weight = checkedWeight(args.toLong(v));
                each([&](Border& b) {
                    b.weight = weight;
                    if (b.lineStyle == kNone)
                        b.lineStyle = kContinuous;
                });
            } else if (member == L"ColorIndex") {
                long index = args.toLong(v);
                if (index != kAutomatic && index != kNone && (index < 1 || index > 56))
                    refuse(L"unknown colour index");
                each([&](Border& b) { b.colorIndex = int(index); });
            } else {
                args.toLong(v); // accepted; the model keeps indexed colours only
            }
            return;
        }
        Border b = read();
        if (member == L"LineStyle")
            setLong(result, b.lineStyle);
        else if (member == L"Weight")
            setLong(result, b.weight);
        else if (member == L"ColorIndex")
            setLong(result, b.colorIndex);
        else
            setDouble(result, 0);
    }

private:
    template <class F> void each(F fn)
    {
        const Area& a = mArea;
        restyle(*mSheet, a, [&](int r, int c, Style& s) {
            switch (mEdge) {
            case 7:
                if (c == a.col1)
                    fn(s.edges[EdgeLeft]);
                break;
            case 8:
                if (r == a.row1)
                    fn(s.edges[EdgeTop]);
                break;
            case 9:
                if (r == a.row2)
                    fn(s.edges[EdgeBottom]);
                break;
            case 10:
                if (c == a.col2)
                    fn(s.edges[EdgeRight]);
                break;
            case 11:
                if (c < a.col2)
                    fn(s.edges[EdgeRight]);
                break;
            case 12:
                if (r < a.row2)
                    fn(s.edges[EdgeBottom]);
                break;
            default:
                break;
            }
        });
    }
    // A line between two cells belongs to both: the left edge of a cell
    // shows its left neighbour's right border when it has none of its own.
    Border read() const
    {
        int r = mArea.row1, c = mArea.col1;
        int own = 0, nr = r, nc = c, theirs = 0;
        switch (mEdge) {
        case 7:
            own = EdgeLeft, nc = c - 1, theirs = EdgeRight;
            break;
        case 8:
            own = EdgeTop, nr = r - 1, theirs = EdgeBottom;
            break;
        case 9:
            r = mArea.row2;
            own = EdgeBottom, nr = r + 1, nc = c, theirs = EdgeTop;
            break;
        case 10:
            c = mArea.col2;
            own = EdgeRight, nr = r, nc = c + 1, theirs = EdgeLeft;
            break;
        default:
            return Border{};
        }
        const Style& mine = mSheet->style(mSheet->find(r, c));
        if (mine.edges[own].lineStyle != kNone)
            return mine.edges[own];
        const Cell* next = nr >= 1 && nc >= 1 ? mSheet->find(nr, nc) : nullptr;
        const Style& other = mSheet->style(next);
        if (other.edges[theirs].lineStyle != kNone)
            return other.edges[theirs];
        return Border{};
    }

    std::shared_ptr<Sheet> mSheet;
    Area mArea;
    int mEdge;
};

class BordersObj final : public Object {
public:
    BordersObj(std::shared_ptr<Sheet> sheet, Area area) : mSheet(std::move(sheet)), mArea(area) {}

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{L"Item", L"Count"};
        return m;
    }
    void invoke(std::wstring_view member, WORD, const Args& args, VARIANT* result) override
    {
        if (member == L"Count") {
            setLong(result, 6);
            return;
        }
        long edge = args.toLong(0);
        if (edge < 7 || edge > 12)
            refuse(L"unknown border edge");
        setObject(result, new BorderObj(mSheet, mArea, int(edge)));
    }

private:
    std::shared_ptr<Sheet> mSheet;
    Area mArea;
};

// The objects that stand for a part of one chart of a sheet: they name the
// chart by its place in the sheet's list, which charts are only added to.
class ChartPart : public Object {
public:
    ChartPart(std::shared_ptr<Sheet> sheet, std::size_t chart)
        : mSheet(std::move(sheet)), mChart(chart)
    {
    }

protected:
    std::shared_ptr<Sheet> mSheet;
    std::size_t mChart;
};

class CharactersObj final : public ChartPart {
public:
    using ChartPart::ChartPart;

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{L"Text"};
        return m;
    }
    void invoke(std::wstring_view, WORD flags, const Args& args, VARIANT* result) override
    {
        Chart& chart = mSheet->charts.at(mChart);
        if (isPut(flags)) {
            chart.title = args.toText(args.size() - 1);
            chart.hasTitle = true;
        } else {
            setText(result, chart.title);
        }
    }
};

class TitleFontObj final : public ChartPart {
public:
    using ChartPart::ChartPart;

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{L"Name", L"Size", L"Color", L"Bold",
                                                      L"Italic"};
        return m;
    }
    void invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result) override
    {
        Chart& c = mSheet->charts.at(mChart);
        if (isPut(flags)) {
            std::size_t v = args.size() - 1;
            if (member == L"Name")
                c.titleFont = args.toText(v);
            else if (member == L"Size")
                c.titleSize = args.toDouble(v);
            else if (member == L"Color")
                c.titleColor = args.toLong(v) & 0xFFFFFF;
            else if (member == L"Bold")
                c.titleBold = args.toBool(v);
            else
                c.titleItalic = args.toBool(v);
            return;
        }
        if (member == L"Name")
            setText(result, c.titleFont);
        else if (member == L"Size")
            setDouble(result, c.titleSize);
        else if (member == L"Color")
            setDouble(result, double(c.titleColor));
        else if (member == L"Bold")
            setBool(result, c.titleBold);
        else
            setBool(result, c.titleItalic);
    }
};

class ChartTitleObj final : public ChartPart {
public:
    using ChartPart::ChartPart;

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{L"Characters", L"Text", L"Font"};
        return m;
    }
    void invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result) override
    {
        if (member == L"Characters") {
            setObject(result, new CharactersObj(mSheet, mChart));
        } else if (member == L"Font") {
            setObject(result, new TitleFontObj(mSheet, mChart));
        } else if (isPut(flags)) {
            Chart& c = mSheet->charts.at(mChart);
            c.title = args.toText(args.size() - 1);
            c.hasTitle = true;
        } else {
            setText(result, mSheet->charts.at(mChart).title);
        }
    }
};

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

// The range object behind an object argument, null for anything else.
Range* asRange(IDispatch* d);

class ChartObj final : public ChartPart {
public:
    using ChartPart::ChartPart;

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{L"ChartWizard", L"HasTitle", L"ChartTitle",
                                                      L"ChartType", L"SetSourceData"};
        return m;
    }
    void invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result) override;
};

class ChartObjectObj final : public ChartPart {
public:
    using ChartPart::ChartPart;

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{L"Chart", L"Left", L"Top", L"Width",
                                                      L"Height"};
        return m;
    }
    void invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result) override
    {
        Chart& c = mSheet->charts.at(mChart);
        if (member == L"Chart") {
            setObject(result, new ChartObj(mSheet, mChart));
            return;
        }
        double* field = member == L"Left"    ? &c.left
                        : member == L"Top"   ? &c.top
                        : member == L"Width" ? &c.width
                                             : &c.height;
        if (isPut(flags))
            *field = args.toDouble(args.size() - 1);
        else
            setDouble(result, *field);
    }
};

class ChartObjectsObj final : public Object {
public:
    explicit ChartObjectsObj(std::shared_ptr<Sheet> sheet) : mSheet(std::move(sheet)) {}

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{L"Add", L"Count", L"Item"};
        return m;
    }
    void invoke(std::wstring_view member, WORD, const Args& args, VARIANT* result) override
    {
        if (member == L"Count") {
            setLong(result, long(mSheet->charts.size()));
            return;
        }
        if (member == L"Item") {
            long i = args.toLong(0);
            if (i < 1 || std::size_t(i) > mSheet->charts.size())
                refuse(L"no such chart");
            setObject(result, new ChartObjectObj(mSheet, std::size_t(i - 1)));
            return;
        }
        Chart c;
        c.left = args.toDouble(0);
        c.top = args.toDouble(1);
        c.width = args.toDouble(2);
        c.height = args.toDouble(3);
        if (!(c.width > 0 && c.height > 0 && c.left >= 0 && c.top >= 0))
            refuse(L"chart position or size not accepted");
        mSheet->charts.push_back(c);
        setObject(result, new ChartObjectObj(mSheet, mSheet->charts.size() - 1));
    }

private:
    std::shared_ptr<Sheet> mSheet;
};

class Range final : public Object {
public:
    Range(std::shared_ptr<AppState> app, std::shared_ptr<Book> book, std::shared_ptr<Sheet> sheet,
          Area area)
        : mApp(std::move(app)), mBook(std::move(book)), mSheet(std::move(sheet)), mArea(area)
    {
    }
    const std::shared_ptr<Sheet>& sheet() const { return mSheet; }
    const Area& area() const { return mArea; }

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{L"Value",
                                                      L"Value2",
                                                      L"Text",
                                                      L"NumberFormat",
                                                      L"Font",
                                                      L"Interior",
                                                      L"Borders",
                                                      L"BorderAround",
                                                      L"Merge",
                                                      L"UnMerge",
                                                      L"MergeCells",
                                                      L"MergeArea",
                                                      L"Select",
                                                      L"Activate",
                                                      L"Address",
                                                      L"Rows",
                                                      L"Columns",
                                                      L"Count",
                                                      L"Row",
                                                      L"Column",
                                                      L"RowHeight",
                                                      L"ColumnWidth",
                                                      L"EntireColumn",
                                                      L"EntireRow",
                                                      L"AutoFit",
                                                      L"HorizontalAlignment",
                                                      L"VerticalAlignment",
                                                      L"WrapText",
                                                      L"Width",
                                                      L"Height",
                                                      L"Cells",
                                                      L"Item",
                                                      L"ClearContents"};
        return m;
    }
    void invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result) override;

private:
    bool wholeColumns() const { return mArea.row1 == 1 && mArea.row2 == kMaxRows; }
    bool wholeRows() const { return mArea.col1 == 1 && mArea.col2 == kMaxCols; }
    std::size_t cellCount() const
    {
        return std::size_t(mArea.row2 - mArea.row1 + 1) * std::size_t(mArea.col2 - mArea.col1 + 1);
    }
    void requireCells() const { requireCellCount(mArea); }
    template <class F> void eachCell(F fn)
    {
        requireCells();
        for (int r = mArea.row1; r <= mArea.row2; ++r)
            for (int c = mArea.col1; c <= mArea.col2; ++c)
                fn(mSheet->cells.at(r, c));
    }
    const Cell* first() const { return mSheet->find(mArea.row1, mArea.col1); }
    const Style& firstStyle() const { return mSheet->style(first()); }
    Object* sub(Area a) { return newRange(mApp, mBook, mSheet, a); }
    int mCountBy = 0; // 1: a Rows collection, 2: a Columns collection
    void select();
    void merge();
    void unmerge()
    {
        for (const Area& a : mSheet->merges.overlapping(mArea))
            mSheet->merges.remove(a);
    }
    void autoFit();

    std::shared_ptr<AppState> mApp;
    std::shared_ptr<Book> mBook;
    std::shared_ptr<Sheet> mSheet;
    Area mArea;
};

Range* asRange(IDispatch* d)
{
    return d ? dynamic_cast<Range*>(static_cast<Object*>(d)) : nullptr;
}

Object* newRange(std::shared_ptr<AppState> app, std::shared_ptr<Book> book,
                 std::shared_ptr<Sheet> sheet, Area area)
{
    return new Range(std::move(app), std::move(book), std::move(sheet), area);
}

void ChartObj::invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result)
{
    Chart& c = mSheet->charts.at(mChart);
    auto setSource = [&](std::size_t i) {
        Range* r = asRange(args.toObject(i));
        if (!r)
            refuse(L"the chart's source must be a range", DISP_E_TYPEMISMATCH);
        c.sourceSheet = r->sheet()->name;
        c.source = r->area();
        c.hasSource = true;
    };
    if (member == L"ChartWizard") {
        if (args.has(0))
            setSource(0);
        if (args.has(3))
            c.byRows = args.toLong(3) == 1;
        if (args.has(7)) {
            c.title = args.toText(7);
            c.hasTitle = true;
        }
    } else if (member == L"SetSourceData") {
        setSource(0);
        if (args.has(1))
            c.byRows = args.toLong(1) == 1;
    } else if (member == L"HasTitle") {
        if (isPut(flags))
            c.hasTitle = args.toBool(args.size() - 1);
        else
            setBool(result, c.hasTitle);
    } else if (member == L"ChartTitle") {
        if (!c.hasTitle)
            refuse(L"the chart has no title");
        setObject(result, new ChartTitleObj(mSheet, mChart));
    } else if (member == L"ChartType") {
        if (isPut(flags)) {
            long t = args.toLong(args.size() - 1);
            if (!knownChartType(t))
                refuse(L"chart type not supported");
            c.type = int(t);
        } else {
            setLong(result, c.type);
        }
    }
}

void Range::select()
{
    // Selecting part of a merged area selects all of it.
    Area a = mArea;
    for (bool grown = true; grown;) {
        grown = false;
        for (const Area& m : mSheet->merges.overlapping(a)) {
            Area u{std::min(a.row1, m.row1), std::min(a.col1, m.col1), std::max(a.row2, m.row2),
                   std::max(a.col2, m.col2)};
            if (!(u == a)) {
                a = u;
                grown = true;
            }
        }
    }
    mSheet->selection = a;
    mSheet->activeRow = mArea.row1;
    mSheet->activeCol = mArea.col1;
    if (mBook) {
        for (std::size_t i = 0; i < mBook->sheets.size(); ++i)
            if (mBook->sheets[i] == mSheet)
                mBook->activeSheet = int(i);
        if (mApp)
            mApp->activate(mBook);
    }
}

void Range::merge()
{
    // An area stays one area whatever its size: only the cells that hold a
    // value are visited.
    requireChangeable(*mSheet);
    if (cellCount() == 1)
        return;
    // An area that overlaps the new one is taken into it (and the areas
    // that the grown one then meets).
    Area a = mArea;
    for (std::vector<Area> met; !(met = mSheet->merges.overlapping(a)).empty();)
        for (const Area& m : met) {
            a = Area{std::min(a.row1, m.row1), std::min(a.col1, m.col1), std::max(a.row2, m.row2),
                     std::max(a.col2, m.col2)};
            mSheet->merges.remove(m);
        }
    // Only the first cell's value stays, as in the application.
    std::vector<std::pair<int, int>> cleared;
    mSheet->cells.visitFrom(a.row1, a.col1, [&](int r, int c, const Cell& cell) {
        if (r > a.row2)
            return false;
        if (c >= a.col1 && c <= a.col2 && !(r == a.row1 && c == a.col1) &&
            cell.kind != Value::Empty)
            cleared.emplace_back(r, c);
        return true;
    });
    for (auto [r, c] : cleared)
        mSheet->clearValue(*mSheet->cells.find(r, c));
    mSheet->merges.add(a);
}

void Range::autoFit()
{
    requireChangeable(*mSheet);
    if (!wholeColumns() && !wholeRows())
        refuse(L"AutoFit needs whole rows or columns");
    // One pass over the cells of the range, merged ones left out: the widest
    // text of each column, the tallest of each row.
    std::map<int, double> best;
    const bool columns = wholeColumns();
    mSheet->cells.visitFrom(mArea.row1, 1, [&](int r, int c, const Cell& cell) {
        if (r > mArea.row2)
            return false;
        if (c < mArea.col1 || c > mArea.col2 || mSheet->mergeAt(r, c))
            return true;
        std::wstring t = displayText(*mSheet, cell);
        double size = mSheet->styles[cell.style].fontSize;
        if (columns) {
            if (!t.empty()) {
                double& b = best.try_emplace(c, -1.0).first->second;
                b = std::max(b, textWidthChars(t, size));
            }
        } else {
            int lines = 1 + int(std::count(t.begin(), t.end(), L'\n'));
            double& b = best.try_emplace(r, -1.0).first->second;
            b = std::max(b, lines * size * 15.0 / 11.0);
        }
        return true;
    });
    if (columns) {
        for (const auto& [c, width] : best)
            mSheet->setColWidth(c, c, std::min(255.0, std::round((width + 0.71) * 100) / 100));
        return;
    }
    // Rows without a cell of their own go back to the default height.
    for (auto it = mSheet->rows.lower_bound(mArea.row1);
         it != mSheet->rows.end() && it->first <= mArea.row2;)
        if (!best.count(it->first))
            it->second.height = -1, ++it;
        else
            ++it;
    for (const auto& [r, height] : best)
        mSheet->rows[r].height = std::min(409.0, height);
}

void Range::invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result)
{
    const bool put = isPut(flags);
    const std::size_t v = args.size() ? args.size() - 1 : 0;
    if (member == L"Value" || member == L"Value2") {
        if (put) {
            requireChangeable(*mSheet);
            const VARIANT& in = args.putValue();
            requireCellText(in, mArea);
            eachCell([&](Cell& cell) {
                mSheet->setValue(cell,
                                 valueFromVariant(in, mSheet->styles[cell.style].numberFormat));
            });
        } else if (cellCount() == 1) {
            valueToVariant(mSheet->value(mArea.row1, mArea.col1), result);
        } else {
            // Several cells answer with an array, which this application
            // does not hand out.
            refuse(L"the value of several cells is an array");
        }
    } else if (member == L"Text") {
        const Cell* c = first();
        setText(result, c ? displayText(*mSheet, *c) : L"");
    } else if (member == L"NumberFormat") {
        if (put) {
            requireChangeable(*mSheet);
            std::wstring f = args.toText(v);
            if (f.empty())
                f = L"General";
            if (f.size() > 255)
                refuse(L"number format too long");
            restyle(*mSheet, mArea, [&](int, int, Style& s) { s.numberFormat = f; });
        } else {
            setText(result, firstStyle().numberFormat);
        }
    } else if (member == L"Font") {
        setObject(result, new FontObj(mSheet, mArea));
    } else if (member == L"Interior") {
        setObject(result, new InteriorObj(mSheet, mArea));
    } else if (member == L"Borders") {
        if (args.size() > 0) { // Borders(edge)
            long edge = args.toLong(0);
            if (edge < 7 || edge > 12)
                refuse(L"unknown border edge");
            setObject(result, new BorderObj(mSheet, mArea, int(edge)));
        } else {
            setObject(result, new BordersObj(mSheet, mArea));
        }
    } else if (member == L"BorderAround") {
        requireChangeable(*mSheet);
        int style = args.has(0) ? checkedLineStyle(args.toLong(0)) : kContinuous;
        int weight = args.has(1) ? checkedWeight(args.toLong(1)) : kThin;
        int color = args.has(2) ? int(args.toLong(2)) : kAutomatic;
        Border b{style, weight, color};
        if (style == kNone)
            b = Border{};
        // The outline only: the first and last row, then the first and last
        // column between them.
        auto frame = [&](int r, int c, Style& s) {
            if (c == mArea.col1)
                s.edges[EdgeLeft] = b;
            if (c == mArea.col2)
                s.edges[EdgeRight] = b;
            if (r == mArea.row1)
                s.edges[EdgeTop] = b;
            if (r == mArea.row2)
                s.edges[EdgeBottom] = b;
        };
        requireCells();
        const Area& a = mArea;
        restyle(*mSheet, Area{a.row1, a.col1, a.row1, a.col2}, frame);
        if (a.row2 != a.row1)
            restyle(*mSheet, Area{a.row2, a.col1, a.row2, a.col2}, frame);
        if (a.row2 - a.row1 > 1) {
            restyle(*mSheet, Area{a.row1 + 1, a.col1, a.row2 - 1, a.col1}, frame);
            if (a.col2 != a.col1)
                restyle(*mSheet, Area{a.row1 + 1, a.col2, a.row2 - 1, a.col2}, frame);
        }
        setBool(result, true);
    } else if (member == L"Merge") {
        merge();
    } else if (member == L"UnMerge") {
        requireChangeable(*mSheet);
        unmerge();
    } else if (member == L"MergeCells") {
        if (put) {
            if (args.toBool(v)) {
                merge();
            } else {
                requireChangeable(*mSheet);
                unmerge();
            }
            return;
        }
        // True when the range lies in one merged area, false when it
        // touches none, null when it is partly merged.
        const Area* m = mSheet->mergeAt(mArea.row1, mArea.col1);
        bool inside = m && m->contains(mArea.row2, mArea.col2);
        bool touches = mSheet->merges.overlapsAny(mArea);
        if (inside)
            setBool(result, true);
        else if (!touches)
            setBool(result, false);
        else if (result) {
            VariantClear(result);
            result->vt = VT_NULL;
        }
    } else if (member == L"MergeArea") {
        const Area* m = mSheet->mergeAt(mArea.row1, mArea.col1);
        setObject(result, sub(m ? *m : mArea));
    } else if (member == L"Select" || member == L"Activate") {
        select();
        setBool(result, true);
    } else if (member == L"Address") {
        setText(result, areaAddress(mArea));
    } else if (member == L"Rows" || member == L"Columns") {
        setObject(result, sub(mArea));
        // The collections count what they are named for (see Count).
        if (result && result->vt == VT_DISPATCH)
            static_cast<Range*>(static_cast<Object*>(result->pdispVal))->mCountBy =
                member == L"Rows" ? 1 : 2;
    } else if (member == L"Count") {
        long n = mCountBy == 1   ? mArea.row2 - mArea.row1 + 1
                 : mCountBy == 2 ? mArea.col2 - mArea.col1 + 1
                                 : long(std::min<std::size_t>(cellCount(), 0x7FFFFFFF));
        setLong(result, n);
    } else if (member == L"Row") {
        setLong(result, mArea.row1);
    } else if (member == L"Column") {
        setLong(result, mArea.col1);
    } else if (member == L"RowHeight") {
        if (put) {
            requireChangeable(*mSheet);
            double h = args.toDouble(v);
            if (!(h >= 0 && h <= 409))
                refuse(L"row height out of range");
            for (int r = mArea.row1; r <= mArea.row2; ++r)
                mSheet->rows[r].height = h;
        } else {
            setDouble(result, mSheet->rowHeight(mArea.row1));
        }
    } else if (member == L"ColumnWidth") {
        if (put) {
            requireChangeable(*mSheet);
            double w = args.toDouble(v);
            if (!(w >= 0 && w <= 255))
                refuse(L"column width out of range");
            mSheet->setColWidth(mArea.col1, mArea.col2, w);
        } else {
            setDouble(result, mSheet->colWidth(mArea.col1));
        }
    } else if (member == L"EntireColumn") {
        setObject(result, sub(Area{1, mArea.col1, kMaxRows, mArea.col2}));
    } else if (member == L"EntireRow") {
        setObject(result, sub(Area{mArea.row1, 1, mArea.row2, kMaxCols}));
    } else if (member == L"AutoFit") {
        autoFit();
        setBool(result, true);
    } else if (member == L"HorizontalAlignment" || member == L"VerticalAlignment") {
        bool h = member == L"HorizontalAlignment";
        if (put) {
            requireChangeable(*mSheet);
            int a = h ? normalHAlign(args.toLong(v)) : normalVAlign(args.toLong(v));
            restyle(*mSheet, mArea, [&](int, int, Style& s) { (h ? s.hAlign : s.vAlign) = a; });
        } else {
            const Style& s = firstStyle();
            setLong(result, h ? s.hAlign : s.vAlign);
        }
    } else if (member == L"WrapText") {
        if (put) {
            requireChangeable(*mSheet);
            bool w = args.toBool(v);
            restyle(*mSheet, mArea, [&](int, int, Style& s) { s.wrap = w; });
        } else {
            setBool(result, firstStyle().wrap);
        }
    } else if (member == L"Width") {
        double w = 0;
        for (int c = mArea.col1; c <= std::min(mArea.col2, mArea.col1 + 16383); ++c)
            w += columnPoints(mSheet->colWidth(c));
        setDouble(result, w);
    } else if (member == L"Height") {
        double h = 0;
        int last = std::min(mArea.row2, mArea.row1 + 1048575);
        for (int r = mArea.row1; r <= last; ++r)
            h += mSheet->rowHeight(r);
        setDouble(result, h);
    } else if (member == L"Cells" || member == L"Item") {
        if (args.size() == 0) {
            setObject(result, sub(mArea));
            return;
        }
        long r = args.toLong(0);
        long c = args.size() > 1 && args.has(1) ? args.toLong(1) : 1;
        long row = mArea.row1 + r - 1, col = mArea.col1 + c - 1;
        if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols)
            refuse(L"cell outside the sheet");
        setObject(result, sub(Area{int(row), int(col), int(row), int(col)}));
    } else if (member == L"ClearContents") {
        requireChangeable(*mSheet);
        requireCells();
        std::vector<std::pair<int, int>> held;
        mSheet->cells.visitFrom(mArea.row1, mArea.col1, [&](int r, int c, const Cell& cell) {
            if (r > mArea.row2)
                return false;
            if (c >= mArea.col1 && c <= mArea.col2 && cell.kind != Value::Empty)
                held.emplace_back(r, c);
            return true;
        });
        for (auto [r, c] : held)
            mSheet->clearValue(*mSheet->cells.find(r, c));
    }
}

// ---------------------------------------------------------------------------

class Worksheet final : public Object {
public:
    Worksheet(std::shared_ptr<AppState> app, std::shared_ptr<Book> book,
              std::shared_ptr<Sheet> sheet)
        : mApp(std::move(app)), mBook(std::move(book)), mSheet(std::move(sheet))
    {
    }

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{
            L"Name",     L"Index",   L"Range",     L"Cells",           L"Columns",
            L"Rows",     L"Protect", L"Unprotect", L"ProtectContents", L"ChartObjects",
            L"Activate", L"Select",  L"UsedRange"};
        return m;
    }
    void invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result) override
    {
        if (member == L"Name") {
            if (isPut(flags)) {
                if (mBook->structureProtected)
                    refuse(L"The workbook is protected and cannot be changed.");
                std::wstring name = args.toText(args.size() - 1);
                checkSheetName(name);
                mSheet->name = name;
            } else {
                setText(result, mSheet->name);
            }
        } else if (member == L"Index") {
            setLong(result, index());
        } else if (member == L"Range") {
            Area a;
            if (!parseArea(args.toText(0), &a))
                refuse(L"not a range address");
            if (args.has(1)) {
                Area b;
                if (!parseArea(args.toText(1), &b))
                    refuse(L"not a range address");
                a = Area{std::min(a.row1, b.row1), std::min(a.col1, b.col1),
                         std::max(a.row2, b.row2), std::max(a.col2, b.col2)};
            }
            setObject(result, newRange(mApp, mBook, mSheet, a));
        } else if (member == L"Cells") {
            if (args.size() == 0) {
                setObject(result, newRange(mApp, mBook, mSheet, Area{1, 1, kMaxRows, kMaxCols}));
                return;
            }
            long r = args.toLong(0), c = args.toLong(1);
            if (r < 1 || r > kMaxRows || c < 1 || c > kMaxCols)
                refuse(L"cell outside the sheet");
            setObject(result, newRange(mApp, mBook, mSheet, Area{int(r), int(c), int(r), int(c)}));
        } else if (member == L"Columns" || member == L"Rows") {
            Area a{1, 1, kMaxRows, kMaxCols};
            if (args.size() > 0 && args.has(0)) {
                const VARIANT& x = args.at(0);
                if ((x.vt & ~VT_BYREF) == VT_BSTR) {
                    std::wstring text = args.toText(0);
                    if (text.find(L':') == std::wstring::npos)
                        text += L":" + text;
                    if (!parseArea(text, &a))
                        refuse(L"not a column or row address");
                } else {
                    long n = args.toLong(0);
                    if (member == L"Columns" && n >= 1 && n <= kMaxCols)
                        a = Area{1, int(n), kMaxRows, int(n)};
                    else if (member == L"Rows" && n >= 1 && n <= kMaxRows)
                        a = Area{int(n), 1, int(n), kMaxCols};
                    else
                        refuse(L"column or row outside the sheet");
                }
            }
            setObject(result, newRange(mApp, mBook, mSheet, a));
        } else if (member == L"Protect") {
            if (mSheet->isProtected)
                return;
            std::wstring pw = args.has(0) ? args.toText(0) : L"";
            mSheet->isProtected = true;
            mSheet->passwordHash = pw.empty() ? 0 : passwordHash(pw);
        } else if (member == L"Unprotect") {
            std::wstring pw = args.has(0) ? args.toText(0) : L"";
            if (mSheet->isProtected && mSheet->passwordHash &&
                passwordHash(pw) != mSheet->passwordHash)
                refuse(L"The password you supplied is not correct.");
            mSheet->isProtected = false;
            mSheet->passwordHash = 0;
        } else if (member == L"ProtectContents") {
            setBool(result, mSheet->isProtected);
        } else if (member == L"UsedRange") {
            // The cells that hold anything, from the first to the last; the
            // first cell of an empty sheet.
            Area a;
            mSheet->usedArea(&a);
            setObject(result, newRange(mApp, mBook, mSheet, a));
        } else if (member == L"ChartObjects") {
            if (args.size() > 0 && args.has(0)) {
                long i = args.toLong(0);
                if (i < 1 || std::size_t(i) > mSheet->charts.size())
                    refuse(L"no such chart");
                setObject(result, new ChartObjectObj(mSheet, std::size_t(i - 1)));
                return;
            }
            setObject(result, new ChartObjectsObj(mSheet));
        } else { // Activate, Select
            mBook->activeSheet = index() - 1;
            mApp->activate(mBook);
        }
    }

private:
    int index() const
    {
        for (std::size_t i = 0; i < mBook->sheets.size(); ++i)
            if (mBook->sheets[i] == mSheet)
                return int(i + 1);
        refuse(L"the sheet was deleted");
    }
    void checkSheetName(const std::wstring& name) const
    {
        if (name.empty() || name.size() > 31 || name.find_first_of(L":\\/?*[]") != name.npos ||
            name.front() == L'\'' || name.back() == L'\'')
            refuse(L"That name is not valid for a sheet.");
        for (const auto& s : mBook->sheets) {
            if (s == mSheet || s->name.size() != name.size())
                continue;
            bool same = true;
            for (std::size_t i = 0; i < name.size(); ++i)
                if (std::towlower(name[i]) != std::towlower(s->name[i]))
                    same = false;
            if (same)
                refuse(L"That name is already taken.");
        }
    }

    std::shared_ptr<AppState> mApp;
    std::shared_ptr<Book> mBook;
    std::shared_ptr<Sheet> mSheet;
};

class SheetsObj final : public Object {
public:
    SheetsObj(std::shared_ptr<AppState> app, std::shared_ptr<Book> book)
        : mApp(std::move(app)), mBook(std::move(book))
    {
    }

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{L"Item", L"Count", L"Add"};
        return m;
    }
    void invoke(std::wstring_view member, WORD, const Args& args, VARIANT* result) override
    {
        if (member == L"Count") {
            setLong(result, long(mBook->sheets.size()));
        } else if (member == L"Add") {
            if (mBook->structureProtected)
                refuse(L"The workbook is protected and cannot be changed.");
            std::wstring name;
            for (int n = int(mBook->sheets.size()) + 1;; ++n) {
                name = L"Sheet" + std::to_wstring(n);
                bool taken = false;
                for (const auto& s : mBook->sheets)
                    taken = taken || s->name == name;
                if (!taken)
                    break;
            }
            auto s = newSheet(name);
            mBook->sheets.push_back(s);
            mBook->activeSheet = int(mBook->sheets.size() - 1);
            setObject(result, new Worksheet(mApp, mBook, s));
        } else {
            if (args.size() == 0)
                refuse(L"which sheet?", DISP_E_PARAMNOTFOUND);
            const VARIANT& key = args.at(0);
            std::shared_ptr<Sheet> found;
            if ((key.vt & ~VT_BYREF) == VT_BSTR) {
                std::wstring name = args.toText(0);
                for (const auto& s : mBook->sheets)
                    if (s->name == name)
                        found = s;
            } else {
                long i = args.toLong(0);
                if (i >= 1 && std::size_t(i) <= mBook->sheets.size())
                    found = mBook->sheets[std::size_t(i - 1)];
            }
            if (!found)
                refuse(L"Subscript out of range", DISP_E_EXCEPTION);
            setObject(result, new Worksheet(mApp, mBook, found));
        }
    }

private:
    std::shared_ptr<AppState> mApp;
    std::shared_ptr<Book> mBook;
};

class ApplicationObj;

class WorkbookObj final : public Object {
public:
    WorkbookObj(ApplicationObj* appObject, std::shared_ptr<AppState> app,
                std::shared_ptr<Book> book);
    ~WorkbookObj() override;

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{
            L"Sheets",      L"Worksheets",  L"Name",    L"FullName",  L"SaveAs",
            L"Save",        L"Close",       L"Protect", L"Unprotect", L"ProtectStructure",
            L"Application", L"ActiveSheet", L"Activate"};
        return m;
    }
    void invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result) override;

private:
    void saveTo(const std::wstring& path);

    ApplicationObj* mAppObject;
    std::shared_ptr<AppState> mApp;
    std::shared_ptr<Book> mBook;
};

class WorkbooksObj final : public Object {
public:
    WorkbooksObj(ApplicationObj* appObject, std::shared_ptr<AppState> app);
    ~WorkbooksObj() override;

protected:
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{L"Open", L"Add", L"Count", L"Item", L"Close"};
        return m;
    }
    void invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result) override;

private:
    ApplicationObj* mAppObject;
    std::shared_ptr<AppState> mApp;
};

class ApplicationObj final : public Object {
public:
    ApplicationObj() : mApp(std::make_shared<AppState>())
    {
        mApp->window = std::make_unique<MainWindow>();
        mApp->updateWindow();
        allApps().push_back(mApp);
    }
    void start()
    {
        RegisterActiveObject(static_cast<IDispatch*>(this), kSpreadsheetClsid, 0,
                             &mApp->registration);
    }
    void end()
    {
        if (!mApp->running)
            return;
        mApp->running = false;
        mApp->books.clear();
        mApp->activeBook = -1;
        mApp->updateWindow();
        DWORD reg = mApp->registration;
        mApp->registration = 0;
        if (reg)
            RevokeActiveObject(reg, nullptr);
    }
    const std::shared_ptr<AppState>& state() const { return mApp; }

protected:
    ~ApplicationObj() override
    {
        if (mApp->window)
            mApp->window->DestroyWindow();
        mApp->window.reset();
    }
    const std::vector<std::wstring_view>& members() const override
    {
        static const std::vector<std::wstring_view> m{
            L"Workbooks", L"ActiveWorkbook", L"ActiveSheet", L"ActiveCell", L"Selection",
            L"Cells",     L"Range",          L"Visible",     L"Quit",       L"Name",
            L"Sheets",    L"Worksheets",     L"Columns",     L"Rows"};
        return m;
    }
    void invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result) override
    {
        if (!mApp->running)
            refuse(L"The application has ended.", E_UNEXPECTED);
        if (member == L"Workbooks") {
            setObject(result, new WorkbooksObj(this, mApp));
        } else if (member == L"ActiveWorkbook") {
            if (mApp->activeBook < 0) {
                setEmpty(result); // Nothing
                if (result) {
                    result->vt = VT_DISPATCH;
                    result->pdispVal = nullptr;
                }
                return;
            }
            setObject(result,
                      new WorkbookObj(this, mApp, mApp->books[std::size_t(mApp->activeBook)]));
        } else if (member == L"Visible") {
            if (isPut(flags)) {
                mApp->visible = args.toBool(args.size() - 1);
                mApp->updateWindow();
            } else {
                setBool(result, mApp->visible);
            }
        } else if (member == L"Quit") {
            end();
        } else if (member == L"Name") {
            setText(result, L"Excel");
        } else {
            // Everything else works on the active sheet of the active book.
            std::shared_ptr<Sheet> sheet = mApp->activeSheet();
            if (!sheet)
                refuse(L"No workbook is open.");
            std::shared_ptr<Book> book = mApp->books[std::size_t(mApp->activeBook)];
            if (member == L"ActiveSheet" || member == L"Sheets" || member == L"Worksheets") {
                if (member == L"ActiveSheet")
                    setObject(result, new Worksheet(mApp, book, sheet));
                else
                    setObject(result, new SheetsObj(mApp, book));
            } else if (member == L"ActiveCell") {
                setObject(result, newRange(mApp, book, sheet,
                                           Area{sheet->activeRow, sheet->activeCol,
                                                sheet->activeRow, sheet->activeCol}));
            } else if (member == L"Selection") {
                setObject(result, newRange(mApp, book, sheet, sheet->selection));
            } else {
                // Cells, Range, Columns, Rows: as the active sheet's.
                Object* ws = new Worksheet(mApp, book, sheet);
                DISPID id = 0;
                std::wstring copy(member);
                LPOLESTR name = copy.data();
                ws->GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
                std::vector<VARIANT> raw;
                for (std::size_t i = args.size(); i-- > 0;)
                    raw.push_back(args.at(i));
                DISPPARAMS p{raw.data(), nullptr, UINT(raw.size()), 0};
                EXCEPINFO info{};
                HRESULT hr = ws->Invoke(id, IID_NULL, 0, flags, &p, result, &info, nullptr);
                ws->Release();
                std::wstring reason =
                    info.bstrDescription ? std::wstring(info.bstrDescription) : L"";
                SysFreeString(info.bstrSource);
                SysFreeString(info.bstrDescription);
                if (FAILED(hr))
                    refuse(reason, hr);
            }
        }
    }

private:
    std::shared_ptr<AppState> mApp;
    friend class WorkbooksObj;
    friend class WorkbookObj;
};

WorkbookObj::WorkbookObj(ApplicationObj* appObject, std::shared_ptr<AppState> app,
                         std::shared_ptr<Book> book)
    : mAppObject(appObject), mApp(std::move(app)), mBook(std::move(book))
{
    mAppObject->AddRef();
}

WorkbookObj::~WorkbookObj()
{
    mAppObject->Release();
}

void WorkbookObj::saveTo(const std::wstring& requested)
{
    std::wstring path = requested;
    // The workbook is always written as .xlsx (as the host's other workbooks).
    std::wstring lower = path;
    for (wchar_t& ch : lower)
        ch = wchar_t(std::towlower(ch));
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, L".xls") == 0)
        path += L"x";
    else if (!(lower.size() >= 5 && lower.compare(lower.size() - 5, 5, L".xlsx") == 0))
        path += L".xlsx";
    std::wstring error;
    if (!writeXlsx(*mBook, path, &error))
        refuse(error);
    mBook->path = path;
    mBook->name = fileNameOf(path);
    mApp->updateWindow();
}

void WorkbookObj::invoke(std::wstring_view member, WORD flags, const Args& args, VARIANT* result)
{
    if (!mApp->running)
        refuse(L"The application has ended.", E_UNEXPECTED);
    bool open = std::find(mApp->books.begin(), mApp->books.end(), mBook) != mApp->books.end();
    if (!open)
        refuse(L"The workbook is closed.");
    if (member == L"Sheets" || member == L"Worksheets") {
        if (args.size() > 0) {
            Object* sheets = new SheetsObj(mApp, mBook);
            std::wstring name = L"Item";
            LPOLESTR n = name.data();
            DISPID id = 0;
            sheets->GetIDsOfNames(IID_NULL, &n, 1, 0, &id);
            std::vector<VARIANT> raw;
            for (std::size_t i = args.size(); i-- > 0;)
                raw.push_back(args.at(i));
            DISPPARAMS p{raw.data(), nullptr, UINT(raw.size()), 0};
            HRESULT hr =
                sheets->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &p, result, nullptr, nullptr);
            sheets->Release();
            if (FAILED(hr))
                refuse(L"Subscript out of range", hr);
            return;
        }
        setObject(result, new SheetsObj(mApp, mBook));
    } else if (member == L"Name") {
        setText(result, mBook->name);
    } else if (member == L"FullName") {
        setText(result, mBook->path.empty() ? mBook->name : mBook->path);
    } else if (member == L"SaveAs") {
        std::wstring path = args.toText(0);
        if (args.has(1)) {
            long format = args.toLong(1);
            // .xlsx (51), the older workbook codes (56, -4143) saved as .xlsx
            if (format != 51 && format != 56 && format != -4143)
                refuse(L"This file format is not supported.");
        }
        saveTo(path);
    } else if (member == L"Save") {
        saveTo(mBook->path.empty() ? mBook->name + L".xlsx" : mBook->path);
    } else if (member == L"Close") {
        auto& books = mApp->books;
        books.erase(std::remove(books.begin(), books.end(), mBook), books.end());
        mApp->activeBook = books.empty() ? -1 : int(books.size() - 1);
        mApp->updateWindow();
    } else if (member == L"Protect") {
        if (mBook->structureProtected)
            return;
        std::wstring pw = args.has(0) ? args.toText(0) : L"";
        mBook->structureProtected = true;
        mBook->passwordHash = pw.empty() ? 0 : passwordHash(pw);
    } else if (member == L"Unprotect") {
        std::wstring pw = args.has(0) ? args.toText(0) : L"";
        if (mBook->structureProtected && mBook->passwordHash &&
            passwordHash(pw) != mBook->passwordHash)
            refuse(L"The password you supplied is not correct.");
        mBook->structureProtected = false;
        mBook->passwordHash = 0;
    } else if (member == L"ProtectStructure") {
        setBool(result, mBook->structureProtected);
    } else if (member == L"Application") {
        mAppObject->AddRef();
        setObject(result, mAppObject);
    } else if (member == L"ActiveSheet") {
        setObject(result,
                  new Worksheet(mApp, mBook, mBook->sheets[std::size_t(mBook->activeSheet)]));
    } else { // Activate
        mApp->activate(mBook);
    }
    (void)flags;
}

WorkbooksObj::WorkbooksObj(ApplicationObj* appObject, std::shared_ptr<AppState> app)
    : mAppObject(appObject), mApp(std::move(app))
{
    mAppObject->AddRef();
}

WorkbooksObj::~WorkbooksObj()
{
    mAppObject->Release();
}

void WorkbooksObj::invoke(std::wstring_view member, WORD, const Args& args, VARIANT* result)
{
    if (!mApp->running)
        refuse(L"The application has ended.", E_UNEXPECTED);
    auto& books = mApp->books;
    if (member == L"Count") {
        setLong(result, long(books.size()));
    } else if (member == L"Item") {
        long i = args.toLong(0);
        if (i < 1 || std::size_t(i) > books.size())
            refuse(L"Subscript out of range");
        setObject(result, new WorkbookObj(mAppObject, mApp, books[std::size_t(i - 1)]));
    } else if (member == L"Add") {
        auto book = std::make_shared<Book>();
        book->name = L"Book" + std::to_wstring(mApp->nextBookNumber++);
        book->sheets.push_back(newSheet(L"Sheet1"));
        books.push_back(book);
        mApp->activate(book);
        setObject(result, new WorkbookObj(mAppObject, mApp, book));
    } else if (member == L"Open") {
        std::wstring path = args.toText(0);
        // A book that is open already is handed out again.
        for (const auto& b : books)
            if (!b->path.empty() && b->path == path) {
                mApp->activate(b);
                setObject(result, new WorkbookObj(mAppObject, mApp, b));
                return;
            }
        std::wstring error;
        std::shared_ptr<Book> book = readXlsx(path, &error);
        if (!book)
            refuse(error);
        book->path = path;
        book->name = fileNameOf(path);
        books.push_back(book);
        mApp->activate(book);
        setObject(result, new WorkbookObj(mAppObject, mApp, book));
    } else { // Close
        books.clear();
        mApp->activeBook = -1;
        mApp->updateWindow();
    }
}

} // namespace

IUnknown* newSpreadsheetApplication()
{
    auto* app = new (std::nothrow) ApplicationObj();
    if (!app)
        return nullptr;
    app->start();
    return static_cast<IDispatch*>(app);
}

void endSpreadsheetApplications()
{
    // Each application quits through automation and so revokes itself; the
    // table answers with the next one until none runs.
    for (;;) {
        IUnknown* unk = nullptr;
        if (FAILED(GetActiveObject(kSpreadsheetClsid, nullptr, &unk)) || !unk)
            break;
        auto* app = dynamic_cast<ApplicationObj*>(unk);
        if (app)
            app->end();
        unk->Release();
        if (!app)
            break;
    }
    allApps().clear();
}

} // namespace host

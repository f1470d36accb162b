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
#include <span>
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

// A client may hold objects of an application that has quit.
void requireRunning(const AppState& app)
{
    if (!app.running)
        refuse(L"The application has ended.", E_UNEXPECTED);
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

// Protect(password) and Unprotect(password) of a sheet or a workbook: a
// protection holds its first password until the right one takes it off.
void lock(const Args& args, bool& on, unsigned& hash)
{
    if (on)
        return;
    std::wstring pw = args.has(0) ? args.toText(0) : L"";
    on = true;
    hash = pw.empty() ? 0 : passwordHash(pw);
}

void unlock(const Args& args, bool& on, unsigned& hash)
{
    std::wstring pw = args.has(0) ? args.toText(0) : L"";
    if (on && hash && passwordHash(pw) != hash)
        refuse(L"The password you supplied is not correct.");
    on = false;
    hash = 0;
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

class FontObj final : public Members<FontObj> {
public:
    FontObj(std::shared_ptr<Sheet> sheet, Area area) : mSheet(std::move(sheet)), mArea(area) {}
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Name", Access::GetPut, &FontObj::name},
            {L"Size", Access::GetPut, &FontObj::size},
            {L"Color", Access::GetPut, &FontObj::color},
            {L"Bold", Access::GetPut, &FontObj::bold},
            {L"Italic", Access::GetPut, &FontObj::italic},
        };
        return m;
    }

private:
    // A put changes the fonts of every cell of the range; a get reads the
    // first cell's.
    template <class F> void change(F fn)
    {
        requireChangeable(*mSheet);
        restyle(*mSheet, mArea, [&](int, int, Style& s) { fn(s); });
    }
    const Style& first() const { return mSheet->style(mSheet->find(mArea.row1, mArea.col1)); }
    void name(const Call& c)
    {
        if (!c.put())
            return setText(c.result, first().fontName);
        std::wstring name = c.args.toText(c.valueIndex());
        if (name.empty() || name.size() > 31)
            refuse(L"font name not accepted");
        change([&](Style& s) { s.fontName = name; });
    }
    void size(const Call& c)
    {
        if (!c.put())
            return setDouble(c.result, first().fontSize);
        double size = c.args.toDouble(c.valueIndex());
        if (!(size >= 1 && size <= 409))
            refuse(L"font size not accepted");
        change([&](Style& s) { s.fontSize = size; });
    }
    void color(const Call& c)
    {
        if (!c.put())
            return setDouble(c.result, double(first().fontColor));
        long color = c.args.toLong(c.valueIndex()) & 0xFFFFFF;
        change([&](Style& s) { s.fontColor = color; });
    }
    void bold(const Call& c)
    {
        if (!c.put())
            return setBool(c.result, first().bold);
        bool b = c.args.toBool(c.valueIndex());
        change([&](Style& s) { s.bold = b; });
    }
    void italic(const Call& c)
    {
        if (!c.put())
            return setBool(c.result, first().italic);
        bool b = c.args.toBool(c.valueIndex());
        change([&](Style& s) { s.italic = b; });
    }

    std::shared_ptr<Sheet> mSheet;
    Area mArea;
};

class InteriorObj final : public Members<InteriorObj> {
public:
    InteriorObj(std::shared_ptr<Sheet> sheet, Area area) : mSheet(std::move(sheet)), mArea(area) {}
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Color", Access::GetPut, &InteriorObj::color},
            {L"Pattern", Access::GetPut, &InteriorObj::pattern},
        };
        return m;
    }

private:
    const Style& first() const { return mSheet->style(mSheet->find(mArea.row1, mArea.col1)); }
    void color(const Call& c)
    {
        if (!c.put()) {
            long color = first().fillColor;
            return setDouble(c.result, double(color < 0 ? 0xFFFFFF : color));
        }
        requireChangeable(*mSheet);
        long v = c.args.toLong(c.valueIndex());
        restyle(*mSheet, mArea, [&](int, int, Style& s) {
            s.fillColor = v & 0xFFFFFF;
            // A colour given to an unfilled cell fills it, as the
            // application does.
            if (s.pattern == kNone)
                s.pattern = kSolid;
        });
    }
    void pattern(const Call& c)
    {
        if (!c.put())
            return setLong(c.result, first().pattern);
        requireChangeable(*mSheet);
        long v = c.args.toLong(c.valueIndex());
        if (v != kNone && v != kSolid && (v < 1 || v > 18) && v != 4105 /* automatic */)
            refuse(L"unknown fill pattern");
        restyle(*mSheet, mArea, [&](int, int, Style& s) {
            s.pattern = int(v == 4105 ? kSolid : v);
            if (s.fillColor < 0)
                s.fillColor = 0xFFFFFF; // the colour the cell shows
        });
    }

    std::shared_ptr<Sheet> mSheet;
    Area mArea;
};

// One edge (7 left, 8 top, 9 bottom, 10 right, 11 inside vertical, 12
// inside horizontal) of a range.
class BorderObj final : public Members<BorderObj> {
public:
    BorderObj(std::shared_ptr<Sheet> sheet, Area area, int edge)
        : mSheet(std::move(sheet)), mArea(area), mEdge(edge)
    {
    }
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"LineStyle", Access::GetPut, &BorderObj::lineStyle},
            {L"Weight", Access::GetPut, &BorderObj::weight},
            {L"ColorIndex", Access::GetPut, &BorderObj::colorIndex},
            {L"Color", Access::GetPut, &BorderObj::color},
        };
        return m;
    }

private:
    void lineStyle(const Call& c)
    {
        if (!c.put())
            return setLong(c.result, read().lineStyle);
        requireChangeable(*mSheet);
        int style = checkedLineStyle(c.args.toLong(c.valueIndex()));
        each([&](Border& b) { b.lineStyle = style; });
    }
    void weight(const Call& c)
    {
        if (!c.put())
            return setLong(c.result, read().weight);
        requireChangeable(*mSheet);
        int weight = checkedWeight(c.args.toLong(c.valueIndex()));
        each([&](Border& b) {
            b.weight = weight;
            if (b.lineStyle == kNone)
                b.lineStyle = kContinuous;
        });
    }
    void colorIndex(const Call& c)
    {
        if (!c.put())
            return setLong(c.result, read().colorIndex);
        requireChangeable(*mSheet);
        long index = c.args.toLong(c.valueIndex());
        if (index != kAutomatic && index != kNone && (index < 1 || index > 56))
            refuse(L"unknown colour index");
        each([&](Border& b) { b.colorIndex = int(index); });
    }
    void color(const Call& c)
    {
        if (!c.put())
            return setDouble(c.result, 0);
        requireChangeable(*mSheet);
        c.args.toLong(c.valueIndex()); // accepted; the model keeps indexed colours only
    }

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

// The edge an index names, as a new border object; refused for any other.
Object* borderObject(std::shared_ptr<Sheet> sheet, const Area& area, long edge)
{
    if (edge < 7 || edge > 12)
        refuse(L"unknown border edge");
    return new BorderObj(std::move(sheet), area, int(edge));
}

class BordersObj final : public Members<BordersObj> {
public:
    BordersObj(std::shared_ptr<Sheet> sheet, Area area) : mSheet(std::move(sheet)), mArea(area) {}
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Item", Access::Get, &BordersObj::item},
            {L"Count", Access::Get, &BordersObj::count},
        };
        return m;
    }

private:
    void item(const Call& c) { setObject(c.result, borderObject(mSheet, mArea, c.args.toLong(0))); }
    void count(const Call& c) { setLong(c.result, 6); }

    std::shared_ptr<Sheet> mSheet;
    Area mArea;
};

// A chart of a sheet, named by its place in the sheet's list, which charts
// are only added to; the objects that stand for a part of it hold one.
struct ChartRef {
    std::shared_ptr<Sheet> sheet;
    std::size_t index;
    Chart& get() const { return sheet->charts.at(index); }
};

class CharactersObj final : public Members<CharactersObj> {
public:
    explicit CharactersObj(ChartRef chart) : mChart(std::move(chart)) {}
    static std::span<const Member> table()
    {
        static const Member m[] = {{L"Text", Access::GetPut, &CharactersObj::text}};
        return m;
    }

private:
    void text(const Call& c)
    {
        Chart& chart = mChart.get();
        if (!c.put())
            return setText(c.result, chart.title);
        chart.title = c.args.toText(c.valueIndex());
        chart.hasTitle = true;
    }

    ChartRef mChart;
};

class TitleFontObj final : public Members<TitleFontObj> {
public:
    explicit TitleFontObj(ChartRef chart) : mChart(std::move(chart)) {}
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
    void name(const Call& c) { property(c, mChart.get().titleFont); }
    void size(const Call& c) { property(c, mChart.get().titleSize); }
    void color(const Call& c)
    {
        Chart& ch = mChart.get();
        if (!c.put())
            return setDouble(c.result, double(ch.titleColor));
        ch.titleColor = c.args.toLong(c.valueIndex()) & 0xFFFFFF;
    }
    void bold(const Call& c) { property(c, mChart.get().titleBold); }
    void italic(const Call& c) { property(c, mChart.get().titleItalic); }

    ChartRef mChart;
};

class ChartTitleObj final : public Members<ChartTitleObj> {
public:
    explicit ChartTitleObj(ChartRef chart) : mChart(std::move(chart)) {}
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
    void text(const Call& c)
    {
        Chart& chart = mChart.get();
        if (!c.put())
            return setText(c.result, chart.title);
        chart.title = c.args.toText(c.valueIndex());
        chart.hasTitle = true;
    }

    ChartRef mChart;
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

class ChartObj final : public Members<ChartObj> {
public:
    explicit ChartObj(ChartRef chart) : mChart(std::move(chart)) {}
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
    void setSource(const Args& args, std::size_t i);
    void chartWizard(const Call& c)
    {
        Chart& chart = mChart.get();
        if (c.args.has(0))
            setSource(c.args, 0);
        if (c.args.has(3))
            chart.byRows = c.args.toLong(3) == 1;
        if (c.args.has(7)) {
            chart.title = c.args.toText(7);
            chart.hasTitle = true;
        }
    }
    void setSourceData(const Call& c)
    {
        setSource(c.args, 0);
        if (c.args.has(1))
            mChart.get().byRows = c.args.toLong(1) == 1;
    }
    void hasTitle(const Call& c) { property(c, mChart.get().hasTitle); }
    void chartTitle(const Call& c)
    {
        if (!mChart.get().hasTitle)
            refuse(L"the chart has no title");
        setObject(c.result, new ChartTitleObj(mChart));
    }
    void chartType(const Call& c)
    {
        Chart& chart = mChart.get();
        if (!c.put())
            return setLong(c.result, chart.type);
        long t = c.args.toLong(c.valueIndex());
        if (!knownChartType(t))
            refuse(L"chart type not supported");
        chart.type = int(t);
    }

    ChartRef mChart;
};

class ChartObjectObj final : public Members<ChartObjectObj> {
public:
    explicit ChartObjectObj(ChartRef chart) : mChart(std::move(chart)) {}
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
    void left(const Call& c) { property(c, mChart.get().left); }
    void top(const Call& c) { property(c, mChart.get().top); }
    void width(const Call& c) { property(c, mChart.get().width); }
    void height(const Call& c) { property(c, mChart.get().height); }

    ChartRef mChart;
};

// The sheet's i-th chart (from 1), refused for none.
Object* chartObject(const std::shared_ptr<Sheet>& sheet, long i)
{
    if (i < 1 || std::size_t(i) > sheet->charts.size())
        refuse(L"no such chart");
    return new ChartObjectObj(ChartRef{sheet, std::size_t(i - 1)});
}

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
        if (!(chart.width > 0 && chart.height > 0 && chart.left >= 0 && chart.top >= 0))
            refuse(L"chart position or size not accepted");
        mSheet->charts.push_back(chart);
        setObject(c.result, new ChartObjectObj(ChartRef{mSheet, mSheet->charts.size() - 1}));
    }

    std::shared_ptr<Sheet> mSheet;
};

class Range final : public Members<Range> {
public:
    Range(std::shared_ptr<AppState> app, std::shared_ptr<Book> book, std::shared_ptr<Sheet> sheet,
          Area area)
        : mApp(std::move(app)), mBook(std::move(book)), mSheet(std::move(sheet)), mArea(area)
    {
    }
    const std::shared_ptr<Sheet>& sheet() const { return mSheet; }
    const Area& area() const { return mArea; }
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Value", Access::GetPut, &Range::value},
            {L"Value2", Access::GetPut, &Range::value},
            {L"Text", Access::Get, &Range::text},
            {L"NumberFormat", Access::GetPut, &Range::numberFormat},
            {L"Font", Access::Get, &Range::font},
            {L"Interior", Access::Get, &Range::interior},
            {L"Borders", Access::Get, &Range::borders},
            {L"BorderAround", Access::Method, &Range::borderAround},
            {L"Merge", Access::Method, &Range::mergeMember},
            {L"UnMerge", Access::Method, &Range::unmergeMember},
            {L"MergeCells", Access::GetPut, &Range::mergeCells},
            {L"MergeArea", Access::Get, &Range::mergeArea},
            {L"Select", Access::Method, &Range::selectMember},
            {L"Activate", Access::Method, &Range::selectMember},
            {L"Address", Access::Get, &Range::address},
            {L"Rows", Access::Get, &Range::rows},
            {L"Columns", Access::Get, &Range::columns},
            {L"Count", Access::Get, &Range::count},
            {L"Row", Access::Get, &Range::row},
            {L"Column", Access::Get, &Range::column},
            {L"RowHeight", Access::GetPut, &Range::rowHeight},
            {L"ColumnWidth", Access::GetPut, &Range::columnWidth},
            {L"EntireColumn", Access::Get, &Range::entireColumn},
            {L"EntireRow", Access::Get, &Range::entireRow},
            {L"AutoFit", Access::Method, &Range::autoFitMember},
            {L"HorizontalAlignment", Access::GetPut, &Range::horizontalAlignment},
            {L"VerticalAlignment", Access::GetPut, &Range::verticalAlignment},
            {L"WrapText", Access::GetPut, &Range::wrapText},
            {L"Width", Access::Get, &Range::width},
            {L"Height", Access::Get, &Range::height},
            {L"Cells", Access::Get, &Range::cells},
            {L"Item", Access::Get, &Range::cells},
            {L"ClearContents", Access::Method, &Range::clearContents},
        };
        return m;
    }

private:
    bool wholeColumns() const { return mArea.row1 == 1 && mArea.row2 == kMaxRows; }
    bool wholeRows() const { return mArea.col1 == 1 && mArea.col2 == kMaxCols; }
    std::size_t cellCount() const { return mArea.cellCount(); }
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
    void select();
    void merge();
    void unmerge()
    {
        for (const Area& a : mSheet->merges.overlapping(mArea))
            mSheet->merges.remove(a);
    }
    void autoFit();
    // Cells of the range that hold a value, in row-major order.
    std::vector<std::pair<int, int>> heldCells() const;

    void value(const Call& c);
    void text(const Call& c)
    {
        const Cell* cell = first();
        setText(c.result, cell ? displayText(*mSheet, *cell) : L"");
    }
    void numberFormat(const Call& c);
    void font(const Call& c) { setObject(c.result, new FontObj(mSheet, mArea)); }
    void interior(const Call& c) { setObject(c.result, new InteriorObj(mSheet, mArea)); }
    void borders(const Call& c)
    {
        if (c.args.size() > 0) // Borders(edge)
            setObject(c.result, borderObject(mSheet, mArea, c.args.toLong(0)));
        else
            setObject(c.result, new BordersObj(mSheet, mArea));
    }
    void borderAround(const Call& c);
    void mergeMember(const Call&) { merge(); }
    void unmergeMember(const Call&)
    {
        requireChangeable(*mSheet);
        unmerge();
    }
    void mergeCells(const Call& c);
    void mergeArea(const Call& c)
    {
        const Area* m = mSheet->mergeAt(mArea.row1, mArea.col1);
        setObject(c.result, sub(m ? *m : mArea));
    }
    void selectMember(const Call& c)
    {
        select();
        setBool(c.result, true);
    }
    void address(const Call& c) { setText(c.result, areaAddress(mArea)); }
    // The collections count what they are named for (see Count).
    void collection(const Call& c, int countBy)
    {
        auto* r = new Range(mApp, mBook, mSheet, mArea);
        r->mCountBy = countBy;
        setObject(c.result, r);
    }
    void rows(const Call& c) { collection(c, 1); }
    void columns(const Call& c) { collection(c, 2); }
    void count(const Call& c)
    {
        long n = mCountBy == 1   ? mArea.row2 - mArea.row1 + 1
                 : mCountBy == 2 ? mArea.col2 - mArea.col1 + 1
                                 : long(std::min<std::size_t>(cellCount(), 0x7FFFFFFF));
        setLong(c.result, n);
    }
    void row(const Call& c) { setLong(c.result, mArea.row1); }
    void column(const Call& c) { setLong(c.result, mArea.col1); }
    void rowHeight(const Call& c)
    {
        if (!c.put())
            return setDouble(c.result, mSheet->rowHeight(mArea.row1));
        requireChangeable(*mSheet);
        double h = c.args.toDouble(c.valueIndex());
        if (!(h >= 0 && h <= 409))
            refuse(L"row height out of range");
        for (int r = mArea.row1; r <= mArea.row2; ++r)
            mSheet->rows[r].height = h;
    }
    void columnWidth(const Call& c)
    {
        if (!c.put())
            return setDouble(c.result, mSheet->colWidth(mArea.col1));
        requireChangeable(*mSheet);
        double w = c.args.toDouble(c.valueIndex());
        if (!(w >= 0 && w <= 255))
            refuse(L"column width out of range");
        mSheet->setColWidth(mArea.col1, mArea.col2, w);
    }
    void entireColumn(const Call& c)
    {
        setObject(c.result, sub(Area{1, mArea.col1, kMaxRows, mArea.col2}));
    }
    void entireRow(const Call& c)
    {
        setObject(c.result, sub(Area{mArea.row1, 1, mArea.row2, kMaxCols}));
    }
    void autoFitMember(const Call& c)
    {
        autoFit();
        setBool(c.result, true);
    }
    void alignment(const Call& c, bool horizontal)
    {
        if (!c.put()) {
            const Style& s = firstStyle();
            return setLong(c.result, horizontal ? s.hAlign : s.vAlign);
        }
        requireChangeable(*mSheet);
        long given = c.args.toLong(c.valueIndex());
        int a = horizontal ? normalHAlign(given) : normalVAlign(given);
        restyle(*mSheet, mArea,
                [&](int, int, Style& s) { (horizontal ? s.hAlign : s.vAlign) = a; });
    }
    void horizontalAlignment(const Call& c) { alignment(c, true); }
    void verticalAlignment(const Call& c) { alignment(c, false); }
    void wrapText(const Call& c)
    {
        if (!c.put())
            return setBool(c.result, firstStyle().wrap);
        requireChangeable(*mSheet);
        bool w = c.args.toBool(c.valueIndex());
        restyle(*mSheet, mArea, [&](int, int, Style& s) { s.wrap = w; });
    }
    void width(const Call& c)
    {
        double w = 0;
        for (int col = mArea.col1; col <= std::min(mArea.col2, mArea.col1 + 16383); ++col)
            w += columnPoints(mSheet->colWidth(col));
        setDouble(c.result, w);
    }
    void height(const Call& c)
    {
        double h = 0;
        int last = std::min(mArea.row2, mArea.row1 + 1048575);
        for (int r = mArea.row1; r <= last; ++r)
            h += mSheet->rowHeight(r);
        setDouble(c.result, h);
    }
    void cells(const Call& c)
    {
        if (c.args.size() == 0)
            return setObject(c.result, sub(mArea));
        long r = c.args.toLong(0);
        long col = c.args.size() > 1 && c.args.has(1) ? c.args.toLong(1) : 1;
        long row = mArea.row1 + r - 1;
        col = mArea.col1 + col - 1;
        if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols)
            refuse(L"cell outside the sheet");
        setObject(c.result, sub(Area{int(row), int(col), int(row), int(col)}));
    }
    void clearContents(const Call&)
    {
        requireChangeable(*mSheet);
        requireCells();
        for (auto [r, col] : heldCells())
            mSheet->clearValue(*mSheet->cells.find(r, col));
    }

    int mCountBy = 0; // 1: a Rows collection, 2: a Columns collection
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

std::vector<std::pair<int, int>> Range::heldCells() const
{
    std::vector<std::pair<int, int>> held;
    mSheet->cells.visitFrom(mArea.row1, mArea.col1, [&](int r, int c, const Cell& cell) {
        if (r > mArea.row2)
            return false;
        if (c >= mArea.col1 && c <= mArea.col2 && cell.kind != Value::Empty)
            held.emplace_back(r, c);
        return true;
    });
    return held;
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

void Range::value(const Call& c)
{
    if (c.put()) {
        requireChangeable(*mSheet);
        const VARIANT& in = c.value();
        requireCellText(in, mArea);
        eachCell([&](Cell& cell) {
            mSheet->setValue(cell, valueFromVariant(in, mSheet->styles[cell.style].numberFormat));
        });
    } else if (cellCount() == 1) {
        valueToVariant(mSheet->value(mArea.row1, mArea.col1), c.result);
    } else {
        // Several cells answer with an array, which this application does
        // not hand out.
        refuse(L"the value of several cells is an array");
    }
}

void Range::numberFormat(const Call& c)
{
    if (!c.put())
        return setText(c.result, firstStyle().numberFormat);
    requireChangeable(*mSheet);
    std::wstring f = c.args.toText(c.valueIndex());
    if (f.empty())
        f = L"General";
    if (f.size() > 255)
        refuse(L"number format too long");
    restyle(*mSheet, mArea, [&](int, int, Style& s) { s.numberFormat = f; });
}

void Range::borderAround(const Call& c)
{
    requireChangeable(*mSheet);
    const Args& args = c.args;
    int style = args.has(0) ? checkedLineStyle(args.toLong(0)) : kContinuous;
    int weight = args.has(1) ? checkedWeight(args.toLong(1)) : kThin;
    int color = args.has(2) ? int(args.toLong(2)) : kAutomatic;
    Border b{style, weight, color};
    if (style == kNone)
        b = Border{};
    // The outline only: the first and last row, then the first and last
    // column between them.
    auto frame = [&](int r, int col, Style& s) {
        if (col == mArea.col1)
            s.edges[EdgeLeft] = b;
        if (col == mArea.col2)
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
    setBool(c.result, true);
}

void Range::mergeCells(const Call& c)
{
    if (c.put()) {
        if (c.args.toBool(c.valueIndex())) {
            merge();
        } else {
            requireChangeable(*mSheet);
            unmerge();
        }
        return;
    }
    // True when the range lies in one merged area, false when it touches
    // none, null when it is partly merged.
    const Area* m = mSheet->mergeAt(mArea.row1, mArea.col1);
    bool inside = m && m->contains(mArea.row2, mArea.col2);
    bool touches = mSheet->merges.overlapsAny(mArea);
    if (inside) {
        setBool(c.result, true);
    } else if (!touches) {
        setBool(c.result, false);
    } else if (c.result) {
        VariantClear(c.result);
        c.result->vt = VT_NULL;
    }
}

// ---------------------------------------------------------------------------

class Worksheet final : public Members<Worksheet> {
public:
    Worksheet(std::shared_ptr<AppState> app, std::shared_ptr<Book> book,
              std::shared_ptr<Sheet> sheet)
        : mApp(std::move(app)), mBook(std::move(book)), mSheet(std::move(sheet))
    {
    }
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Name", Access::GetPut, &Worksheet::name},
            {L"Index", Access::Get, &Worksheet::indexMember},
            {L"Range", Access::Get, &Worksheet::range},
            {L"Cells", Access::Get, &Worksheet::cells},
            {L"Columns", Access::Get, &Worksheet::columns},
            {L"Rows", Access::Get, &Worksheet::rows},
            {L"Protect", Access::Method, &Worksheet::protect},
            {L"Unprotect", Access::Method, &Worksheet::unprotect},
            {L"ProtectContents", Access::Get, &Worksheet::protectContents},
            {L"ChartObjects", Access::Get, &Worksheet::chartObjects},
            {L"Activate", Access::Method, &Worksheet::activate},
            {L"Select", Access::Method, &Worksheet::activate},
            {L"UsedRange", Access::Get, &Worksheet::usedRange},
        };
        return m;
    }

private:
    Object* range(const Area& a) { return newRange(mApp, mBook, mSheet, a); }
    void name(const Call& c)
    {
        if (!c.put())
            return setText(c.result, mSheet->name);
        if (mBook->structureProtected)
            refuse(L"The workbook is protected and cannot be changed.");
        std::wstring name = c.args.toText(c.valueIndex());
        checkSheetName(name);
        mSheet->name = name;
    }
    void indexMember(const Call& c) { setLong(c.result, index()); }
    void range(const Call& c)
    {
        Area a;
        if (!parseArea(c.args.toText(0), &a))
            refuse(L"not a range address");
        if (c.args.has(1)) {
            Area b;
            if (!parseArea(c.args.toText(1), &b))
                refuse(L"not a range address");
            a = Area{std::min(a.row1, b.row1), std::min(a.col1, b.col1), std::max(a.row2, b.row2),
                     std::max(a.col2, b.col2)};
        }
        setObject(c.result, range(a));
    }
    void cells(const Call& c)
    {
        if (c.args.size() == 0)
            return setObject(c.result, range(Area{1, 1, kMaxRows, kMaxCols}));
        long r = c.args.toLong(0), col = c.args.toLong(1);
        if (r < 1 || r > kMaxRows || col < 1 || col > kMaxCols)
            refuse(L"cell outside the sheet");
        setObject(c.result, range(Area{int(r), int(col), int(r), int(col)}));
    }
    // Columns("B"), Columns("B:D"), Columns(2), and the same of rows; all
    // of them without an argument.
    void lines(const Call& c, bool ofColumns)
    {
        Area a{1, 1, kMaxRows, kMaxCols};
        if (c.args.size() > 0 && c.args.has(0)) {
            const VARIANT& x = c.args.at(0);
            if ((x.vt & ~VT_BYREF) == VT_BSTR) {
                std::wstring text = c.args.toText(0);
                if (text.find(L':') == std::wstring::npos)
                    text += L":" + text;
                if (!parseArea(text, &a))
                    refuse(L"not a column or row address");
            } else {
                long n = c.args.toLong(0);
                if (ofColumns && n >= 1 && n <= kMaxCols)
                    a = Area{1, int(n), kMaxRows, int(n)};
                else if (!ofColumns && n >= 1 && n <= kMaxRows)
                    a = Area{int(n), 1, int(n), kMaxCols};
                else
                    refuse(L"column or row outside the sheet");
            }
        }
        setObject(c.result, range(a));
    }
    void columns(const Call& c) { lines(c, true); }
    void rows(const Call& c) { lines(c, false); }
    void protect(const Call& c) { lock(c.args, mSheet->isProtected, mSheet->passwordHash); }
    void unprotect(const Call& c) { unlock(c.args, mSheet->isProtected, mSheet->passwordHash); }
    void protectContents(const Call& c) { setBool(c.result, mSheet->isProtected); }
    void chartObjects(const Call& c)
    {
        if (c.args.size() > 0 && c.args.has(0))
            return setObject(c.result, chartObject(mSheet, c.args.toLong(0)));
        setObject(c.result, new ChartObjectsObj(mSheet));
    }
    void activate(const Call&)
    {
        mBook->activeSheet = index() - 1;
        mApp->activate(mBook);
    }
    // The cells that hold anything, from the first to the last; the first
    // cell of an empty sheet.
    void usedRange(const Call& c)
    {
        Area a;
        mSheet->usedArea(&a);
        setObject(c.result, range(a));
    }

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

class SheetsObj final : public Members<SheetsObj> {
public:
    SheetsObj(std::shared_ptr<AppState> app, std::shared_ptr<Book> book)
        : mApp(std::move(app)), mBook(std::move(book))
    {
    }
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Item", Access::Get, &SheetsObj::item},
            {L"Count", Access::Get, &SheetsObj::count},
            {L"Add", Access::Method, &SheetsObj::add},
        };
        return m;
    }
    // The sheet an index (from 1) or a name gives; refused for none.
    void item(const Call& c)
    {
        const Args& args = c.args;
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
        setObject(c.result, new Worksheet(mApp, mBook, found));
    }

private:
    void count(const Call& c) { setLong(c.result, long(mBook->sheets.size())); }
    void add(const Call& c)
    {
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
        setObject(c.result, new Worksheet(mApp, mBook, s));
    }

    std::shared_ptr<AppState> mApp;
    std::shared_ptr<Book> mBook;
};

class ApplicationObj;

class WorkbookObj final : public Members<WorkbookObj> {
public:
    WorkbookObj(ApplicationObj* appObject, std::shared_ptr<AppState> app,
                std::shared_ptr<Book> book);
    ~WorkbookObj() override;
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Sheets", Access::Get, &WorkbookObj::sheets},
            {L"Worksheets", Access::Get, &WorkbookObj::sheets},
            {L"Name", Access::Get, &WorkbookObj::name},
            {L"FullName", Access::Get, &WorkbookObj::fullName},
            {L"SaveAs", Access::Method, &WorkbookObj::saveAs},
            {L"Save", Access::Method, &WorkbookObj::save},
            {L"Close", Access::Method, &WorkbookObj::close},
            {L"Protect", Access::Method, &WorkbookObj::protect},
            {L"Unprotect", Access::Method, &WorkbookObj::unprotect},
            {L"ProtectStructure", Access::Get, &WorkbookObj::protectStructure},
            {L"Application", Access::Get, &WorkbookObj::application},
            {L"ActiveSheet", Access::Get, &WorkbookObj::activeSheet},
            {L"Activate", Access::Method, &WorkbookObj::activate},
        };
        return m;
    }
    // Before every member: the application runs and the book is open.
    void enter() const
    {
        requireRunning(*mApp);
        if (std::find(mApp->books.begin(), mApp->books.end(), mBook) == mApp->books.end())
            refuse(L"The workbook is closed.");
    }

private:
    void saveTo(const std::wstring& path);
    void sheets(const Call& c)
    {
        SheetsObj* all = new SheetsObj(mApp, mBook);
        if (c.args.size() == 0)
            return setObject(c.result, all);
        // Sheets(i): the collection's item.
        try {
            all->item(c);
        } catch (...) {
            all->Release();
            throw;
        }
        all->Release();
    }
    void name(const Call& c) { setText(c.result, mBook->name); }
    void fullName(const Call& c)
    {
        setText(c.result, mBook->path.empty() ? mBook->name : mBook->path);
    }
    void saveAs(const Call& c)
    {
        std::wstring path = c.args.toText(0);
        if (c.args.has(1)) {
            long format = c.args.toLong(1);
            // .xlsx (51), the older workbook codes (56, -4143) saved as .xlsx
            if (format != 51 && format != 56 && format != -4143)
                refuse(L"This file format is not supported.");
        }
        saveTo(path);
    }
    void save(const Call&) { saveTo(mBook->path.empty() ? mBook->name + L".xlsx" : mBook->path); }
    void close(const Call&)
    {
        auto& books = mApp->books;
        books.erase(std::remove(books.begin(), books.end(), mBook), books.end());
        mApp->activeBook = books.empty() ? -1 : int(books.size() - 1);
        mApp->updateWindow();
    }
    void protect(const Call& c) { lock(c.args, mBook->structureProtected, mBook->passwordHash); }
    void unprotect(const Call& c)
    {
        unlock(c.args, mBook->structureProtected, mBook->passwordHash);
    }
    void protectStructure(const Call& c) { setBool(c.result, mBook->structureProtected); }
    void application(const Call& c);
    void activeSheet(const Call& c)
    {
        setObject(c.result,
                  new Worksheet(mApp, mBook, mBook->sheets[std::size_t(mBook->activeSheet)]));
    }
    void activate(const Call&) { mApp->activate(mBook); }

    ApplicationObj* mAppObject;
    std::shared_ptr<AppState> mApp;
    std::shared_ptr<Book> mBook;
};

class WorkbooksObj final : public Members<WorkbooksObj> {
public:
    WorkbooksObj(ApplicationObj* appObject, std::shared_ptr<AppState> app);
    ~WorkbooksObj() override;
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Open", Access::Method, &WorkbooksObj::open},
            {L"Add", Access::Method, &WorkbooksObj::add},
            {L"Count", Access::Get, &WorkbooksObj::count},
            {L"Item", Access::Get, &WorkbooksObj::item},
            {L"Close", Access::Method, &WorkbooksObj::close},
        };
        return m;
    }
    void enter() const { requireRunning(*mApp); }

private:
    void open(const Call& c);
    void add(const Call& c);
    void count(const Call& c) { setLong(c.result, long(mApp->books.size())); }
    void item(const Call& c);
    void close(const Call&)
    {
        mApp->books.clear();
        mApp->activeBook = -1;
        mApp->updateWindow();
    }

    ApplicationObj* mAppObject;
    std::shared_ptr<AppState> mApp;
};

class ApplicationObj final : public Members<ApplicationObj> {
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
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Workbooks", Access::Get, &ApplicationObj::workbooks},
            {L"ActiveWorkbook", Access::Get, &ApplicationObj::activeWorkbook},
            {L"ActiveSheet", Access::Get, &ApplicationObj::activeSheet},
            {L"ActiveCell", Access::Get, &ApplicationObj::activeCell},
            {L"Selection", Access::Get, &ApplicationObj::selection},
            {L"Cells", Access::Get, &ApplicationObj::cells},
            {L"Range", Access::Get, &ApplicationObj::range},
            {L"Visible", Access::GetPut, &ApplicationObj::visible},
            {L"Quit", Access::Method, &ApplicationObj::quit},
            {L"Name", Access::Get, &ApplicationObj::name},
            {L"Sheets", Access::Get, &ApplicationObj::sheets},
            {L"Worksheets", Access::Get, &ApplicationObj::sheets},
            {L"Columns", Access::Get, &ApplicationObj::columns},
            {L"Rows", Access::Get, &ApplicationObj::rows},
        };
        return m;
    }
    void enter() const { requireRunning(*mApp); }

protected:
    ~ApplicationObj() override
    {
        if (mApp->window)
            mApp->window->DestroyWindow();
        mApp->window.reset();
    }

private:
    void workbooks(const Call& c) { setObject(c.result, new WorkbooksObj(this, mApp)); }
    void activeWorkbook(const Call& c)
    {
        if (mApp->activeBook < 0) {
            setEmpty(c.result); // Nothing
            if (c.result) {
                c.result->vt = VT_DISPATCH;
                c.result->pdispVal = nullptr;
            }
            return;
        }
        setObject(c.result,
                  new WorkbookObj(this, mApp, mApp->books[std::size_t(mApp->activeBook)]));
    }
    void visible(const Call& c)
    {
        if (!c.put())
            return setBool(c.result, mApp->visible);
        mApp->visible = c.args.toBool(c.valueIndex());
        mApp->updateWindow();
    }
    void quit(const Call&) { end(); }
    void name(const Call& c) { setText(c.result, L"Excel"); }
    // The rest works on the active sheet of the active book.
    std::shared_ptr<Sheet> sheetInUse(std::shared_ptr<Book>* book) const
    {
        std::shared_ptr<Sheet> sheet = mApp->activeSheet();
        if (!sheet)
            refuse(L"No workbook is open.");
        *book = mApp->books[std::size_t(mApp->activeBook)];
        return sheet;
    }
    void activeSheet(const Call& c)
    {
        std::shared_ptr<Book> book;
        std::shared_ptr<Sheet> sheet = sheetInUse(&book);
        setObject(c.result, new Worksheet(mApp, book, sheet));
    }
    void sheets(const Call& c)
    {
        std::shared_ptr<Book> book;
        sheetInUse(&book);
        setObject(c.result, new SheetsObj(mApp, book));
    }
    void activeCell(const Call& c)
    {
        std::shared_ptr<Book> book;
        std::shared_ptr<Sheet> sheet = sheetInUse(&book);
        setObject(c.result, newRange(mApp, book, sheet,
                                     Area{sheet->activeRow, sheet->activeCol, sheet->activeRow,
                                          sheet->activeCol}));
    }
    void selection(const Call& c)
    {
        std::shared_ptr<Book> book;
        std::shared_ptr<Sheet> sheet = sheetInUse(&book);
        setObject(c.result, newRange(mApp, book, sheet, sheet->selection));
    }
    // Cells, Range, Columns, Rows: the active sheet's member of that name.
    void ofActiveSheet(const Call& c, const wchar_t* member);
    void cells(const Call& c) { ofActiveSheet(c, L"Cells"); }
    void range(const Call& c) { ofActiveSheet(c, L"Range"); }
    void columns(const Call& c) { ofActiveSheet(c, L"Columns"); }
    void rows(const Call& c) { ofActiveSheet(c, L"Rows"); }

    std::shared_ptr<AppState> mApp;
    friend class WorkbooksObj;
    friend class WorkbookObj;
};

void ApplicationObj::ofActiveSheet(const Call& c, const wchar_t* member)
{
    std::shared_ptr<Book> book;
    std::shared_ptr<Sheet> sheet = sheetInUse(&book);
    Object* ws = new Worksheet(mApp, book, sheet);
    DISPID id = 0;
    std::wstring copy(member);
    LPOLESTR name = copy.data();
    ws->GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
    std::vector<VARIANT> raw;
    for (std::size_t i = c.args.size(); i-- > 0;)
        raw.push_back(c.args.at(i));
    DISPPARAMS p{raw.data(), nullptr, UINT(raw.size()), 0};
    EXCEPINFO info{};
    HRESULT hr = ws->Invoke(id, IID_NULL, 0, c.flags, &p, c.result, &info, nullptr);
    ws->Release();
    std::wstring reason = info.bstrDescription ? std::wstring(info.bstrDescription) : L"";
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    if (FAILED(hr))
        refuse(reason, hr);
}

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

void WorkbookObj::application(const Call& c)
{
    mAppObject->AddRef();
    setObject(c.result, mAppObject);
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

void WorkbooksObj::item(const Call& c)
{
    auto& books = mApp->books;
    long i = c.args.toLong(0);
    if (i < 1 || std::size_t(i) > books.size())
        refuse(L"Subscript out of range");
    setObject(c.result, new WorkbookObj(mAppObject, mApp, books[std::size_t(i - 1)]));
}

void WorkbooksObj::add(const Call& c)
{
    auto book = std::make_shared<Book>();
    book->name = L"Book" + std::to_wstring(mApp->nextBookNumber++);
    book->sheets.push_back(newSheet(L"Sheet1"));
    mApp->books.push_back(book);
    mApp->activate(book);
    setObject(c.result, new WorkbookObj(mAppObject, mApp, book));
}

void WorkbooksObj::open(const Call& c)
{
    auto& books = mApp->books;
    std::wstring path = c.args.toText(0);
    // A book that is open already is handed out again.
    for (const auto& b : books)
        if (!b->path.empty() && b->path == path) {
            mApp->activate(b);
            setObject(c.result, new WorkbookObj(mAppObject, mApp, b));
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
    setObject(c.result, new WorkbookObj(mAppObject, mApp, book));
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

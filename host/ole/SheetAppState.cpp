// SheetAppState.cpp - the in-process spreadsheet application's list of
// running applications and the rules its objects keep before a change.
#include "SheetAppState.h"

#include "HostFormat.h"

namespace host::sheetapp {

using namespace host::ole;
using namespace host::sheet;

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

std::shared_ptr<Sheet> newSheet(const std::wstring& name)
{
    auto s = std::make_shared<Sheet>();
    s->name = name;
    return s;
}

} // namespace host::sheetapp

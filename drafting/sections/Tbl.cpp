// Tbl.cpp - the quantity table model: its lists, their extents, the built-in
// calculation items and the built-in table.
//
// The lists hold owned raw records because the section code and the Excel
// exchange reach them directly; every operation keeps each count equal to
// its list's length, also when memory runs out half way.
#include "CTbl.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#include "TblPrivate.h"

namespace {

// GetNoByFlag searches for the flag, and GetAreaNames lists only items whose flag is not negative.
// The nameless entry with flag -1 is therefore never listed, yet it holds position 11 so that the
// item after it stays at 12.
struct BuiltInItem {
    int flag;
    const wchar_t* name;
};

// The order is part of the contract: a variable number is a list position,
// so the built-in table's variable 6 is the cut and 12 the fill area.
constexpr BuiltInItem kBuiltInItems[] = {
    {3, L"(+)지반-수평"},
    {4, L"(-)지반-수평"},
    {5, L"(+)지반-양끝"},
    {6, L"(-)지반-양끝"},
    {1005, L"지반-왼쪽고"},
    {1006, L"지반-오른쪽고"},
    {1, L"절토"},
    {1001, L"지반-수평고"},
    {1002, L"지반-양끝고"},
    {1003, L"지반-수평고차"},
    {1004, L"지반-양끝고차"},
    {-1, L""},
    {2, L"성토"},
    {1007, L"계획-왼쪽고"},
    {1008, L"계획-오른쪽고"},
};

// Two columns (labels 0..7, values 7..14) of five rows 1.6 high, in the
// order the lines have always been added.
constexpr double kBuiltInLines[22][4] = {
    {0, -1.6, 7, -1.6},  {7, 0, 7, -1.6},      {0, -3.2, 7, -3.2},  {7, -1.6, 7, -3.2},
    {0, -4.8, 7, -4.8},  {7, -3.2, 7, -4.8},   {0, -6.4, 7, -6.4},  {7, -4.8, 7, -6.4},
    {0, -8, 7, -8},      {7, -6.4, 7, -8},     {7, -1.6, 14, -1.6}, {14, 0, 14, -1.6},
    {7, -3.2, 14, -3.2}, {14, -1.6, 14, -3.2}, {7, -4.8, 14, -4.8}, {14, -3.2, 14, -4.8},
    {7, -6.4, 14, -6.4}, {14, -4.8, 14, -6.4}, {7, -8, 14, -8},     {14, -6.4, 14, -8},
    {0, 0, 14, 0},       {0, 0, 0, -8},
};

// varNo is -1 for a plain label. Otherwise it repeats the digits after the "$" of the text, so the
// two have to be changed together.
struct BuiltInText {
    const wchar_t* text;
    int varNo;
    double x, y;
};

constexpr BuiltInText kBuiltInTexts[] = {
    {L"스테이션", -1, 1.24136, -1.2394},    {L"지반고", -1, 1.24133, -2.92433},
    {L"계획고", -1, 1.24133, -4.53705},     {L"절토", -1, 1.24133, -6.1257},
    {L"성토", -1, 1.24133, -7.76248},       {L"$91_(No.156+3.123)", 91, 7.37365, -1.26175},
    {L"$95_지반고", 95, 7.37363, -2.86632}, {L"$96_계획고", 96, 7.37363, -4.37392},
    {L"$6_토사", 6, 7.37363, -5.9993},      {L"$12_노체", 12, 7.37363, -7.64823},
};

// Deletes the records as well as emptying the list, so a pointer taken from the list earlier is
// dangling afterwards.
template <class T> void freeAll(std::vector<T*>& list, int& count)
{
    for (T* p : list)
        delete p;
    list.clear();
    count = 0;
}

// Appends an owned copy; the list and its count stay equal when either
// allocation fails.
template <class T> void appendCopy(std::vector<T*>& list, int& count, const T& value)
{
    // The unique_ptr owns the copy until the list holds it, so a push_back that throws frees the
    // record instead of leaking it.
    auto record = std::make_unique<T>(value);
    list.push_back(record.get());
    // Ownership passes to the list only here, after push_back has succeeded; released earlier, the
    // record would be lost on a throw.
    record.release();
    count = static_cast<int>(list.size());
}

} // namespace

namespace tbl {

const wchar_t kDefaultCalcName[] = L"기본계산항목";

// Cuts text that does not fit and always terminates the field: with capacity 4, "abcdef" becomes
// "abc". The capacity must be at least 1, since 0 would wrap around in the subtraction.
void copyField(wchar_t* field, std::size_t capacity, std::wstring_view text)
{
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::wmemcpy(field, text.data(), n);
    field[n] = L'\0';
}

} // namespace tbl

CTbl::~CTbl()
{
    clearAll();
}

CTbl::CTbl(const CTbl& other)
{
    // The destructor does not run for an object whose constructor throws, so the records copied so
    // far have to be freed here before the exception goes on.
    try {
        copyFrom(other);
    } catch (...) {
        clearAll();
        throw;
    }
}

CTbl& CTbl::operator=(const CTbl& other)
{
    if (this != &other) {
        // The copy is complete before anything of this table changes, so a failed allocation
        // leaves it as it was. After the swap the old records belong to the local copy and go with
        // it.
        CTbl copy(other);
        swapWith(copy);
    }
    return *this;
}

// Exchanges the list buffers, not the records, so nothing is allocated and record pointers stay
// valid but belong to the other table. A member added to the class has to be added here and in
// copyFrom, or assignment would lose it.
void CTbl::swapWith(CTbl& other) noexcept
{
    std::swap(NAreaNames, other.NAreaNames);
    AreaNames.swap(other.AreaNames);
    std::swap(NLines, other.NLines);
    Lines.swap(other.Lines);
    std::swap(NTexts, other.NTexts);
    Texts.swap(other.Texts);
    std::swap(NTmpStr, other.NTmpStr);
    TmpStrList.swap(other.TmpStrList);
    std::swap(StaInterval, other.StaInterval);
    std::swap(MinX, other.MinX);
    std::swap(MinY, other.MinY);
    std::swap(MaxX, other.MaxX);
    std::swap(MaxY, other.MaxY);
    std::swap(CalcName, other.CalcName);
    std::swap(Align, other.Align);
    std::swap(StaForm, other.StaForm);
    std::swap(Scale, other.Scale);
    std::swap(YFactor, other.YFactor);
    std::swap(TextScale, other.TextScale);
    std::swap(TextSize, other.TextSize);
    std::swap(DrawMinX, other.DrawMinX);
    std::swap(DrawMinY, other.DrawMinY);
    std::swap(DrawMaxX, other.DrawMaxX);
    std::swap(DrawMaxY, other.DrawMaxY);
    std::swap(ZeroMode, other.ZeroMode);
    std::swap(ZeroText, other.ZeroText);
}

// A deep copy that the caller owns, or null when copying throws.
CTbl* CTbl::Clone() const
{
    try {
        return new CTbl(*this);
    } catch (...) {
        return nullptr;
    }
}

// Appends to the lists, so they must be empty on entry. Lines and texts bypass AddALine and
// AddAText: their fields arrive exactly as stored, and the extents are copied, not worked out
// again.
void CTbl::copyFrom(const CTbl& other)
{
    AreaNames.reserve(other.AreaNames.size());
    for (const CTblAreaName* p : other.AreaNames)
        appendCopy(AreaNames, NAreaNames, *p);
    Lines.reserve(other.Lines.size());
    for (const DP4* p : other.Lines)
        appendCopy(Lines, NLines, *p);
    Texts.reserve(other.Texts.size());
    for (const CTblTxt* p : other.Texts)
        appendCopy(Texts, NTexts, *p);
    TmpStrList = other.TmpStrList;
    NTmpStr = static_cast<int>(TmpStrList.size());
    StaInterval = other.StaInterval;
    MinX = other.MinX;
    MinY = other.MinY;
    MaxX = other.MaxX;
    MaxY = other.MaxY;
    std::wmemcpy(CalcName, other.CalcName, std::size(CalcName));
    std::wmemcpy(Align, other.Align, std::size(Align));
    StaForm = other.StaForm;
    Scale = other.Scale;
    YFactor = other.YFactor;
    TextScale = other.TextScale;
    TextSize = other.TextSize;
    DrawMinX = other.DrawMinX;
    DrawMinY = other.DrawMinY;
    DrawMaxX = other.DrawMaxX;
    DrawMaxY = other.DrawMaxY;
    ZeroMode = other.ZeroMode;
    std::wmemcpy(ZeroText, other.ZeroText, std::size(ZeroText));
}

void CTbl::clearAll()
{
    ClearTblAreaNames();
    ClearTblLine();
    ClearTblTexts();
    ClearTmpStrList();
}

void CTbl::ClearTblAreaNames()
{
    freeAll(AreaNames, NAreaNames);
}

// The extents keep their old values here; the next AddALine finds the list empty and starts them
// anew.
void CTbl::ClearTblLine()
{
    freeAll(Lines, NLines);
}

void CTbl::ClearTblTexts()
{
    freeAll(Texts, NTexts);
}

void CTbl::ClearTmpStrList()
{
    TmpStrList.clear();
    NTmpStr = 0;
}

void CTbl::AddALine(DP4 line)
{
    // Has to be read before the append, after which the list is no longer empty.
    const bool first = Lines.empty();
    line.tag = -1;
    line.ref = 0;
    try {
        appendCopy(Lines, NLines, line);
    } catch (const std::bad_alloc&) {
        // A line that could not be stored must not widen the extents. The unchanged NLines is the
        // only sign of the failure, and SetTableInfo checks it.
        return;
    }
    // The first line replaces whatever extents were there. For (0, -1.6, 7, -1.6) both x limits
    // start at 0 and the step below moves MaxX to 7; the whole built-in table ends at 0 to 14 by
    // -8 to 0.
    if (first) {
        MinX = MaxX = line.first;
        MinY = MaxY = line.second;
    }
    MinX = std::min({MinX, line.first, line.third});
    MaxX = std::max({MaxX, line.first, line.third});
    MinY = std::min({MinY, line.second, line.fourth});
    MaxY = std::max({MaxY, line.second, line.fourth});
}

void CTbl::AddAText(CTblTxt text)
{
    // 999 and every negative number are stored as -1, so a text without a variable has a single
    // value to test for.
    if (text.VarNo == 999 || text.VarNo < 0)
        text.VarNo = -1;
    try {
        appendCopy(Texts, NTexts, text);
    } catch (const std::bad_alloc&) {
    }
}

// Replaces the item list. When memory runs out the items added so far stay, and each No still
// equals its list position.
void CTbl::GetDefaultCalcName()
{
    ClearTblAreaNames();
    tbl::copyField(CalcName, std::size(CalcName), tbl::kDefaultCalcName);
    try {
        int position = 0;
        for (const BuiltInItem& b : kBuiltInItems) {
            CTblAreaName item;
            item.No = position++;
            item.Flag = b.flag;
            tbl::copyField(item.Name, std::size(item.Name), b.name);
            appendCopy(AreaNames, NAreaNames, item);
        }
    } catch (const std::bad_alloc&) {
    }
}

// Returns the list position of the first item with this flag, not its No, and -1 when there is
// none. In the built-in list flag 2 gives 12.
int CTbl::GetNoByFlag(int flag) const
{
    for (std::size_t i = 0; i < AreaNames.size(); ++i)
        if (AreaNames[i]->Flag == flag)
            return static_cast<int>(i);
    return -1;
}

// Skipping negative flags shifts the later names: the built-in item at position 12 is string 11,
// so an index into TmpStrList is not a variable number. GetTblNames fills the same list, so each
// call discards the other's result.
int CTbl::GetAreaNames()
{
    ClearTmpStrList();
    try {
        for (const CTblAreaName* item : AreaNames)
            if (item->Flag >= 0)
                TmpStrList.emplace_back(item->Name);
    } catch (const std::bad_alloc&) {
    }
    // Set after the catch, so the count also matches a list cut short by lack of memory.
    NTmpStr = static_cast<int>(TmpStrList.size());
    return NTmpStr;
}

// Collects the texts beginning with "$", five in the built-in table; an empty text starts with its
// terminator and is passed over.
int CTbl::GetTblNames()
{
    ClearTmpStrList();
    try {
        for (const CTblTxt* text : Texts)
            if (text->Text[0] == L'$')
                TmpStrList.emplace_back(text->Text);
    } catch (const std::bad_alloc&) {
    }
    NTmpStr = static_cast<int>(TmpStrList.size());
    return NTmpStr;
}

// Replaces lines, texts and CalcName but leaves AreaNames alone. Variables 6 and 12 of the
// built-in texts count on the order that GetDefaultCalcName sets up.
void CTbl::SetTableInfo()
{
    ClearTblLine();
    ClearTblTexts();
    tbl::copyField(CalcName, std::size(CalcName), tbl::kDefaultCalcName);
    for (const auto& l : kBuiltInLines) {
        // AddALine returns nothing, so an unchanged count is how a failed append shows.
        const int before = NLines;
        AddALine(DP4(l[0], l[1], l[2], l[3]));
        if (NLines == before)
            return; // memory ran out: what was built stays
    }
    for (const BuiltInText& b : kBuiltInTexts) {
        CTblTxt text;
        tbl::copyField(text.Style, std::size(text.Style), L"Standard");
        tbl::copyField(text.Text, std::size(text.Text), b.text);
        text.Height = 0.7;
        text.HMode = 0;
        text.VMode = 0;
        text.Extra = 0;
        text.Decimals = 3;
        text.VarNo = b.varNo;
        text.X = b.x;
        text.Y = b.y;
        const int before = NTexts;
        AddAText(text);
        if (NTexts == before)
            return;
    }
}

CTbl* CreateCTbl()
{
    return new (std::nothrow) CTbl();
}

void DeleteCTbl(CTbl* table)
{
    delete table;
}

// AddAText stores its own copy, so a text created here still has to be deleted by its caller after
// being added.
CTblTxt* CreateCTblTxt()
{
    return new (std::nothrow) CTblTxt();
}

void DeleteCTblTxt(CTblTxt* text)
{
    delete text;
}

CTblInfo* CreateCTblInfo()
{
    return new (std::nothrow) CTblInfo();
}

void DeleteCTblInfo(CTblInfo* info)
{
    delete info;
}

CTblAreaName* CreateCTblAreaName()
{
    return new (std::nothrow) CTblAreaName();
}

// Meant for items from CreateCTblAreaName. One that sits in a table's AreaNames is deleted by that
// table and would be freed twice.
void DeleteCTblAreaName(CTblAreaName* item)
{
    delete item;
}

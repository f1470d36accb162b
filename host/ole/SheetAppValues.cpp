// SheetAppValues.cpp - addresses, values, alignments and shown text of the
// in-process spreadsheet application.
#include "SheetAppValues.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "HostFormat.h"
#include "HostTextMetrics.h"

namespace host::sheetapp {

using namespace host::ole;
using namespace host::sheet;

// Translates between the forms a client uses and those the sheet model stores: address text to and
// from areas, variants to and from cell values, alignment and border numbers to checked constants.
// The functions keep no state between calls. A number outside the accepted sets, or a variant that
// does not convert, is refused here before it can be stored. Fitting columns uses two of them in
// turn: displayText() gives the shown text and textWidthChars() its width.
std::wstring fileNameOf(const std::wstring& path)
{
    std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring cellAddress(int r, int c)
{
    return L"$" + columnLetters(c) + L"$" + std::to_wstring(r);
}

std::wstring areaAddress(const Area& a)
{
    // The order of the tests decides the form: one cell gives $B$2, whole columns $A:$C, whole
    // rows $3:$5. A whole sheet meets both later tests and is written as columns.
    if (a.row1 == a.row2 && a.col1 == a.col2)
        return cellAddress(a.row1, a.col1);
    if (a.row1 == 1 && a.row2 == kMaxRows)
        return L"$" + columnLetters(a.col1) + L":$" + columnLetters(a.col2);
    if (a.col1 == 1 && a.col2 == kMaxCols)
        return L"$" + std::to_wstring(a.row1) + L":$" + std::to_wstring(a.row2);
    return cellAddress(a.row1, a.col1) + L":" + cellAddress(a.row2, a.col2);
}

// "A1", "$A$1:$B$3", "A:C", "3:5"; false for anything else.
bool parseArea(const std::wstring& text, Area* area)
{
    std::string s;
    for (wchar_t ch : text) {
        if (std::iswspace(ch))
            continue;
        // Tested before the narrowing cast below, which would otherwise turn some wide characters
        // into plain letters, such as U+0141 into A.
        if (std::uint32_t(ch) >= 0x80)
            return false; // no address holds it
        s += char(ch);
    }
    std::size_t colon = s.find(':');
    // Without a colon both corners read the same text, so A1 becomes an area of one cell.
    std::string_view a = s, b = s;
    if (colon != std::string::npos) {
        a = std::string_view(s).substr(0, colon);
        b = std::string_view(s).substr(colon + 1);
    }
    int r1, c1, r2, c2;
    if (!parseCorner(a, &r1, &c1) || !parseCorner(b, &r2, &c2))
        return false;
    // A corner has 0 for the part it lacks. C:A gives columns 3 and 1 with no rows, so the rows
    // become 1 to kMaxRows and the columns are sorted into 1 to 3. A:3 fits neither pattern and
    // fails, leaving the caller's area as it was.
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

// Values and styles.

Value valueFromVariant(const VARIANT& in, const std::wstring& numberFormat)
{
    Value v;
    VARIANT x;
    VariantInit(&x);
    // VT_BYREF is masked off only to pick the case; the conversions below get the original variant
    // and follow the reference themselves.
    switch (in.vt & ~VT_BYREF) {
    case VT_EMPTY:
    case VT_NULL:
        return v;
    case VT_BOOL:
        VariantChangeType(&x, &in, 0, VT_BOOL);
        v.kind = Value::Boolean;
        // A variant's true is -1, while a cell stores 1.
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
        // Text that converts to a number is stored as one: 12 given as text becomes the number 12,
        // but stays text under the format @.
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
    // Two numberings are accepted, the short one from 1 to 8 and the constants themselves, so that
    // the model stores a single form of each.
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
    // The short numbers differ from the horizontal ones: 3 is bottom here and centre there.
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
    // The last line has no newline after it, so it is compared here. Advances are fractions of the
    // font size: a line of 5.25 at 12 points is 63 points, 84 pixels and so 12 characters.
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
        // Only the zeros directly after the first dot are counted, so 0.00 shows 2.5 as 2.50.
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
        // The converted string belongs to t, so it is copied into s before t is cleared.
        VariantClear(&t);
        return s;
    }
    case Value::Empty:
        break;
    }
    return {};
}

} // namespace host::sheetapp

// Prompts.cpp - parsing of typed answers and the prompt functions of the
// editor (zcedGetPoint and its companions, zcutPrintf).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iostream>
#include <limits>

#include "HostFormat.h"
#include "host/Editor.h"
#include "host/SysVars.h"

namespace host {

// ---------------------------------------------------------------------------
// Text helpers.
std::wstring trimmed(std::wstring_view s)
{
    std::size_t a = s.find_first_not_of(L" \t\r\n");
    // Blank text has no character to keep, so it gives an empty string, which the prompts below
    // take as Enter.
    if (a == std::wstring_view::npos)
        return {};
    std::size_t b = s.find_last_not_of(L" \t\r\n");
    // Both indices are inclusive, hence the + 1: for "  ab " a is 2 and b is 3, which gives two
    // characters.
    return std::wstring(s.substr(a, b - a + 1));
}

// Compares one character at a time after towupper, so case folding follows the C locale. Checking
// the sizes first keeps b[i] in range.
bool equalsNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i]))
            return false;
    return true;
}

std::wstring upperCase(std::wstring_view s)
{
    std::wstring out(s);
    for (wchar_t& c : out)
        c = wchar_t(std::towupper(c));
    return out;
}

std::optional<double> parseReal(std::wstring_view text)
{
    std::wstring t = trimmed(text);
    if (t.empty())
        return std::nullopt;
    // Only plain decimal notation: no hexadecimal, infinities or NaN.
    for (wchar_t c : t)
        if (!(std::iswdigit(c) || c == L'.' || c == L'-' || c == L'+' || c == L'e' || c == L'E'))
            return std::nullopt;
    wchar_t* end = nullptr;
    errno = 0;
    double v = std::wcstod(t.c_str(), &end);
    // The whole text must be one finite number: "1.2.3" stops at the second dot and leaves a tail,
    // and "1e999" overflows to infinity. Both are refused.
    if (!end || *end != 0 || end == t.c_str() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long long> parseInteger(std::wstring_view text)
{
    std::wstring t = trimmed(text);
    if (t.empty())
        return std::nullopt;
    // i is where the digits start, past an optional sign; a sign with nothing after it is refused
    // next.
    std::size_t i = (t[0] == L'-' || t[0] == L'+') ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    for (std::size_t k = i; k < t.size(); ++k)
        if (!std::iswdigit(t[k]))
            return std::nullopt;
    // A long long holds any 18-digit number, so wcstoll cannot overflow here. Leading zeros count
    // towards the 18 as well.
    if (t.size() - i > 18)
        return std::nullopt;
    return std::wcstoll(t.c_str(), nullptr, 10);
}

namespace {

// Half a unit of the last digit a number was typed with: "12.34" is known
// to 0.005, "12" to 0.5, "1.25e3" to 5. The text is one parseReal reads.
double halfUnitOf(std::wstring_view number)
{
    const std::wstring t = trimmed(number);
    const std::size_t e = t.find_first_of(L"eE");
    // Without an exponent e is npos, and substr then takes the whole text.
    const std::wstring_view mantissa = std::wstring_view(t).substr(0, e);
    const std::size_t dot = mantissa.find(L'.');
    // For "12.34" the mantissa has 5 characters and the dot is at 2, so decimals is 5 - 2 - 1 = 2.
    const long decimals = dot == std::wstring_view::npos ? 0 : long(mantissa.size() - dot - 1);
    // A finite number's exponent is small; the clamp only keeps pow finite.
    const long exponent =
        e == std::wstring::npos
            ? 0
            : std::clamp(std::wcstol(t.c_str() + e + 1, nullptr, 10), -400L, 400L);
    // For "1.5e-2" the exponent is -2 and there is 1 decimal, so the result is 0.5 * 10^-3 =
    // 0.0005.
    return 0.5 * std::pow(10.0, double(exponent - decimals));
}

} // namespace

// Reads "x,y", "x,y,z" or "distance<angle", each optionally after "@", which makes it an offset
// from lastPoint. knownTo may be null; it is written only when a point is returned, so a caller's
// starting value survives text that is no point.
std::optional<ZcGePoint3d> parsePoint(std::wstring_view text, const ZcGePoint3d& lastPoint,
                                      double* knownTo)
{
    std::wstring t = trimmed(text);
    if (t.empty())
        return std::nullopt;
    bool relative = t[0] == L'@';
    ZcGePoint3d base = relative ? lastPoint : ZcGePoint3d();
    if (relative) {
        // Trimming again allows blanks after "@". trimmed builds its own string before t is
        // replaced, so the view into t stays valid while it is read.
        t = trimmed(std::wstring_view(t).substr(1));
        if (t.empty()) {
            if (knownTo)
                *knownTo = 0.0;
            return lastPoint;
        }
    }
    // A "<" settles the form: both sides must then be plain numbers, so "1,2<45" is refused, not
    // read as coordinates.
    std::size_t lt = t.find(L'<');
    if (lt != std::wstring::npos) {
        const std::wstring_view dText = std::wstring_view(t).substr(0, lt);
        const std::wstring_view aText = std::wstring_view(t).substr(lt + 1);
        std::optional<double> d = parseReal(dText);
        std::optional<double> a = parseReal(aText);
        if (!d || !a)
            return std::nullopt;
        // Angles are typed in degrees and run from the X axis towards Y: "@10<90" from 5,5 gives
        // 5,15. The height stays that of the base.
        double rad = *a * M_PI / 180.0;
        // Along the direction the distance's last digit, across it the
        // angle's, turned into a length at that distance.
        if (knownTo)
            *knownTo =
                std::min(halfUnitOf(dText), std::fabs(*d) * halfUnitOf(aText) * M_PI / 180.0);
        return ZcGePoint3d(base.x + *d * std::cos(rad), base.y + *d * std::sin(rad), base.z);
    }
    std::vector<double> parts;
    double finest = std::numeric_limits<double>::infinity();
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = t.find(L',', start);
        // At the last part comma is npos, and the huge count that results is cut by substr to the
        // rest of the text.
        const std::wstring_view part = std::wstring_view(t).substr(start, comma - start);
        // An empty part does not parse, so "1,,2" and "1,2," are refused as a whole.
        std::optional<double> v = parseReal(part);
        if (!v)
            return std::nullopt;
        // The plan coordinates tell how closely the point was typed; the
        // finer of the two, since trailing zeros are usually left off
        // ("5310.25,3240.5" is typed to the centimetre).
        if (parts.size() < 2)
            finest = std::min(finest, halfUnitOf(part));
        parts.push_back(*v);
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    // A lone number is no point. getNumberImpl can therefore try parseReal first and parsePoint
    // after it without the two readings competing.
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    if (knownTo)
        *knownTo = finest;
    // A height left out adds nothing to the base: "@1,2" keeps the last point's z.
    return ZcGePoint3d(base.x + parts[0], base.y + parts[1],
                       base.z + (parts.size() == 3 ? parts[2] : 0.0));
}

namespace {
// The number of decimals for display: the drawing's luprec held within 0 to 8, or 4 when there is
// no editor or no database.
int currentLuprec()
{
    Editor* ed = currentEditor();
    ZcDbDatabase* db = ed ? ed->db() : nullptr;
    int p = db ? db->luprec() : 4;
    return p < 0 ? 0 : p > 8 ? 8 : p;
}
} // namespace

std::wstring formatLinear(double v)
{
    // At four decimals -0.00001 comes out as "-0.0000", which the next step turns into "0.0000";
    // "-0.0001" has another digit and keeps its sign.
    std::wstring s = hostFormat(L"%.*f", currentLuprec(), v);
    // "-0.0000" reads as a different value to a person; show it as zero.
    if (s.size() > 1 && s[0] == L'-' && s.find_first_not_of(L"-0.") == std::wstring::npos)
        s.erase(0, 1);
    return s;
}

// The result has a form parsePoint reads back, but rounded to the display precision, so it is no
// exact copy of the point.
std::wstring formatPoint(const ZcGePoint3d& p, bool threeD)
{
    std::wstring s = formatLinear(p.x) + L"," + formatLinear(p.y);
    if (threeD)
        s += L"," + formatLinear(p.z);
    return s;
}

// ---------------------------------------------------------------------------
namespace {

const wchar_t* orEmpty(const wchar_t* s)
{
    return s ? s : L"";
}

ZcGePoint3d lastPointOf(Editor& ed)
{
    DocumentState* d = ed.doc();
    return d ? d->lastPoint : ZcGePoint3d();
}

// The point kept here is what "@" refers to in later answers. Without a document nothing is
// stored.
void setLastPoint(Editor& ed, const ZcGePoint3d& p)
{
    if (DocumentState* d = ed.doc())
        d->lastPoint = p;
}

// What every prompt does with typed text before its own reading: Enter and
// keywords. Nothing when the prompt reads the text itself; else its result,
// or nothing inside to ask again.
std::optional<std::optional<int>> commonText(Editor& ed, const InitGet& ig, const std::wstring& t)
{
    if (t.empty()) {
        // With RSG_NONULL Enter is refused with an empty message and the prompt repeats; otherwise
        // it ends the prompt with RTNONE.
        const bool refused = (ig.flags & RSG_NONULL) != 0;
        if (refused)
            ed.refuseAnswer({});
        // Both branches fill the outer optional, which tells the caller that the text has been
        // dealt with. An empty inner one means ask again.
        return refused ? std::optional<int>() : std::optional<int>(RTNONE);
    }
    // Keywords are matched before the caller tries a number or a point, so a text that could be
    // either counts as the keyword.
    if (std::optional<std::wstring> kw = ig.keywords.match(t)) {
        // RTKWORD carries no text itself: the caller fetches the matched keyword from lastInput,
        // as zcedGetInput does.
        ed.setLastInput(*kw);
        return std::optional<int>(RTKWORD);
    }
    return std::nullopt;
}

// Text the prompt could not read: any text with RSG_OTHER, else a message
// and the prompt asks again.
std::optional<int> otherText(Editor& ed, const InitGet& ig, const std::wstring& t,
                             const wchar_t* message)
{
    if (ig.flags & RSG_OTHER) {
        ed.setLastInput(t);
        return RTKWORD;
    }
    ed.refuseAnswer(message);
    return std::nullopt;
}

// Refuses the value with its own message, so a caller that gets false only has to return nothing
// to ask again. Zero passes RSG_NONEG; only RSG_NOZERO stops it.
bool checkNumber(Editor& ed, const InitGet& ig, double v)
{
    if ((ig.flags & RSG_NOZERO) && v == 0.0) {
        ed.refuseAnswer(L"\nValue must be nonzero.");
        return false;
    }
    if ((ig.flags & RSG_NONEG) && v < 0.0) {
        ed.refuseAnswer(L"\nValue must be positive.");
        return false;
    }
    return true;
}

// Asks until the handler gives a result (it returns nothing to ask again);
// a cancel or the end of the input ends the prompt with RTCAN.
template <class Handler> int promptLoop(const wchar_t* prompt, Handler handle)
{
    Editor* ed = currentEditor();
    if (!ed)
        return RTERROR;
    // Taken once before the loop, so the same flags and keywords hold each time the question is
    // repeated after a refused answer.
    InitGet ig = ed->takeInitGet();
    for (;;) {
        Reply r = ed->ask(orEmpty(prompt));
        if (r.kind == Reply::Kind::Cancel)
            return RTCAN;
        if (std::optional<int> rc = handle(*ed, ig, r))
            return *rc;
    }
}

// result and the last point change only when a point is accepted; on Enter, a keyword or a cancel
// the caller's array keeps its values.
int getPointImpl(const wchar_t* prompt, ads_point result)
{
    if (!result)
        return RTERROR;
    auto accept = [&](Editor& ed, const ZcGePoint3d& p) {
        result[0] = p.x;
        result[1] = p.y;
        result[2] = p.z;
        setLastPoint(ed, p);
        return RTNORM;
    };
    return promptLoop(prompt,
                      [&](Editor& ed, const InitGet& ig, const Reply& r) -> std::optional<int> {
                          if (r.kind == Reply::Kind::Token) {
                              if (r.token.kind == Token::Kind::Point)
                                  return accept(ed, r.token.point);
                              // A token has no typed text to hand back, so RSG_OTHER does not
                              // apply and a token of another kind is refused.
                              ed.refuseAnswer(L"\nInvalid point.");
                              return std::nullopt;
                          }
                          std::wstring t = trimmed(r.text);
                          if (auto common = commonText(ed, ig, t))
                              return *common;
                          // The last point is read afresh for each answer, as the base for text
                          // that starts with "@".
                          if (std::optional<ZcGePoint3d> p = parsePoint(t, lastPointOf(ed)))
                              return accept(ed, *p);
                          return otherText(ed, ig, t, L"\nInvalid point.");
                      });
}

enum class NumberKind { Dist, Angle, Real };

// Shared by the distance, angle and real prompts. An answer ends up either as a number, used
// directly, or as a point, measured from base or, without one, from the first of two points.
// result is written only together with RTNORM.
int getNumberImpl(NumberKind kind, const double* base, const wchar_t* prompt, double* result)
{
    if (!result)
        return RTERROR;
    const wchar_t* bad = kind == NumberKind::Dist ? L"\nRequires numeric distance or two points."
                         : kind == NumberKind::Angle
                             ? L"\nRequires valid numeric angle or second point."
                             : L"\nRequires numeric value.";
    return promptLoop(
        prompt, [&](Editor& ed, const InitGet& ig, const Reply& r) -> std::optional<int> {
            std::optional<double> number;
            std::optional<ZcGePoint3d> point;
            std::wstring t;
            if (r.kind == Reply::Kind::Token) {
                if (r.token.kind == Token::Kind::Real)
                    number = r.token.real;
                else if (r.token.kind == Token::Kind::Int)
                    number = double(r.token.integer);
                else if (r.token.kind == Token::Kind::Point && kind != NumberKind::Real)
                    point = r.token.point;
            } else {
                t = trimmed(r.text);
                if (auto common = commonText(ed, ig, t))
                    return *common;
                // The number is tried first: "5" is a distance as it stands, while "3,4" fails on
                // its comma and goes on to parsePoint.
                number = parseReal(t);
                if (!number && kind != NumberKind::Real)
                    point = parsePoint(t, lastPointOf(ed));
            }
            if (number) {
                // Angles are given in degrees and returned in radians, from a token as from typed
                // text: 90 becomes about 1.5708. checkNumber sees the converted value.
                double v = kind == NumberKind::Angle ? *number * M_PI / 180.0 : *number;
                if (!checkNumber(ed, ig, v))
                    return std::nullopt;
                *result = v;
                return RTNORM;
            }
            if (point) {
                ZcGePoint3d from;
                if (base) {
                    from = ZcGePoint3d(base[0], base[1], base[2]);
                } else {
                    // With no base the point just given is the start, and a nested prompt asks for
                    // the end.
                    from = *point;
                    ads_point second;
                    int rc = getPointImpl(L"\nSpecify second point: ", second);
                    // Enter at the second point is passed on as RTNONE; any other outcome without
                    // a point, a keyword included, ends the outer prompt with RTCAN.
                    if (rc != RTNORM)
                        return rc == RTNONE ? RTNONE : RTCAN;
                    point = ZcGePoint3d(second[0], second[1], second[2]);
                }
                ZcGeVector3d d = *point - from;
                double v;
                if (kind == NumberKind::Dist) {
                    // From 0,0,0 to 3,4,12 this is 5 with RSG_2D and 13 without it.
                    v = (ig.flags & RSG_2D) ? std::hypot(d.x, d.y) : d.length();
                } else {
                    // atan2 gives -pi to pi; adding a full turn to negative values brings the
                    // angle into 0 to 2 pi. Straight down, -pi/2, becomes 3 pi/2. Heights play no
                    // part.
                    v = std::atan2(d.y, d.x);
                    if (v < 0)
                        v += 2 * M_PI;
                }
                // Two equal points give a distance of zero, which RSG_NOZERO refuses; the whole
                // question is then asked again from its start.
                if (!checkNumber(ed, ig, v))
                    return std::nullopt;
                // An answer given as a point also becomes the last point; a plain number leaves it
                // alone.
                setLastPoint(ed, *point);
                *result = v;
                return RTNORM;
            }
            // For a token t is still empty, so otherText would have nothing to return under
            // RSG_OTHER; the token is refused directly.
            if (r.kind == Reply::Kind::Token) {
                ed.refuseAnswer(bad);
                return std::nullopt;
            }
            return otherText(ed, ig, t, bad);
        });
}

// size counts characters including the closing zero. Longer text is cut without notice: "WINDOW"
// into a buffer of 4 becomes "WIN".
void copyOut(const std::wstring& text, wchar_t* out, std::size_t size)
{
    if (!out || size == 0)
        return;
    std::size_t n = std::min(text.size(), size - 1);
    std::wmemcpy(out, text.data(), n);
    out[n] = 0;
}

} // namespace

// ---------------------------------------------------------------------------
// The prompts of the host's own commands.
int askPoint(const wchar_t* prompt, ZcGePoint3d& point, const ZcGePoint3d* base, int flags,
             const wchar_t* keywords, std::wstring* keyword)
{
    // Must come directly before the prompt, since the next prompt to run takes these settings.
    zcedInitGet(flags, keywords);
    ads_point b{0, 0, 0}, r{0, 0, 0};
    if (base) {
        b[0] = base->x;
        b[1] = base->y;
        b[2] = base->z;
    }
    int rc = zcedGetPoint(base ? b : nullptr, prompt, r);
    // point keeps the caller's value unless a point was given, so a default may be set beforehand.
    if (rc == RTNORM)
        point = ZcGePoint3d(r[0], r[1], r[2]);
    // RTKWORD comes only from a prompt that had an editor, so currentEditor() is not null here.
    if (rc == RTKWORD && keyword)
        *keyword = currentEditor()->lastInput();
    return rc;
}

int askReal(const wchar_t* prompt, double& value, int flags, const wchar_t* keywords,
            std::wstring* keyword)
{
    zcedInitGet(flags, keywords);
    // value is handed straight through: getNumberImpl leaves it alone unless it returns RTNORM.
    int rc = zcedGetReal(prompt, &value);
    if (rc == RTKWORD && keyword)
        *keyword = currentEditor()->lastInput();
    return rc;
}

int askDist(const wchar_t* prompt, double& value, const ZcGePoint3d* base, int flags,
            const wchar_t* keywords, std::wstring* keyword)
{
    zcedInitGet(flags, keywords);
    ads_point b{0, 0, 0};
    if (base) {
        b[0] = base->x;
        b[1] = base->y;
        b[2] = base->z;
    }
    // A null base is passed on as null, which lets the user show the distance with two points.
    int rc = zcedGetDist(base ? b : nullptr, prompt, &value);
    if (rc == RTKWORD && keyword)
        *keyword = currentEditor()->lastInput();
    return rc;
}

int askKeyword(const wchar_t* prompt, const wchar_t* keywords, std::wstring& keyword, int flags)
{
    zcedInitGet(flags, keywords);
    wchar_t buf[512];
    int rc = zcedGetKword(prompt, buf, 512);
    // Unlike the other prompts, zcedGetKword reports a keyword as RTNORM and puts it in the
    // buffer, so RTKWORD is not looked for.
    if (rc == RTNORM)
        keyword = buf;
    return rc;
}

int askString(const wchar_t* prompt, std::wstring& text)
{
    Editor* ed = currentEditor();
    if (!ed)
        return RTERROR;
    // The result is dropped on purpose: a string prompt uses no flags or keywords, but settings
    // left waiting would otherwise reach a later prompt.
    ed->takeInitGet();
    Reply r = ed->ask(prompt);
    if (r.kind == Reply::Kind::Cancel)
        return RTCAN;
    // The text is neither trimmed nor matched against keywords, and a bare Enter gives an empty
    // string with RTNORM, not RTNONE.
    text = r.kind == Reply::Kind::Token ? r.token.display() : r.text;
    return RTNORM;
}

} // namespace host

// ---------------------------------------------------------------------------
using namespace host;

int zcutPrintf(const wchar_t* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::wstring text = hostFormatV(format, ap);
    va_end(ap);
    // Without an editor the text still goes out, as UTF-8 on standard output, flushed at once.
    if (Editor* ed = currentEditor())
        ed->ui().print(text);
    else
        std::cout << wideToUtf8(text) << std::flush;
    return RTNORM;
}

void hostRefuseAnswer(const wchar_t* message)
{
    if (Editor* ed = currentEditor())
        ed->refuseAnswer(orEmpty(message));
    else
        std::cout << wideToUtf8(orEmpty(message)) << std::flush;
}

// Unlike zcutPrintf it has no fallback: without an editor nothing is written and the caller gets
// RTERROR.
int zcedPrompt(const wchar_t* text)
{
    if (Editor* ed = currentEditor()) {
        ed->ui().print(orEmpty(text));
        return RTNORM;
    }
    return RTERROR;
}

// Only stores the settings; the next prompt collects them with takeInitGet, even one that has no
// use for them.
int zcedInitGet(int val, const wchar_t* keywordList)
{
    Editor* ed = currentEditor();
    if (!ed)
        return RTERROR;
    ed->setInitGet(val, keywordList);
    return RTNORM;
}

// The base point draws the rubber band on a screen; here it only decides
// what the coordinate pane shows while the prompt waits.
static int getPointFromBase(const ads_point base, const wchar_t* prompt, ads_point result)
{
    Editor* ed = currentEditor();
    if (ed && base)
        ed->setRubberBase(ZcGePoint3d(base[0], base[1], base[2]));
    const int rc = getPointImpl(prompt, result);
    // Cleared whatever the outcome, so the base does not linger into a prompt that has none.
    if (ed)
        ed->setRubberBase(std::nullopt);
    return rc;
}
int zcedGetPoint(const ads_point base, const wchar_t* prompt, ads_point result)
{
    return getPointFromBase(base, prompt, result);
}
// Behaves exactly as zcedGetPoint; the base does not limit which corner may be given.
int zcedGetCorner(const ads_point base, const wchar_t* prompt, ads_point result)
{
    return getPointFromBase(base, prompt, result);
}

int zcedGetDist(const ads_point basePt, const wchar_t* prompt, ads_real* result)
{
    return getNumberImpl(NumberKind::Dist, basePt, prompt, result);
}

int zcedGetAngle(const ads_point basePt, const wchar_t* prompt, ads_real* result)
{
    return getNumberImpl(NumberKind::Angle, basePt, prompt, result);
}

// Measures as zcedGetAngle does, from the X axis and in radians.
int zcedGetOrient(const ads_point basePt, const wchar_t* prompt, ads_real* result)
{
    return getNumberImpl(NumberKind::Angle, basePt, prompt, result);
}

// With the Real kind a point is never accepted, so no base is needed.
int zcedGetReal(const wchar_t* prompt, ads_real* result)
{
    return getNumberImpl(NumberKind::Real, nullptr, prompt, result);
}

int zcedGetInt(const wchar_t* prompt, int* result)
{
    if (!result)
        return RTERROR;
    return promptLoop(prompt,
                      [&](Editor& ed, const InitGet& ig, const Reply& r) -> std::optional<int> {
                          std::optional<long long> n;
                          std::wstring t;
                          if (r.kind == Reply::Kind::Token) {
                              // A real token with a whole value passes, 5.0 as 5, while 5.5 is
                              // refused. Typed text is stricter: parseInteger takes digits only,
                              // so "5.0" is no integer.
                              if (r.token.kind == Token::Kind::Int)
                                  n = r.token.integer;
                              else if (r.token.kind == Token::Kind::Real &&
                                       r.token.real == std::floor(r.token.real))
                                  n = (long long)r.token.real;
                          } else {
                              t = trimmed(r.text);
                              if (auto common = commonText(ed, ig, t))
                                  return *common;
                              n = parseInteger(t);
                          }
                          // The range is that of a 16-bit integer. A number outside it is asked
                          // for again even with RSG_OTHER, because it was readable as an integer.
                          if (n && (*n < -32768 || *n > 32767)) {
                              ed.refuseAnswer(L"\nRequires an integer between -32768 and 32767.");
                              return std::nullopt;
                          }
                          if (n) {
                              if (!checkNumber(ed, ig, double(*n)))
                                  return std::nullopt;
                              *result = int(*n);
                              return RTNORM;
                          }
                          if (r.kind == Reply::Kind::Token) {
                              ed.refuseAnswer(L"\nRequires an integer value.");
                              return std::nullopt;
                          }
                          return otherText(ed, ig, t, L"\nRequires an integer value.");
                      });
}

// The first argument is ignored, so blanks in the answer are kept whatever its value. result is
// left alone on a cancel.
int zcedGetString(int, const wchar_t* prompt, wchar_t* result, std::size_t bufLen)
{
    Editor* ed = currentEditor();
    if (!ed || !result || bufLen == 0)
        return RTERROR;
    std::wstring text;
    int rc = askString(orEmpty(prompt), text);
    if (rc == RTNORM)
        copyOut(text, result, bufLen);
    return rc;
}

// Handles Enter and keywords itself instead of through commonText, because the keyword goes into
// result and the return code is RTNORM, not RTKWORD.
int zcedGetKword(const wchar_t* prompt, wchar_t* result, std::size_t bufLen)
{
    if (!result || bufLen == 0)
        return RTERROR;
    return promptLoop(
        prompt, [&](Editor& ed, const InitGet& ig, const Reply& r) -> std::optional<int> {
            std::wstring t = trimmed(r.kind == Reply::Kind::Token ? r.token.display() : r.text);
            if (t.empty()) {
                if (ig.flags & RSG_NONULL) {
                    ed.refuseAnswer({});
                    return std::nullopt;
                }
                // On Enter result becomes an empty string, so no earlier content is mistaken for a
                // keyword.
                copyOut(L"", result, bufLen);
                return RTNONE;
            }
            std::optional<std::wstring> kw = ig.keywords.match(t);
            // With RSG_OTHER text that matches no keyword is returned as typed, apart from the
            // trimming, and the caller has to tell the two apart.
            if (!kw && (ig.flags & RSG_OTHER))
                kw = t;
            if (!kw) {
                ed.refuseAnswer(L"\nInvalid option keyword.");
                return std::nullopt;
            }
            // lastInput holds the full text even where copyOut has to shorten it for the buffer.
            ed.setLastInput(*kw);
            copyOut(*kw, result, bufLen);
            return RTNORM;
        });
}

// Meant to follow a prompt that returned RTKWORD: it copies out the keyword or free text that
// prompt stored. Reading does not clear it, so a second call gives the same text until another is
// stored.
int zcedGetInput(wchar_t* result, std::size_t bufLen)
{
    Editor* ed = currentEditor();
    if (!ed || !result || bufLen == 0)
        return RTERROR;
    copyOut(ed->lastInput(), result, bufLen);
    return RTNORM;
}

int zcedGetFunCode()
{
    return RTERROR;
}

// ReaderKit.cpp - the shared parts of the instrument and collector readers
// (see ReaderKit.h).
#include "ReaderKit.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "CatchReport.h"
#include "HostPath.h"
#include "HostText.h"
#include "HostTextFile.h"
#include "HostWindow.h"
#include "PointFileFrame.h"
#include "Trigo2W.h"
#include "ZcEd.h"

namespace site::kit {

// ---- Text ---------------------------------------------------------------------

std::string_view column(std::string_view line, std::size_t a, std::size_t b)
{
    if (a == 0 || b < a || a > line.size())
        return {};
    return line.substr(a - 1, b - a + 1);
}

std::string_view columnFrom(std::string_view line, std::size_t a)
{
    if (a == 0 || a > line.size())
        return {};
    return line.substr(a - 1);
}

std::string_view trim(std::string_view text)
{
    const std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return {};
    const std::size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

bool isBlank(std::string_view text)
{
    return trim(text).empty();
}

namespace {

char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

std::vector<std::string_view> splitKeep(std::string_view line, char sep)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(sep, start);
        if (at == std::string_view::npos) {
            out.push_back(line.substr(start));
            return out;
        }
        out.push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

std::vector<std::string_view> splitRuns(std::string_view line, std::string_view separators)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        i = line.find_first_not_of(separators, i);
        if (i == std::string_view::npos)
            break;
        std::size_t e = line.find_first_of(separators, i);
        if (e == std::string_view::npos)
            e = line.size();
        out.push_back(line.substr(i, e - i));
        i = e;
    }
    return out;
}

std::wstring toWide(std::string_view bytes)
{
    std::wstring out;
    if (hostAnsiToWide(bytes, out))
        return out;
    // A cut through a double-byte character at either end.
    for (std::size_t head = 0; head <= 1 && head < bytes.size(); ++head)
        for (std::size_t tail = 0; tail <= 1 && head + tail < bytes.size(); ++tail)
            if (hostAnsiToWide(bytes.substr(head, bytes.size() - head - tail), out))
                return out;
    return hostAnsiToWideLossy(bytes);
}

// ---- Numbers --------------------------------------------------------------------

double number(std::string_view text, bool* found)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    // from_chars takes no '+' and no hexadecimal; the formats write neither
    // beyond a leading plus sign.
    if (first != last && *first == '+' && (last - first == 1 || first[1] != '-'))
        ++first;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    const bool ok = ec == std::errc() && end != first && std::isfinite(value);
    if (found)
        *found = ok;
    return ok ? value : 0.0;
}

bool isNumber(std::string_view text)
{
    const std::string_view t = trim(text);
    if (t.empty())
        return false;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (*first == '+' && (last - first == 1 || first[1] != '-'))
        ++first;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    return ec == std::errc() && end == last && std::isfinite(value);
}

// ---- Head of a file -------------------------------------------------------------

std::vector<std::string_view> headLines(std::string_view head, std::string& storage)
{
    storage = hostTextModeDecode(head);
    std::vector<std::string_view> lines;
    const std::string_view text(storage);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos && head.size() >= kIdentifyBytes)
            break;
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool looksLikeText(std::string_view head)
{
    std::size_t control = 0;
    for (const char c : head) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0)
            return false;
        if (u < 0x20 && u != '\n' && u != '\r' && u != '\t' && u != 0x1A)
            ++control;
    }
    return control * 20 <= head.size();
}

// ---- One read -------------------------------------------------------------------

InstrumentRead::~InstrumentRead() = default;

bool InstrumentRead::open(const wchar_t* path, std::size_t lineLimit, LongLine longLines,
                          bool pause)
{
    mListedAtStart = mSite.GetNOfPts();
    if (path == nullptr) {
        mResult.status = RTERROR;
        return false;
    }
    std::FILE* f = hostOpenFile(path, "rb");
    if (f == nullptr) {
        mResult.status = RTERROR;
        return false;
    }
    std::string raw;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        raw.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        mResult.status = RTERROR;
        return false;
    }
    mText = hostTextModeDecode(raw);
    mLimit = lineLimit;
    mLongLines = longLines;
    mSite.SetPointFName(path);
    if (pause)
        mPause = std::make_unique<DisplayPause>();
    return true;
}

bool InstrumentRead::atEnd() const
{
    return !mUnread && mPos >= mText.size();
}

void InstrumentRead::unread()
{
    mUnread = true;
}

bool InstrumentRead::next(std::string_view& line)
{
    if (mUnread) {
        mUnread = false;
        line = mLastLineText;
        return true;
    }
    const std::string_view text(mText);
    for (;;) {
        if (mPos >= text.size())
            return false;
        const std::size_t nl = text.find('\n', mPos);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        line = text.substr(mPos, end - mPos);
        mPos = nl == std::string_view::npos ? end : nl + 1;
        ++mLine;
        std::wstring wide;
        if (!hostAnsiToWide(line, wide)) {
            fail(mLine, hostFormat(kMsgBadText, mLine));
            mPos = text.size();
            return false;
        }
        if (line.size() > mLimit) {
            const std::wstring message = hostFormat(kMsgLongLine, mLine, static_cast<int>(mLimit));
            if (mLongLines == LongLine::Stop) {
                fail(mLine, message);
                mPos = text.size();
                return false;
            }
            // A record cut to the limit could read as another, wrong one.
            problem(mLine, message);
            continue;
        }
        mLastLineText = line;
        return true;
    }
}

bool InstrumentRead::add(double x, double y, double z, const std::wstring& code,
                         const std::wstring& number, const wchar_t* layer, bool withNumber)
{
    std::wstring layerName = layer ? std::wstring(layer) : code;
    if (layerName.empty() || layerName == L" ")
        layerName = kNoCodeLayer;
    SurvPoint pt;
    ZcDbObjectId id;
    int attrib = 0;
    const std::wstring pointNo = number.substr(0, 15);
    const int made = mSite.createQVPoint(x, y, z, layerName.c_str(), id, attrib, code.c_str(),
                                         withNumber ? pointNo.c_str() : nullptr, pt.handle, mDb);
    if (made != 0) {
        if (!mCreateFailed)
            problem(mLine, hostFormat(kMsgNotCreated, mLine));
        mCreateFailed = true;
        return false;
    }
    ++mResult.created;
    mLastHandle = pt.handle;
    if (isWorkingDatabase(mDb))
        mSite.enlistPt(pt);
    return true;
}

std::wstring InstrumentRead::generatedNumber() const
{
    return std::to_wstring(mListedAtStart + mResult.created + 1);
}

bool InstrumentRead::listed(const std::wstring& number, SurvPoint& out)
{
    return !number.empty() && mSite.getPtByEigen(number.c_str(), mSite.pointHandles, out) == 0;
}

void InstrumentRead::skipped(int line)
{
    if (mSkipped++ == 0)
        problem(line, hostFormat(kMsgSkippedRecord, line));
}

void InstrumentRead::problem(int line, const std::wstring& message)
{
    if (mResult.error.empty()) {
        mResult.error = message.substr(message.starts_with(L"\n") ? 1 : 0);
        mResult.errorLine = line;
    }
    if (message.starts_with(L"\n"))
        zcutPrintf(L"%s", message.c_str());
}

void InstrumentRead::fail(int line, const std::wstring& message)
{
    problem(line, message);
    if (mFailureBox.text != nullptr)
        box(mFailureBox.text, mFailureBox.caption, mFailureBox.flags);
}

void InstrumentRead::box(const wchar_t* text, const wchar_t* caption, unsigned flags)
{
    MessageBoxW(nullptr, text, caption, MB_OK | flags);
}

PointFileReadResult InstrumentRead::finish()
{
    if (mSkipped > 1)
        zcutPrintf(kMsgSkippedCount, mSkipped);
    if (mResult.created == 0 && mResult.error.empty() && mResult.status == 0)
        problem(0, kMsgNoPoints);
    mPause.reset();
    return mResult;
}

// ---- Direction-only observations ----------------------------------------------

void DirectionSeries::queue(const std::wstring& reference, DirectionShot shot)
{
    if (!mOpen) {
        mOpen = true;
        mReference = reference;
        mShots.clear();
    }
    mShots.push_back(std::move(shot));
}

bool DirectionSeries::readReference(CSiteWork& site, SurvPoint& ref) const
{
    return !mReference.empty() && site.getPointData(CString(mReference), ref) == 0;
}

DirectionSeries::Spot DirectionSeries::spot(const SurvPoint& ref, bool haveRef, double x0,
                                            double y0, double x, double y, double z,
                                            const DirectionShot& shot) const
{
    Spot s;
    if (!haveRef)
        return s;
    const double d2 = Dist2(x, y, ref.x, ref.y);
    // A closing point on the reference point leaves no chord to divide.
    if (!(d2 > 1e-9)) {
        s.missed = true;
        return s;
    }
    const double md = AZMToMD(shot.azimuth * kPi / 180.0);
    double px = 0, py = 0;
    if (LinePassALine(ref.x, ref.y, x, y, x0, y0, md, px, py) == 0) {
        s.missed = true;
        return s;
    }
    const double d1 = Dist2(px, py, ref.x, ref.y);
    s.ok = std::isfinite(px) && std::isfinite(py);
    s.missed = !s.ok;
    s.x = px;
    s.y = py;
    s.z = ref.z + (z - ref.z) * d1 / d2;
    return s;
}

} // namespace site::kit

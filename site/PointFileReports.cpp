// PointFileReports.cpp - what the readers of coordinate lists report
// (PointFileText.h): the lines named together in one message (the lines
// read in doubt, the lines written with decimal commas), the message for a
// line that gives no point, the refusals of a log and of UTF-16 text, and
// the lines reported one by one up to a few, then counted.
#include "PointFileText.h"

#include "HostFormat.h"
#include "HostText.h"
#include "ZcEd.h"

namespace site {

// Lines must come in ascending order for neighbours to join into one range: 3, 4, 5, 9 is kept as
// 3-5 and 9. mCount grows on each call, also for lines whose range is not kept.
void LineRuns::note(int line)
{
    ++mCount;
    if (!mRanges.empty() && mRanges.back().second + 1 == line) {
        mRanges.back().second = line;
        return;
    }
    // Keeps one range more than text() prints. That extra range is how text() knows the list was
    // cut, and it bounds the memory for a file with many such lines.
    if (mRanges.size() <= kRangesShown)
        mRanges.emplace_back(line, line);
}

std::wstring LineRuns::text() const
{
    std::wstring lines;
    for (std::size_t i = 0; i < mRanges.size() && i < kRangesShown; ++i) {
        if (i > 0)
            lines += L", ";
        lines += std::to_wstring(mRanges[i].first);
        if (mRanges[i].second > mRanges[i].first)
            lines += L"-" + std::to_wstring(mRanges[i].second);
    }
    // The number given is that of all lines noted, those already named included, not of the lines
    // left out.
    if (mRanges.size() > kRangesShown)
        lines += hostFormat(kMsgMoreLines, mCount);
    return lines;
}

// ---- Lines read in doubt ------------------------------------------------------

void NezLayoutDoubts::note(int line, bool doubtful, bool bothWays)
{
    if (doubtful)
        mDoubtful.note(line);
    // A doubtful line enters both lists, so mBothWays holds at least the lines of mDoubtful.
    if (bothWays || doubtful)
        mBothWays.note(line);
}

// Lines that merely fit both layouts give no message by themselves; one doubtful line is needed.
// Once the layout is settled only the doubtful lines are named, otherwise every line noted as
// readable either way.
std::wstring NezLayoutDoubts::message(NezLayout taken, bool settled) const
{
    if (mDoubtful.empty() || taken == NezLayout::Undecided)
        return {};
    const bool numbered = taken == NezLayout::Numbered;
    return hostFormat(kMsgLayoutDoubt, numbered ? kLayoutNumbered : kLayoutUnnumbered,
                      (settled ? mDoubtful : mBothWays).text(),
                      numbered ? kLayoutUnnumbered : kLayoutNumbered);
}

std::wstring DecimalCommaLines::message() const
{
    if (mLines.empty())
        return {};
    return hostFormat(kMsgDecimalComma, mLines.text(), mExample);
}

namespace {

// Header and missing elevation are decided by kind alone; other kinds fall through to the tests
// below, where the first match gives the message.
template <class Char>
std::wstring noPoint(int line, NezLineKind kind, const NezLine<Char>& parts, bool eastFirst)
{
    switch (kind) {
    case NezLineKind::Header:
        switch (parts.header) {
        case NezHeader::Plain:
            break;
        case NezHeader::NotFollowed:
            return hostFormat(kMsgHeaderNotFollowed, line,
                              eastFirst ? kAxesEastFirst : kAxesNorthFirst);
        case NezHeader::NorthFirst:
        case NezHeader::EastFirst:
            // The header names the order opposite to eastFirst, so the message names that opposite
            // order. A header that agrees gets the plain header message.
            if ((parts.header == NezHeader::EastFirst) != eastFirst)
                return hostFormat(kMsgHeaderFollowed, line,
                                  eastFirst ? kAxesNorthFirst : kAxesEastFirst);
            break;
        }
        return hostFormat(kMsgHeaderLine, line);
    case NezLineKind::NoElevation:
        return hostFormat(kMsgNoElevation, line);
    default:
        break;
    }
    if (parts.extraCell)
        return hostFormat(kMsgExtraCell, line);
    // Must precede the separator test: readLine leaves separator at 0 when it finds a thousands
    // comma, so "1,002.500" would otherwise be reported as having no coordinates.
    if (!parts.thousands.empty()) {
        // The text holds just digits, a sign, a comma and a point, so widening each character
        // needs no code page.
        const std::wstring text(parts.thousands.begin(), parts.thousands.end());
        return hostFormat(kMsgThousandsComma, line, text);
    }
    if (parts.separator == 0)
        return hostFormat(kMsgNoCoordinates, line);
    const std::wstring separator(1, static_cast<wchar_t>(parts.separator));
    return hostFormat(kMsgForeignSeparator, line, separator);
}

} // namespace

std::wstring noPointMessage(int line, NezLineKind kind, const NezLine<wchar_t>& parts,
                            bool eastFirst)
{
    return noPoint(line, kind, parts, eastFirst);
}

std::wstring noPointMessage(int line, NezLineKind kind, const NezLine<char>& parts, bool eastFirst)
{
    return noPoint(line, kind, parts, eastFirst);
}

std::wstring notAListMessage(const NezLayoutVote& vote)
{
    // The kind is raw bytes from the file; the lossy conversion yields text even where they do not
    // fit the code page.
    const std::wstring kind = hostBytesToWideLossy(hostAnsiCodePage(), vote.logKind());
    return hostFormat(kMsgNotACoordinateList, vote.points(), vote.furtherRecords(), kind);
}

std::wstring utf16Message(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16Le:
        return hostFormat(kMsgUtf16Text, L"UTF-16 LE");
    case TextEncoding::Utf16Be:
        return hostFormat(kMsgUtf16Text, L"UTF-16 BE");
    default:
        return {};
    }
}

// ---- Reports -----------------------------------------------------------------

void LineReports::report(int line, const std::wstring& message)
{
    // The first message is kept without its leading line break, while the printed one keeps it.
    // Counting goes on past kShown so that finish() can give the total.
    if (mCount++ == 0) {
        mFirstLine = line;
        mFirst = message.substr(message.starts_with(L"\n") ? 1 : 0);
    }
    if (mCount <= kShown)
        zcutPrintf(L"%s", message.c_str());
}

void LineReports::finish() const
{
    // A single report needs no total; mCountFormat receives the count of all reports, printed or
    // not.
    if (mCount > 1)
        zcutPrintf(mCountFormat, mCount);
}

} // namespace site

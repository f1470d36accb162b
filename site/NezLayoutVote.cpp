// NezLayoutVote.cpp - the shape of a coordinate list from lines taken across
// it (NezLayoutVote, voteNezLayout in PointFileText.h): its layout, the
// writer's decimals, the numbers its codes commonly begin with, the fields
// of its comma lines, and whether it is a log rather than a list.
#include "PointFileText.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "NezFields.h"
#include "PlainNumber.h"

namespace site {

using namespace nezfields;

bool NezLayoutVote::add(std::string_view line)
{
    countLine(line);
    return mData < kHeadLines;
}

bool NezLayoutVote::countLine(std::string_view line)
{
    if (isCommentLine(line))
        return false;
    line = line.substr(0, noteStart(line));
    const SplitLine<char> split = splitLine(line);
    if (!mWithoutFirst)
        mWithoutFirst = std::make_unique<NezLayoutVote>();
    // A line of semicolons written with decimal commas gives no point in
    // any layout.
    if (!split.decimalComma.empty()) {
        ++mData;
        ++mWithoutFirst->mData;
        return true;
    }
    const FirstFields<char>& f = split.f;
    if (f.count == 0)
        return false;
    // Each line is counted as it stands, and without its first cell where
    // that is empty: the vote of a sheet saved with its first column empty.
    const bool emptyFirst = f.begin[0] == f.end[0];
    const LineShape without = mWithoutFirst->countFields(line, emptyFirst ? withoutFirst(f) : f);
    // What those lines begin with without the cell: a point number (a word,
    // a whole number, an empty cell, a number of the NEZ writer's numbered
    // lines) or a coordinate.
    if (emptyFirst && (without.fits[kNumbered] || without.fits[kUnnumbered] ||
                       without.noElevation[kNumbered] || without.noElevation[kUnnumbered])) {
        const int writer = writerDecimalsOf(without);
        const bool coordinate =
            without.first == FirstField::Decimal && !(writer >= 1 && without.decimals[0] != writer);
        ++(coordinate ? mEmptyFirstCoordinates : mEmptyFirstNumbers);
    }
    // A line speaks for the layout it votes for even where it gives no point
    // there: a number and a place without its elevation ("501,777215.5,
    // 550719.555") is a number cell all the same, and read with the cell the
    // line is said for its missing elevation, not made a point one column
    // over.
    if (const LineShape s = countFields(line, f); s.numbers > 0) {
        // A line that does not begin so counts where it gives a point, or
        // one without elevation: a damaged line that gives none says nothing
        // of the sheet's columns.
        if (emptyFirst || s.fits[kNumbered] || s.fits[kUnnumbered] || s.noElevation[kNumbered] ||
            s.noElevation[kUnnumbered]) {
            ++mRecordLines;
            mEmptyFirstValues += emptyFirst ? 1 : 0;
        }
        if (!emptyFirst)
            if (const NezLayout l = votedFor(s); l != NezLayout::Undecided)
                ++mOthersFor[indexOf(l)];
        for (int l = 0; l < 2 && emptyFirst; ++l) {
            mPointsWithCell[l] += s.fits[l] ? 1 : 0;
            mPointsWithoutCell[l] += without.fits[l] ? 1 : 0;
        }
    }
    return true;
}

LineShape NezLayoutVote::countFields(std::string_view line, const FirstFields<char>& f)
{
    ++mData;
    const LineShape s = shapeOf(line, f);
    // Nor does a line written with decimal commas where either layout reads
    // its coordinates; one that gives a point in the other layout (a code
    // "1,5" after the elevation) votes for it.
    if (!s.fits[kNumbered] && !s.fits[kUnnumbered] &&
        !decimalCommaAt(line, f, NezLayout::Undecided).empty())
        return s;
    for (int l = 0; l < 2; ++l)
        mOnly[l] += s.fits[l] && !s.fits[1 - l] ? 1 : 0;
    // The record kind a line names: its first field, a word. A line that
    // gives no point is another record where it holds values, two numbers
    // at least ("OS,1,1.500"); one with a number at the most is a note
    // ("NOTE,checked,2019"), which the reading reports with its line.
    if (s.first == FirstField::Word && !s.words) {
        if (s.fits[kNumbered])
            mPointKinds.emplace_back(f.raw(line, 0));
        else if (s.numbers >= 2)
            mOtherKinds.emplace_back(f.raw(line, 0));
    }
    const NezLayout shown = shownBy(s);
    const bool first = mFirstShown == NezLayout::Undecided && mFirstByField == NezLayout::Undecided;
    if (shown != NezLayout::Undecided) {
        ++mTells[indexOf(shown)];
        if (first)
            mFirstShown = shown;
    } else if (s.fits[kNumbered] || s.fits[kUnnumbered]) {
        const NezLayout own = byFirstField(s);
        ++mByFirst[indexOf(own)];
        if (first)
            mFirstByField = own;
        if (s.first == FirstField::Decimal) {
            ++mDecimalNumbered;
            const int w = writerDecimalsOf(s);
            if (w >= 1 && w < static_cast<int>(std::size(mWriterLines))) {
                ++mWriterLines[w];
                mWriterOnly[w] = mWriterOnly[w] || s.decimals[0] != w;
                if (first)
                    mFirstWriter = w;
            }
        }
    }
    for (int l = 0; l < 2; ++l) {
        if (!s.fits[l])
            continue;
        Tally& t = mTally[l];
        ++t.points;
        // The code as the reading gives it: quoted fields without quotes.
        std::string_view code = codeAfter(line, f.end[(l == kNumbered ? 1 : 0) + 2]);
        std::string unquotedCode;
        if (code.find('"') != code.npos) {
            unquotedCode = unquoted(code);
            code = unquotedCode;
        }
        const bool further = holdsRecord(code);
        t.further += further ? 1 : 0;
        int lead = 0;
        afterNumbers(code, static_cast<int>(std::size(t.codeNumbers)) - 1, &lead);
        ++t.codeNumbers[lead];
        if (f.commas)
            ++t.commaFields[std::min<std::size_t>(f.total, std::size(t.commaFields) - 1)];
        const std::size_t fields = std::min<std::size_t>(f.total, std::size(t.lineFields) - 1);
        const bool emptyCell = f.begin[0] == f.end[0];
        if (!emptyCell)
            ++t.lineFields[fields];
        for (int k = 0; k < 3; ++k) {
            const int d = s.decimals[(l == kNumbered ? 1 : 0) + k];
            if (d + 1 < static_cast<int>(std::size(t.decimals[k])))
                ++(emptyCell ? t.emptyCellDecimals[fields][k] : t.decimals[k])[d + 1];
        }
        double probe = 0.0;
        if (l == kNumbered && further && f.end[0] > f.begin[0] &&
            !qv::text::readPlainNumber(f.raw(line, 0), probe))
            t.kinds.emplace_back(f.raw(line, 0));
    }
    return s;
}

// A sheet saved with its first column empty: three lines in four with
// values begin with an empty cell (a line edited since does not turn the
// sheet), and those lines give more points read without the cell than with
// it. Where they give as many, and the lines make another layout without
// the cell than with it, of the lines that do not begin so (as countLine
// takes their votes) none speaks for the layout with it, or fewer do than
// for the one without: where a few lines name their points and the others
// leave the cell empty ("CP 4<TAB>5313.000<TAB>..." among "<TAB>5310.250
// <TAB>..."), the named lines vote for the layout with the cell, which
// holds the points' numbers. Where they make one layout both ways, see
// below. Without other lines at all, the one reading without the cell
// names the lines that could be read otherwise.
const NezLayoutVote* NezLayoutVote::withoutFirstColumn() const
{
    if (!mWithoutFirst || mEmptyFirstValues == 0 || mEmptyFirstValues * 4 < mRecordLines * 3)
        return nullptr;
    const NezLayout with = ownShape().layout;
    const NezLayout without = mWithoutFirst->layout();
    if (with == NezLayout::Undecided || without == NezLayout::Undecided)
        return mWithoutFirst.get();
    // The lines that begin with the cell are read the way in which more of
    // them give points.
    const int pointsWith = mPointsWithCell[indexOf(with)];
    const int pointsWithout = mPointsWithoutCell[indexOf(without)];
    if (with != without) {
        // Where they give as many both ways, the others decide.
        if (pointsWith != pointsWithout)
            return pointsWith > pointsWithout ? nullptr : mWithoutFirst.get();
        const int forWith = mOthersFor[indexOf(with)];
        return forWith > 0 && forWith >= mOthersFor[indexOf(without)] ? nullptr
                                                                      : mWithoutFirst.get();
    }
    // One numbered layout both ways, but not the same points: with the cell
    // the lines' first values are coordinates, without it point numbers.
    // Where more of those lines begin with a coordinate than with a point
    // number, the cells are number cells left empty (a named line above
    // them, "M 1<TAB>909762.457<TAB>..." above "<TAB>587043.556<TAB>...").
    return without == NezLayout::Numbered && mEmptyFirstCoordinates > mEmptyFirstNumbers
               ? nullptr
               : mWithoutFirst.get();
}

NezListShape NezLayoutVote::shape() const
{
    if (const NezLayoutVote* vote = withoutFirstColumn()) {
        NezListShape shape = vote->shape();
        shape.emptyFirstColumn = true;
        return shape;
    }
    return ownShape();
}

NezListShape NezLayoutVote::ownShape() const
{
    NezListShape shape;
    // The writer's decimals: those of most numbered lines with a decimal
    // first field, shown by a first field of other decimals. A line or two
    // written otherwise (an edit by hand) do not undo them.
    int w = 1;
    for (int d = 2; d < static_cast<int>(std::size(mWriterLines)); ++d)
        if (mWriterLines[d] > mWriterLines[w])
            w = d;
    const bool writer =
        mWriterLines[w] > 0 && mWriterOnly[w] && mWriterLines[w] * 4 >= mDecimalNumbered * 3;
    const int writerLines = writer ? mWriterLines[w] : 0;
    const int told[2] = {mTells[kNumbered] + writerLines, mTells[kUnnumbered]};
    const int byFirst[2] = {mByFirst[kNumbered], mByFirst[kUnnumbered] - writerLines};
    // A line that shows its layout weighs as two that only fit it: a list
    // is not turned by one odd line among many that could be read either
    // way, nor read against the first field of most of its lines.
    const int score[2] = {2 * told[0] + byFirst[0], 2 * told[1] + byFirst[1]};
    // On a tie, the layout in which more lines give a point: where every
    // other line leaves its first cell empty, one line edited to show the
    // other layout does not turn them all into lines without coordinates.
    const int points[2] = {mTally[kNumbered].points, mTally[kUnnumbered].points};
    if (score[0] != score[1]) {
        shape.layout = score[0] > score[1] ? NezLayout::Numbered : NezLayout::Unnumbered;
    } else if (points[0] != points[1]) {
        shape.layout = points[0] > points[1] ? NezLayout::Numbered : NezLayout::Unnumbered;
    } else if (mFirstShown != NezLayout::Undecided) {
        shape.layout = mFirstShown;
    } else if (mFirstByField != NezLayout::Undecided) {
        shape.layout = writer && mFirstWriter == w ? NezLayout::Numbered : mFirstByField;
    }
    if (shape.layout == NezLayout::Undecided)
        return shape;
    shape.told = told[indexOf(shape.layout)] > 0;
    shape.settled = mOnly[indexOf(shape.layout)] > 0;
    if (writer && shape.layout == NezLayout::Numbered)
        shape.writerDecimals = w;
    // The most lines' counts, the larger on a tie.
    auto mode = [](const int* counts, std::size_t n) {
        std::size_t best = 0;
        for (std::size_t k = 1; k < n; ++k)
            if (counts[k] >= counts[best])
                best = k;
        return counts[best] > 0 ? static_cast<int>(best) : 0;
    };
    const Tally& t = tally(shape.layout);
    shape.codeNumbers = mode(t.codeNumbers, std::size(t.codeNumbers));
    int commaLines = 0;
    for (const int n : t.commaFields)
        commaLines += n;
    if (commaLines >= 2)
        shape.commaFields = mode(t.commaFields, std::size(t.commaFields));
    // A line that begins with an empty cell is one moved a cell on only
    // among lines that mostly do not, two of which at least hold as many
    // fields.
    if (mEmptyFirstValues * 2 <= mRecordLines) {
        const int fields = mode(t.lineFields, std::size(t.lineFields));
        shape.lineFields = t.lineFields[fields] >= 2 ? fields : 0;
    }
    // The columns' decimals are those of the common lines and of the empty
    // number cells' lines: a damaged line among few common ones does not
    // turn them, and so make a line of an empty number cell one moved on.
    if (shape.lineFields > 0)
        for (int k = 0; k < 3; ++k) {
            int counts[std::extent_v<decltype(Tally::decimals), 1>];
            std::copy(std::begin(t.decimals[k]), std::end(t.decimals[k]), counts);
            for (std::size_t n = 0; n < std::size(t.emptyCellDecimals); ++n)
                if (n != static_cast<std::size_t>(shape.lineFields) + 1)
                    for (std::size_t d = 0; d < std::size(counts); ++d)
                        counts[d] += t.emptyCellDecimals[n][k][d];
            shape.columnDecimals[k] = mode(counts, std::size(counts)) - 1;
        }
    return shape;
}

const NezLayoutVote::Tally& NezLayoutVote::tally(NezLayout layout) const
{
    return mTally[indexOf(layout)];
}

int NezLayoutVote::points() const
{
    if (const NezLayoutVote* vote = withoutFirstColumn())
        return vote->points();
    const NezLayout l = layout();
    return l == NezLayout::Undecided ? 0 : tally(l).points;
}

int NezLayoutVote::furtherRecords() const
{
    if (const NezLayoutVote* vote = withoutFirstColumn())
        return vote->furtherRecords();
    const NezLayout l = layout();
    return l == NezLayout::Undecided ? 0 : tally(l).further;
}

std::string NezLayoutVote::logKind() const
{
    if (const NezLayoutVote* vote = withoutFirstColumn())
        return vote->logKind();
    std::vector<std::string> kinds = mTally[kNumbered].kinds;
    std::sort(kinds.begin(), kinds.end());
    std::string best;
    std::size_t bestCount = 0;
    for (std::size_t i = 0; i < kinds.size();) {
        std::size_t j = i;
        while (j < kinds.size() && kinds[j] == kinds[i])
            ++j;
        if (j - i > bestCount) {
            bestCount = j - i;
            best = kinds[i];
        }
        i = j;
    }
    return best;
}

bool NezLayoutVote::isLog() const
{
    if (const NezLayoutVote* vote = withoutFirstColumn())
        return vote->isLog();
    if (layout() != NezLayout::Numbered)
        return false;
    const Tally& t = mTally[kNumbered];
    if (t.further * 2 <= t.points || t.kinds.size() * 2 <= static_cast<std::size_t>(t.further) ||
        t.kinds.size() < 2)
        return false;
    std::vector<std::string> kinds = t.kinds;
    std::sort(kinds.begin(), kinds.end());
    const std::size_t distinct =
        static_cast<std::size_t>(std::unique(kinds.begin(), kinds.end()) - kinds.begin());
    if (distinct * 2 > t.kinds.size())
        return false;
    // Records of other kinds, laid out otherwise, between them: a list's
    // lines agree in their columns, whatever their first field repeats.
    std::vector<std::string> pointKinds = mPointKinds;
    std::sort(pointKinds.begin(), pointKinds.end());
    return std::any_of(mOtherKinds.begin(), mOtherKinds.end(), [&](const std::string& kind) {
        return !std::binary_search(pointKinds.begin(), pointKinds.end(), kind);
    });
}

namespace {

// Whether the line last read is the one a Ctrl-Z ended with more text after
// it (PointFileLines::endMarkLine).
bool cutByEndMark(const PointFileLines& lines)
{
    return lines.endMarkLine() != 0 && lines.endMarkLine() == lines.lineNumber();
}

} // namespace

NezLayoutVote voteNezLayout(PointFileLines& lines)
{
    NezLayoutVote vote;
    std::string_view line;
    bool more = false;
    for (;;) {
        const PointFileLines::Status status = lines.next(line);
        if (status == PointFileLines::Status::End || status == PointFileLines::Status::Failed)
            break;
        // A line over the limit is no record; the reading proper reports it.
        // Nor does a line that a Ctrl-Z cut from the text after it vote: its
        // last number and its columns may be cut with it.
        if (status == PointFileLines::Status::LongLine || cutByEndMark(lines))
            continue;
        if (!vote.add(line)) {
            more = true;
            break;
        }
    }
    // Lines from places spread across the rest: a log's head of notes, or a
    // list's first lines that differ from the rest, do not decide alone.
    const long long from = lines.position();
    const long long rest = lines.size() - from;
    for (int k = 1; more && rest > 0 && k <= NezLayoutVote::kPlaces; ++k) {
        const long long at = from + rest * k / (NezLayoutVote::kPlaces + 1);
        const long long next = from + rest * (k + 1) / (NezLayoutVote::kPlaces + 1);
        if (at < lines.position() || !lines.skipTo(at))
            continue;
        for (int taken = 0; taken < NezLayoutVote::kPlaceLines && lines.position() < next;) {
            const PointFileLines::Status status = lines.next(line);
            if (status == PointFileLines::Status::End || status == PointFileLines::Status::Failed)
                break;
            if (status == PointFileLines::Status::Line && !cutByEndMark(lines) &&
                vote.countLine(line))
                ++taken;
        }
    }
    if (!lines.rewind())
        return NezLayoutVote();
    return vote;
}

} // namespace site

// GsiFile.cpp - Leica GSI data files (GSI-8 and GSI-16 words): coordinate
// records and total-station observations reduced from the station data in
// the file.
//
// A GSI word is WI (2 digits), four information characters of which the
// last is the unit, a sign and 8 (GSI-8) or 16 (GSI-16) data characters; the
// first word of a GSI-16 block carries a leading '*'. A record may be spread
// over several lines: its values persist until a word overwrites them, and
// it ends at the end of a line once a point is pending (a slope distance or
// an elevation was read). Direction-only observations wait in a series
// until the next observation with a distance places them on the chord.
//
// A block begins with its point number (word 11), its code (word 41) or,
// in GSI-16, a word with '*'. A line may hold several blocks, as in a file
// whose line ends were lost: a pending point ends its record where the next
// block begins, as it would at a line end. A record that holds two
// different eastings, northings or elevations, an easting without a
// northing or the other way round, or coordinates without an elevation
// when the next block begins has lost a word or a boundary somewhere: it is
// reported and gives no point, so that no value of it passes to another.
//
// Every distance word is read in its own unit. The instrument writes the
// unit into each word, so a file may mix millimetres and tenths of a
// millimetre; a current unit carried from an earlier word would be off by a
// factor of 10 or 100.
#include "ReaderKit.h"

#include <cmath>
#include <span>

#include "HostFormat.h"
#include "HostWindow.h"
#include "PlainNumber.h"
#include "PointFileReaders.h"
#include "SiteMessages.h"
#include "Trigo2W.h"
#include "ZcEd.h"

namespace site {

namespace {

// Degrees of an angle word. Both decimal forms carry five decimals: 400 gon
// as 100.00000 gon = 10000000, 360 degrees as 90.00000 = 9000000;
// sexagesimal as DDD.MMSSs packed.
double angleOf(char unit, double value)
{
    switch (unit) {
    case '2':
        return value / 100000.0 * 0.9;
    case '3':
        return value / 100000.0;
    case '4':
        return DMSToDEG(value / 100000.0);
    default:
        throw PointFileRefusal{{kMsgAngleUnit, kCaptionEnglishError, 0}};
    }
}

// Metres of a distance word: the last digit is 1 mm ('0'), 1/10 mm ('6') or
// 1/100 mm ('8'); false for feet ('1', '7') and the rest.
bool metresOf(char unit, double value, double& metres)
{
    switch (unit) {
    case '0':
        metres = value / 1000.0;
        return true;
    case '6':
        metres = value / 10000.0;
        return true;
    case '8':
        metres = value / 100000.0;
        return true;
    default:
        return false;
    }
}

// Metres of a distance word; a unit other than metres is refused.
double distanceOf(char unit, double value)
{
    double metres = 0.0;
    if (!metresOf(unit, value, metres))
        throw PointFileRefusal{{kMsgNotMetres, kCaptionConfirm, 0}};
    return metres;
}

// One word of a line: its index, unit, value and data characters.
struct Word {
    int index = 0;
    char unit = 0;
    double value = 0.0;
    std::string_view data; // from the character after the sign
    std::size_t length = 0;
};

// Reads a word; false for a word that is not one of the table (ignored) and
// sets broken for a known word that lacks characters or whose value is no
// number (corrupted digits, "81..00+00A13000").
bool readWord(std::string_view w, Word& out, bool& broken)
{
    const bool star = !w.empty() && w[0] == '*';
    const std::string_view body = star ? w.substr(1) : w;
    if (body.size() < 2 || body[0] < '0' || body[0] > '9' || body[1] < '0' || body[1] > '9')
        return false;
    const int index = (body[0] - '0') * 10 + (body[1] - '0');
    switch (index) {
    case 11:
    case 41:
        break;
    case 21:
    case 22:
    case 31:
    case 71:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
    case 87:
    case 88:
        if (star)
            return false;
        break;
    default:
        return false;
    }
    // Sign and 8 or 16 data characters follow the six leading characters;
    // anything else is a word cut short (a truncated file).
    const std::size_t dataLength = body.size() >= 7 ? body.size() - 7 : 0;
    if (dataLength != 8 && dataLength != 16) {
        broken = true;
        return false;
    }
    out.index = index;
    out.unit = body[5];
    out.value = 0.0;
    out.data = body.substr(7);
    // The point number and the code words hold text; the others a sign and
    // digits.
    const bool text = index == 11 || index == 41 || index == 71;
    if (!text && ((body[6] != '+' && body[6] != '-') ||
                  out.data.find_first_not_of("0123456789") != std::string_view::npos ||
                  !qv::text::readPlainNumber(body.substr(6), out.value))) {
        broken = true;
        return false;
    }
    out.length = w.size();
    return true;
}

// The data characters without their leading zeros; one zero stays before a
// decimal point (0000.125 gives 0.125).
std::wstring withoutLeadingZeros(PointFileRead& file, std::string_view data)
{
    std::size_t i = 0;
    while (i < data.size() && data[i] == '0')
        ++i;
    if (i > 0 && i < data.size() && data[i] == '.')
        --i;
    return file.text(kit::trim(data.substr(i)));
}

// Farther from the origin than a total station reaches: a survey in a
// local frame around the origin lies within it, one in a national grid or
// in a local grid set off from the origin does not.
constexpr double kNearOrigin = 1000.0;

// Whether a coordinate or station word of the file places a point farther
// from the origin than kNearOrigin; lines returns to the file's start.
bool placesFarFromOrigin(PointFileLines& lines)
{
    bool far = false;
    std::string_view line;
    for (;;) {
        const PointFileLines::Status status = lines.next(line);
        if (far || status == PointFileLines::Status::End ||
            status == PointFileLines::Status::Failed)
            break;
        for (const std::string_view w : kit::splitRuns(line, " ")) {
            Word word;
            bool broken = false;
            double metres = 0.0;
            if (readWord(w, word, broken) &&
                (word.index == 81 || word.index == 82 || word.index == 84 || word.index == 85) &&
                metresOf(word.unit, word.value, metres) && std::fabs(metres) > kNearOrigin) {
                far = true;
                break;
            }
        }
    }
    lines.rewind();
    return far;
}

// Reads the records of a file; an angle or distance unit it cannot convert
// ends the read (PointFileRefusal).
//
// Two kinds of record are reported where the reduction would invent a
// point: a coordinate record whose 81-83 are all absent or zero in a file
// whose other points lie away from the origin (an instrument writes such a
// record for a point it measured no coordinates of; a survey near the
// origin keeps its zero point), and an observation before any station
// once points were entered (it would be reduced from the origin, far from
// the site; before the first point the user is asked for the station).
class GsiReader {
public:
    explicit GsiReader(PointFileRead& file) : mFile(file) {}

    void readLines()
    {
        mFarFromOrigin = placesFarFromOrigin(mFile.lines());
        std::string_view line;
        std::vector<std::string_view> words;
        while (mFile.next(line)) {
            // Blank lines carry nothing; they neither end the record nor the
            // file.
            if (kit::isBlank(line))
                continue;
            words = kit::splitRuns(line, " ");
            std::size_t from = 0;
            for (std::size_t k = 1; k <= words.size(); ++k) {
                if (k < words.size() && !beginsBlock(words[k]))
                    continue;
                readBlock(std::span(words).subspan(from, k - from));
                from = k;
            }
        }
    }

private:
    static bool beginsBlock(std::string_view w)
    {
        return w.starts_with('*') || w.starts_with("11") || w.starts_with("41");
    }

    // The words of one block, then the end of the record when a point is
    // pending.
    void readBlock(std::span<const std::string_view> block)
    {
        mWords.clear();
        mCoordinateSeen[0] = mCoordinateSeen[1] = mCoordinateSeen[2] = false;
        // A new block is a new record's data. A record that read an easting
        // or a northing and gave no point has lost its elevation: it is
        // reported rather than left to give them to this one.
        if (beginsBlock(block.front()) && (mRecordCoordinate[0] || mRecordCoordinate[1])) {
            mFile.skipped(mRecordLine);
            dropRecord();
        }
        bool broken = false;
        for (std::string_view w : block) {
            Word word;
            if (readWord(w, word, broken))
                mWords.push_back(word);
        }
        for (const Word& w : mWords)
            broken = broken || repeats(w);
        if (broken) {
            // A word cut short or with corrupted digits would give a wrong
            // value, and a second coordinate of one kind a point of two
            // records: the record is dropped and reported.
            mFile.skipped(mFile.lineNumber());
            dropRecord();
            return;
        }
        for (const Word& w : mWords)
            apply(w);
        endOfLine();
    }

    // Whether w gives the record a second, different easting, northing or
    // elevation; the first one is noted.
    bool repeats(const Word& w)
    {
        if (w.index < 81 || w.index > 83)
            return false;
        const std::size_t k = static_cast<std::size_t>(w.index - 81);
        const double metres = distanceOf(w.unit, w.value);
        if (mCoordinateSeen[k])
            return mCoordinate[k] != metres;
        mCoordinateSeen[k] = true;
        mCoordinate[k] = metres;
        const double read[3] = {mEasting, mNorthing, mElevation};
        return mRecordCoordinate[k] && read[k] != metres;
    }

    void apply(const Word& w)
    {
        switch (w.index) {
        case 11:
            mNumber = withoutLeadingZeros(mFile, w.data).substr(0, 15);
            break;
        case 21:
            mHz = angleOf(w.unit, w.value);
            break;
        case 22:
            mV = angleOf(w.unit, w.value);
            break;
        case 31:
            mSd = distance(w);
            mPending = true;
            mSdGiven = true;
            break;
        case 81:
            mEasting = distance(w);
            noteCoordinateLine();
            mRecordCoordinate[0] = true;
            break;
        case 82:
            mNorthing = distance(w);
            mNorthGiven = true;
            noteCoordinateLine();
            mRecordCoordinate[1] = true;
            break;
        case 83:
            mElevation = distance(w);
            mPending = true;
            mRecordCoordinate[2] = true;
            break;
        case 84:
            mE0 = distanceOf(w.unit, w.value);
            mStationGiven = true;
            break;
        case 85:
            mN0 = distanceOf(w.unit, w.value);
            mStationGiven = true;
            break;
        case 86:
            mH0 = distanceOf(w.unit, w.value);
            mStationGiven = true;
            break;
        case 87:
            mHr = distanceOf(w.unit, w.value);
            break;
        case 88:
            mHi = distanceOf(w.unit, w.value);
            break;
        case 71:
        case 41:
            codeWord(w);
            break;
        default:
            break;
        }
    }

    double distance(const Word& w)
    {
        if (w.unit == '8' && (w.index == 31 || w.index == 81))
            mFile.site().option2 = 5;
        return distanceOf(w.unit, w.value);
    }

    // The first code word of a record wins; a field of zeros only is an
    // empty code, but the record still counts as having a code word.
    void codeWord(const Word& w)
    {
        mCodeSeen = true;
        if (!mCode.empty())
            return;
        const std::size_t width = w.length > 20 ? 16 : 8;
        mCode = withoutLeadingZeros(mFile, w.data.substr(0, width)).substr(0, 30);
    }

    bool stationUnset() const { return mE0 == 0.0 && mN0 == 0.0 && mH0 == 0.0; }

    void askStation()
    {
        ads_point p = {0, 0, 0};
        if (zcedGetPoint(nullptr, site::kStationPointPrompt, p) == RTNORM) {
            mE0 = p[0];
            mN0 = p[1];
            mH0 = p[2];
        }
    }

    double reducedElevation() const
    {
        return mH0 + std::cos(mV * kit::kPi / 180.0) * mSd + mHi - mHr;
    }

    void endOfLine()
    {
        if (!mPending)
            return;
        // An easting without its northing, or the other way round, would
        // take the other from the record before.
        if (mRecordCoordinate[0] != mRecordCoordinate[1]) {
            mFile.skipped(mFile.lineNumber());
            dropRecord();
            return;
        }
        double x = mEasting, y = mNorthing, z = mElevation;
        bool carryCode = true;
        if (mSdGiven && !mNorthGiven) {
            // Before the first point the user gives the station; the
            // origin, when the prompt is cancelled, is then the station.
            if (mFile.created() == 0 && stationUnset()) {
                askStation();
                mStationGiven = true;
            }
            if (!mStationGiven) {
                mFile.skipped(mFile.lineNumber(),
                              hostFormat(kMsgObservationBeforeStation, mFile.lineNumber()));
                dropRecord();
                return;
            }
            if (mSd > 0.0001) {
                const double v = mV * kit::kPi / 180.0;
                const double hz = mHz * kit::kPi / 180.0;
                const double hd = std::sin(v) * mSd;
                y = mN0 + std::cos(hz) * hd;
                x = mE0 + std::sin(hz) * hd;
                z = reducedElevation();
                if (mSeries.isOpen())
                    mSeries.place(
                        mFile.site(), mE0, mN0, x, y, z, kit::DirectionSeries::Policy::SkipEntry,
                        [&](double px, double py, double pz, const kit::DirectionShot& s) {
                            mFile.add(px, py, pz, s.code, s.number, kNoCodeLayer);
                        });
            } else {
                mSeries.queue(mFile.lastHandle(), {mHz, mCode, mNumber});
                if (!mCodeSeen)
                    mCode = mPrevCode;
                endRecord();
                return;
            }
        } else if (mFarFromOrigin && withoutCoordinates()) {
            mFile.skipped(mFile.lineNumber(), hostFormat(kMsgZeroCoordinates, mFile.lineNumber()));
            dropRecord();
            return;
        } else if (!mNorthGiven) {
            // An elevation alone: the point at the position last read.
            carryCode = false;
        }
        if (carryCode && !mCodeSeen)
            mCode = mPrevCode;
        if (std::fabs(z) <= 0.000001 && mSdGiven) {
            if (mFile.created() == 0 && stationUnset()) {
                ads_real h = 0;
                if (zcedGetReal(site::kStationZPrompt, &h) == RTNORM)
                    mH0 = h;
            }
            z = reducedElevation();
        }
        // A point the host could not make keeps the record open: the next
        // line continues it.
        if (!mFile.add(x, y, z, mCode, mNumber, kNoCodeLayer))
            return;
        endRecord();
    }

    void endRecord()
    {
        forgetCoordinates();
        mPending = mSdGiven = mNorthGiven = false;
        mCodeSeen = false;
        mPrevCode = mCode;
        mCode.clear();
        mNumber.clear();
    }

    // A record broken by a cut line gives no point; what it had read is
    // forgotten so that it cannot leak into the next one.
    void dropRecord()
    {
        forgetCoordinates();
        mPending = mSdGiven = mNorthGiven = false;
        mCodeSeen = false;
        mCode.clear();
        mNumber.clear();
    }

    // Whether the record's own coordinate words are all absent or zero.
    bool withoutCoordinates() const
    {
        const double read[3] = {mEasting, mNorthing, mElevation};
        for (int k = 0; k < 3; ++k)
            if (mRecordCoordinate[k] && read[k] != 0.0)
                return false;
        return true;
    }

    void noteCoordinateLine()
    {
        if (!mRecordCoordinate[0] && !mRecordCoordinate[1])
            mRecordLine = mFile.lineNumber();
    }

    void forgetCoordinates()
    {
        mRecordCoordinate[0] = mRecordCoordinate[1] = mRecordCoordinate[2] = false;
    }

    PointFileRead& mFile;
    kit::DirectionSeries mSeries;
    std::vector<Word> mWords;
    // Which of the easting, northing and elevation the record has read
    // since its block began, and those of the block being read (in metres),
    // before it is applied.
    bool mRecordCoordinate[3] = {};
    int mRecordLine = 0; // where the record read its first easting or northing
    bool mCoordinateSeen[3] = {};
    double mCoordinate[3] = {};
    std::wstring mNumber, mCode, mPrevCode;
    double mHz = 0, mV = 0, mSd = 0;
    double mEasting = 0, mNorthing = 0, mElevation = 0;
    double mE0 = 0, mN0 = 0, mH0 = 0, mHr = 0, mHi = 0;
    bool mPending = false, mSdGiven = false, mNorthGiven = false, mCodeSeen = false;
    // A station word was read, or the user was asked for the station.
    bool mStationGiven = false;
    // The file places points away from the origin (placesFarFromOrigin).
    bool mFarFromOrigin = false;
};

} // namespace

// Words are 16 data characters at most: a line of any length holds whole
// words or reports the broken ones.
const PointFileReader kGsiReader{.lineLimit = PointFileLines::kNoLimit,
                                 .noFile = {kMsgNoFile, kCaptionError, 0},
                                 .failure = {},
                                 .outOfMemory = {},
                                 .pauseDisplay = true,
                                 .hold = PointFileLines::Hold::Whole,
                                 .read = [](PointFileRead& file) { GsiReader(file).readLines(); }};

PointFileMatch identifyGsi(std::string_view head)
{
    std::string storage;
    int words = 0;
    for (std::string_view line : kit::headLines(head, storage)) {
        if (kit::isBlank(line))
            continue;
        for (std::string_view w : kit::splitRuns(line, " ")) {
            Word word;
            bool cut = false;
            const std::string_view body = !w.empty() && w[0] == '*' ? w.substr(1) : w;
            // Every word of a GSI line has the sign after its six leading
            // characters.
            if (body.size() < 15 || (body[6] != '+' && body[6] != '-'))
                return PointFileMatch::No;
            if (readWord(w, word, cut))
                ++words;
        }
    }
    return words > 0 ? PointFileMatch::Yes : PointFileMatch::No;
}

} // namespace site

void CSiteWork::openGsiFileV2(const wchar_t* path, ZcDbDatabase* db)
{
    site::readPointFileAs(L"GSI", *this, path, db);
}

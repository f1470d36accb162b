// SdrFile.cpp - Sokkia SDR data-recorder files: SDR2x observations and
// coordinates (openSdrFile, openSdrCoorFile) and SDR33 files read for their
// observations or for their coordinates (openSdr33File).
//
// Records are fixed-column lines whose kind is given by their first
// characters. SDR2x fields are 4 characters for point numbers and 10 for
// values; SDR33 fields are 16 characters wide, point numbers included,
// left- or right-justified, so a number is the whole field without its
// blanks. Each field is cut to its width before it is read, so that a
// value filling its field does not run on into the next one, and a numeric
// field must be there whole: a record cut inside it (an elevation "1" of
// what was "123.4567") is reported and gives no point.
//
// Any "02" record is a station, whatever its derivation code ("02TP" of a
// traverse point, "02KI" of a keyed-in station), and any "07" record sets
// the orientation.
//
// The header record "00" is fixed-width, and its last six columns (37-42
// of an SDR2x header, 41-46 of an SDR33 one, whose version field is four
// places wider) say in which units the recorder wrote: the angle unit (1
// degrees, 2 gon, 3 mil), the distance unit (1 metres, 2 feet), pressure,
// temperature and the coordinate order (1 north first, 2 east first).
// Collectors write what stands before the flags in more than one way, so
// they are read by column, not as the last word of the line: some write no
// blank before them ("...08:00:113121"); a header a blank short still ends
// in them. A note "13NMCoord Order: ENZ" states the order too. Angles in
// gon or mil are converted to degrees and east-first coordinates are
// swapped; a file in feet is refused, as the suite works in metres.
#include "ReaderKit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "HostWindow.h"
#include "PlainNumber.h"
#include "PointFileReaders.h"
#include "Trigo2W.h"
#include "ZcEd.h"

namespace site {

namespace {

// What the header record says about the file's units.
struct SdrUnits {
    double angle = 1.0;     // degrees per unit of the file's angles
    bool eastFirst = false; // coordinates are written east, north
    const wchar_t* refusal = nullptr;
    const wchar_t* caption = nullptr;
};

bool sixFlags(std::string_view text)
{
    return text.size() == 6 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The six unit flags of a header record, empty when it has none.
std::string_view headerFlags(std::string_view line)
{
    const bool sdr33 = line.size() >= 8 && line[7] == '3'; // "00NMSDR33"
    const std::string_view byColumn = kit::column(line, sdr33 ? 41 : 37, sdr33 ? 46 : 42);
    if (sixFlags(byColumn))
        return byColumn;
    std::string_view t = line;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    if (t.size() > 6 && sixFlags(t.substr(t.size() - 6)) &&
        (t[t.size() - 7] < '0' || t[t.size() - 7] > '9'))
        return t.substr(t.size() - 6);
    return {};
}

SdrUnits readHeader(std::string_view line)
{
    SdrUnits u;
    const std::string_view flags = headerFlags(line);
    if (flags.empty())
        return u;
    switch (flags[0]) {
    case '1':
        break;
    case '2':
        u.angle = 0.9;
        break;
    case '3':
        u.angle = 360.0 / 6400.0;
        break;
    default:
        u.refusal = kMsgAngleUnit;
        u.caption = kCaptionEnglishError;
        return u;
    }
    if (flags[1] != '1') {
        u.refusal = kMsgNotMetres;
        u.caption = kCaptionConfirm;
        return u;
    }
    u.eastFirst = flags[4] == '2';
    return u;
}

// The order a note "13NMCoord Order: ENZ" (or NEZ) states: 'E' or 'N', 0
// for any other note.
char noteOrder(std::string_view line)
{
    const std::string_view text = kit::trim(kit::columnFrom(line, 5));
    constexpr std::string_view kKey = "Coord Order:";
    if (!qv::text::startsWithNoCase(text, kKey))
        return 0;
    const std::string_view order = kit::trim(text.substr(kKey.size()));
    if (qv::text::sameTextNoCase(order, "ENZ") || qv::text::sameTextNoCase(order, "EN"))
        return 'E';
    if (qv::text::sameTextNoCase(order, "NEZ") || qv::text::sameTextNoCase(order, "NE"))
        return 'N';
    return 0;
}

// An azimuth brought into range once, as the recorder's readings need.
double inRange(double azimuth)
{
    if (azimuth < 0.0)
        return azimuth + 360.0;
    if (azimuth > 360.0)
        return azimuth - 360.0;
    return azimuth;
}

// The code of a 16-character code field: none when it is blank, else its
// text up to the first blank.
std::wstring codeField(PointFileRead& file, std::string_view field)
{
    std::string_view t = field;
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    const std::size_t blank = t.find_first_of(" \t");
    return file.columnText(t.substr(0, blank));
}

// A point number field without its blanks.
std::wstring numberField(PointFileRead& file, std::string_view field)
{
    return file.columnText(kit::trim(field)).substr(0, 15);
}

// The numeric field of positions a to b: whole in the line and one plain
// number; ok turns false when it is not.
double value(std::string_view line, std::size_t a, std::size_t b, bool& ok)
{
    const std::string_view field = kit::column(line, a, b);
    double v = 0.0;
    ok = ok && field.size() == b - a + 1 && qv::text::readPlainNumber(field, v);
    return v;
}

bool startsWith(std::string_view line, std::string_view prefix)
{
    return line.substr(0, prefix.size()) == prefix;
}

// Where the fields of a station record "02" stand in each version, the
// coordinates in the file's order; an SDR33 station has no code field.
struct StationColumns {
    std::size_t number[2], first[2], second[2], elevation[2], height[2], code[2];
};
constexpr StationColumns kStation2x{{5, 8}, {9, 18}, {19, 28}, {29, 38}, {39, 48}, {49, 64}};
constexpr StationColumns kStation33{{5, 20}, {21, 36}, {37, 52}, {53, 68}, {69, 84}, {0, 0}};

// What every SDR reader keeps of a read.
class SdrRead {
public:
    explicit SdrRead(PointFileRead& read) : file(read) {}

    // The header's units; false when the file is refused. A header keeps
    // its derivation code in letters ("00NM"): a line that only begins as
    // one ("008TP...", a record whose kind gained a digit) is reported, and
    // neither it nor a header without flags changes the units read so far,
    // which would turn every later coordinate pair about.
    bool header(std::string_view line)
    {
        const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
        if (line.size() < 4 || !letter(line[2]) || !letter(line[3])) {
            file.skipped(file.lineNumber());
            return true;
        }
        if (headerFlags(line).empty())
            return true;
        units = readHeader(line);
        if (units.refusal == nullptr)
            return true;
        file.failWithBox(file.lineNumber(), units.refusal, units.caption, 0);
        return false;
    }

    // A note record "13": the coordinate order it may state.
    void note(std::string_view line)
    {
        if (const char o = noteOrder(line))
            units.eastFirst = o == 'E';
    }

    // A station record: the station point, which becomes the station the
    // shots are reduced from. A value that is no number is reported and
    // leaves the station as it was.
    void station(std::string_view line, const StationColumns& c)
    {
        bool ok = true;
        double n = 0, e = 0;
        order(value(line, c.first[0], c.first[1], ok), value(line, c.second[0], c.second[1], ok), n,
              e);
        const double z = value(line, c.elevation[0], c.elevation[1], ok);
        const double height = value(line, c.height[0], c.height[1], ok);
        if (!ok) {
            file.skipped(file.lineNumber());
            return;
        }
        e0 = e;
        n0 = n;
        z0 = z;
        ih = height;
        const std::wstring code = c.code[0] == 0
                                      ? std::wstring()
                                      : codeField(file, kit::column(line, c.code[0], c.code[1]));
        const std::wstring number = numberField(file, kit::column(line, c.number[0], c.number[1]));
        if (!madeBy(keyedIn, number, e, n, z))
            file.add(e, n, z, code, number);
        stations.emplace(number, Place{e, n, z});
    }

    // A coordinate record: its point. A control point keyed in (08KI) that
    // is a station already made here is not made twice: a collector writes
    // a control point keyed in and again as the station set up on it.
    void coordinates(double e, double n, double z, const std::wstring& code,
                     const std::wstring& number, bool keyed)
    {
        if (keyed) {
            const bool station = madeBy(stations, number, e, n, z);
            keyedIn.emplace(number, Place{e, n, z});
            if (station)
                return;
        }
        file.add(e, n, z, code, number);
    }

    // North and east of a coordinate pair in the file's order.
    void order(double first, double second, double& north, double& east) const
    {
        north = units.eastFirst ? second : first;
        east = units.eastFirst ? first : second;
    }

    // Reduces an observation from the station and, when a series waits,
    // places it first.
    void observe(double sd, double vertical, double azimuth, const std::wstring& code,
                 const std::wstring& number, kit::DirectionSeries::Policy policy,
                 bool messageOnMiss)
    {
        const double v = vertical * kit::kPi / 180.0;
        const double hz = azimuth * kit::kPi / 180.0;
        const double vz = std::cos(v) * sd;
        const double hd = std::sin(v) * sd;
        const double x = e0 + std::sin(hz) * hd;
        const double y = n0 + std::cos(hz) * hd;
        const double z = z0 + ih + vz - hr;
        if (series.isOpen()) {
            const bool placed =
                series.place(file.site(), e0, n0, x, y, z, policy,
                             [&](double px, double py, double pz, const kit::DirectionShot& s) {
                                 file.add(px, py, pz, s.code, s.number);
                             });
            if (!placed && messageOnMiss)
                file.box(kMsgDivisionByAngle, kCaptionEnglishError, 0);
        }
        file.add(x, y, z, code, number);
    }

    PointFileRead& file;
    SdrUnits units;
    double e0 = 0, n0 = 0, z0 = 0, ih = 0, hr = 0, correction = 0;
    kit::DirectionSeries series;

private:
    struct Place {
        double e, n, z;
    };
    using Places = std::multimap<std::wstring, Place>;

    // Whether a point of that number was made at that place (to the
    // millimetre the records are written in) from the records noted.
    static bool madeBy(const Places& made, const std::wstring& number, double e, double n, double z)
    {
        const auto [first, last] = made.equal_range(number);
        return std::any_of(first, last, [&](const Places::value_type& m) {
            return std::fabs(m.second.e - e) < 5e-4 && std::fabs(m.second.n - n) < 5e-4 &&
                   std::fabs(m.second.z - z) < 5e-4;
        });
    }

    Places stations; // the points of the station records, by number
    Places keyedIn;  // those of the keyed-in coordinate records
};

// ---- SDR2x observations ---------------------------------------------------------

void readSdr2x(PointFileRead& file)
{
    SdrRead r(file);
    bool firstObservation = true;
    std::string_view line;
    while (r.file.next(line)) {
        if (startsWith(line, "13"))
            r.note(line);
        if (kit::isBlank(line) || line[0] != '0')
            continue;
        const int at = r.file.lineNumber();
        bool ok = true;
        if (startsWith(line, "00")) {
            if (!r.header(line))
                break;
        } else if (startsWith(line, "02")) {
            r.station(line, kStation2x);
        } else if (startsWith(line, "07")) {
            const double bearing = value(line, 13, 22, ok);
            const double reading = value(line, 23, 32, ok);
            if (!ok) {
                r.file.skipped(at);
                continue;
            }
            r.correction = (bearing - reading) * r.units.angle;
        } else if (startsWith(line, "08")) {
            double n = 0, e = 0;
            r.order(value(line, 9, 18, ok), value(line, 19, 28, ok), n, e);
            const double z = value(line, 29, 38, ok);
            if (!ok) {
                r.file.skipped(at);
                continue;
            }
            r.coordinates(e, n, z, codeField(r.file, kit::column(line, 39, 54)),
                          numberField(r.file, kit::column(line, 5, 8)), startsWith(line, "08KI"));
        } else if (startsWith(line, "03")) {
            const double hr = value(line, 5, 14, ok);
            if (!ok) {
                r.file.skipped(at);
                continue;
            }
            r.hr = hr;
        } else if (startsWith(line, "09")) {
            const double sd = value(line, 13, 22, ok);
            const double vertical = value(line, 23, 32, ok) * r.units.angle;
            const double circle = value(line, 33, 42, ok) * r.units.angle;
            if (!ok) {
                r.file.skipped(at);
                continue;
            }
            const double azimuth = inRange(circle + r.correction);
            const std::wstring code = codeField(r.file, kit::column(line, 43, 58));
            const std::wstring number = numberField(r.file, kit::column(line, 9, 12));
            const bool first = firstObservation;
            firstObservation = false;
            if (sd >= 0.0001)
                r.observe(sd, vertical, azimuth, code, number,
                          kit::DirectionSeries::Policy::StopPlacement, true);
            else if (!first) // the backsight reading that opens a setup
                r.series.queue(r.file.lastHandle(), {azimuth, code, number});
        }
    }
}

// ---- SDR2x coordinates ----------------------------------------------------------

void readSdr2xCoordinates(PointFileRead& file)
{
    SdrRead r(file);
    std::string_view line;
    while (r.file.next(line)) {
        if (startsWith(line, "00")) {
            if (!r.header(line))
                break;
            continue;
        }
        if (startsWith(line, "13"))
            r.note(line);
        if (!startsWith(line, "08"))
            continue;
        bool ok = true;
        double n = 0, e = 0;
        r.order(value(line, 9, 18, ok), value(line, 19, 28, ok), n, e);
        const double z = value(line, 29, 38, ok);
        if (!ok) {
            r.file.skipped(r.file.lineNumber());
            continue;
        }
        // The code may run past its 16 places when it has no blank in
        // them.
        std::wstring code;
        if (!kit::isBlank(kit::column(line, 39, 54))) {
            std::string_view rest = kit::columnFrom(line, 39);
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            const std::size_t blank = rest.substr(0, 16).find(' ');
            code = r.file.columnText(kit::trim(rest.substr(0, blank)));
        }
        r.coordinates(e, n, z, code, numberField(r.file, kit::column(line, 5, 8)),
                      startsWith(line, "08KI"));
    }
}

// ---- SDR33 ------------------------------------------------------------------------

// One record of an SDR33 file; false when it ends the read.
bool readSdr33Record(SdrRead& r, std::string_view line, bool coordinates)
{
    const int at = r.file.lineNumber();
    bool ok = true;
    if (startsWith(line, "00")) {
        return r.header(line);
    } else if (startsWith(line, "13")) {
        r.note(line);
    } else if (startsWith(line, "02")) {
        r.station(line, kStation33);
    } else if (startsWith(line, "03")) {
        const double hr = value(line, 5, 20, ok);
        if (!ok) {
            r.file.skipped(at);
            return true;
        }
        r.hr = hr;
    } else if (startsWith(line, "07")) {
        const double bearing = value(line, 37, 52, ok);
        const double reading = value(line, 53, 68, ok);
        if (!ok) {
            r.file.skipped(at);
            return true;
        }
        r.correction = (bearing - reading) * r.units.angle;
    } else if (!coordinates && startsWith(line, "09F")) {
        const double sd = value(line, 37, 52, ok);
        const double vertical = value(line, 53, 68, ok) * r.units.angle;
        const double circle = value(line, 69, 84, ok) * r.units.angle;
        if (!ok) {
            r.file.skipped(at);
            return true;
        }
        const double azimuth = inRange(circle + r.correction);
        const std::wstring code = codeField(r.file, kit::column(line, 85, 100));
        const std::wstring number = numberField(r.file, kit::column(line, 21, 36));
        if (sd > 0.001)
            r.observe(sd, vertical, azimuth, code, number, kit::DirectionSeries::Policy::SkipEntry,
                      false);
        else
            r.series.queue(r.file.lastHandle(), {azimuth, code, number});
    } else if (startsWith(line, "08KI") ||
               (coordinates && (startsWith(line, "08TP") || startsWith(line, "08IC") ||
                                startsWith(line, "26RO")))) {
        // Keyed-in coordinates (control points) come from no observation:
        // they are points whichever records the file is read for.
        double n = 0, e = 0;
        r.order(value(line, 21, 36, ok), value(line, 37, 52, ok), n, e);
        const double z = value(line, 53, 68, ok);
        if (!ok) {
            r.file.skipped(at);
            return true;
        }
        r.coordinates(e, n, z, codeField(r.file, kit::column(line, 69, 84)),
                      numberField(r.file, kit::column(line, 5, 20)), startsWith(line, "08KI"));
    }
    return true;
}

// A failure while one record is handled skips its line.
void readSdr33(PointFileRead& file, bool coordinates)
{
    SdrRead r(file);
    std::string_view line;
    while (file.next(line) &&
           file.guardLine([&] { return readSdr33Record(r, line, coordinates); })) {
    }
}

// ---- Identification ----------------------------------------------------------------

// What the first lines of a file say: whether they are SDR records at all,
// the version of the header and whether coordinate records follow.
struct SdrHead {
    bool records = false;
    bool header = false;
    int version = 2;
    bool coordinates = false;
};

// The look of the first 101 lines: a header record "00" sets the version by
// its 8th character; a coordinate record "08TP", "08IC" or "26RO" ends the
// look, and so does a line that is no SDR record (two digits and a capital
// letter first): a file without a header or records before it is no SDR
// file at all.
SdrHead lookAtHead(std::string_view head)
{
    SdrHead h;
    std::string storage;
    bool kinds = false;
    int looked = 0;
    for (std::string_view line : kit::headLines(head, storage)) {
        if (++looked > 101)
            break;
        if (kit::isBlank(line))
            continue;
        if (line.size() < 4 || line[0] < '0' || line[0] > '9' || line[1] < '0' || line[1] > '9' ||
            line[2] < 'A' || line[2] > 'Z')
            break;
        if (startsWith(line, "00")) {
            h.header = h.header || startsWith(line, "00NMSDR");
            if (line.size() >= 8 && (line[7] == '2' || line[7] == '3'))
                h.version = line[7] - '0';
        } else if (startsWith(line, "08TP") || startsWith(line, "08IC") ||
                   startsWith(line, "26RO")) {
            h.coordinates = true;
            kinds = true;
            break;
        }
        kinds = kinds || startsWith(line, "02") || startsWith(line, "08") || startsWith(line, "09");
    }
    h.records = h.header || kinds;
    return h;
}

PointFileMatch answer(const SdrHead& h, int version, bool coordinates)
{
    if (!h.records || h.version != version || h.coordinates != coordinates)
        return PointFileMatch::No;
    return h.header ? PointFileMatch::Yes : PointFileMatch::Maybe;
}

} // namespace

// Each failure shows the format's box.
constexpr PointFileBox kSdrFailure{kMsgFileFormat, kCaptionEnglishError, 0};

const PointFileReader kSdrReader{.lineLimit = 255,
                                 .noFile = {kMsgNoFile, kCaptionError, MB_TOPMOST},
                                 .failure = kSdrFailure,
                                 .outOfMemory = {},
                                 .pauseDisplay = true,
                                 .hold = PointFileLines::Hold::Whole,
                                 .read = readSdr2x};
const PointFileReader kSdrCoordReader{.lineLimit = 127,
                                      .noFile = {kMsgNoFile, kCaptionError, 0},
                                      .failure = kSdrFailure,
                                      .outOfMemory = {},
                                      .pauseDisplay = true,
                                      .hold = PointFileLines::Hold::Whole,
                                      .read = readSdr2xCoordinates};
const PointFileReader kSdr33Reader{.lineLimit = 127,
                                   .noFile = {kMsgNoFile, kCaptionError, 0},
                                   .failure = kSdrFailure,
                                   .outOfMemory = {},
                                   .pauseDisplay = true,
                                   .hold = PointFileLines::Hold::Whole,
                                   .read = [](PointFileRead& file) { readSdr33(file, false); }};
const PointFileReader kSdr33CoordReader{.lineLimit = 127,
                                        .noFile = {kMsgNoFile, kCaptionError, 0},
                                        .failure = kSdrFailure,
                                        .outOfMemory = {},
                                        .pauseDisplay = true,
                                        .hold = PointFileLines::Hold::Whole,
                                        .read = [](PointFileRead& file) { readSdr33(file, true); }};

PointFileMatch identifySdr(std::string_view head)
{
    return answer(lookAtHead(head), 2, false);
}

PointFileMatch identifySdrCoord(std::string_view head)
{
    return answer(lookAtHead(head), 2, true);
}

PointFileMatch identifySdr33(std::string_view head)
{
    return answer(lookAtHead(head), 3, false);
}

PointFileMatch identifySdr33Coord(std::string_view head)
{
    return answer(lookAtHead(head), 3, true);
}

} // namespace site

void CSiteWork::openSdrFile(const wchar_t* path, ZcDbDatabase* db)
{
    site::readPointFileAs(L"SDR", *this, path, db);
}

void CSiteWork::openSdrCoorFile(const wchar_t* path, ZcDbDatabase* db)
{
    site::readPointFileAs(L"SDR-COORD", *this, path, db);
}

void CSiteWork::openSdr33File(const wchar_t* path, int coordMode, ZcDbDatabase* db)
{
    site::readPointFileAs(coordMode != 0 ? L"SDR33-COORD" : L"SDR33", *this, path, db);
}

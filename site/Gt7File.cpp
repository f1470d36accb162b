// Gt7File.cpp - GT7 raw files of a data collector: stations ("STN" number,
// instrument height, then "XYZ" easting, northing, elevation), backsights
// ("BKB" number, then "XYZ" northing, easting, elevation) and sideshots ("SS" number, target
// height, code, then "SD" horizontal angle, zenith angle, slope distance), reduced to coordinates.
// The horizontal angle is the azimuth.
//
// A record looked for after another (the "XYZ" of a station, the "SD" of a
// sideshot) that is not there is handled as the record it is, so a station
// that follows a sideshot without distance still becomes the station. A
// record with a missing value gives no point, and a station whose
// coordinates cannot be had reduces none of its shots, rather than placing
// them around an earlier station.
#include "ReaderKit.h"

#include <cmath>

#include "HostWindow.h"
#include "PlainNumber.h"
#include "PointFileReaders.h"
#include "Trigo2W.h"

namespace site {

namespace {

enum class Kind { Station, Coordinates, Backsight, Sideshot, Distance, Other };

Kind kindOf(std::string_view line)
{
    if (qv::text::startsWithNoCase(line, "STN"))
        return Kind::Station;
    if (qv::text::startsWithNoCase(line, "XYZ"))
        return Kind::Coordinates;
    if (qv::text::startsWithNoCase(line, "BKB"))
        return Kind::Backsight;
    if (line.substr(0, 2) == "SS")
        return Kind::Sideshot;
    if (line.substr(0, 2) == "SD")
        return Kind::Distance;
    return Kind::Other;
}

// The comma-separated fields after the first blank, without their blanks.
std::vector<std::string_view> fieldsOf(std::string_view line)
{
    const std::size_t blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos)
        return {};
    std::vector<std::string_view> f = kit::splitKeep(line.substr(blank + 1), ',');
    for (std::string_view& s : f)
        s = kit::trim(s);
    return f;
}

// Three numbers from the fields; false when one is missing or is no number,
// or when the last runs to the end of a file cut inside it.
bool threeValues(const PointFileRead& file, std::string_view line,
                 const std::vector<std::string_view>& f, double v[3])
{
    if (f.size() < 3 || file.cutAtEnd(line, f[2]))
        return false;
    for (int k = 0; k < 3; ++k)
        if (!qv::text::readPlainNumber(f[k], v[k]))
            return false;
    return true;
}

class Gt7Reader {
public:
    explicit Gt7Reader(PointFileRead& file) : mFile(file) {}

    void read()
    {
        std::string_view line;
        while (mFile.next(line)) {
            switch (kindOf(line)) {
            case Kind::Station:
                station(line);
                break;
            case Kind::Backsight:
                backsight(line);
                break;
            case Kind::Sideshot:
                sideshot(line);
                break;
            default:
                break;
            }
        }
    }

private:
    void station(std::string_view line)
    {
        const std::vector<std::string_view> f = fieldsOf(line);
        mStation.known = false;
        mStationReported = false;
        double ih = 0.0;
        if (f.size() < 2 || f[0].empty() || !qv::text::readPlainNumber(f[1], ih)) {
            mStation.number.clear();
            mFile.skipped(mFile.lineNumber());
            return;
        }
        mStation.number = mFile.text(f[0]).substr(0, 15);
        mStation.ih = ih;
        std::string_view next;
        if (!mFile.next(next))
            return;
        SurvPoint known;
        if (kindOf(next) == Kind::Coordinates) {
            double v[3];
            if (!threeValues(mFile, next, fieldsOf(next), v)) {
                mFile.skipped(mFile.lineNumber());
                return;
            }
            mStation.x = v[0];
            mStation.y = v[1];
            mStation.z = v[2];
            mStation.known = true;
            if (!mFile.listed(mStation.number, known))
                mFile.add(v[0], v[1], v[2], L"CP", mStation.number);
            return;
        }
        if (mFile.listed(mStation.number, known)) {
            mStation.x = known.x;
            mStation.y = known.y;
            mStation.z = known.z;
            mStation.known = true;
        }
        mFile.unread();
    }

    void backsight(std::string_view line)
    {
        const std::vector<std::string_view> f = fieldsOf(line);
        if (f.empty() || f[0].empty()) {
            mFile.skipped(mFile.lineNumber());
            return;
        }
        const std::wstring number = mFile.text(f[0]).substr(0, 15);
        std::string_view next;
        if (!mFile.next(next))
            return;
        if (kindOf(next) != Kind::Coordinates) {
            mFile.unread();
            return;
        }
        double v[3];
        if (!threeValues(mFile, next, fieldsOf(next), v)) {
            mFile.skipped(mFile.lineNumber());
            return;
        }
        // A backsight's coordinates come northing first, unlike a station's.
        SurvPoint known;
        if (!mFile.listed(number, known))
            mFile.add(v[1], v[0], v[2], L"CP", number);
    }

    void sideshot(std::string_view line)
    {
        const int at = mFile.lineNumber();
        const std::vector<std::string_view> f = fieldsOf(line);
        double hr = 0.0;
        if (f.size() < 2 || f[0].empty() || !qv::text::readPlainNumber(f[1], hr)) {
            mFile.skipped(at);
            return;
        }
        const std::wstring number = mFile.text(f[0]).substr(0, 15);
        std::wstring code = f.size() > 2 ? mFile.text(f[2]) : L"";
        if (f.size() > 3)
            code += mFile.text(f[3]);
        std::string_view next;
        if (!mFile.next(next)) {
            // A sideshot whose distance record was cut off.
            mFile.skipped(at);
            return;
        }
        if (kindOf(next) != Kind::Distance) {
            // A sideshot measured without distance (angles only, "HV")
            // gives no point; the record after it is handled as what it is.
            mFile.unread();
            return;
        }
        double v[3];
        if (!threeValues(mFile, next, fieldsOf(next), v)) {
            mFile.skipped(mFile.lineNumber());
            return;
        }
        if (!mStation.known) {
            // Under a station record that could not be read, or whose
            // coordinates were never given: the first says why.
            if (mStation.number.empty() || mStationReported)
                mFile.skipped(at);
            else
                mFile.skipped(at, hostFormat(kMsgUnknownStation, at, mStation.number.c_str()));
            mStationReported = true;
            return;
        }
        const double hz = DMSToDEG(v[0]) * kit::kPi / 180.0;
        const double zen = DMSToDEG(v[1]) * kit::kPi / 180.0;
        const double hd = std::sin(zen) * v[2];
        const double x = NFormat(mStation.x + std::sin(hz) * hd, 3);
        const double y = NFormat(mStation.y + std::cos(hz) * hd, 3);
        const double z = NFormat(mStation.z + mStation.ih + std::cos(zen) * v[2] - hr, 3);
        mFile.add(x, y, z, code == L" " ? L"" : code, number);
    }

    struct Station {
        std::wstring number;
        double x = 0, y = 0, z = 0, ih = 0;
        bool known = true; // the origin, until the first station
    };

    PointFileRead& mFile;
    Station mStation;
    bool mStationReported = false;
};

} // namespace

const PointFileReader kGt7Reader{.lineLimit = 255,
                                 .noFile = {kMsgNoFile, kCaptionError, MB_TOPMOST},
                                 .failure = {kMsgBadFormat, kCaptionError, MB_TOPMOST},
                                 .outOfMemory = {},
                                 .pauseDisplay = true,
                                 .hold = PointFileLines::Hold::Whole,
                                 .read = [](PointFileRead& file) { Gt7Reader(file).read(); }};

PointFileMatch identifyGt7(std::string_view head)
{
    std::string storage;
    int stations = 0, shots = 0;
    for (std::string_view line : kit::headLines(head, storage)) {
        const Kind k = kindOf(line);
        if (k == Kind::Station && !fieldsOf(line).empty())
            ++stations;
        else if ((k == Kind::Sideshot || k == Kind::Distance) && !fieldsOf(line).empty())
            ++shots;
    }
    return stations > 0 && shots > 0 ? PointFileMatch::Yes : PointFileMatch::No;
}

} // namespace site

void CSiteWork::openGt7File(const wchar_t* path, ZcDbDatabase* db)
{
    site::readPointFileAs(L"GT7", *this, path, db);
}

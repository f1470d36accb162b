// ReaderKit.h - what the instrument and collector readers share beside
// their frame (PointFileFrame.h): fields of a byte line cut by position or
// by separator, numbers of whole fields, a look at the first lines of a file
// for identification, and the placing of direction-only observations on a
// chord.
#ifndef SITE_READERKIT_H
#define SITE_READERKIT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "CSiteWork.h"
#include "PointFileFrame.h"
#include "SitePrivate.h"

namespace site::kit {

inline constexpr double kPi = 3.14159265358979323846;

// ---- Text ---------------------------------------------------------------------

// The bytes of positions a to b of a line, counted from 1 (a field "a-b"),
// cut to what the line holds; empty when the line ends before a.
std::string_view column(std::string_view line, std::size_t a, std::size_t b);
// From position a to the end of the line.
std::string_view columnFrom(std::string_view line, std::size_t a);

// Without the blanks and tabs at both ends.
std::string_view trim(std::string_view text);
bool isBlank(std::string_view text);

// Fields separated by each occurrence of sep: two separators in a row hold
// an empty field, so columns keep their places.
std::vector<std::string_view> splitKeep(std::string_view line, char sep);
// Fields separated by runs of any of the separator characters; no empty
// fields.
std::vector<std::string_view> splitRuns(std::string_view line, std::string_view separators);

// ---- Numbers --------------------------------------------------------------------

// Whether the field, without its blanks, is one plain decimal number whole
// (qv::text::readPlainNumber, which the readers call for the value): false for
// a field that holds anything else (an empty field, "2x0", NaN, an
// overflow).
bool isNumber(std::string_view field);

// ---- Head of a file, for identify functions -----------------------------------

// Lines of the first bytes of a file in text mode, without a byte-order mark,
// the last one dropped when the head was cut inside it.
std::vector<std::string_view> headLines(std::string_view head, std::string& storage);

// ---- Direction-only observations ----------------------------------------------

// An observation without a distance: its direction and what the point it
// gives will carry.
struct DirectionShot {
    double azimuth = 0.0; // degrees, clockwise from north
    std::wstring code;
    std::wstring number;
};

// Direction-only observations wait in a series until the next observation
// with a distance closes it; each then becomes a point where its line of
// sight from the station crosses the chord from the reference point (the
// last point made before the series began) to the closing point, with the
// elevation taken along the chord.
class DirectionSeries {
public:
    // What a reader does with an entry that cannot be placed (no readable
    // reference point, a line of sight that misses the chord, a chord of no
    // length).
    enum class Policy {
        SkipEntry,     // the entry gives no point; the others are placed
        StopPlacement, // the rest of the series is dropped
    };

    bool isOpen() const { return mOpen; }
    // Queues a shot; the first of a series fixes its reference point (empty
    // when the read has made no point yet).
    void queue(const std::wstring& reference, DirectionShot shot);
    // Places the series on the chord to the closing point (x, y, z) seen
    // from the station (x0, y0) and closes it. make creates the point of an
    // entry. Returns false when an entry could not be placed because its
    // line of sight misses the chord (so a reader can show its message);
    // a missing reference point is not such a failure.
    template <class Make>
    bool place(CSiteWork& site, double x0, double y0, double x, double y, double z, Policy policy,
               Make make);
    std::size_t size() const { return mShots.size(); }

private:
    struct Spot {
        bool ok = false;
        bool missed = false; // line of sight misses the chord
        double x = 0, y = 0, z = 0;
    };
    Spot spot(const SurvPoint& ref, bool haveRef, double x0, double y0, double x, double y,
              double z, const DirectionShot& shot) const;
    bool readReference(CSiteWork& site, SurvPoint& ref) const;

    bool mOpen = false;
    std::wstring mReference;
    std::vector<DirectionShot> mShots;
};

template <class Make>
bool DirectionSeries::place(CSiteWork& site, double x0, double y0, double x, double y, double z,
                            Policy policy, Make make)
{
    SurvPoint ref;
    const bool haveRef = readReference(site, ref);
    bool missed = false;
    for (const DirectionShot& shot : mShots) {
        const Spot s = spot(ref, haveRef, x0, y0, x, y, z, shot);
        if (s.ok) {
            make(s.x, s.y, s.z, shot);
            continue;
        }
        missed = missed || s.missed;
        if (policy == Policy::StopPlacement)
            break;
    }
    mShots.clear();
    mReference.clear();
    mOpen = false;
    return !missed;
}

} // namespace site::kit

#endif // SITE_READERKIT_H

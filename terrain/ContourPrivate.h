// ContourPrivate.h - what the contour sources of the terrain library
// share: the level and index rules of a contour range, the label text of a
// level, and the contour extended data.
//
// The level rules live here once so that the driver, the level table and
// the one-triangle contouring cannot disagree about which levels a range
// holds or which of them are index contours.
#ifndef TERRAIN_CONTOURPRIVATE_H
#define TERRAIN_CONTOURPRIVATE_H

#include <string>
#include <vector>

#include "DtmPrivate.h"
#include "ZcDbCore.h"

namespace dtm {

// ---- Levels -----------------------------------------------------------------

// Number of levels min + k * interval (k = 0, 1, ...) that do not exceed
// max. A level that misses max only by the rounding of the sum still
// counts (0 to 0.3 by 0.1 has four levels). 0 when max is below min, when
// the interval is not a positive finite number, or when the range holds
// more levels than an int counts (-1 then: too many to hold).
long long contourLevelCount(double min, double max, double interval);

// Level k of the range.
inline double contourLevel(double min, double interval, long long k)
{
    return min + static_cast<double>(k) * interval;
}

// Every how many levels an index contour comes: int(index / interval +
// 1e-7), at least 1 (an index interval below the main interval makes every
// level an index contour rather than dividing by zero).
int indexRatio(double indexInterval, double interval);

// Set by the tracer when the user's break ended a level: the host answers a
// break only once, so the driver learns from this that the run must end.
bool& traceBreakSeen();

// ---- Crossings of a run ---------------------------------------------------------

// The crossings of every level of a contour run, found without scanning
// every edge at every level: one pass over the edges notes which levels each
// edge spans, and each level then reads its own edges. The result of
// crossings() is exactly that of CDtm::NSInterP (same edges, same order,
// same arithmetic). The edge lists of a window of consecutive levels are
// held at a time, never more entries than the run has edges (or than its
// largest level has crossings), so memory stays that of one level's work
// arrays however many levels the run has.
class ZWQVDTM_FOR_TEST LevelCrossings {
public:
    // edges: edgeCount rows of two 1-based point numbers; z: the (lifted)
    // point elevations; levels: levelCount values in ascending order. The
    // arrays must outlive the object.
    LevelCrossings(int** edges, int edgeCount, const double* z, const double* levels,
                   int levelCount);
    // Notes the levels of every edge. False when memory runs out.
    bool prepare();
    // The crossings of level m, written as NSInterP writes them (the output
    // arrays hold edgeCount entries). False when memory runs out.
    bool crossings(int m, const double* x, const double* y, int outEdge[], double outX[],
                   double outY[], int& count);

private:
    bool fillWindow(int first);

    int** mEdges;
    int mEdgeCount;
    const double* mZ;
    const double* mLevels;
    int mLevelCount;
    std::vector<int> mFirst;       // per edge: first level it spans
    std::vector<int> mLast;        // per edge: last level it spans (below first: none)
    std::vector<long long> mCount; // per level: crossings
    int mWindowBegin = 0;          // levels held: [begin, end)
    int mWindowEnd = 0;
    std::vector<long long> mOffset; // per held level: start in mBucket (one more at the end)
    std::vector<int> mBucket;       // edge numbers of the held levels, level by level
};

// ---- Smoothing ------------------------------------------------------------------

// The smoothing curve of one stretch from P1 to P2, given the neighbour P0
// before P1 and P3 after P2, in the frame of its chord: a cubic Bezier
// curve from (0, 0) to (chord, 0) with the control points (a1, b1) and
// (a2, b2), a along the chord from P1 and b to its left. CDtm::TyCSpline
// draws it; the contour builder bounds its offsets with smoothingLimit.
struct SmoothingFrame {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0; // the stretch's ends
    double chord = 0.0;                            // plan length P1-P2
    double azimuth = 0.0;                          // of P1 -> P2, radians clockwise from north
    double a1 = 0.0, b1 = 0.0, a2 = 0.0, b2 = 0.0;

    // Distance along the chord from P1 at curve parameter t (0 to 1).
    double along(double t) const
    {
        const double u = 1.0 - t;
        return 3.0 * a2 * t * t * u + 3.0 * a1 * t * u * u + chord * t * t * t;
    }
    // Offset to the left of the chord at curve parameter t, before any limit.
    double offset(double t) const
    {
        const double u = 1.0 - t;
        return 3.0 * b2 * t * t * u + 3.0 * b1 * t * u * u;
    }
};

// The frame of the curve from P1 to P2 with the tangent-length factor s;
// false when P1 and P2 coincide (no curve).
ZWQVDTM_FOR_TEST bool smoothingFrame(double x0, double y0, double x1, double y1, double x2,
                                     double y2, double x3, double y3, double s,
                                     SmoothingFrame& frame);

// The curve parameter of point i of n (0 and n - 1 are the ends): spaced by
// (1 - cos(i * pi / (n - 1))) / 2, denser near the ends.
double smoothingParameter(int i, int n);

// The offset limit that keeps the n points of the curve where a contour of
// the stretch may run: inside the triangle it crosses (corners x, y, z), no
// farther from its chord than 0.45 of the plan distance between two levels
// an interval apart in that triangle, so nearer its own level's trace than
// any other level's, and moving forward along the chord at every point, so
// that it does not loop back over itself. True with limit > 0 for
// CDtm::TyCSpline; false when no curve keeps there (the points would turn
// back along the chord, the triangle is flat or has no area, or the
// stretch is too small to keep a curve clear of the triangle's sides by
// more than the rounding of the traced vertices): the stretch is then
// drawn straight.
ZWQVDTM_FOR_TEST bool smoothingLimit(const SmoothingFrame& frame, int n, const double corners[3][3],
                                     double interval, double& limit);

// ---- Labels -------------------------------------------------------------------

// The text of a contour label for a level: the level rounded to 3 decimals
// without trailing zeros ("102", "102.5", "-3.25").
std::wstring levelLabel(double level);

// ---- Extended data ------------------------------------------------------------

// The contour tag: (1001 QUARVELO) (1002 "{") (1000 "SOURCE=202")
// (1000 "ELEV=%0.3f") (1002 "}"). Released with zcutRelRb; null when memory
// runs out.
resbuf* contourXData(double level);

// The level named by the ELEV entry of an object's QUARVELO tag (key
// matched ignoring case, number read after "ELEV="), read through the one
// walk over a tag; false when there is none (or no object).
bool readElevEntry(const ZcDbObject* obj, double& level);
bool readElevEntry(const ZcDbObjectId& id, double& level);

} // namespace dtm

#endif // TERRAIN_CONTOURPRIVATE_H

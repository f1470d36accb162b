// SurveyDrawing.h - the survey drawing the host's database benchmarks share:
// points as the survey plug-in stores them and, for a drawing of a whole
// survey, the faces of their triangulation and contour polylines.
#ifndef BENCH_HOSTDB_SURVEYDRAWING_H
#define BENCH_HOSTDB_SURVEYDRAWING_H

#include "ZcDb.h"

namespace benchdb {

// n survey points in model space, on a lattice 1000 wide: POINT entities
// with the survey's extended data (number, code and description strings).
void addSurveyPoints(ZcDbDatabase& db, long n);

// The same points with the two 3DFACEs of every lattice cell (about 2n
// faces) and a contour polyline (LWPOLYLINE, 1000 vertices) for every
// hundred lattice rows' worth of points.
void addSurveyTerrain(ZcDbDatabase& db, long n);

// A count from the environment variable, or def when it is not set.
long countFromEnv(const char* name, long def);

} // namespace benchdb

#endif // BENCH_HOSTDB_SURVEYDRAWING_H

// LaserSurvey.h - the laser survey of a real site in the shared data, from
// which the benchmarks make their terrain: the surveyed surface is
// triangulated once and sampled wherever a benchmark needs points.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CDtm.h"

namespace benchsurvey {

// The survey's file: terrain/lid_mr_pts.txt in the shared data folder given
// to the build, or where SUITE_SHARED_DATA_DIR in the environment says.
std::string path();

DtmPoint point(double x, double y, double z);

// The surveyed points; empty, with the reason in error, when the file
// cannot be read.
std::vector<DtmPoint> readPoints(std::string& error);

// The surveyed surface as a model (for its heights); null, with the reason
// in error, when the survey cannot be read or triangulated. Needs the
// survey database of a running host, as every model does.
std::unique_ptr<CDtm> surface(std::string& error);
// The same of points read already.
std::unique_ptr<CDtm> surface(const std::vector<DtmPoint>& points, std::string& error);

// A jittered lattice of 708 x 708 points over the survey: with the heights
// of the surface, about a million triangles once triangulated. A point
// outside the survey's hull has no height and is left out.
constexpr int kLattice = 708;
constexpr double kLatticeX = 638256.0;
constexpr double kLatticeY = 219990.0;
constexpr double kLatticeSide = 788.0;
std::vector<DtmPoint> sampleLattice(CDtm& surface);

} // namespace benchsurvey

// LaserSurvey.cpp - the laser survey of a real site, as the benchmarks use it.
#include "LaserSurvey.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace benchsurvey {

// Reads the survey's text file into points, triangulates them into a CDtm and samples such a
// surface on a lattice to get a larger set of points. The file's folder comes from the environment
// variable or, when that is unset or empty, from the value built in. Failures are told through the
// error string, with an empty vector or a null pointer as the result.
std::string path()
{
    const char* env = std::getenv("SUITE_SHARED_DATA_DIR");
    return std::string(env && *env ? env : SUITE_SHARED_DATA_DIR) + "/terrain/lid_mr_pts.txt";
}

DtmPoint point(double x, double y, double z)
{
    DtmPoint p;
    const double xyz[3] = {x, y, z};
    p.set(xyz, -1, 0);
    return p;
}

std::vector<DtmPoint> readPoints(std::string& error)
{
    std::vector<DtmPoint> points;
    std::ifstream in(path());
    if (!in) {
        error = "cannot read " + path() + " (set SUITE_SHARED_DATA_DIR)";
        return points;
    }
    // Lines of x|y|z|number|class.
    std::string line;
    while (std::getline(in, line)) {
        for (char& c : line)
            if (c == '|')
                c = ' ';
        std::istringstream fields(line);
        double x = 0, y = 0, z = 0;
        // Fields after the third are ignored, and a line that does not start with three numbers is
        // skipped.
        if (fields >> x >> y >> z)
            points.push_back(point(x, y, z));
    }
    if (points.empty())
        error = path() + " holds no points";
    return points;
}

std::unique_ptr<CDtm> surface(std::string& error)
{
    return surface(readPoints(error), error);
}

std::unique_ptr<CDtm> surface(const std::vector<DtmPoint>& points, std::string& error)
{
    // error is left alone here: readPoints has already said why there are no points.
    if (points.empty())
        return nullptr;
    auto model = std::make_unique<CDtm>();
    model->ShowTinProgressBar(false);
    model->setPointList(points);
    if (model->Tin() != 1) {
        error = "the survey could not be triangulated";
        return nullptr;
    }
    return model;
}

std::vector<DtmPoint> sampleLattice(CDtm& surface)
{
    std::vector<DtmPoint> lattice;
    lattice.reserve(std::size_t(kLattice) * kLattice);
    // The fixed seed makes each run sample the same places.
    std::mt19937 random(7);
    const double step = kLatticeSide / (kLattice - 1);
    // A quarter step either way leaves neighbours in a row or column at least half a step apart,
    // so points cannot coincide.
    std::uniform_real_distribution<double> jitter(-0.25 * step, 0.25 * step);
    for (int j = 0; j < kLattice; ++j)
        for (int i = 0; i < kLattice; ++i) {
            const double x = kLatticeX + i * step + jitter(random);
            const double y = kLatticeY + j * step + jitter(random);
            const double z = surface.getElevTE(x, y, 0);
            // Places where the surface has no elevation are left out, so the result can be shorter
            // than the lattice.
            if (z != kNoValue)
                lattice.push_back(point(x, y, z));
        }
    return lattice;
}

} // namespace benchsurvey

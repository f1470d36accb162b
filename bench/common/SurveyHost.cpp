// SurveyHost.cpp - the host and the survey's surface the benchmarks start
// from.
#include "SurveyHost.h"

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include "HostPath.h"
#include "LaserSurvey.h"

namespace benchsurvey {

std::string programFolder()
{
    std::error_code ec;
    // When the link cannot be read, ec takes the error instead of a throw and the result is an
    // empty string.
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

std::vector<std::string> cadhostCommand(const std::string& bin, const std::string& script,
                                        const std::string& drawing)
{
    return {
        bin + "/cadhost", "--no-startup",       "--timings", "--load", bin + "/TUVLSiteWork.zrx",
        "--load",         bin + "/TUVLDtm.zrx", "--script",  script,   drawing};
}

WorkFolder::~WorkFolder()
{
    if (!keep && !root.empty()) {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
}

void WorkFolder::place(const std::string& kept, const std::string& prefix)
{
    keep = !kept.empty();
    // Only names the folder, without creating it: prefix "run-" in process 4321 gives "run-4321"
    // in the temporary folder.
    root = keep ? std::filesystem::absolute(kept)
                : std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
}

SurveyHost::SurveyHost(const std::filesystem::path& home)
{
    std::filesystem::create_directories(home);
    hostSetHomeDir(home.string());
    app = std::make_unique<host::Application>(ui);
    app->newDocument();
    site = std::make_unique<CSiteWork>();
    const std::vector<DtmPoint> points = readPoints(error);
    // With no points the extent stays inverted, xmin at 1e300 and xmax at -1e300.
    for (const DtmPoint& p : points) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    model = surface(points, error);
}

SurveyHost::~SurveyHost()
{
    // The model needs the survey database, so it goes first. Explicit resets, rather than member
    // destruction after this body, let the home folder be cleared once the application is gone.
    model.reset();
    site.reset();
    app.reset();
    hostSetHomeDir("");
}

} // namespace benchsurvey

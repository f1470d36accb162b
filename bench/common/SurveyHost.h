// SurveyHost.h - a host with a new drawing and a survey database, holding
// the laser survey's surface as a model and the survey's extent in plan:
// what the benchmarks that make their terrain through the host start from.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CDtm.h"
#include "CSiteWork.h"
#include "HostApp.h"
#include "HostUi.h"

namespace benchsurvey {

// The folder of the running program, where the build puts cadhost and the
// plug-ins.
std::string programFolder();

// The command line that runs bin's cadhost with both plug-ins on script and
// drawing, printing each command's wall time and peak memory.
std::vector<std::string> cadhostCommand(const std::string& bin, const std::string& script,
                                        const std::string& drawing);

// A folder for a benchmark's files, removed with what it holds at the end
// unless kept (a root left empty is not touched).
struct WorkFolder {
    std::filesystem::path root;
    bool keep = false;
    WorkFolder() = default;
    // The folder kept when given (made absolute), else a new one in the
    // temporary folder named prefix and this process's id.
    void place(const std::string& kept, const std::string& prefix);
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder();
};

struct SurveyHost {
    double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
    std::string error; // why the survey could not be read or triangulated
    host::RecordingUi ui;
    std::unique_ptr<host::Application> app;
    std::unique_ptr<CSiteWork> site;
    std::unique_ptr<CDtm> model;

    // The host keeps its settings in home.
    explicit SurveyHost(const std::filesystem::path& home);
    ~SurveyHost();
    SurveyHost(const SurveyHost&) = delete;
    SurveyHost& operator=(const SurveyHost&) = delete;
};

} // namespace benchsurvey

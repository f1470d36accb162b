// PointFileSessionTest.cpp - a cadhost session with the survey-point
// plug-in imports a sample of every format its import dialog offers, each
// into a new drawing, with the file dialog and the station prompts
// answered by the script, and saves it; ezdxf then finds every point with
// its extended data (point_file_checks.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostApp.h"
#include "HostPath.h"
#include "ScratchDir.h"

namespace {

namespace fs = std::filesystem;

struct Sample {
    fs::path file;   // the file the dialog answers, under its extension
    fs::path points; // its list of points
    std::vector<std::string> answers;
};

// The samples of the formats the import dialog offers, each under its
// extension; the Elta sample also as a .raw file.
std::vector<Sample> offeredSamples(const fs::path& work)
{
    const fs::path data = fs::path(SUITE_SOURCE_DIR) / "site/tests/data";
    const char* folders[] = {"nez",       "enz", "csv",       "elta",  "gsi",         "idx",
                             "leica-gps", "sdr", "sdr-coord", "sdr33", "sdr33-coord", "geo",
                             "nkn",       "gt5", "gt7",       "red"};
    std::vector<Sample> out;
    for (const char* folder : folders) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(data / folder)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".points" && ext != ".answers")
                files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            Sample s{f, f, {}};
            s.points.replace_extension(".points");
            fs::path answers = f;
            std::ifstream in(answers.replace_extension(".answers"));
            for (std::string line; std::getline(in, line);)
                s.answers.push_back(line);
            out.push_back(s);
            if (f.extension() == ".elt") {
                const fs::path raw = work / (f.stem().string() + ".raw");
                fs::copy_file(f, raw, fs::copy_options::overwrite_existing);
                out.push_back({raw, s.points, {}});
            }
        }
    }
    return out;
}

} // namespace

TEST(PointFileSession, EveryOfferedFormatImportedSavedAndFoundByEzdxf)
{
    testsupport::ScratchDir dir("point-file-session");
    fs::create_directories(dir.path() / "home");
    hostSetHomeDir((dir.path() / "home").string());
    const std::string work = dir.path().string();
    const std::vector<Sample> samples = offeredSamples(dir.path());
    ASSERT_GE(samples.size(), 17u);

    std::string script;
    std::ofstream manifest(dir.path() / "manifest.txt");
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        const std::string drawing = work + "/import" + std::to_string(i) + ".dxf";
        script += "NEW\nOpenSurvPointFile\n" + s.file.string() + "\n";
        for (const std::string& a : s.answers)
            script += a + "\n";
        script += "SAVEAS\n" + drawing + "\n";
        manifest << drawing << "\t" << s.points.string() << "\n";
    }
    manifest.close();
    script += "QUIT\n";

    std::istringstream input(script);
    std::ostringstream output;
    EXPECT_EQ(host::cadhostRun({"--support-dir", work, "--no-startup", "--load",
                                std::string(SUITE_BINARY_DIR) + "/bin/TUVLSiteWork.zrx"},
                               input, output),
              0);
    hostSetHomeDir("");
    const std::string transcript = output.str();
    EXPECT_NE(transcript.find("기계점 좌표: "), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("측점이 있습니다"), std::string::npos)
        << "each import had a new drawing";

    const std::string command = "/usr/bin/python3 " + std::string(SUITE_SOURCE_DIR) +
                                "/plugins/site/tests/point_file_checks.py " + work +
                                "/manifest.txt > " + work + "/checks.txt 2>&1";
    const int rc = std::system(command.c_str());
    const std::string checks = dir.read("checks.txt");
    EXPECT_EQ(rc, 0) << checks << "\n" << transcript;
    EXPECT_NE(checks.find("checked " + std::to_string(samples.size()) + " drawings"),
              std::string::npos)
        << checks;
}

// CadhostSessionTest.cpp - the survey database in a cadhost session: the
// sample site's NEZ file imported into a drawing through a plug-in module,
// saved, the drawing opened again, the point list rebuilt from the drawing
// and read from the store, and both written back as NEZ files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostApp.h"
#include "HostPath.h"
#include "SiteTestSupport.h"

namespace {

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != ';')
            lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(CadhostSession, ImportSaveReopenRebuildsEveryPoint)
{
    testsupport::ScratchDir dir("session");
    std::filesystem::create_directories(dir.path() / "home");
    hostSetHomeDir((dir.path() / "home").string());
    const std::string work = dir.path().string();
    const std::string sample = std::string(SUITE_SOURCE_DIR) + "/sample/site.nez";
    std::ifstream sampleIn(sample, std::ios::binary);
    const std::vector<std::string> expected =
        linesOf(std::string(std::istreambuf_iterator<char>(sampleIn), {}));
    ASSERT_EQ(expected.size(), 2270u);

    std::istringstream input("(zrxload \"" + std::string(SUITE_BINARY_DIR) +
                             "/bin/SiteTestModule.zrx\")\n"
                             "SiteImport\n" +
                             sample +
                             "\n"
                             "SAVEAS\n" +
                             work +
                             "/site.dxf\n"
                             "CLOSE\n"
                             "OPEN\n" +
                             work +
                             "/site.dxf\n"
                             "SiteSaveNez\n" +
                             work +
                             "/extracted.nez\n"
                             "SiteReadTopo\n"
                             "SiteSaveNez\n" +
                             work +
                             "/stored.nez\n"
                             "QUIT\n");
    std::ostringstream output;
    EXPECT_EQ(host::cadhostRun({"--support-dir", work}, input, output), 0);
    hostSetHomeDir("");
    const std::string transcript = output.str();
    auto said = [&](const std::string& s) { return transcript.find(s) != std::string::npos; };
    EXPECT_TRUE(said("2270 측점이 입력되었습니다.")) << transcript;
    EXPECT_TRUE(said("[site] 2270 측점을 도면에서 찾았습니다."));
    EXPECT_TRUE(said("[site] readTopoData 0: 2270 측점, 0 현황선"));

    // The store keeps the order of the file; the rebuilt list has every
    // point, code and number, in the order of the drawing walked backwards.
    EXPECT_EQ(linesOf(dir.read("stored.nez")), expected);
    std::vector<std::string> extracted = linesOf(dir.read("extracted.nez"));
    std::reverse(extracted.begin(), extracted.end());
    EXPECT_EQ(extracted, expected);
}

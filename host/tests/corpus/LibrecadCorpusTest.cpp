// LibrecadCorpusTest.cpp - drawings as users get them from other programs:
// every DXF file the librecad package installs (symbol libraries and hatch
// patterns written by several programs) opens in the host, each repair told
// once, takes a point and is saved, and what it holds, pasted into a new
// drawing, is saved there. What is saved reads back without a repair, and
// the independent DXF library audits it clean and finds in the first save's
// model space the entities it reads from the file opened, by type, and the
// point. The files are used where the package put them.
#include "AppTestSupport.h"
#include "../DxfTestDrawing.h"

#include "HostDxf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace {

const char* const kCorpus = "/usr/share/librecad";

// The DXF files under the folder (any letter case), in a stable order.
std::vector<std::filesystem::path> drawingsUnder(const std::filesystem::path& root)
{
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (it->is_regular_file() && ext == ".dxf")
            out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string narrow(const std::wstring& w)
{
    return host::wideToUtf8(w);
}

} // namespace

class LibrecadCorpus : public HostAppTest {};

TEST_F(LibrecadCorpus, EveryDrawingOpensTakesAPointAndIsSavedCleanWithItsEntities)
{
    const std::vector<std::filesystem::path> files = drawingsUnder(kCorpus);
    ASSERT_FALSE(files.empty()) << "no drawings under " << kCorpus
                                << ": the package librecad is installed by scripts/install-deps";
    std::filesystem::create_directories(dir / "saved");
    std::filesystem::create_directories(dir / "pasted");
    std::ofstream list(dir / "pairs.txt");
    std::size_t opened = 0, repaired = 0, repairs = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::wstring source = host::utf8ToWide(files[i].string());
        const std::filesystem::path saved = dir / "saved" / (std::to_string(i) + ".dxf");
        SCOPED_TRACE(files[i].string());
        ui.clearTranscript();
        run(L"OPEN", {source});
        if (said(L"Cannot open")) {
            ADD_FAILURE() << narrow(transcript());
            continue;
        }
        ++opened;
        // Each repair is told once.
        std::vector<std::wstring> told;
        std::wistringstream lines(transcript());
        for (std::wstring line; std::getline(lines, line);)
            if (line.find(L" repaired: ") != std::wstring::npos)
                told.push_back(line);
        std::set<std::wstring> distinct(told.begin(), told.end());
        EXPECT_EQ(distinct.size(), told.size()) << narrow(transcript());
        repaired += told.empty() ? 0 : 1;
        repairs += told.size();
        // A layer renamed by a repair holds the entities of the old name.
        std::string renamed;
        for (const std::wstring& line : told) {
            const std::wstring from = L": LAYER #", name = L"name '",
                               is = L"' is not valid; renamed '";
            std::size_t at = line.find(from), a = line.find(name, at), b = line.find(is, a);
            if (at == std::wstring::npos || a == std::wstring::npos || b == std::wstring::npos)
                continue;
            std::size_t n = b + is.size(), e = line.rfind(L"'.");
            renamed += "\trenamed " + narrow(line.substr(a + name.size(), b - a - name.size())) +
                       "|" + narrow(line.substr(n, e - n));
        }

        run(L"POINT", {L"12345.5,6789.25"});
        run(L"SAVEAS", {saved.wstring()});
        const std::filesystem::path pasted = dir / "pasted" / (std::to_string(i) + ".dxf");
        run(L"COPYBASE", {L"0,0", L"ALL", L""});
        run(L"NEW");
        run(L"PASTECLIP", {L"0,0"});
        run(L"SAVEAS", {pasted.wstring()});
        run(L"CLOSE");
        run(L"CLOSE");

        // The host's own audit finds nothing left to repair.
        for (const std::filesystem::path& made : {saved, pasted}) {
            ASSERT_TRUE(std::filesystem::is_regular_file(made)) << narrow(transcript());
            ZcDbDatabase back(false);
            ASSERT_EQ(back.readDwgFile(made.wstring().c_str()), Zcad::eOk)
                << narrow(back.lastFileError());
            EXPECT_TRUE(back.lastReadRepairs().empty()) << narrow(back.lastReadRepairs().front());
        }
        list << files[i].string() << '\t' << saved.string() << renamed << '\n';
        list << pasted.string() << '\n';
    }
    list.close();
    std::printf("librecad drawings: %zu, opened %zu, %zu of them with %zu repairs\n", files.size(),
                opened, repaired, repairs);

    int status = 0;
    std::string out = hosttest::shell("/usr/bin/python3 " SUITE_TEST_DATA_DIR "/ezdxf_corpus.py " +
                                          (dir / "pairs.txt").string() + " 4 2>&1",
                                      status);
    ASSERT_EQ(status, 0) << out;
    std::printf("%s", out.c_str());
    const std::string n = std::to_string(files.size()), both = std::to_string(2 * files.size());
    EXPECT_EQ(out, "checked " + both + ": audit clean " + both + ", same entities " + n + " of " +
                       n + " compared\n");
}

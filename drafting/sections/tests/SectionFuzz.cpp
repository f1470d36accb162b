// SectionFuzz.cpp - libFuzzer target for the section-file readers and the
// two converters.
//
// The first byte chooses what the rest is: a section file read by the
// cross-section set's rules (and prepared by the set) and by
// the small sheets, an instrument export,
// or a survey log. Readers must hold their invariants on any bytes; a
// converter that answers 1 must have written a file that both readers
// accept, with every point it wrote read back as a finite point.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "../SectionFile.h"
#include "CCrossSectE.h"
#include "CTinySect.h"
#include "DNXUtil.h"
#include "HostPath.h"

namespace {

std::string gDir;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

std::wstring writeFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = gDir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr, "scratch file");
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    return hostWindowsPath(path);
}

// Both readers on a file; returns the points the set read.
std::size_t readBoth(const std::wstring& path, bool mustOpen)
{
    std::vector<sections::SetStation> stations;
    const int read = sections::readSetStations(path, -1, stations);
    check(!mustOpen || read == 1, "a converted file has its header");
    std::size_t points = 0;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        check(std::isfinite(stations[i].chainage), "finite chainage");
        check(i == 0 || stations[i].chainage - stations[i - 1].chainage >= 1e-5,
              "set stations ascend, none within 1e-5");
        for (const sections::SetPoint& p : stations[i].ground)
            check(std::isfinite(p.x) && std::isfinite(p.z) && std::isfinite(p.v3) &&
                      std::isfinite(p.v4),
                  "finite point");
        points += stations[i].ground.size();
    }

    // The cross-section set reads the same stations and prepares them
    // whatever their values. (Not laid out: a scale rod has a box per unit
    // of elevation, so a wild elevation in a file makes a rod of millions.)
    CCrossSectE set;
    check(set.ReadESC(-1, path.c_str()) == read, "the set reads as its rules");
    check(set.NStations == static_cast<int>(stations.size()), "the set's stations");
    for (std::size_t i = 0; i < stations.size(); ++i)
        check(set.Stations[i]->NGround == static_cast<int>(stations[i].ground.size()) &&
                  set.Stations[i]->NDesign == static_cast<int>(stations[i].design.size()),
              "the set's points");
    set.AfterReadCrossFiles();
    set.SetMinMax();
    for (int i = 0; i < set.NStations && i < 50; ++i)
        set.FillTableValues(i);

    CTinySect sheet;
    sheet.FileName = path.c_str();
    check(sheet.SetStaList() == 1, "station list");
    for (std::size_t i = 1; i < sheet.StaList.size(); ++i)
        check(sheet.StaList[i] - sheet.StaList[i - 1] >= 0.001, "sheet stations 0.001 apart");
    check(sheet.SetMinMax() == 1, "ranges");
    check(sheet.MinOff <= 0 && sheet.MaxOff >= 0 && sheet.MinZ <= 0 && sheet.MaxZ >= 0,
          "ranges include 0");
    for (std::size_t i = 0; i < sheet.StaList.size() && i < 50; ++i) {
        std::vector<double> o, e, v3, v4;
        double clo = 0, cle = sections::kNoValue;
        const int n = sheet.ReadESC(sheet.FileName, sheet.StaList[i], o, e, v3, v4, clo, cle);
        check(n >= 0 && static_cast<std::size_t>(n) == o.size() && o.size() == e.size(),
              "station points");
        check(n == 0 || (std::isfinite(clo) && std::isfinite(cle)), "centre-line point");
    }
    return points;
}

// The point lines of a converted file.
std::size_t pointLines(const std::wstring& path)
{
    std::vector<std::string> lines;
    check(sections::readTextLines(path, 1u << 20, lines), "converted file readable");
    check(!lines.empty() && lines[0] == "Section data(Surface)", "header first");
    std::size_t n = 0;
    for (const std::string& l : lines)
        if (!l.empty() && l.rfind("Station ", 0) != 0 && l != lines[0]) {
            check(l.size() <= 511 || l.find(',') != std::string::npos, "point line");
            if (l.size() <= 127)
                ++n;
        }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/section-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    check(made != nullptr, "scratch folder");
    gDir = made;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0) {
        (void)readBoth(writeFile("in.ESC", data, size), false);
        return 0;
    }
    const std::wstring in = writeFile(mode == 1 ? "in.asc" : "in.log", data, size);
    wchar_t out[1024];
    const int result =
        mode == 1 ? DNXUtil::ASC2ESC(in.c_str(), out) : DNXUtil::LOG2ESC(in.c_str(), out);
    check(result == 1, "a readable input converts");
    // Converted values are short unless the input's are absurd; those lines
    // are the only ones a reader may pass over.
    const std::size_t written = pointLines(out);
    const std::size_t read = readBoth(out, true);
    check(read >= written, "every short point line is read back");
    return 0;
}

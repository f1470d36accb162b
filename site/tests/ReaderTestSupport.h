// ReaderTestSupport.h - reading point files in the tests of the readers:
// a file's text with the answers to the reader's prompts in, the points
// made (number, code, layer, position) and the messages out; the expected
// points of the sample files; and the check that the point list and the
// drawing agree.
#ifndef SITE_TESTS_READERTESTSUPPORT_H
#define SITE_TESTS_READERTESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "DrawingReaders.h"
#include "HostPath.h"
#include "PointFileFormats.h"
#include "SiteTestSupport.h"

namespace sitetest {

inline constexpr double kRad = 3.14159265358979323846 / 180.0;

// A point as a test states it.
struct Pt {
    std::wstring number, code, layer;
    double x = 0, y = 0, z = 0;
};

inline std::ostream& operator<<(std::ostream& os, const Pt& p)
{
    return os << host::wideToUtf8(p.number) << " [" << host::wideToUtf8(p.code) << " on "
              << host::wideToUtf8(p.layer) << "] " << p.x << ", " << p.y << ", " << p.z;
}

// Equal numbers, codes and layers, positions within tol.
inline ::testing::AssertionResult samePoints(const std::vector<Pt>& got,
                                             const std::vector<Pt>& want, double tol = 1e-6)
{
    std::ostringstream why;
    bool same = got.size() == want.size();
    for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        const bool ok = i < got.size() && i < want.size() && got[i].number == want[i].number &&
                        got[i].code == want[i].code && got[i].layer == want[i].layer &&
                        std::fabs(got[i].x - want[i].x) <= tol &&
                        std::fabs(got[i].y - want[i].y) <= tol &&
                        std::fabs(got[i].z - want[i].z) <= tol;
        same = same && ok;
        why << (ok ? "  " : "! ");
        if (i < got.size())
            why << got[i];
        else
            why << "(none)";
        if (!ok && i < want.size())
            why << "   expected " << want[i];
        why << "\n";
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "points made:\n" << why.str();
}

// The expected points of a sample file, from <name>.points beside it.
inline std::vector<Pt> expectedPoints(const std::filesystem::path& sample)
{
    std::filesystem::path list = sample;
    list.replace_extension(".points");
    std::ifstream in(list);
    std::vector<Pt> out;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string s; std::getline(fields, s, '\t');)
            f.push_back(s);
        if (f.size() < 6)
            continue;
        out.push_back({host::utf8ToWide(f[0]), host::utf8ToWide(f[1]), host::utf8ToWide(f[2]),
                       std::stod(f[3]), std::stod(f[4]), std::stod(f[5])});
    }
    return out;
}

// The answers of a sample file's prompts, from <name>.answers beside it.
inline std::vector<std::wstring> sampleAnswers(const std::filesystem::path& sample)
{
    std::filesystem::path list = sample;
    list.replace_extension(".answers");
    std::ifstream in(list);
    std::vector<std::wstring> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(host::utf8ToWide(line));
    return out;
}

inline std::string fileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::filesystem::path dataDir()
{
    return std::filesystem::path(SUITE_TEST_DATA_DIR);
}

// The point files of a format's folder (not the lists beside them), in
// name order; the first is the format's sample.
inline std::vector<std::filesystem::path> samplesOf(const std::string& folder)
{
    std::vector<std::filesystem::path> out;
    const std::filesystem::path dir = dataDir() / folder;
    if (std::filesystem::is_directory(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".points" && ext != ".answers")
                out.push_back(e.path());
        }
    std::sort(out.begin(), out.end());
    return out;
}

// What a read left: the points of the list in order, the command line, the
// box the command shows for the read's failure, and the read's result.
struct Outcome {
    std::vector<Pt> points;
    std::wstring said;
    std::vector<host::UiEvent> boxes;
    PointFileReadResult result;
    bool said_(const std::wstring& t) const { return said.find(t) != std::wstring::npos; }
    // Each text on the command line, or as "[caption] text" of the box.
    void expectShown(const std::vector<std::wstring>& texts) const
    {
        std::wstring shown = said;
        for (const host::UiEvent& b : boxes)
            shown += L"[" + b.detail + L"] " + b.text + L"\n";
        for (const std::wstring& s : texts)
            EXPECT_NE(shown.find(s), std::wstring::npos) << host::wideToUtf8(s) << " in\n"
                                                         << host::wideToUtf8(shown);
    }
};

// A registered format.
inline const PointFileFormat* readerOf(const wchar_t* name)
{
    registerAllPointFileFormats();
    const PointFileFormat* f = findPointFileFormat(name);
    EXPECT_NE(f, nullptr) << host::wideToUtf8(name);
    return f;
}

// A survey test host that reads point files.
class ReaderTest : public SiteTest {
protected:
    // The layer of a point entity.
    std::wstring layerOf(const std::wstring& handle)
    {
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::handleStrToObjId(handle.c_str(), id, db()), 0);
        ZcDbEntity* e = nullptr;
        if (zcdbOpenObject(e, id, ZcDb::kForRead) != Zcad::eOk)
            return L"?";
        std::wstring layer = e->layerName();
        e->close();
        return layer;
    }

    // The listed points as the test states them.
    std::vector<Pt> listedPoints()
    {
        std::vector<Pt> out;
        for (const SurvPoint& p : listed())
            out.push_back({p.pointNo, p.code, layerOf(p.handle), p.x, p.y, p.z});
        return out;
    }

    // The survey points of the drawing, sorted.
    std::vector<std::wstring> drawnPoints()
    {
        std::vector<std::wstring> drawn;
        for (const ZcDbObjectId& id : testsupport::entitiesOfType(db(), L"POINT"))
            if (!testsupport::xdataOf(id, L"QUARVELO").empty())
                drawn.push_back(id.handle().text());
        std::sort(drawn.begin(), drawn.end());
        return drawn;
    }

    // The survey points a read added to the drawing are those of the list.
    ::testing::AssertionResult listAgreesWithDrawing(const std::vector<std::wstring>& before)
    {
        std::vector<std::wstring> added, list;
        const std::vector<std::wstring> now = drawnPoints();
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                            std::back_inserter(added));
        for (const CString& h : site->pointHandles)
            list.emplace_back(h.GetString());
        std::sort(list.begin(), list.end());
        if (added == list)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << added.size() << " survey points added to the drawing, " << list.size()
               << " listed";
    }

    // Reads text (bytes of the file) with a fresh list and the answers
    // queued for the reader's prompts; what it left.
    Outcome readText(const PointFileFormat* format, const std::string& text,
                     const std::vector<std::wstring>& answers = {},
                     const std::string& name = "points.txt")
    {
        site->closeNez();
        const std::vector<std::wstring> before = drawnPoints();
        ui.clearTranscript();
        const std::size_t boxesBefore = boxes().size();
        ui.addAnswers(answers);
        Outcome o;
        o.result = format->read(*site, scratch.write(name, text).c_str(), db());
        o.points = listedPoints();
        o.said = transcript();
        EXPECT_EQ(boxes().size(), boxesBefore) << "a reader shows no box itself";
        // The box the command shows for the read's failure.
        if (!o.result.boxText.empty())
            o.boxes.push_back({host::UiEventKind::MessageBox, o.result.boxText, o.result.boxCaption,
                               static_cast<long long>(o.result.boxFlags)});
        EXPECT_TRUE(listAgreesWithDrawing(before));
        return o;
    }
};

// One case of a reader's table: the file's text and the answers to its
// prompts, the points it must give and what it must say (on the command
// line, or "[caption] text" of a box).
struct ReaderCase {
    const char* name;
    std::string text;
    std::vector<Pt> points;
    std::vector<std::wstring> said = {};
    std::vector<std::wstring> answers = {};
};

class ReaderTableTest : public ReaderTest {
protected:
    void check(const wchar_t* reader, const ReaderCase& c, double tol = 1e-9)
    {
        SCOPED_TRACE(c.name);
        const Outcome o = readText(readerOf(reader), c.text, c.answers);
        EXPECT_TRUE(samePoints(o.points, c.points, tol));
        o.expectShown(c.said);
    }
};

} // namespace sitetest

#endif // SITE_TESTS_READERTESTSUPPORT_H

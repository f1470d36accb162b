// DxfExternalTest.cpp - what the host saves is a drawing other programs
// take: an independent DXF library audits it without errors or fixes and
// reads back the extended data, dictionaries and xrecords we wrote; another
// CAD program opens and prints it.
#include "DxfTestDrawing.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace hosttest;

namespace {
std::string hex(const ZcDbHandle& h)
{
    return ascii(h.text());
}

void expectCleanAudit(ZcDbDatabase& db)
{
    host::Auditor a;
    a.run(db);
    EXPECT_FALSE(a.hasErrors()) << a.report();
}
} // namespace

TEST(DxfExternal, IndependentLibraryAuditsCleanAndReadsWhatWeWrote)
{
    TempDir dir("ezdxf");
    ZcDbDatabase db;
    TestDrawing t = buildTestDrawing(db);
    std::filesystem::path file = dir.path() / "drawing.dxf";
    expectCleanAudit(db);
    ASSERT_EQ(db.saveAs(file.wstring().c_str()), Zcad::eOk);

    std::string p = hex(t.point), x = hex(t.xrecord), d = hex(t.innerDict), g = hex(t.group);
    int status = 0;
    std::string out =
        shell("/usr/bin/python3 " SUITE_TEST_DATA_DIR "/ezdxf_check.py " + file.string() +
                  " xdata:" + p + ":QUARVELO xdata:" + p + ":SURVEY xrecord:" + x + " dict:" + d +
                  " xdata:" + g + ":QUARVELO 2>&1",
              status);
    ASSERT_EQ(status, 0) << out;
    std::string expected =
        "errors 0 fixes 0\n"
        "xdata:" +
        p +
        ":QUARVELO\n"
        "1000 text with \xC3\xBC\n1002 {\n1070 12\n1071 123456789\n1040 0.1\n1003 0\n1005 1F\n"
        "1004 01AB7F\n1010 1.5,-2.25,3.0\n1011 1.5,-2.25,3.0\n1012 1.5,-2.25,3.0\n"
        "1013 1.5,-2.25,3.0\n1041 2.5\n1042 0.75\n1002 }\n"
        "xdata:" +
        p +
        ":SURVEY\n1000 P1\n1000 BM\n1000 12.5\n"
        "xrecord:" +
        x +
        "\n1 name\n70 7\n90 70000\n40 2.5\n10 1.0,2.0,3.0\n"
        "300 \xEC\x84\xA4\xEC\xA0\x95\n330 " +
        hex(t.line) +
        "\n71 -3\n"
        "dict:" +
        d + "\nCURRENT " + x +
        "\n"
        "xdata:" +
        g + ":QUARVELO\n1000 GROUP\n1070 2\n";
    EXPECT_EQ(out, expected);
}

TEST(DxfExternal, AnotherCadProgramPrintsTheDrawing)
{
    TempDir dir("librecad");
    ZcDbDatabase db;
    buildTestDrawing(db);
    std::filesystem::path file = dir.path() / "drawing.dxf";
    expectCleanAudit(db);
    ASSERT_EQ(db.saveAs(file.wstring().c_str()), Zcad::eOk);
    // The program hangs on a file it cannot take: the time limit turns
    // that into a failure.
    int status = 0;
    std::string out = shell(
        "cd " + dir.path().string() +
            " && QT_QPA_PLATFORM=offscreen timeout 60 librecad dxf2pdf -a -t out drawing.dxf 2>&1",
        status);
    EXPECT_EQ(status, 0) << out;
    std::filesystem::path pdf = dir.path() / "out" / "drawing.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf)) << out;
    EXPECT_EQ(readFile(pdf).substr(0, 5), "%PDF-");
}

namespace {
std::size_t layerCount(ZcDbDatabase& db)
{
    ZcDbLayerTable* layers = nullptr;
    if (db.getLayerTable(layers) != Zcad::eOk)
        return 0;
    std::size_t n = 0;
    ZcDbSymbolTableIterator* it = nullptr;
    layers->newIterator(it);
    for (; it && !it->done(); it->step())
        ++n;
    delete it;
    layers->close();
    return n;
}
} // namespace

// A table of more records than its count's 16-bit group holds: the host
// writes the count readers take, and opens the drawings of a program that
// writes the whole count there. Written by either, each drawing reopens in
// the host with every layer, and what the host saves audits clean in the
// independent library with every layer.
struct LayerTableCase {
    std::size_t layers;
    bool theirs; // written by the independent library
};
void PrintTo(const LayerTableCase& c, std::ostream* out)
{
    *out << c.layers << (c.theirs ? " layers written by ezdxf" : " layers written by the host");
}
class DxfExternalLayerTable : public ::testing::TestWithParam<LayerTableCase> {};

TEST_P(DxfExternalLayerTable, BeyondTheCountsSixteenBitsGoesBothWays)
{
    const auto [n, theirs] = GetParam();
    TempDir dir("layers");
    const std::filesystem::path first = dir.path() / "first.dxf";
    const std::filesystem::path saved = dir.path() / "saved.dxf";
    int status = 0;
    std::size_t expected = 0;
    if (theirs) {
        const std::string made = shell("/usr/bin/python3 " SUITE_TEST_DATA_DIR "/ezdxf_layers.py " +
                                           first.string() + " " + std::to_string(n) + " 2>&1",
                                       status);
        ASSERT_EQ(status, 0) << made;
        expected = n + 2; // with "0" and "Defpoints"
    } else {
        ZcDbDatabase made;
        ZcDbLayerTable* layers = nullptr;
        ASSERT_EQ(made.getLayerTable(layers, ZcDb::kForWrite), Zcad::eOk);
        for (std::size_t i = 0; i < n; ++i) {
            auto* layer = new ZcDbLayerTableRecord;
            layer->setName((L"L" + std::to_wstring(i)).c_str());
            ASSERT_EQ(layers->add(layer), Zcad::eOk);
            layer->close();
        }
        layers->close();
        expected = n + 1; // with "0"
        ASSERT_EQ(made.saveAs(first.wstring().c_str()), Zcad::eOk) << ascii(made.lastFileError());
    }
    ZcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(first.wstring().c_str()), Zcad::eOk) << ascii(db.lastFileError());
    EXPECT_EQ(layerCount(db), expected);
    ASSERT_EQ(db.saveAs(saved.wstring().c_str()), Zcad::eOk) << ascii(db.lastFileError());
    const std::string text = readFile(saved);
    const std::size_t table = text.find("\n  0\nTABLE\n  2\nLAYER\n");
    const std::string count = "AcDbSymbolTable\n 70\n";
    const std::size_t at = text.find(count, table);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(
        text.substr(at + count.size(), text.find('\n', at + count.size()) - at - count.size()),
        std::to_string(std::min<std::size_t>(expected, 32767)));

    const std::string out = shell("/usr/bin/python3 " SUITE_TEST_DATA_DIR "/ezdxf_check.py " +
                                      saved.string() + " layers 2>&1",
                                  status);
    ASSERT_EQ(status, 0) << out;
    // The library adds its "Defpoints" to a drawing without one.
    EXPECT_EQ(out,
              "errors 0 fixes 0\nlayers\n" + std::to_string(expected + (theirs ? 0 : 1)) + "\n");
    ZcDbDatabase again(false);
    ASSERT_EQ(again.readDwgFile(saved.wstring().c_str()), Zcad::eOk)
        << ascii(again.lastFileError());
    EXPECT_EQ(layerCount(again), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, DxfExternalLayerTable,
    ::testing::Values(LayerTableCase{32766, false}, LayerTableCase{32767, false},
                      LayerTableCase{40000, false}, LayerTableCase{32766, true},
                      LayerTableCase{32767, true}, LayerTableCase{40000, true}),
    [](const ::testing::TestParamInfo<LayerTableCase>& i) {
        return std::to_string(i.param.layers) + (i.param.theirs ? "ByEzdxf" : "ByTheHost");
    });

// Drawings the independent library writes in every version from R12 to
// R2018 open without a repair, and what the host saves of them audits clean
// there with the same entities and texts.
class DxfExternalVersion : public ::testing::TestWithParam<const char*> {};

TEST_P(DxfExternalVersion, DrawingOfTheIndependentLibraryIsReadKeptAndWrittenBack)
{
    const std::string version = GetParam();
    TempDir dir("foreign");
    std::filesystem::path theirs = dir.path() / "theirs.dxf", ours = dir.path() / "ours.dxf";
    int status = 0;
    std::string made = shell("/usr/bin/python3 " SUITE_TEST_DATA_DIR "/ezdxf_make.py " +
                                 theirs.string() + " " + version + " 2>&1",
                             status);
    ASSERT_EQ(status, 0) << made;

    ZcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(theirs.wstring().c_str()), Zcad::eOk) << ascii(db.lastFileError());
    EXPECT_TRUE(db.lastReadRepairs().empty()) << ascii(db.lastReadRepairs().front());
    expectCleanAudit(db);
    ZcDbLayerTable* layers = nullptr;
    db.getLayerTable(layers);
    EXPECT_TRUE(layers->has(L"WALLS"));
    layers->close();
    ASSERT_EQ(db.saveAs(ours.wstring().c_str()), Zcad::eOk);
    EXPECT_NE(readFile(ours).find("  9\n$ACADVER\n  1\nAC1027\n"), std::string::npos);

    // Every entity and text of theirs is in ours, and ours audits clean there.
    std::string check = "/usr/bin/python3 " SUITE_TEST_DATA_DIR "/ezdxf_check.py ";
    std::string before = shell(check + theirs.string() + " types texts 2>&1", status);
    ASSERT_EQ(status, 0) << before;
    std::string after = shell(check + ours.string() + " types texts 2>&1", status);
    ASSERT_EQ(status, 0) << after;
    EXPECT_EQ(after.substr(0, after.find('\n')), "errors 0 fixes 0") << after;
    EXPECT_EQ(after.substr(after.find("types")), before.substr(before.find("types")));
    for (const char* type : {"3DFACE 1", "ATTRIB", "DIMENSION 1", "POLYLINE 2", "SOLID 1"})
        EXPECT_NE(after.find(type), std::string::npos) << type << " in\n" << after;
    if (version != "R12") {
        for (const char* type : {"ELLIPSE 1", "HATCH 2", "LEADER 1", "MTEXT", "SPLINE 1"})
            EXPECT_NE(after.find(type), std::string::npos) << type << " in\n" << after;
    }

    // And what we wrote, we read and write again unchanged.
    ZcDbDatabase again(false);
    ASSERT_EQ(again.readDwgFile(ours.wstring().c_str()), Zcad::eOk) << ascii(again.lastFileError());
    EXPECT_TRUE(again.lastReadRepairs().empty());
    std::string text;
    host::writeDxf(again, text);
    EXPECT_EQ(firstDifference(text, readFile(ours)), "");
}

INSTANTIATE_TEST_SUITE_P(Versions, DxfExternalVersion,
                         ::testing::Values("R12", "R2000", "R2004", "R2007", "R2010", "R2013",
                                           "R2018"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return std::string(i.param);
                         });

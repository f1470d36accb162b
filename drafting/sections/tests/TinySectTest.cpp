// TinySectTest.cpp - the small section sheets: the points and centre-line
// point of a station, stations in any order, one section drawn (mirrored,
// as design, of one point), the sheet's refusals, its labels under a moved
// user coordinate system, the coordinate transforms, and a whole sheet read
// back by an independent DXF library (python3-ezdxf).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "CTinySect.h"
#include "DnxTestSupport.h"
#include "HostFormat.h"
#include "HostText.h"

namespace {

using dnxtest::near;

const std::string kHeader = "Section data(Surface)\r\n";

class TinySect : public dnxtest::DnxTest {
protected:
    std::wstring file(const std::string& bytes) { return scratch.write("sheet.ESC", bytes); }

    struct Text {
        std::wstring layer, text;
        double x, y, height;
    };
    std::vector<Text> texts() const
    {
        std::vector<Text> out;
        for (const ZcDbObjectId& id : testsupport::entitiesOfType(db(), L"TEXT")) {
            ZcDbText* t = nullptr;
            if (zcdbOpenObject(t, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            out.push_back(
                {layerOf(id), t->textStringConst(), t->position().x, t->position().y, t->height()});
            t->close();
        }
        return out;
    }
    struct Line {
        double x1, y1, x2, y2;
        int source;
    };
    std::vector<Line> lines() const
    {
        std::vector<Line> out;
        for (const ZcDbObjectId& id : testsupport::entitiesOfType(db(), L"LINE")) {
            ZcDbLine* l = nullptr;
            if (zcdbOpenObject(l, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            out.push_back({l->startPoint().x, l->startPoint().y, l->endPoint().x, l->endPoint().y,
                           sourceOf(id)});
            l->close();
        }
        return out;
    }
    int sourceOf(const ZcDbObjectId& id) const
    {
        for (const auto& g : xdata(id))
            if (g.first == 1000 && g.second.rfind(L"SOURCE=", 0) == 0)
                return std::stoi(g.second.substr(7));
        return -1;
    }
};

TEST_F(TinySect, AStationsPointsAndItsCentreLinePoint)
{
    struct Case {
        const char* name;
        std::string points; // the point lines of station 10
        int count;
        double clOffset, clElevation; // the caller's 7, 8 when none is found
    };
    const Case cases[] = {
        {"interpolated where the points change sides", "-10,100\r\n-1,100\r\n1,102\r\n10,100\r\n",
         4, 0, 101},
        {"a point on the centre line", "-2,5\r\n0,7\r\n3,9\r\n", 3, 0, 7},
        {"all offsets positive: the first point", "2.5,99\r\n4,98\r\n", 2, 2.5, 99},
        {"all offsets negative: the last point", "-4,98\r\n-2.5,99\r\n", 2, -2.5, 99},
        {"written from the right: the crossing counts as well",
         "10,100\r\n1,102\r\n-1,100\r\n-10,100\r\n", 4, 0, 101},
        {"points of no value are not points", "-1,999999.5\r\n2.5,99\r\n", 1, 2.5, 99},
        {"a far point: its product with the rise does not overflow", "-1e308,100\r\n5,102\r\n", 2,
         0, 102},
        {"elevations far apart: their mean, not infinity", "-1,-1.5e308\r\n1,1.5e308\r\n", 2, 0, 0},
        {"no points: the caller's centre-line point stays", "", 0, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path =
            file(kHeader + "Station 10.000\r\n" + c.points + "Station 20.000\r\n-1,50\r\n1,50\r\n");
        CTinySect sheet;
        std::vector<double> o{99}, e, v3, v4;
        double clo = 7, cle = 8;
        EXPECT_EQ(sheet.ReadESC(path.c_str(), 10.0, o, e, v3, v4, clo, cle), c.count);
        EXPECT_EQ(o.size(), static_cast<std::size_t>(c.count)) << "the lists are emptied first";
        EXPECT_EQ(v3.size(), o.size());
        EXPECT_EQ(v4.size(), o.size());
        EXPECT_TRUE(near(clo, c.clOffset));
        EXPECT_TRUE(near(cle, c.clElevation));
    }
}

TEST_F(TinySect, StationsInAnyOrderEachReadWithItsOwnPoints)
{
    // Blocks 30, 20, 10, and 10.0008 again after them: the list ascends,
    // and each station has the points of its blocks only.
    const std::wstring path = file(kHeader + "Station 30.000\r\n-1,30\r\n1,30\r\n"
                                             "Station 20.000\r\n-1,20\r\n1,20\r\n"
                                             "Station 10.000\r\n-1,10\r\n"
                                             "Station 10.0008\r\n1,10.5\r\n");
    CTinySect sheet;
    sheet.FileName = path.c_str();
    ASSERT_EQ(sheet.SetStaList(), 1);
    EXPECT_EQ(sheet.StaList, (std::vector<double>{10.0, 20.0, 30.0}));
    EXPECT_EQ(sheet.NStations, 3);
    for (double s : sheet.StaList) {
        SCOPED_TRACE(s);
        std::vector<double> o, e, v3, v4;
        double clo = 0, cle = kNoValue;
        ASSERT_EQ(sheet.ReadESC(sheet.FileName, s, o, e, v3, v4, clo, cle), 2);
        EXPECT_EQ(o, (std::vector<double>{-1, 1}));
        EXPECT_TRUE(near(e[0], s));
    }

    // The ranges take every point, also those above the first station
    // line, and always include 0.
    sheet.FileName = file(kHeader + "-20,-5\r\nStation 1\r\n3,140\r\n999999,500\r\n").c_str();
    ASSERT_EQ(sheet.SetMinMax(), 1);
    EXPECT_EQ(sheet.MinOff, -20);
    EXPECT_EQ(sheet.MaxOff, 3);
    EXPECT_EQ(sheet.MinZ, -5);
    EXPECT_EQ(sheet.MaxZ, 140);
}

TEST_F(TinySect, OneSectionIsALineWithItsMark)
{
    CTinySect sheet;
    sheet.HScale = 2.0;
    sheet.VScale = 5.0;
    ASSERT_EQ(sheet.SetLayer(), 1);
    double minO = 0, minE = 0, maxO = 0, maxE = 0;
    sheet.DrawAStaESC({-4, 2, 6}, {100, 110, 105}, 2, 110, 50, 60, -10, 100, minO, minE, maxO, maxE,
                      1, 0, 0);
    std::vector<ZcDbObjectId> ids = testsupport::entitiesOfType(db(), L"LWPOLYLINE");
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(layerOf(ids[0]), L"_ESC");
    EXPECT_EQ(sourceOf(ids[0]), 4000);
    const std::vector<TPolyVertex> v = vertices(ids[0]);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(near(v[0].x, 53) && near(v[0].y, 60) && near(v[2].x, 58) && near(v[2].y, 61));
    std::vector<Line> marks = lines();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(near(marks[0].x1, 56) && near(marks[0].x2, 56));
    EXPECT_TRUE(near(marks[0].y1, 61.75) && near(marks[0].y2, 62.25));
    EXPECT_EQ(marks[0].source, 4000);
    EXPECT_EQ(layerOf(testsupport::entitiesOfType(db(), L"LINE")[0]), L"_CLN");
    EXPECT_EQ(layerColour(L"_ESC"), 1);
    EXPECT_EQ(layerColour(L"_CLN"), 7);
    EXPECT_EQ(minO, -4);
    EXPECT_EQ(maxO, 6);
    EXPECT_EQ(minE, 0) << "the caller's start stays when lower";
    EXPECT_EQ(maxE, 110);

    // Mirrored: the mark goes with the line; as design it carries 4001.
    sheet.DrawAStaESC({-4, 2, 6}, {100, 110, 105}, 2, 110, 50, 60, -10, 100, minO, minE, maxO, maxE,
                      1, 1, 1);
    marks = lines();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_TRUE(near(marks[1].x1, 54)) << "offset -2 on the mirrored sheet";
    EXPECT_EQ(marks[1].source, 4001);
    EXPECT_EQ(minO, -6);

    // One point: the mark without a line; no mark without drawMark.
    sheet.DrawAStaESC({1}, {100}, 1, 100, 0, 0, 0, 100, minO, minE, maxO, maxE, 1, 0, 0);
    sheet.DrawAStaESC({1}, {100}, 1, 100, 0, 0, 0, 100, minO, minE, maxO, maxE, 0, 0, 0);
    EXPECT_EQ(testsupport::entitiesOfType(db(), L"LWPOLYLINE").size(), 2u);
    EXPECT_EQ(lines().size(), 3u);
}

TEST_F(TinySect, ASheetWithoutStationsSaysWhy)
{
    struct Case {
        const char* name;
        std::wstring path;
        const wchar_t* said; // null: nothing
        std::size_t boxes;
    };
    const Case cases[] = {
        {"no file name", L"", nullptr, 0},
        {"a file that cannot be opened", scratch.file("none.ESC"), L"스테이션 리스트가 없습니다.",
         1},
        {"a file without a header", file("Station 10\r\n1,2\r\n"), L"스테이션 리스트가 없습니다.",
         0},
        {"a file with only its header", scratch.write("empty.ESC", kHeader),
         L"스테이션 리스트가 없습니다.", 0},
    };
    std::size_t boxesBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t saidBefore = c.said ? count(c.said) : 0;
        CTinySect sheet;
        sheet.FileName = c.path.c_str();
        sheet.Draw(0, 0);
        EXPECT_TRUE(entities().empty());
        if (c.said) {
            EXPECT_EQ(count(c.said), saidBefore + 1);
        }
        EXPECT_EQ(boxes().size() - boxesBefore, c.boxes);
        boxesBefore = boxes().size();
    }
    EXPECT_EQ(ui.events(host::UiEventKind::ProgressStart).size(),
              ui.events(host::UiEventKind::ProgressEnd).size());
}

// A sheet that cannot be placed (a scale of 0, offsets at the limit of a
// double) says why and draws nothing, not even its layers.
TEST_F(TinySect, ASheetThatCannotBePlacedSaysWhyAndDrawsNothing)
{
    const std::string plain = kHeader + "Station 10\r\n-10,100\r\n10,101\r\n";
    struct Case {
        const char* name;
        std::string file;
        double hScale, vScale;
        const wchar_t* said;
    };
    const Case cases[] = {
        {"a horizontal scale of 0", plain, 0, 1,
         L"ESC 그리기에서 축척 0, 1 로는 그릴 수 없습니다."},
        {"a vertical scale of 0", plain, 2, 0, L"ESC 그리기에서 축척 2, 0 로는 그릴 수 없습니다."},
        {"a scale that is no number", plain, std::nan(""), 1, L"ESC 그리기에서 축척 nan, 1"},
        {"offsets that span more than a double",
         kHeader + "Station 10\r\n-1e308,100\r\n1e308,101\r\n", 1, 1,
         L"ESC 그리기에서 단면의 범위가 너무 커서 그릴 수 없습니다."},
        {"elevations too far apart for a small vertical scale",
         kHeader + "Station 10\r\n-1,-1e300\r\n1,1e300\r\n", 1, 1e-10,
         L"ESC 그리기에서 단면의 범위가 너무 커서 그릴 수 없습니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearTranscript();
        CTinySect sheet;
        sheet.FileName = file(c.file).c_str();
        sheet.HScale = c.hScale;
        sheet.VScale = c.vScale;
        sheet.Draw(0, 0);
        EXPECT_TRUE(said(c.said)) << transcript();
        EXPECT_TRUE(entities().empty());
        EXPECT_EQ(layerColour(L"_STA"), -1);
    }

    // One section at a scale of 0, drawn by a caller of its own.
    CTinySect sheet;
    sheet.HScale = 0;
    double lo = 0, hi = 0, low = 0, high = 0;
    ui.clearTranscript();
    sheet.DrawAStaESC({-1, 1}, {100, 101}, 0, 100.5, 0, 0, 0, 100, lo, low, hi, high, 1, 0, 0);
    EXPECT_TRUE(said(L"축척 0, 1 로는 그릴 수 없습니다."));
    EXPECT_TRUE(entities().empty());
}

TEST_F(TinySect, LabelsStandAtTheMarkWhateverTheUserSystem)
{
    ASSERT_EQ(db()->setUcs(ZcGePoint3d(100, 200, 0), ZcGeVector3d(1, 0, 0), ZcGeVector3d(0, 1, 0)),
              Zcad::eOk);
    CTinySect sheet;
    sheet.FileName =
        file(kHeader + "Station 10\r\n-10,100\r\n-1,100\r\n1,102\r\n10,100\r\n").c_str();
    sheet.Draw(5, 7);
    const std::vector<Line> marks = lines();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(near(marks[0].x1, 15) && near(marks[0].y1, 6.75));
    const std::vector<Text> t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].text, L"STA 10.000");
    EXPECT_EQ(t[1].text, L"GL 101.000");
    EXPECT_TRUE(near(t[0].x, 15) && near(t[0].y, 7 - 4.2));
    EXPECT_TRUE(near(t[1].x, 15) && near(t[1].y, 7 - 5.4));
}

TEST(TinySectTransforms, SheetToRealUndoesRealToSheet)
{
    CTinySect sheet;
    std::mt19937 random(108);
    std::uniform_real_distribution<double> any(-1e4, 1e4), factor(0.01, 100);
    for (int k = 0; k < 1000; ++k) {
        const double so[2] = {any(random), any(random)}, ro[2] = {any(random), any(random)};
        const double f[2] = {factor(random), -factor(random)};
        const double rx = any(random), ry = any(random);
        double sx, sy, bx, by;
        sheet.R2S(so[0], so[1], ro[0], ro[1], f[0], f[1], rx, ry, sx, sy);
        sheet.S2R(so[0], so[1], ro[0], ro[1], f[0], f[1], sx, sy, bx, by);
        ASSERT_NEAR(bx, rx, 1e-7);
        ASSERT_NEAR(by, ry, 1e-7);
    }
}

// ---- A whole sheet read back by ezdxf ----------------------------------------

class TinySectDrawing : public TinySect {
protected:
    struct Reading {
        int audit = -1;
        std::map<std::wstring, int> layers;
        std::vector<std::vector<std::wstring>> entities; // the words of each line
    };
    Reading read(const std::filesystem::path& drawing)
    {
        Reading r;
        const std::string cmd = "/usr/bin/python3 " SUITE_SOURCE_DIR
                                "/drafting/sections/tests/read_sheet.py " +
                                drawing.string() + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p)
            return r;
        std::string out;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        EXPECT_EQ(::pclose(p), 0) << out;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            std::wstring w;
            EXPECT_TRUE(hostUtf8ToWide(line, w));
            std::wistringstream words(w);
            std::vector<std::wstring> ws;
            for (std::wstring word; words >> word;)
                ws.push_back(word);
            if (ws.size() >= 2 && ws[0] == L"audit")
                r.audit = std::stoi(ws[1]);
            else if (ws.size() == 3 && ws[0] == L"layer")
                r.layers[ws[1]] = std::stoi(ws[2]);
            else if (!ws.empty())
                r.entities.push_back(ws);
        }
        return r;
    }
    static std::pair<double, double> xy(const std::wstring& w)
    {
        const std::size_t comma = w.find(L',');
        return {std::stod(w.substr(0, comma)), std::stod(w.substr(comma + 1))};
    }
};

TEST_F(TinySectDrawing, TheIndependentLibraryReadsTheSheetAsLaidOut)
{
    if (std::system("/usr/bin/python3 -c \"import ezdxf\" 2>/dev/null") != 0)
        GTEST_SKIP() << "ezdxf is not available";

    // Ten stations, offsets -10 to 10, elevations 100 to 150: the columns
    // stand 20 + 3 apart, the rows 150 + 3, and the fourth column (the
    // first of the second page) 20 + 40 right of the third.
    struct Station {
        double chainage;
        std::vector<std::pair<double, double>> points;
    };
    std::vector<Station> stations;
    std::string text = kHeader;
    for (int j = 0; j < 10; ++j) {
        Station s{10.0 * (j + 1),
                  {{-10, 110}, {-1, 100 + j}, {1, 102 + j}, {10, j == 4 ? 150.0 : 120.0}}};
        text += "Station " + std::to_string(s.chainage) + "\r\n";
        for (auto [o, e] : s.points)
            text += std::to_string(o) + "," + std::to_string(e) + "\r\n";
        stations.push_back(s);
    }
    CTinySect* sheet = CreateCTinySect();
    ASSERT_NE(sheet, nullptr);
    sheet->FileName = file(text).c_str();
    const double x0 = 100, y0 = 50;
    sheet->Draw(x0, y0);
    EXPECT_EQ(sheet->NStations, 10);
    EXPECT_EQ(sheet->MinOff, -10);
    EXPECT_EQ(sheet->MaxOff, 10);
    EXPECT_EQ(sheet->MinZ, 0);
    EXPECT_EQ(sheet->MaxZ, 150);
    const std::size_t once = entities().size();
    // A second sheet elsewhere from the same object draws the same sheet.
    const double dx = 1000, dy = -500;
    sheet->Draw(x0 + dx, y0 + dy);
    DeleteCTinySect(sheet);
    ASSERT_EQ(entities().size(), 2 * once);

    const std::filesystem::path drawing = dir / "sheet.dxf";
    ASSERT_EQ(db()->saveAs(drawing.wstring().c_str()), Zcad::eOk);
    const Reading r = read(drawing);
    EXPECT_EQ(r.audit, 0);
    EXPECT_EQ(r.layers.at(L"_ESC"), 1);
    EXPECT_EQ(r.layers.at(L"_CLN"), 7);
    EXPECT_EQ(r.layers.at(L"_STA"), 7);
    EXPECT_EQ(r.layers.at(L"_GL"), 7);
    ASSERT_EQ(r.entities.size(), 2 * 10 * 4u);

    const double colStep = (10 - -10) + 3.0, rowStep = 150 + 3.0;
    CTinySect t;
    for (int copy = 0; copy < 2; ++copy) {
        for (std::size_t i = 0; i < stations.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "copy " << copy << " station " << i);
            const std::vector<std::wstring>* pl = nullptr;
            const std::vector<std::wstring>* mark = nullptr;
            std::vector<const std::vector<std::wstring>*> labels;
            // The entities of station i of this copy, in drawing order.
            const std::size_t base = copy * 40 + i * 4;
            for (std::size_t k = base; k < base + 4; ++k) {
                const auto& e = r.entities[k];
                if (e[0] == L"LWPOLYLINE")
                    pl = &e;
                else if (e[0] == L"LINE")
                    mark = &e;
                else
                    labels.push_back(&e);
            }
            ASSERT_TRUE(pl && mark && labels.size() == 2);
            const int column = static_cast<int>(i) / 3;
            const double x = x0 + copy * dx + column * colStep + (column / 3) * (40.0 - 3.0);
            const double y = y0 + copy * dy + (i % 3) * rowStep;
            const double cl = 101.0 + static_cast<double>(i);

            EXPECT_EQ((*pl)[1], L"_ESC");
            EXPECT_EQ((*pl)[2], L"4000");
            ASSERT_EQ(pl->size(), 3 + stations[i].points.size());
            for (std::size_t k = 0; k < stations[i].points.size(); ++k) {
                double sx, sy;
                t.R2S(x, y, -10, cl, 1.0, 1.0, stations[i].points[k].first,
                      stations[i].points[k].second, sx, sy);
                const auto [gx, gy] = xy((*pl)[3 + k]);
                EXPECT_NEAR(gx, sx, 1e-9);
                EXPECT_NEAR(gy, sy, 1e-9);
            }
            EXPECT_EQ((*mark)[1], L"_CLN");
            EXPECT_EQ((*mark)[2], L"4000");
            const double markX = x + 10.0;
            EXPECT_NEAR(xy((*mark)[3]).first, markX, 1e-9);
            EXPECT_NEAR(xy((*mark)[3]).second, y - 0.25, 1e-9);
            EXPECT_NEAR(xy((*mark)[4]).second, y + 0.25, 1e-9);

            const auto& sta = *labels[0];
            const auto& gl = *labels[1];
            EXPECT_EQ(sta[1], L"_STA");
            EXPECT_EQ(sta[2], L"4000");
            EXPECT_EQ(sta[5] + L" " + sta[6], hostFormat(L"STA %.3f", stations[i].chainage));
            EXPECT_NEAR(xy(sta[3]).first, markX, 1e-9);
            EXPECT_NEAR(xy(sta[3]).second, y - 4.2, 1e-9);
            EXPECT_EQ(sta[4], L"1.000000000");
            EXPECT_EQ(gl[1], L"_GL");
            EXPECT_EQ(gl[5] + L" " + gl[6], hostFormat(L"GL %.3f", cl));
            EXPECT_NEAR(xy(gl[3]).second, y - 5.4, 1e-9);
            EXPECT_EQ(gl[4], L"0.600000000");
        }
    }
    EXPECT_EQ(r.entities[3][5] + L" " + r.entities[3][6], L"GL 101.000");
}

} // namespace

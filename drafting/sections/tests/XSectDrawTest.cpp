// XSectDrawTest.cpp - the sheet of cross sections: the grid of cells and the
// order in which stations fill it, the elevation drawn at each cell, the
// lines broken at their negative flags, the centre-line marks, options
// handed to the stations, each station's own table size, and a whole
// sheet read from a section file, drawn, saved and read back by an
// independent DXF library (python3-ezdxf).
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <sstream>

#include "CCrossSectE.h"
#include "DnxTestSupport.h"
#include "HostFormat.h"
#include "HostText.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

class XSectDraw : public dnxtest::DnxTest {
protected:
    // A station at the chainage with a ground line and a design line.
    static CXStaE& station(CCrossSectE& set, double chainage, const Points& ground,
                           const Points& design = {}, const std::vector<int>& designFlags = {})
    {
        CXStaE& s = *set.Stations[static_cast<std::size_t>(set.AddStation(chainage))];
        for (auto [x, z] : ground)
            s.AddXPoint(chainage, x, z, 0, 0, 1, -1, -1, 0);
        for (std::size_t k = 0; k < design.size(); ++k)
            s.AddXPoint(chainage, design[k].first, design[k].second, 0, 0,
                        designFlags.empty() ? 1 : designFlags[k], -1, -1, 1);
        return s;
    }
    // What addXSect does after reading.
    static void prepare(CCrossSectE& set)
    {
        set.AfterReadCrossFiles();
        set.SetMinMax();
        set.SetLayer();
    }
    // n stations with two-point ground lines, one of them (skip) a single
    // point.
    static void stations(CCrossSectE& set, int n, int skip = -1)
    {
        for (int i = 0; i < n; ++i)
            if (i == skip)
                station(set, 10.0 * i, {{0, 100}});
            else
                station(set, 10.0 * i, {{-5, 100 + i % 3}, {5, 101}}, {{-4, 100.5}, {4, 100.5}});
        prepare(set);
    }
    std::vector<ZcDbObjectId> onLayer(const wchar_t* layer, const wchar_t* type) const
    {
        std::vector<ZcDbObjectId> out;
        for (const ZcDbObjectId& id : entities())
            if (layerOf(id) == layer && typeOf(id) == type)
                out.push_back(id);
        return out;
    }
    std::pair<ZcGePoint3d, ZcGePoint3d> ends(const ZcDbObjectId& id) const
    {
        ZcDbLine* l = nullptr;
        EXPECT_EQ(zcdbOpenObject(l, id, ZcDb::kForRead), Zcad::eOk);
        if (!l)
            return {};
        auto e = std::pair(l->startPoint(), l->endPoint());
        l->close();
        return e;
    }
};

TEST_F(XSectDraw, TheGridIsTheNearerSquare)
{
    const std::pair<int, int> cases[] = {{1, 1}, {4, 2}, {5, 2}, {7, 3}, {10, 3}, {13, 4}};
    for (auto [n, side] : cases) {
        CCrossSectE set;
        stations(set, n);
        EXPECT_EQ(set.GroupingTiny(), 1);
        EXPECT_EQ(set.Cols, side) << n;
        EXPECT_EQ(set.Rows, side) << n;
    }
}

TEST_F(XSectDraw, StationsFillTheGridRowByRowOrColumnByColumn)
{
    for (int byColumns : {0, 1}) {
        SCOPED_TRACE(byColumns);
        CCrossSectE set;
        set.ByColumns = byColumns;
        // Eight stations, one of a single point: seven cells on a grid of 3.
        stations(set, 8, 3);
        ASSERT_EQ(set.GroupingTiny(), 1);
        ASSERT_EQ(set.Cols, 3);
        std::vector<const CXStaE*> placed;
        double widest = 0, tallest = 0;
        for (int i = 0; i < 8; ++i) {
            const CXStaE& s = *set.Stations[i];
            if (i == 3) {
                EXPECT_EQ(s.OrgX, 0) << "a one-point station takes no cell";
                continue;
            }
            placed.push_back(&s);
            widest = std::max(widest, s.BoxMaxX - s.BoxMinX);
            tallest = std::max(tallest, s.BoxMaxY - s.BoxMinY);
        }
        const double w = widest + set.Opt.GapX, h = tallest + set.Opt.GapY;
        const double x0 = placed[0]->OrgX, y0 = placed[0]->OrgY;
        EXPECT_DOUBLE_EQ(y0, set.Opt.TblHeight + set.Opt.TblGap);
        for (std::size_t k = 0; k < placed.size(); ++k) {
            const int major = static_cast<int>(k) / 3, minor = static_cast<int>(k) % 3;
            const double x = byColumns ? x0 + major * w : x0 + minor * w;
            const double y = byColumns ? y0 + minor * h : y0 - major * h;
            EXPECT_NEAR(placed[k]->OrgX, x, 1e-9) << k;
            EXPECT_NEAR(placed[k]->OrgY, y, 1e-9) << k;
            EXPECT_EQ(placed[k]->CellX, placed[k]->OrgX);
        }
        // The sheet holds the boxes where the stations stand, no more.
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const CXStaE* s : placed) {
            minX = std::min(minX, s->BoxMinX);
            minY = std::min(minY, s->BoxMinY);
            maxX = std::max(maxX, s->BoxMaxX);
            maxY = std::max(maxY, s->BoxMaxY);
        }
        double v[6];
        set.getXSectMinMax(v[0], v[1], v[2], v[3], v[4], v[5]);
        EXPECT_EQ(v[2], minX);
        EXPECT_EQ(v[3], minY);
        EXPECT_EQ(v[4], maxX);
        EXPECT_EQ(v[5], maxY);
    }
}

TEST_F(XSectDraw, TheElevationAtTheCellOriginByReferenceMode)
{
    const struct {
        int mode;
        bool design;
        double zBase;
    } cases[] = {
        {0, true, 99}, {1, true, 100.5}, {1, false, 102.5}, {2, true, 102.5}, {7, false, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.design);
        CCrossSectE set;
        set.ZRefMode = c.mode;
        station(set, 0, {{-5, 99}, {5, 106}},
                c.design ? Points{{-3, 100.5}, {3, 100.5}} : Points{});
        prepare(set);
        ASSERT_EQ(set.GroupingTiny(), 1);
        const CXStaE& s = *set.Stations[0];
        EXPECT_DOUBLE_EQ(s.ZBase, c.zBase);
        const double at[2] = {0, 0};
        const std::size_t before = onLayer(L"_CL", L"LINE").size();
        ASSERT_EQ(set.drawXSectTiny(at), 1);
        // The ground centre mark stands at its elevation above the base.
        const auto marks = onLayer(L"_CL", L"LINE");
        ASSERT_GT(marks.size(), before);
        const auto [a, b] = ends(marks[before]);
        EXPECT_NEAR((a.y + b.y) / 2, s.OrgY + (s.GroundClZ - c.zBase), 1e-9);
    }
}

TEST_F(XSectDraw, NegativeFlagsBreakALineAndMarksFollowTheScale)
{
    CCrossSectE set;
    station(set, 0, {{-8, 100}, {8, 100}},
            {{-6, 101}, {-4, 102}, {-2, 103}, {0, 500}, {2, 500}, {4, 102}, {6, 101}},
            {1, 1, -1, 1, 1, -1, 1});
    prepare(set);
    set.VScale = 2;
    ASSERT_EQ(set.GroupingTiny(), 1);
    const double at[2] = {100, 200};
    ASSERT_EQ(set.drawXSectTiny(at), 1);
    const CXStaE& s = *set.Stations[0];

    const auto design = onLayer(L"_TSC", L"LWPOLYLINE");
    ASSERT_EQ(design.size(), 2u);
    const auto sheet = [&](double x, double z) {
        return std::pair(x - s.OffBase + s.OrgX + 100, (z - s.ZBase) / 2 + s.OrgY + 200);
    };
    const Points runs[2] = {{{-6, 101}, {-4, 102}, {-2, 103}}, {{4, 102}, {6, 101}}};
    for (int r = 0; r < 2; ++r) {
        const std::vector<TPolyVertex> v = vertices(design[r]);
        ASSERT_EQ(v.size(), runs[r].size());
        for (std::size_t k = 0; k < v.size(); ++k) {
            const auto [x, y] = sheet(runs[r][k].first, runs[r][k].second);
            EXPECT_NEAR(v[k].x, x, 1e-9);
            EXPECT_NEAR(v[k].y, y, 1e-9);
        }
    }
    // The points of the gap do not widen the box either.
    CCrossSectE measured(set);
    CXStaE& m = *measured.Stations[0];
    m.BoxMinX = m.BoxMinY = m.BoxMaxX = m.BoxMaxY = -2.2204460492503132e+16;
    measured.DrawCl = 0;
    measured.DrawXLine(1, 0, s.OrgX + 100, s.OrgY + 200, s.OffBase, s.ZBase, 0);
    EXPECT_DOUBLE_EQ(m.BoxMaxY, sheet(-2, 103).second);
    EXPECT_DOUBLE_EQ(m.BoxMinX, sheet(-6, 101).first);
    EXPECT_DOUBLE_EQ(m.BoxMaxX, sheet(6, 101).first);
    EXPECT_EQ(onLayer(L"_ESC", L"LWPOLYLINE").size(), 1u);

    // ClTick 0.5 at VScale 2: marks 0.25 long, one per line.
    const auto marks = onLayer(L"_CL", L"LINE");
    ASSERT_EQ(marks.size(), 2u);
    for (const ZcDbObjectId& id : marks) {
        const auto [a, b] = ends(id);
        EXPECT_NEAR(b.y - a.y, 0.25, 1e-12);
        EXPECT_EQ(a.x, b.x);
    }
    set.DrawCl = 0;
    ASSERT_EQ(set.drawXSectTiny(at), 1);
    EXPECT_EQ(onLayer(L"_CL", L"LINE").size(), 2u) << "no further marks";
    EXPECT_EQ(onLayer(L"_TSC", L"LWPOLYLINE").size(), 4u);
    EXPECT_EQ(set.drawXSectTiny(nullptr), 0);
}

TEST_F(XSectDraw, OptionsReachTheStationsAndTheLayoutUsesThem)
{
    CCrossSectE set;
    stations(set, 3);
    ASSERT_EQ(set.GroupingTiny(), 1);
    const double orgX = set.Stations[0]->OrgX;
    set.Stations[1]->Opt.Reserved3 = 4;

    CXDispOptE o = set.Opt;
    o.RodMargin = 3;
    o.Reserved3 = 9;
    set.setXSectDispOption(1, 1, o);
    for (const CXStaE* s : set.Stations) {
        EXPECT_EQ(s->Opt.RodMargin, 3);
        EXPECT_NE(s->Opt.Reserved3, 9);
    }
    EXPECT_EQ(set.Stations[1]->Opt.Reserved3, 4);
    ASSERT_EQ(set.GroupingTiny(), 1);
    EXPECT_NEAR(set.Stations[0]->OrgX - set.Stations[0]->RodX, 3, 1e-9);
    EXPECT_NEAR(set.Stations[0]->OrgX, orgX + 2, 1e-9) << "the first cell moves with the margin";

    o.RodMargin = 5;
    set.SetDispOption(2, o);
    set.SetDispOption(3, o); // past the end: nothing
    EXPECT_EQ(set.Stations[2]->Opt.RodMargin, 5);
    EXPECT_EQ(set.Stations[1]->Opt.RodMargin, 3);
    EXPECT_EQ(set.Opt.RodMargin, 3);
}

TEST_F(XSectDraw, EachStationsTableIsDrawnAtItsOwnSize)
{
    CCrossSectE set;
    stations(set, 2);
    CXDispOptE wide = set.Stations[0]->Opt;
    wide.TblWidth = 9;
    wide.TblHeight = 4;
    std::wcscpy(wide.TblAlign, L"TL");
    set.SetDispOption(0, wide);
    ASSERT_EQ(set.GroupingTiny(), 1);
    const double at[2] = {0, 0};
    ASSERT_EQ(set.drawXSectTiny(at), 1);
    const CXStaE& a = *set.Stations[0];
    const CXStaE& b = *set.Stations[1];
    EXPECT_NEAR(a.TblMaxX - a.TblMinX, 9, 1e-9);
    EXPECT_NEAR(a.TblMaxY - a.TblMinY, 4, 1e-9);
    EXPECT_NEAR(a.TblMinX, a.TblX, 1e-9) << "aligned at its top left";
    EXPECT_NEAR(b.TblMaxX - b.TblMinX, b.Opt.TblWidth, 1e-9);
    EXPECT_NEAR(b.TblMaxY - b.TblMinY, b.Opt.TblHeight, 1e-9);
    EXPECT_NEAR((b.TblMinX + b.TblMaxX) / 2, b.TblX, 1e-9) << "aligned at its top middle";
}

TEST_F(XSectDraw, ScalesAndTableSizesOfZeroDrawFiniteSheets)
{
    CCrossSectE set;
    stations(set, 2);
    CXDispOptE o = set.Opt;
    o.TblWidth = 0;
    o.TblHeight = 0;
    set.setXSectDispOption(0, 0, o);
    ASSERT_EQ(set.GroupingTiny(), 1);
    const double at[2] = {0, 0};
    ASSERT_EQ(set.drawXSectTiny(at), 1);
    double v[6];
    set.getXSectMinMax(v[0], v[1], v[2], v[3], v[4], v[5]);
    for (double d : v)
        EXPECT_TRUE(std::isfinite(d));
    for (const ZcDbObjectId& id : onLayer(L"_ESC", L"LWPOLYLINE"))
        for (const TPolyVertex& p : vertices(id))
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// Offsets near the limit of a double put the sheet at infinity: the layout
// and the drawing refuse it with a message, not a success with nothing
// drawn.
TEST_F(XSectDraw, ASetTooWideForAnySheetIsRefused)
{
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"offsets spanning more than a double", "Station 10\r\n-1e308,100\r\n1e308,101\r\n"},
        {"cells side by side past the largest double",
         "Station 10\r\n-5,100\r\n1e308,101\r\nStation 20\r\n-5,100\r\n5,101\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearTranscript();
        CCrossSectE set;
        const std::wstring path = scratch.write("wide.ESC", "Section data(Surface)\r\n" + c.body);
        ASSERT_EQ(set.addXSect(path.c_str(), nullptr), 1);
        set.ZRefMode = 0;
        set.ByColumns = 0;
        EXPECT_EQ(set.GroupingTiny(), 0);
        EXPECT_TRUE(said(L"단면의 범위가 너무 커서 배치할 수 없습니다")) << transcript();
        const double at[2] = {0, 0};
        const std::size_t before = entities().size();
        EXPECT_EQ(set.drawXSectTiny(at), 0);
        EXPECT_EQ(entities().size(), before) << "nothing drawn";
        EXPECT_EQ(count(L"단면의 범위가 너무 커서 배치할 수 없습니다"), 2u);
    }
}

// ---- A whole sheet read back by ezdxf ----------------------------------------------

struct Entity {
    std::wstring type, layer, source, tmpl;
    std::vector<std::pair<double, double>> points;
    std::wstring text;
};

struct Reading {
    int audit = -1;
    std::map<std::wstring, int> layers;
    std::vector<Entity> entities;
};

Reading readBack(const std::filesystem::path& drawing)
{
    Reading r;
    const std::string cmd = "/usr/bin/python3 " SUITE_SOURCE_DIR
                            "/drafting/sections/tests/read_sections.py " +
                            drawing.string() + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return r;
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << out;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::wstring w;
        EXPECT_TRUE(hostUtf8ToWide(line, w));
        std::wistringstream words(w);
        std::vector<std::wstring> ws;
        for (std::wstring word; words >> word;)
            ws.push_back(word);
        if (ws.size() >= 2 && ws[0] == L"audit") {
            r.audit = std::stoi(ws[1]);
        } else if (ws.size() == 3 && ws[0] == L"layer") {
            r.layers[ws[1]] = std::stoi(ws[2]);
        } else if (ws.size() >= 4) {
            Entity e{ws[0], ws[1], ws[2], ws[3], {}, {}};
            for (std::size_t k = 4; k < ws.size(); ++k) {
                const std::size_t comma = ws[k].find(L',');
                if (e.type == L"TEXT" && k > 4) {
                    e.text += (e.text.empty() ? L"" : L" ") + ws[k];
                    continue;
                }
                e.points.emplace_back(std::stod(ws[k].substr(0, comma)),
                                      std::stod(ws[k].substr(comma + 1)));
            }
            r.entities.push_back(e);
        }
    }
    return r;
}

TEST_F(XSectDraw, ASheetFromASectionFileReadBackByAnIndependentLibrary)
{
    if (std::system("/usr/bin/python3 -c \"import ezdxf\" 2>/dev/null") != 0)
        GTEST_SKIP() << "ezdxf is not available";

    // Twelve stations, written out of order, each with a ground line and a
    // design line (given on the station line) of a cut on one side and a
    // fill on the other.
    std::string text = "Section data(Surface)\r\n";
    for (int k = 0; k < 12; ++k) {
        const int j = (k * 5) % 12;
        const double dz = 0.3 * j;
        char line[200];
        std::snprintf(line, sizeof line, "Station %d 4 -9,%.3f,-3,%.3f,3,%.3f,9,%.3f\r\n",
                      20 * j + (j % 2) * 7, 101 + dz, 100 + dz, 100 + dz, 98.5 + dz);
        text += line;
        std::snprintf(line, sizeof line, "-12,%.3f\r\n-4,%.3f\r\n1,%.3f\r\n6,%.3f\r\n12,%.3f\r\n",
                      99 + dz, 101.5 + dz, 100.5 + dz, 98 + dz, 99.5 + dz);
        text += line;
    }
    const std::wstring path = scratch.write("road.ESC", text);
    CCrossSectE* set = CreateCCrossSectE();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->addXSect(path.c_str(), nullptr), 1);
    ASSERT_EQ(set->NStations, 12);
    CXDispOptE o = set->Opt;
    o.TblAlign[1] = L'L';
    set->setXSectDispOption(2, 1, o);
    ASSERT_EQ(set->GroupingTiny(), 1);
    const double px = 1000, py = -500;
    const double at[2] = {px, py};
    ASSERT_EQ(set->drawXSectTiny(at), 1);

    const std::filesystem::path drawing = dir / "sections.dxf";
    ASSERT_EQ(db()->saveAs(drawing.wstring().c_str()), Zcad::eOk);
    const Reading r = readBack(drawing);
    EXPECT_EQ(r.audit, 0);
    EXPECT_EQ(r.layers.at(L"_ESC"), 1);
    EXPECT_EQ(r.layers.at(L"_TSC"), 3);
    EXPECT_EQ(r.layers.at(L"_CL"), 7);
    EXPECT_EQ(r.layers.at(L"_POLE"), 1);

    const auto inside = [](const CXStaE& s, std::pair<double, double> p) {
        return s.BoxMinX - 1e-9 <= p.first && p.first <= s.BoxMaxX + 1e-9 &&
               s.BoxMinY - 1e-9 <= p.second && p.second <= s.BoxMaxY + 1e-9;
    };
    const auto inTable = [](const CXStaE& s, std::pair<double, double> p) {
        return s.TblMinX <= p.first && p.first <= s.TblMaxX && s.TblMinY <= p.second &&
               p.second <= s.TblMaxY;
    };
    std::size_t seen = 0;
    for (int i = 0; i < 12; ++i) {
        const CXStaE& s = *set->Stations[i];
        SCOPED_TRACE(testing::Message() << "station " << s.Sta);
        const auto sheet = [&](double x, double z) {
            return std::pair((x - s.OffBase) / 2 + s.OrgX + px, (z - s.ZBase) + s.OrgY + py);
        };
        const auto sameLine = [&](const Entity& e, const std::vector<CXPointE*>& line) {
            if (e.points.size() != line.size())
                return false;
            for (std::size_t k = 0; k < line.size(); ++k) {
                const auto [x, y] = sheet(line[k]->X, line[k]->Z);
                if (std::fabs(e.points[k].first - x) > 1e-8 ||
                    std::fabs(e.points[k].second - y) > 1e-8)
                    return false;
            }
            return true;
        };
        int ground = 0, design = 0, marks = 0, rod = 0;
        std::map<std::wstring, std::wstring> values;
        for (const Entity& e : r.entities) {
            if (e.type == L"LWPOLYLINE" && e.layer == L"_ESC" && sameLine(e, s.Ground))
                ground += e.source == L"4000";
            else if (e.type == L"LWPOLYLINE" && e.layer == L"_TSC" && sameLine(e, s.Design))
                design += e.source == L"4001";
            else if (e.type == L"LINE" && e.layer == L"_CL") {
                for (auto [cx, cz, src] : {std::tuple(s.GroundClX, s.GroundClZ, L"4000"),
                                           std::tuple(s.DesignClX, s.DesignClZ, L"4001")}) {
                    const auto [x, y] = sheet(cx, cz);
                    marks += e.source == src && std::fabs(e.points[0].first - x) < 1e-8 &&
                             std::fabs(e.points[0].second - (y - 0.25)) < 1e-8 &&
                             std::fabs(e.points[1].second - (y + 0.25)) < 1e-8;
                }
            } else if (e.layer == L"_POLE" && !e.points.empty() && inside(s, e.points[0])) {
                rod += e.source == L"3002";
            } else if (e.type == L"TEXT" && e.tmpl != L"-" && inTable(s, e.points[0])) {
                values[e.tmpl] = e.text;
            }
        }
        EXPECT_EQ(ground, 1);
        EXPECT_EQ(design, 1);
        EXPECT_EQ(marks, 2);
        EXPECT_GT(rod, 0);
        seen += rod;

        CXStaE copy(s);
        double cut = 0, fill = 0;
        ASSERT_TRUE(copy.CalcCutFill2(0, 1, cut, fill));
        EXPECT_GT(cut, 1);
        EXPECT_GT(fill, 1);
        EXPECT_EQ(values[L"$6_토사"], hostFormat(L"%.3f", cut));
        EXPECT_EQ(values[L"$12_노체"], hostFormat(L"%.3f", fill));
        EXPECT_EQ(values[L"$95_지반고"], hostFormat(L"%.3f", s.GroundClZ));
        EXPECT_EQ(values[L"$96_계획고"], hostFormat(L"%.3f", s.DesignClZ));
        EXPECT_EQ(values[L"$91_(No.156+3.123)"], L"No." + std::wstring(s.Info.StaText));
    }
    // Every rod entity belongs to one station.
    std::size_t rods = 0;
    for (const Entity& e : r.entities)
        rods += e.layer == L"_POLE";
    EXPECT_EQ(seen, rods);
    DeleteCCrossSectE(set);
}

} // namespace

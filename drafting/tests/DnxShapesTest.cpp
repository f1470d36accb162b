// DnxShapesTest.cpp - rectangles, bands and arrowheads, the width of a text,
// solid hatches, and drawing files inserted as blocks.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "DnxTestSupport.h"

namespace {

using dnxtest::Chain;
using dnxtest::tag;

// The fixture adds a way to put small drawings on disk for the insertion test. Each file gets
// known extents and a base point away from the origin, so that a wrong base or a mixed-up file
// shows in the numbers.
class DnxShapes : public dnxtest::DnxTest {
protected:
    // A drawing file with one line from (0, 0) to (w, h) and its base point.
    std::wstring drawingFile(const std::string& name, double w, double h)
    {
        // A separate database keeps the line out of the drawing under test; what stays after the
        // return is the file.
        ZcDbDatabase side;
        ZcDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(zcdbOpenObject(ms, side.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
        auto* line = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(w, h, 0));
        // Once appended, the line belongs to the database, so it is closed here and not deleted.
        EXPECT_EQ(ms->appendZcDbEntity(line), Zcad::eOk);
        line->close();
        ms->close();
        // The extents are brought up to date before saving because GetDWGInsInfo is later expected
        // to report them from the file.
        side.updateExt();
        side.setInsbase(ZcGePoint3d(1, 2, 0));
        // The file is saved as .dxf while the path handed back ends in .dwg, so the callers count
        // on that name still leading to this file.
        const std::filesystem::path file = dir / (name + ".dxf");
        EXPECT_EQ(side.saveAs(file.wstring().c_str()), Zcad::eOk);
        // The suite names drawing files with backslashes and ".dwg".
        std::wstring path = (dir / (name + ".dwg")).wstring();
        std::replace(path.begin(), path.end(), L'/', L'\\');
        return path;
    }
};

// Order and starting vertex matter: the same outline begun at another corner does not match.
// Widths are not compared, which is why the arrow's are checked apart.
bool sameVertices(const std::vector<TPolyVertex>& got, const std::vector<TPolyVertex>& want)
{
    if (got.size() != want.size())
        return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!dnxtest::near(got[i].x, want[i].x, 1e-12) ||
            !dnxtest::near(got[i].y, want[i].y, 1e-12))
            return false;
    return true;
}

TEST_F(DnxShapes, RectanglesBandsAndArrowheadsHaveTheirVertices)
{
    const double o[3] = {0, 0, 0}, x10[3] = {10, 0, 0};
    struct Case {
        const char* name;
        std::function<int()> draw;
        std::vector<TPolyVertex> vertices;
        bool closed;
        Chain data;
    };
    // A width is split evenly about the segment, so 2 gives y = 1 and y = -1, and its sign makes
    // no difference. The filled shapes have just two vertices, because their breadth lies in the
    // polyline width. An arrowhead of length 2 and width 1 starts 2 units from its tip at the
    // origin, with barbs at 0.5 either side.
    const Case cases[] = {
        {"rectangle along a segment",
         [&] { return DNXUtil::DrawRect(L"R", o, x10, 2.0, CadSrc(3002), nullptr, db()); },
         {{0, 1}, {0, -1}, {10, -1}, {10, 1}},
         true,
         tag({L"SOURCE=3002"})},
        {"a negative width draws the same rectangle",
         [&] { return DNXUtil::DrawRect(L"R", o, x10, -2.0, CadSrc(3002), nullptr, db()); },
         {{0, 1}, {0, -1}, {10, -1}, {10, 1}},
         true,
         tag({L"SOURCE=3002"})},
        {"filled band",
         [&] { return DNXUtil::DrawFillRect(L"R", o, x10, -2.0, CadSrc(3002), nullptr, db()); },
         {{0, 0}, {10, 0}},
         true,
         tag({L"SOURCE=3002"})},
        {"filled arrowhead from the tail side to the tip",
         [&] { return DNXUtil::DrawArrow(L"A", x10, o, 2.0, 1.0, db()); },
         {{2, 0}, {0, 0}},
         true,
         {}},
        {"open arrowhead: barb, tip, barb",
         [&] { return DNXUtil::DrawArrowLine(L"A", x10, o, 2.0, 1.0, db()); },
         {{2, 0.5}, {0, 0}, {2, -0.5}},
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The drawing calls answer 1 on success, unlike createSolidHatch, which answers 0.
        ASSERT_EQ(c.draw(), 1);
        EXPECT_TRUE(sameVertices(vertices(last()), c.vertices));
        ZcDbPolyline* pl = nullptr;
        ASSERT_EQ(zcdbOpenObject(pl, last(), ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(pl->isClosed(), c.closed);
        pl->close();
        EXPECT_EQ(xdata(last()), c.data);
    }
    // The band and the arrow carry their widths.
    ASSERT_EQ(DNXUtil::DrawArrow(L"A", x10, o, 2.0, 1.0, db()), 1);
    ZcDbPolyline* arrow = nullptr;
    ASSERT_EQ(zcdbOpenObject(arrow, last(), ZcDb::kForRead), Zcad::eOk);
    double s = 0, e = 0;
    // A width falling from 1 to 0 along the one stretch from (2, 0) to the tip is what makes the
    // filled triangle.
    arrow->getWidthsAt(0, s, e);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(e, 0.0);
    arrow->close();
    // No call here named a colour for this layer, so 7 is what it has when the caller gives none.
    EXPECT_EQ(layerColour(L"R"), 7);

    // A shape that could not be drawn is not answered as drawn.
    EXPECT_EQ(DNXUtil::DrawRect(L"R", o, x10, 2.0, CadSrc(3002), nullptr, nullptr), RTERROR);
    // An asterisk is not allowed in a symbol name, so this application name cannot be registered,
    // and the call must fail although the band itself is valid.
    EXPECT_EQ(DNXUtil::DrawFillRect(L"R", o, x10, 2.0, CadSrc(3002), L"BAD*APP", db()), RTERROR);
}

TEST_F(DnxShapes, TextWidthsAreMeasuredInTheHostsFontModel)
{
    double height = -1;
    // An empty text answers -1 and leaves the height alone, while an unknown style further down
    // answers 0, so the two can be told apart.
    EXPECT_EQ(DNXUtil::GetTextWid(L"", 2.0, height, nullptr, nullptr), -1.0);
    EXPECT_EQ(height, -1.0) << "untouched";
    // Every character is one height wide in the host's font model.
    EXPECT_DOUBLE_EQ(DNXUtil::GetTextWid(L"1234", 2.0, height, nullptr, nullptr), 8.0);
    EXPECT_DOUBLE_EQ(height, 2.0);
    // A height of 0 stands for the drawing's current text size, so four characters measure four
    // times that size.
    EXPECT_DOUBLE_EQ(DNXUtil::GetTextWid(L"1234", 0.0, height, L"L", L"Standard"),
                     4 * db()->textsize());
    EXPECT_EQ(DNXUtil::GetTextWid(L"1234", 2.0, height, nullptr, L"NOSTYLE"), 0.0);
}

TEST_F(DnxShapes, SolidHatchesOverALoop)
{
    // The loop is left open at its last point, and the hatch has to close it: the triangle of 4 by
    // 3 then has the area 6 checked below.
    ZcGePoint2dArray loop;
    loop.append(ZcGePoint2d(0, 0));
    loop.append(ZcGePoint2d(4, 0));
    loop.append(ZcGePoint2d(4, 3));
    ZcDbObjectId id;
    ASSERT_EQ(DNXUtil::createSolidHatch(loop, L"H", 5, CadSrc(4000), &id), 0);
    EXPECT_EQ(id, last());
    EXPECT_EQ(xdata(id), tag({L"SOURCE=4000"}));
    ZcDbHatch* h = nullptr;
    ASSERT_EQ(zcdbOpenObject(h, id, ZcDb::kForRead), Zcad::eOk);
    EXPECT_TRUE(h->isSolidFill());
    EXPECT_EQ(h->numLoops(), 1);
    // The loop type is a set of flags, so the bit for an external loop is masked out and others
    // may be set beside it.
    EXPECT_EQ(h->loopTypeAt(0) & ZcDbHatch::kExternal, ZcDbHatch::kExternal);
    EXPECT_EQ(h->colorIndex(), 5);
    EXPECT_EQ(h->layerName(), L"H");
    double area = 0;
    h->getArea(area);
    EXPECT_DOUBLE_EQ(area, 6.0);
    h->close();
    // The id pointer is optional, and srcNone leaves the hatch without extended data.
    ASSERT_EQ(DNXUtil::createSolidHatch(loop, L"H", 1, srcNone, nullptr), 0);
    EXPECT_TRUE(xdata(last()).empty());
    ZcGePoint2dArray point;
    point.append(ZcGePoint2d(0, 0));
    EXPECT_EQ(DNXUtil::createSolidHatch(point, L"H", 1, srcNone, nullptr), RTERROR);
    ZcGePoint2dArray nowhere = loop;
    nowhere.append(ZcGePoint2d(std::nan(""), 1));
    // Counted just before the call, so that a loop with a coordinate that is not a number is shown
    // to leave no half-made hatch behind.
    const std::size_t drawn = entities().size();
    EXPECT_EQ(DNXUtil::createSolidHatch(nowhere, L"H", 1, srcNone, nullptr), RTERROR);
    EXPECT_EQ(entities().size(), drawn);
}

TEST_F(DnxShapes, DrawingFilesBecomeBlocksNamedAfterTheirWholeTitle)
{
    // Both names share the part before the first dot. Were the block named frame, the second
    // insertion would find the first one's definition and show the wrong drawing.
    const std::wstring oldFrame = drawingFile("frame.old", 10, 5);
    const std::wstring newFrame = drawingFile("frame.new", 20, 8);
    addLayer(L"FRAME");
    const double at[3] = {100, 50, 0}, scale[3] = {2, 2, 1};
    DNXUtil::ArxInsert(oldFrame.c_str(), at, scale, 0.0, L"FRAME", nullptr);
    DNXUtil::ArxInsert(newFrame.c_str(), at, scale, 0.0, L"NOLAYER", nullptr);
    EXPECT_TRUE(DNXUtil::IsTableObject(L"BLOCK", L"frame.old"));
    EXPECT_TRUE(DNXUtil::IsTableObject(L"BLOCK", L"frame.new"));
    ASSERT_EQ(entities().size(), 2u);
    ZcDbBlockReference* ref = nullptr;
    ASSERT_EQ(zcdbOpenObject(ref, entities()[1], ZcDb::kForRead), Zcad::eOk);
    ZcDbExtents box;
    ref->getGeomExtents(box);
    EXPECT_EQ(ref->layerName(), L"0") << "no layer is made for a reference";
    ref->close();
    // From base (1, 2) and scale 2, the corner (20, 8) lands at 100 + 19 * 2 = 138 and 50 + 6 * 2
    // = 62. The old frame would have ended at 118, 56.
    EXPECT_TRUE(box.maxPoint().isEqualTo(ZcGePoint3d(138, 62, 0)))
        << "the second frame is its own drawing, at twice its size from its base";
    EXPECT_EQ(layerOf(entities()[0]), L"FRAME");
    DNXUtil::ArxInsert((dir / "missing.dwg").wstring().c_str(), at, scale, 0.0, L"FRAME", nullptr);
    EXPECT_EQ(entities().size(), 2u);
    // A reference no drawing could be saved with: nothing inserted, and
    // the file's block not defined either.
    const std::wstring sheet = drawingFile("plan", 4, 4);
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    // Each row spoils one value and keeps the others usable, so a refusal can be put down to that
    // value.
    const struct {
        const char* name;
        double at[3], scale[3], rotation;
    } refused[] = {
        {"at no point", {nan, 50, 0}, {1, 1, 1}, 0},
        {"at infinity", {100, -inf, 0}, {1, 1, 1}, 0},
        {"scaled by infinity", {100, 50, 0}, {1, inf, 1}, 0},
        {"scaled by zero", {100, 50, 0}, {0, 1, 1}, 0},
        {"turned by no angle", {100, 50, 0}, {1, 1, 1}, nan},
    };
    for (const auto& r : refused) {
        DNXUtil::ArxInsert(sheet.c_str(), r.at, r.scale, r.rotation, L"FRAME", nullptr);
        EXPECT_EQ(entities().size(), 2u) << r.name;
    }
    EXPECT_FALSE(DNXUtil::IsTableObject(L"BLOCK", L"plan"));

    // Starting from 9 shows that the values are written by the call.
    double minX = 9, minY = 9, maxX = 9, maxY = 9, baseX = 9, baseY = 9;
    DNXUtil::GetDWGInsInfo(newFrame.c_str(), minX, minY, maxX, maxY, baseX, baseY, true);
    EXPECT_EQ(maxX, 20.0);
    EXPECT_EQ(maxY, 8.0);
    EXPECT_EQ(baseX, 1.0);
    EXPECT_EQ(baseY, 2.0);
    DNXUtil::GetDWGInsInfo((dir / "missing.dwg").wstring().c_str(), minX, minY, maxX, maxY, baseX,
                           baseY, true);
    // The call before left 20, 8, 1 and 2 in these variables, so a missing file has to set them
    // back to zero and not merely leave them.
    EXPECT_EQ(minX + minY + maxX + maxY + baseX + baseY, 0.0);
    const std::wstring third = drawingFile("sheet", 1, 1);
    DNXUtil::GetDWGInsInfo(third.c_str(), minX, minY, maxX, maxY, baseX, baseY, true);
    // Nothing inserted this drawing, so its block can only come from GetDWGInsInfo: called this
    // way, it defines the block as well as reading the measures.
    EXPECT_TRUE(DNXUtil::IsTableObject(L"BLOCK", L"sheet"));
}

} // namespace

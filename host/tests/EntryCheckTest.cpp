// EntryCheckTest.cpp - values that would keep a drawing from being saved,
// or be saved as something else, are refused where they enter: each setter
// and each append answers eInvalidInput for a number that is not finite, a
// normal without a direction, a size the audit refuses (a polyline of one
// vertex among them) and a reference to an object the drawing does not
// hold, and so do extended data and records for a number that is not
// finite; the drawing stays as it was (the same file text) and saves.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "HostDxf.h"
#include "HostRbChain.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"

namespace {

// Holds a drawing with one entity of each kind under test, found by name, and three erased records
// whose ids are kept. The tests try a bad value through change() or an append and compare text()
// from before and after, so a value that is refused but partly stored is noticed too.
class EntryCheckTest : public HostAppTest {
protected:
    void SetUp() override
    {
        // The base class must be set up first, because the calls below need its drawing.
        HostAppTest::SetUp();
        // The insert in the list below refers to this block, so the block is made before it.
        block = addBlock(L"MARK");
        const ZcGePoint3d o(1, 2, 3);
        // The polyline gets its two vertices while still free, since an append refuses one with
        // fewer.
        auto* pline = new ZcDbPolyline;
        pline->addVertexAt(0, {0, 0});
        pline->addVertexAt(1, {10, 0});
        auto* hatch = new ZcDbHatch;
        ZcGePoint2dArray loop;
        for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 3.0}})
            loop.append(ZcGePoint2d(x, y));
        // The empty array gives no bulges, so the three points bound a triangle with straight
        // sides.
        hatch->appendLoop(ZcDbHatch::kExternal, loop, ZcGeDoubleArray());
        auto* leader = new ZcDbLeader;
        leader->appendVertex({0, 0, 0});
        leader->appendVertex({5, 5, 0});
        ZcGePoint3dArray corners;
        corners.append({0, 0, 0});
        corners.append({3, 0, 1});
        for (auto [name, e] : std::initializer_list<std::pair<const char*, ZcDbEntity*>>{
                 {"POINT", new ZcDbPoint(o)},
                 {"LINE", new ZcDbLine(o, {9, 9, 0})},
                 {"CIRCLE", new ZcDbCircle(o, ZcGeVector3d::kZAxis, 2)},
                 {"ARC", new ZcDbArc(o, 2, 0, 1)},
                 {"ELLIPSE", new ZcDbEllipse(o, ZcGeVector3d::kZAxis, {4, 0, 0}, 0.5)},
                 {"LWPOLYLINE", pline},
                 {"TEXT", new ZcDbText(o, L"T", ZcDbObjectId(), 2.5)},
                 {"MTEXT", new ZcDbMText},
                 {"3DFACE", new ZcDbFace(o, {4, 0, 0}, {4, 4, 0})},
                 {"SOLID", new ZcDbSolid(o, {4, 0, 0}, {4, 4, 0})},
                 {"HATCH", hatch},
                 {"INSERT", new ZcDbBlockReference(o, block)},
                 {"DIMENSION", new ZcDbAlignedDimension(o, {9, 2, 3}, {5, 6, 3})},
                 {"LEADER", leader},
                 {"POLYLINE", new ZcDb3dPolyline(ZcDb::k3dSimplePoly, corners)}}) {
            ZcDbObjectId id;
            // What is kept is the id and not the pointer: add() gives back a handle, and change()
            // opens the entity anew for each use.
            ASSERT_EQ(zcdbHandleToId(db(), add(e).c_str(), id), Zcad::eOk) << name;
            ids[name] = id;
        }
        ZcDbTextStyleTable* styles = nullptr;
        ASSERT_EQ(db()->getTextStyleTable(styles, ZcDb::kForWrite), Zcad::eOk);
        auto* style = new ZcDbTextStyleTableRecord;
        style->setName(L"GONE");
        ASSERT_EQ(styles->add(goneStyle, style), Zcad::eOk);
        // The style is added to the table before it is erased, so goneStyle is an id that was once
        // valid and now leads to an erased object. That is a different case from a null id, and
        // the tests use both.
        style->erase();
        style->close();
        styles->close();
        // Made without the circle, then erased like the style, to serve as the target of inserts
        // that must be refused.
        goneBlock = addBlock(L"GONE", false);
        ZcDbObject* b = nullptr;
        ASSERT_EQ(zcdbOpenZcDbObject(b, goneBlock, ZcDb::kForWrite), Zcad::eOk);
        b->erase();
        b->close();
        addLayer(L"GONE");
        ZcDbLayerTable* layers = nullptr;
        ASSERT_EQ(db()->getLayerTable(layers), Zcad::eOk);
        // The id has to be looked up while the layer is still there; the layer is erased just
        // after.
        ASSERT_EQ(layers->getAt(L"GONE", goneLayer), Zcad::eOk);
        layers->close();
        ASSERT_EQ(zcdbOpenZcDbObject(b, goneLayer, ZcDb::kForWrite), Zcad::eOk);
        b->erase();
        b->close();
        // The first writing brings each dimension's block up to date.
        text();
    }

    // Returns the id of a new block, which holds a circle unless drawn is false. The record goes
    // into the table before the circle is appended to it, and the circle, the record and the table
    // are all closed again so that later calls can open them.
    ZcDbObjectId addBlock(const wchar_t* name, bool drawn = true)
    {
        ZcDbBlockTable* t = nullptr;
        EXPECT_EQ(db()->getBlockTable(t, ZcDb::kForWrite), Zcad::eOk);
        auto* r = new ZcDbBlockTableRecord;
        r->setName(name);
        ZcDbObjectId id;
        EXPECT_EQ(t->add(id, r), Zcad::eOk);
        if (drawn) {
            auto* c = new ZcDbCircle(ZcGePoint3d(), ZcGeVector3d::kZAxis, 1);
            EXPECT_EQ(r->appendZcDbEntity(c), Zcad::eOk);
            c->close();
        }
        r->close();
        t->close();
        return id;
    }

    // Opens the entity named for write and hands it to f.
    template <class T>
    Zcad::ErrorStatus change(const char* name, std::function<Zcad::ErrorStatus(T&)> f)
    {
        T* e = nullptr;
        // The lookup with at() throws for a name that is not in the map, where the index operator
        // would quietly add a null id. A failed open is returned as it is, and f is not called.
        Zcad::ErrorStatus es = zcdbOpenObject(e, ids.at(name), ZcDb::kForWrite);
        if (es != Zcad::eOk)
            return es;
        es = f(*e);
        // Closed whatever f answered, because an entity left open for write could not be opened by
        // the next case. The status of f is what the caller gets, so a refusal reaches the test.
        e->close();
        return es;
    }

    // Writes the whole drawing to a string, so one comparison covers the entities, the tables and
    // the drawing variables that the file contains.
    std::string text()
    {
        std::string out;
        EXPECT_EQ(host::writeDxf(*db(), out), Zcad::eOk);
        return out;
    }

    // Ids of the live block and of the erased records, set once in SetUp and read by the tests.
    ZcDbObjectId block, goneBlock, goneStyle, goneLayer;
    std::map<std::string, ZcDbObjectId> ids;
};

using ES = Zcad::ErrorStatus;

TEST_F(EntryCheckTest, SettersRefuseNumbersThatAreNotFinite)
{
    // A case takes the bad number as an argument, so one table serves for each kind of number that
    // is not finite.
    struct Case {
        const char* name;
        std::function<ES(double)> set;
    };
    // The bad number goes into x alone; one bad coordinate must be enough to refuse the point.
    auto p3 = [](double x) { return ZcGePoint3d(x, 0, 0); };
    // The lambdas refer to locals of this test and are run by the loop at the end. Each puts the
    // number into one argument and keeps the others valid, so a refusal can be laid to that
    // argument.
    const std::vector<Case> cases = {
        {"point position",
         [&](double x) {
             return change<ZcDbPoint>("POINT", [&](auto& e) { return e.setPosition(p3(x)); });
         }},
        {"point thickness",
         [&](double x) {
             return change<ZcDbPoint>("POINT", [&](auto& e) { return e.setThickness(x); });
         }},
        {"line start",
         [&](double x) {
             return change<ZcDbLine>("LINE", [&](auto& e) { return e.setStartPoint(p3(x)); });
         }},
        {"line end",
         [&](double x) {
             return change<ZcDbLine>("LINE", [&](auto& e) { return e.setEndPoint(p3(x)); });
         }},
        {"linetype scale",
         [&](double x) {
             return change<ZcDbLine>("LINE", [&](auto& e) { return e.setLinetypeScale(x); });
         }},
        {"circle centre",
         [&](double x) {
             return change<ZcDbCircle>("CIRCLE", [&](auto& e) { return e.setCenter(p3(x)); });
         }},
        {"circle radius",
         [&](double x) {
             return change<ZcDbCircle>("CIRCLE", [&](auto& e) { return e.setRadius(x); });
         }},
        {"circle normal",
         [&](double x) {
             // The z part is 1, so for an infinite or undefined y the vector is not short of
             // length; the refusal has to come from testing the parts.
             return change<ZcDbCircle>("CIRCLE", [&](auto& e) { return e.setNormal({0, x, 1}); });
         }},
        {"arc start angle",
         [&](double x) {
             return change<ZcDbArc>("ARC", [&](auto& e) { return e.setStartAngle(x); });
         }},
        {"arc end angle",
         [&](double x) {
             return change<ZcDbArc>("ARC", [&](auto& e) { return e.setEndAngle(x); });
         }},
        {"ellipse centre",
         [&](double x) {
             return change<ZcDbEllipse>("ELLIPSE", [&](auto& e) { return e.setCenter(p3(x)); });
         }},
        {"ellipse axis",
         [&](double x) {
             return change<ZcDbEllipse>("ELLIPSE", [&](auto& e) {
                 return e.set({}, ZcGeVector3d::kZAxis, {x, 0, 0}, 0.5);
             });
         }},
        {"ellipse end",
         [&](double x) {
             return change<ZcDbEllipse>("ELLIPSE", [&](auto& e) { return e.setEndParam(x); });
         }},
        {"polyline vertex added",
         [&](double x) {
             return change<ZcDbPolyline>("LWPOLYLINE", [&](auto& e) {
                 // Goes in between the two existing vertices. Had it been accepted, the polyline
                 // would have three and the text would change.
                 return e.addVertexAt(1, {x, 0});
             });
         }},
        {"polyline vertex moved",
         [&](double x) {
             return change<ZcDbPolyline>("LWPOLYLINE", [&](auto& e) {
                 return e.setPointAt(0, {0, x});
             });
         }},
        {"polyline bulge",
         [&](double x) {
             return change<ZcDbPolyline>("LWPOLYLINE", [&](auto& e) { return e.setBulgeAt(0, x); });
         }},
        {"polyline width",
         [&](double x) {
             // The start width, 1, is good and the end width is bad, so both have to be tested.
             return change<ZcDbPolyline>("LWPOLYLINE",
                                         [&](auto& e) { return e.setWidthsAt(0, 1, x); });
         }},
        {"polyline constant width",
         [&](double x) {
             return change<ZcDbPolyline>("LWPOLYLINE",
                                         [&](auto& e) { return e.setConstantWidth(x); });
         }},
        {"polyline elevation",
         [&](double x) {
             return change<ZcDbPolyline>("LWPOLYLINE", [&](auto& e) { return e.setElevation(x); });
         }},
        {"text position",
         [&](double x) {
             return change<ZcDbText>("TEXT", [&](auto& e) { return e.setPosition(p3(x)); });
         }},
        {"text alignment point",
         [&](double x) {
             return change<ZcDbText>("TEXT", [&](auto& e) { return e.setAlignmentPoint(p3(x)); });
         }},
        {"text height",
         [&](double x) {
             return change<ZcDbText>("TEXT", [&](auto& e) { return e.setHeight(x); });
         }},
        {"text rotation",
         [&](double x) {
             return change<ZcDbText>("TEXT", [&](auto& e) { return e.setRotation(x); });
         }},
        {"text width factor",
         [&](double x) {
             return change<ZcDbText>("TEXT", [&](auto& e) { return e.setWidthFactor(x); });
         }},
        {"mtext location",
         [&](double x) {
             return change<ZcDbMText>("MTEXT", [&](auto& e) { return e.setLocation(p3(x)); });
         }},
        {"mtext height",
         [&](double x) {
             return change<ZcDbMText>("MTEXT", [&](auto& e) { return e.setTextHeight(x); });
         }},
        {"mtext width",
         [&](double x) {
             return change<ZcDbMText>("MTEXT", [&](auto& e) { return e.setWidth(x); });
         }},
        {"face corner",
         [&](double x) {
             return change<ZcDbFace>("3DFACE", [&](auto& e) { return e.setVertexAt(2, p3(x)); });
         }},
        {"solid corner",
         [&](double x) {
             return change<ZcDbSolid>("SOLID", [&](auto& e) { return e.setPointAt(3, p3(x)); });
         }},
        {"hatch loop",
         [&](double x) {
             return change<ZcDbHatch>("HATCH", [&](auto& e) {
                 // The bad point is the second of three, between good ones, so a test of the first
                 // point alone would miss it.
                 ZcGePoint2dArray loop;
                 loop.append(ZcGePoint2d(0, 0));
                 loop.append(ZcGePoint2d(x, 1));
                 loop.append(ZcGePoint2d(1, 1));
                 return e.appendLoop(ZcDbHatch::kExternal, loop, ZcGeDoubleArray());
             });
         }},
        {"hatch elevation",
         [&](double x) {
             return change<ZcDbHatch>("HATCH", [&](auto& e) { return e.setElevation(x); });
         }},
        {"hatch pattern scale",
         [&](double x) {
             return change<ZcDbHatch>("HATCH", [&](auto& e) { return e.setPatternScale(x); });
         }},
        {"insert position",
         [&](double x) {
             return change<ZcDbBlockReference>("INSERT",
                                               [&](auto& e) { return e.setPosition(p3(x)); });
         }},
        {"insert scale",
         [&](double x) {
             return change<ZcDbBlockReference>("INSERT", [&](auto& e) {
                 // The scales for x and z are good, so the refusal must come from the middle
                 // factor.
                 return e.setScaleFactors({1, x, 1});
             });
         }},
        {"insert rotation",
         [&](double x) {
             return change<ZcDbBlockReference>("INSERT", [&](auto& e) { return e.setRotation(x); });
         }},
        {"insert attribute",
         [&](double x) {
             return change<ZcDbBlockReference>("INSERT", [&](auto& e) {
                 auto* a = new ZcDbAttribute(p3(x), L"V", L"TAG");
                 const ES es = e.appendAttribute(a);
                 // The insert takes over the attribute when the append succeeds. When it is
                 // refused the attribute still belongs to this lambda, which must delete it.
                 if (es != Zcad::eOk)
                     delete a;
                 return es;
             });
         }},
        {"dimension point",
         [&](double x) {
             return change<ZcDbAlignedDimension>("DIMENSION",
                                                 [&](auto& e) { return e.setXLine1Point(p3(x)); });
         }},
        {"dimension text position",
         [&](double x) {
             return change<ZcDbAlignedDimension>("DIMENSION",
                                                 [&](auto& e) { return e.setTextPosition(p3(x)); });
         }},
        {"leader vertex",
         [&](double x) {
             return change<ZcDbLeader>("LEADER", [&](auto& e) {
                 // appendVertex answers true or false here, so the answer is turned into a status
                 // to fit the table.
                 return e.appendVertex(p3(x)) ? Zcad::eOk : Zcad::eInvalidInput;
             });
         }},
        {"3D polyline vertex",
         [&](double x) {
             return change<ZcDb3dPolyline>("POLYLINE", [&](auto& e) {
                 auto* v = new ZcDb3dPolylineVertex(p3(x));
                 const ES es = e.appendVertex(v);
                 // The same rule as for the attribute: a vertex that was refused stays with the
                 // caller and is deleted here.
                 if (es != Zcad::eOk)
                     delete v;
                 return es;
             });
         }},
        {"drawing's text size", [&](double x) { return db()->setTextsize(x); }},
        {"drawing's linetype scale", [&](double x) { return db()->setLtscale(x); }},
        {"drawing's point size", [&](double x) { return db()->setPdsize(x); }},
        {"drawing's insertion base", [&](double x) { return db()->setInsbase(p3(x)); }},
        {"drawing's limits", [&](double x) { return db()->setLimmax(ZcGePoint2d(x, 1)); }},
        {"drawing's user system",
         [&](double x) { return db()->setUcs(p3(x), ZcGeVector3d::kXAxis, ZcGeVector3d::kYAxis); }},
    };
    // Builds a matrix whose one altered entry, row 0 and column 3, is the shift along x. The
    // entity's own numbers are good, so the bad one appears through the transform.
    auto moved = [](double x) {
        ZcGeMatrix3d m;
        m.entry[0][3] = x;
        return m;
    };
    // Kept as a table of its own with the same case type, so the loop below goes through both.
    const std::vector<Case> transforms = {
        {"line moved",
         [&](double x) {
             return change<ZcDbLine>("LINE", [&](auto& e) { return e.transformBy(moved(x)); });
         }},
        {"insert moved",
         [&](double x) {
             return change<ZcDbBlockReference>("INSERT",
                                               [&](auto& e) { return e.transformBy(moved(x)); });
         }},
        {"polyline moved",
         [&](double x) {
             return change<ZcDb3dPolyline>("POLYLINE",
                                           [&](auto& e) { return e.transformBy(moved(x)); });
         }},
        {"hatch moved",
         [&](double x) {
             return change<ZcDbHatch>("HATCH", [&](auto& e) { return e.transformBy(moved(x)); });
         }},
    };
    // Taken before the first attempt; compared once at the end, it covers the cases of both tables
    // together.
    const std::string before = text();
    const double inf = std::numeric_limits<double>::infinity();
    // The three values slip past different tests. A NaN makes every ordered comparison false, so a
    // check such as x <= 0 does not catch it; plus infinity passes as a large positive number, and
    // minus infinity as a very negative one.
    for (double bad : {std::nan(""), inf, -inf})
        for (const auto* table : {&cases, &transforms})
            for (const Case& c : *table)
                EXPECT_EQ(c.set(bad), Zcad::eInvalidInput) << c.name << " " << bad;
    EXPECT_EQ(text(), before) << "a refused value leaves the drawing as it was";
    // The last proof is a real save: whatever was refused has left nothing behind that would stop
    // the drawing from being written.
    EXPECT_EQ(db()->saveAs(host::utf8ToWide((dir / "numbers.dxf").string()).c_str()), Zcad::eOk);
}

// A reference must be to an object that exists, has not been erased, is of the right kind and is
// in the same drawing. The cases break these conditions one at a time.
TEST_F(EntryCheckTest, SettersRefuseReferencesToObjectsTheDrawingDoesNotHold)
{
    // A second drawing, whose ids lead to real objects of the right kind; what is wrong with them
    // is the drawing they belong to.
    ZcDbDatabase other;
    struct Case {
        const char* name;
        std::function<ES()> set;
    };
    const Case cases[] = {
        {"insert of no block",
         [&] {
             return change<ZcDbBlockReference>(
                 "INSERT", [&](auto& e) { return e.setBlockTableRecord(ZcDbObjectId()); });
         }},
        {"insert of an erased block",
         [&] {
             return change<ZcDbBlockReference>(
                 "INSERT", [&](auto& e) { return e.setBlockTableRecord(goneBlock); });
         }},
        {"insert of a layer",
         [&] {
             // The current layer is a live object of this drawing, so a check for null or erased
             // ids would let it through; its kind is what must be tested.
             return change<ZcDbBlockReference>(
                 "INSERT", [&](auto& e) { return e.setBlockTableRecord(db()->clayer()); });
         }},
        {"insert of another drawing's block",
         [&] {
             // The model space of the other drawing is a block table record, so both the kind and
             // the state are right here.
             return change<ZcDbBlockReference>(
                 "INSERT", [&](auto& e) { return e.setBlockTableRecord(other.modelSpaceId()); });
         }},
        {"text in an erased style",
         [&] {
             return change<ZcDbText>("TEXT", [&](auto& e) { return e.setTextStyle(goneStyle); });
         }},
        {"text in another drawing's style",
         [&] {
             return change<ZcDbText>("TEXT",
                                     [&](auto& e) { return e.setTextStyle(other.textstyle()); });
         }},
        {"mtext in a layer for a style",
         [&] {
             // The same mistake of kind as the insert of a layer, tried on another entity and
             // another setter.
             return change<ZcDbMText>("MTEXT",
                                      [&](auto& e) { return e.setTextStyle(db()->clayer()); });
         }},
        {"entity on an erased layer",
         [&] { return change<ZcDbLine>("LINE", [&](auto& e) { return e.setLayer(goneLayer); }); }},
        {"layer of no linetype",
         [&] {
             // The layer is not in the map of entities, so change() cannot reach it. These lines
             // follow the same pattern: open, set, close if it was opened, and return the status
             // of the setter.
             ZcDbLayerTableRecord* l = nullptr;
             ES es = zcdbOpenObject(l, db()->clayer(), ZcDb::kForWrite);
             if (es == Zcad::eOk) {
                 es = l->setLinetypeObjectId(ZcDbObjectId());
                 l->close();
             }
             return es;
         }},
    };
    const std::string before = text();
    for (const Case& c : cases)
        EXPECT_EQ(c.set(), Zcad::eInvalidInput) << c.name;
    EXPECT_EQ(text(), before);
    EXPECT_EQ(db()->saveAs(host::utf8ToWide((dir / "references.dxf").string()).c_str()), Zcad::eOk);
}

// A constructor returns no status, so a bad value can get into a free entity. The append is the
// point where it meets the drawing, and it has to check the whole entity.
TEST_F(EntryCheckTest, AppendsRefuseWhatTheConstructorTook)
{
    const double nan = std::nan("");
    const ZcGePoint3d bad(nan, 0, 0), o(1, 1, 0);
    // The good point comes first, so the polylines built from this array are refused for their
    // second vertex.
    ZcGePoint3dArray pts;
    pts.append(o);
    pts.append(bad);
    struct Case {
        const char* name;
        // Makes a new entity at each call, which the loop below owns until an append succeeds.
        std::function<ZcDbEntity*()> make;
    };
    const Case cases[] = {
        {"point", [&] { return new ZcDbPoint(bad); }},
        {"line", [&] { return new ZcDbLine(o, bad); }},
        {"circle of a negative radius",
         [&] { return new ZcDbCircle(o, ZcGeVector3d::kZAxis, -1); }},
        {"arc from no angle", [&] { return new ZcDbArc(o, 1, nan, 1); }},
        {"text of a negative height", [&] { return new ZcDbText(o, L"T", ZcDbObjectId(), -1); }},
        {"text in an erased style", [&] { return new ZcDbText(o, L"T", goneStyle, 1); }},
        {"insert of no block", [&] { return new ZcDbBlockReference(o, ZcDbObjectId()); }},
        {"insert of an erased block", [&] { return new ZcDbBlockReference(o, goneBlock); }},
        {"insert at no point", [&] { return new ZcDbBlockReference(bad, block); }},
        {"circle of no normal", [&] { return new ZcDbCircle(o, ZcGeVector3d(0, 0, 0), 1); }},
        {"lightweight polyline of no vertex", [&] { return new ZcDbPolyline; }},
        {"lightweight polyline of one vertex",
         [&] {
             // Adding the vertex is allowed while the polyline is free; one vertex is too few only
             // when it is appended.
             auto* pl = new ZcDbPolyline;
             pl->addVertexAt(0, {1, 1});
             return pl;
         }},
        {"2D polyline", [&] { return new ZcDb2dPolyline(ZcDb::k2dSimplePoly, pts); }},
        {"3D polyline", [&] { return new ZcDb3dPolyline(ZcDb::k3dSimplePoly, pts); }},
        {"face", [&] { return new ZcDbFace(o, bad, o); }},
        {"dimension", [&] { return new ZcDbAlignedDimension(o, bad, o); }},
    };
    const std::string before = text();
    ZcDbBlockTableRecord* ms = nullptr;
    // Model space stays open for write over the whole loop, so a refusal must also leave it fit
    // for the next append. It is closed before the drawing is written.
    ASSERT_EQ(zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    for (const Case& c : cases) {
        ZcDbEntity* e = c.make();
        ZcDbObjectId id;
        EXPECT_EQ(ms->appendZcDbEntity(id, e), Zcad::eInvalidInput) << c.name;
        // An id given out for a refused entity would lead to nothing in the drawing, so it must
        // still be null.
        EXPECT_TRUE(id.isNull()) << c.name;
        // The refused entity was not taken over by the drawing, so it is deleted here; after a
        // successful append this would be wrong.
        delete e;
    }
    ms->close();
    EXPECT_EQ(text(), before) << "nothing appended";
    EXPECT_EQ(db()->saveAs(host::utf8ToWide((dir / "appends.dxf").string()).c_str()), Zcad::eOk);
}

TEST_F(EntryCheckTest, NormalsWithoutADirectionAreRefused)
{
    struct Case {
        const char* name;
        std::function<ES(const ZcGeVector3d&)> set;
    };
    // Each entity's own setter, as a plug-in calls it.
    auto setter = [&](const char* name) {
        // The returned lambda outlives the call that made it, so it copies the name pointer and
        // the fixture pointer. The inner one may hold references, because change() runs it before
        // returning.
        return [this, name](const ZcGeVector3d& n) {
            return change<ZcDbEntity>(name, [&](ZcDbEntity& e) {
                // The entity is opened through the base class, and the casts find its real class,
                // so that the setter called is the one declared for that class. A cast to a class
                // the entity does not have gives null and the next is tried.
                if (auto* p = ZcDbPoint::cast(&e))
                    return p->setNormal(n);
                if (auto* l = ZcDbLine::cast(&e))
                    return l->setNormal(n);
                if (auto* c = ZcDbCircle::cast(&e))
                    return c->setNormal(n);
                if (auto* a = ZcDbArc::cast(&e))
                    return a->setNormal(n);
                if (auto* pl = ZcDbPolyline::cast(&e))
                    return pl->setNormal(n);
                if (auto* t = ZcDbText::cast(&e))
                    return t->setNormal(n);
                if (auto* so = ZcDbSolid::cast(&e))
                    return so->setNormal(n);
                if (auto* h = ZcDbHatch::cast(&e))
                    return h->setNormal(n);
                if (auto* r = ZcDbBlockReference::cast(&e))
                    return r->setNormal(n);
                // Neither refusal nor success, so a name in the list below without a cast above
                // would fail the test instead of passing unnoticed.
                return Zcad::eNotApplicable;
            });
        };
    };
    const char* const names[] = {"POINT", "LINE",  "CIRCLE", "ARC",   "LWPOLYLINE",
                                 "TEXT",  "SOLID", "HATCH",  "INSERT"};
    const std::string before = text();
    for (const char* name : names) {
        const auto set = setter(name);
        EXPECT_EQ(set({0, 0, 0}), Zcad::eInvalidInput) << name;
        // The length here is 1e-15, which is not zero, so comparing the parts with zero would not
        // be enough.
        EXPECT_EQ(set({0, 1e-15, 0}), Zcad::eInvalidInput) << name << ": below the tolerance";
    }
    // Compared here and not at the end, because the valid normals set next are allowed to change
    // the drawing.
    EXPECT_EQ(text(), before);
    // A normal of any length with a direction is taken.
    for (const char* name : names)
        EXPECT_EQ(setter(name)({0, 0, 2}), Zcad::eOk) << name;
    EXPECT_EQ(db()->saveAs(host::utf8ToWide((dir / "normals.dxf").string()).c_str()), Zcad::eOk);
}

// A polyline of the drawing keeps two vertices; one being built, free, may
// pass through fewer on its way, as long as it has two when appended.
TEST_F(EntryCheckTest, APolylineOfTheDrawingKeepsTwoVertices)
{
    const std::string before = text();
    // Returns the status of the removal, so the calls below can be read as a sequence of states.
    auto remove = [&](unsigned i) {
        return change<ZcDbPolyline>("LWPOLYLINE", [&](auto& e) { return e.removeVertexAt(i); });
    };
    // With two vertices, removing either the first or the last would leave one, so both indexes
    // are tried.
    EXPECT_EQ(remove(0), Zcad::eInvalidInput);
    EXPECT_EQ(remove(1), Zcad::eInvalidInput);
    // Has to come before the vertex is added, since from there on the drawing really changes.
    EXPECT_EQ(text(), before);
    EXPECT_EQ(change<ZcDbPolyline>("LWPOLYLINE",
                                   [&](auto& e) {
                                       return e.addVertexAt(2, {10, 10});
                                   }),
              Zcad::eOk);
    EXPECT_EQ(remove(0), Zcad::eOk) << "three vertices leave two";
    // The removal just before brought the count back from three to two, so the limit applies
    // again.
    EXPECT_EQ(remove(0), Zcad::eInvalidInput);

    // This one goes through 1, 0, 1 and 2 vertices while free, and all four steps succeed; the
    // same removal is refused for the polyline in the drawing.
    auto* free = new ZcDbPolyline;
    EXPECT_EQ(free->addVertexAt(0, {0, 0}), Zcad::eOk);
    EXPECT_EQ(free->removeVertexAt(0), Zcad::eOk);
    EXPECT_EQ(free->addVertexAt(0, {5, 5}), Zcad::eOk);
    EXPECT_EQ(free->addVertexAt(1, {6, 5}), Zcad::eOk);
    ZcDbObjectId id;
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    EXPECT_EQ(ms->appendZcDbEntity(id, free), Zcad::eOk);
    ms->close();
    // After the append the polyline belongs to the drawing and is still open, so it is closed and
    // not deleted, unlike the refused entities of the append test.
    free->close();
    EXPECT_EQ(db()->saveAs(host::utf8ToWide((dir / "vertices.dxf").string()).c_str()), Zcad::eOk);
}

// The record already holds good data when the bad chains arrive, so the test shows both that they
// are refused and that the old content survives.
TEST_F(EntryCheckTest, RecordsRefuseNumbersThatAreNotFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::function<ES(ZcDbXrecord&)> set;
    };
    // Wraps a built list so that it is released right after use. The lambda therefore owns the
    // list and may be run just once.
    auto chain = [](resbuf* rb) {
        return [rb](ZcDbXrecord& x) {
            const ES es = x.setFromRbChain(*rb);
            zcutRelRb(rb);
            return es;
        };
    };
    // The first two coordinates are finite and the third is not, so the whole point has to be
    // looked at.
    const double farPoint[3] = {1, 2, -inf};
    const Case cases[] = {
        {"real that is not a number", chain(zcutBuildList(1, L"P1", 40, nan, 0))},
        {"point with an infinite coordinate", chain(zcutBuildList(1, L"P1", 10, farPoint, 0))},
        {"chain built in place",
         [&](ZcDbXrecord& x) {
             host::RbChain built;
             // The bad real follows a good string and a good real, so the check must go on to the
             // end of the chain before anything is stored.
             built.addString(1, L"P1").addReal(40, 2.5).addReal(40, inf);
             return x.setFromRbChain(built);
         }},
    };
    ZcDbDictionary* nod = nullptr;
    ASSERT_EQ(db()->getNamedObjectsDictionary(nod, ZcDb::kForWrite), Zcad::eOk);
    auto* x = new ZcDbXrecord;
    ZcDbObjectId id;
    // Puts the record into the drawing, where the written text includes it. It stays open for
    // write until the loop is done.
    ASSERT_EQ(nod->setAt(L"STORE", x, id), Zcad::eOk);
    nod->close();
    resbuf* held = zcutBuildList(1, L"KEPT", 40, 1.5, 0);
    ASSERT_EQ(x->setFromRbChain(*held), Zcad::eOk);
    // The list is released at once; the groups counted below are therefore the record's own.
    zcutRelRb(held);
    const std::string before = text();
    for (const Case& c : cases) {
        EXPECT_EQ(c.set(*x), Zcad::eInvalidInput) << c.name;
        // The kept chain has two groups, a string and a real. The first two bad chains also have
        // two, so for them it is the comparison of the text that tells "KEPT" from "P1"; the third
        // would give three.
        EXPECT_EQ(x->numGroups(), 2) << c.name;
    }
    // The record is closed before the drawing is written and saved.
    x->close();
    EXPECT_EQ(text(), before);
    EXPECT_EQ(db()->saveAs(host::utf8ToWide((dir / "records.dxf").string()).c_str()), Zcad::eOk);
}

} // namespace

// DxfTestDrawing.h - a drawing holding every entity and object kind the host
// writes, for the DXF tests (round trip, the independent audit, another CAD
// program).
#ifndef HOST_TESTS_DXFTESTDRAWING_H
#define HOST_TESTS_DXFTESTDRAWING_H

#include "HostDxf.h"
#include "ZcDb.h"
#include "host_drawing/DxfReadThreads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace hosttest {

// Handles the tests look up again after a round trip.
struct TestDrawing {
    // Each member is filled from an object's id while the drawing is built. Ids belong to one
    // loaded database, so the tests keep handles, which can be looked up in the database read
    // back.
    ZcDbHandle point, line, polyline, xrecord, group, innerDict, insert, hatch, dimension;
};

// Appends the entity to the block and closes both, so a caller that needs the entity again must
// reopen it by the returned id. The block must not be open elsewhere, as it is opened here for
// write.
inline ZcDbObjectId addEntity(ZcDbDatabase& db, ZcDbEntity* e,
                              const ZcDbObjectId& block = ZcDbObjectId())
{
    ZcDbBlockTableRecord* btr = nullptr;
    // A null block id selects model space.
    zcdbOpenObject(btr, block.isNull() ? db.modelSpaceId() : block, ZcDb::kForWrite);
    ZcDbObjectId id;
    btr->appendZcDbEntity(id, e);
    e->close();
    btr->close();
    return id;
}

// A new empty block of the name; its id.
inline ZcDbObjectId addBlock(ZcDbDatabase& db, const wchar_t* name)
{
    auto* r = new ZcDbBlockTableRecord;
    // The name comes before the add, since the table files its records by name.
    r->setName(name);
    ZcDbBlockTable* t = nullptr;
    db.getBlockTable(t, ZcDb::kForWrite);
    ZcDbObjectId id;
    t->add(id, r);
    r->close();
    t->close();
    return id;
}

// Works for every kind of symbol table through the base classes, so the table id and the record
// must be of matching kinds. Set the record's properties first: it is closed on return.
inline void addRecord(const ZcDbObjectId& table, ZcDbSymbolTableRecord* r, const wchar_t* name)
{
    r->setName(name);
    ZcDbSymbolTable* t = nullptr;
    zcdbOpenObject(t, table, ZcDb::kForWrite);
    t->add(r);
    r->close();
    t->close();
}

// Extended data with every group code of the range, in an unusual order.
inline resbuf* everyXdataCode(const wchar_t* app)
{
    double p[3] = {1.5, -2.25, 3.0};
    // The cast is needed because 0xAB does not fit a signed char, and braces reject a narrowing
    // constant.
    const char bytes[3] = {0x01, char(0xAB), 0x7F};
    // The closing 0 ends the argument list. Code 1004 takes two arguments, a length and a pointer,
    // and the 1010 to 1013 codes take a pointer to three doubles. The caller owns the chain and
    // must release it with zcutRelRb.
    return zcutBuildList(1001, app, 1000, L"text with ü", 1002, L"{", 1070, 12, 1071, 123456789,
                         1040, 0.1, 1003, L"0", 1005, L"1F", 1004, 3, bytes, 1010, p, 1011, p, 1012,
                         p, 1013, p, 1041, 2.5, 1042, 0.75, 1002, L"}", 0);
}

// The order matters: table records come first because entities refer to their ids, the block
// before its references, and the point and line before the xrecord, group and draw order that name
// them.
inline TestDrawing buildTestDrawing(ZcDbDatabase& db)
{
    TestDrawing out;
    // Calls that take no database, such as zcdbRegApp, act on the working database, so this comes
    // first.
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    // Both names must be registered before extended data under them is attached to the point and
    // the group.
    zcdbRegApp(L"QUARVELO");
    zcdbRegApp(L"SURVEY");

    // Symbol tables.
    auto* dashed = new ZcDbLinetypeTableRecord;
    dashed->setComments(L"Dashed __ __");
    // The count makes the slots that the next two calls fill: 0.5 drawn, then a gap of 0.25, given
    // as a negative length.
    dashed->setNumDashes(2);
    dashed->setDashLengthAt(0, 0.5);
    dashed->setDashLengthAt(1, -0.25);
    addRecord(db.linetypeTableId(), dashed, L"DASHED");
    auto* layer = new ZcDbLayerTableRecord;
    ZcCmColor red;
    red.setColorIndex(1);
    layer->setColor(red);
    layer->setIsLocked(false);
    addRecord(db.layerTableId(), layer, L"측점");
    auto* off = new ZcDbLayerTableRecord;
    ZcCmColor tc;
    tc.setColorIndex(3);
    tc.setRGB(10, 200, 30);
    off->setColor(tc);
    // Off and frozen are separate states. DXF marks off by a negative colour number and frozen by
    // a flag bit, so both are exercised.
    off->setIsOff(true);
    off->setIsFrozen(true);
    addRecord(db.layerTableId(), off, L"HIDDEN-LAYER");
    auto* style = new ZcDbTextStyleTableRecord;
    style->setFileName(L"romans.shx");
    style->setXScale(0.8);
    addRecord(db.textStyleTableId(), style, L"ROMANS");
    auto* view = new ZcDbViewTableRecord;
    view->setCenterPoint({100, 50});
    view->setHeight(80);
    view->setWidth(120);
    addRecord(db.viewTableId(), view, L"PLAN");

    // addRecord returns no id, so the ids are looked up by name.
    ZcDbObjectId layerId, ltId, styleId;
    {
        ZcDbLayerTable* lt = nullptr;
        db.getLayerTable(lt);
        lt->getAt(L"측점", layerId);
        lt->close();
        ZcDbLinetypeTable* ltt = nullptr;
        db.getLinetypeTable(ltt);
        ltt->getAt(L"DASHED", ltId);
        ltt->close();
        ZcDbTextStyleTable* st = nullptr;
        db.getTextStyleTable(st);
        st->getAt(L"ROMANS", styleId);
        st->close();
    }

    // A block definition with an attribute definition and a line.
    auto* blk = new ZcDbBlockTableRecord;
    blk->setName(L"MARK");
    // The base point {1, 1} is the middle of the line added below, so each insert scales and turns
    // about that middle.
    blk->setOrigin({1, 1, 0});
    ZcDbObjectId blkId;
    {
        ZcDbBlockTable* bt = nullptr;
        db.getBlockTable(bt, ZcDb::kForWrite);
        bt->add(blkId, blk);
        // Closed here because addEntity opens the block for write again.
        blk->close();
        bt->close();
    }
    addEntity(db, new ZcDbLine({0, 0, 0}, {2, 2, 0}), blkId);
    // The tag NAME is repeated by the attribute on the block reference further down; "?" is the
    // default text.
    addEntity(db, new ZcDbAttributeDefinition({0, -1, 0}, L"?", L"NAME", L"Point name", styleId),
              blkId);

    // Entities.
    auto* pt = new ZcDbPoint({10, 20, 30.5});
    pt->setLayer(layerId);
    resbuf* xd = everyXdataCode(L"QUARVELO");
    pt->setXData(xd);
    zcutRelRb(xd);
    resbuf* xd2 = zcutBuildList(1001, L"SURVEY", 1000, L"P1", 1000, L"BM", 1000, L"12.5", 0);
    // Extended data is kept per application, so this second call adds SURVEY's data and leaves
    // QUARVELO's in place.
    pt->setXData(xd2);
    zcutRelRb(xd2);
    ZcDbObjectId ptId = addEntity(db, pt);
    out.point = ptId.handle();

    auto* line = new ZcDbLine({0, 0, 0}, {100.125, 50.0625, 0});
    line->setLinetype(ltId);
    line->setColorIndex(5);
    line->setLinetypeScale(2.0);
    ZcDbObjectId lineId = addEntity(db, line);
    out.line = lineId.handle();

    auto* lw = new ZcDbPolyline;
    // The last three arguments are bulge, start width and end width. A bulge is the tangent of a
    // quarter of the arc's angle, so 0.5 gives about 106 degrees.
    lw->addVertexAt(0, {0, 0}, 0.5, 0.1, 0.2);
    lw->addVertexAt(1, {10, 0}, 0.0, 0.2, 0.3);
    // Bulge -1 is a clockwise half circle. It belongs to the segment from {10, 10} back to {0, 0},
    // which exists only because the polyline is closed.
    lw->addVertexAt(2, {10, 10}, -1.0, 0.0, 0.0);
    lw->setClosed(true);
    lw->setElevation(2.5);
    out.polyline = addEntity(db, lw).handle();

    ZcGePoint3dArray v2;
    v2.append({0, 0, 0});
    v2.append({5, 5, 0});
    v2.append({10, 0, 0});
    ZcGeDoubleArray bulges;
    // One bulge per vertex. The polyline is open, so the third starts no segment.
    bulges.append(0.25);
    bulges.append(0.0);
    bulges.append(0.0);
    addEntity(db, new ZcDb2dPolyline(ZcDb::k2dSimplePoly, v2, 1.5, false, 0.0, 0.0, &bulges));
    ZcGePoint3dArray v3;
    v3.append({0, 0, 1});
    v3.append({5, 5, 2});
    v3.append({10, 0, 3});
    addEntity(db, new ZcDb3dPolyline(ZcDb::k3dSimplePoly, v3, true));

    addEntity(db, new ZcDbCircle({5, 5, 0}, {0, 0, 1}, 2.5));
    // Angles are in radians here, but DXF stores an arc's in degrees: 0.25 and 2.5 become about
    // 14.3 and 143.2. The ellipse's parameters stay in radians.
    addEntity(db, new ZcDbArc({5, 5, 0}, 3.0, 0.25, 2.5));
    addEntity(db, new ZcDbEllipse({0, 0, 0}, {0, 0, 1}, {4, 0, 0}, 0.5, 0.0, 3.0));

    struct Align {
        ZcDb::TextHorzMode h;
        ZcDb::TextVertMode v;
    };
    double x = 0;
    // The texts start 20 apart, each with its alignment point 10 to the right and 1 up. Align and
    // Fit stretch the text between the two points, so these must differ.
    for (Align a :
         {Align{ZcDb::kTextLeft, ZcDb::kTextBase}, Align{ZcDb::kTextCenter, ZcDb::kTextBottom},
          Align{ZcDb::kTextRight, ZcDb::kTextTop}, Align{ZcDb::kTextMid, ZcDb::kTextBase},
          Align{ZcDb::kTextAlign, ZcDb::kTextBase}, Align{ZcDb::kTextFit, ZcDb::kTextBase},
          Align{ZcDb::kTextCenter, ZcDb::kTextVertMid}}) {
        auto* t = new ZcDbText({x, 0, 0}, L"측점 No.1", styleId, 2.5, 0.5);
        t->setHorizontalMode(a.h);
        t->setVerticalMode(a.v);
        t->setAlignmentPoint({x + 10, 1, 0});
        t->setWidthFactor(0.9);
        addEntity(db, t);
        x += 20;
    }
    auto* mt = new ZcDbMText;
    mt->setLocation({0, 40, 0});
    mt->setTextHeight(3.5);
    mt->setWidth(50);
    // The text is 294 characters: 24 here, ten words of 6 and thirty of 7. That passes the 250
    // characters DXF puts in one MTEXT piece, so splitting and joining are tested. The \P is a
    // paragraph break.
    std::wstring longText = L"First line\\PSecond line ";
    for (int i = 0; i < 40; ++i)
        longText += L"word" + std::to_wstring(i) + L" ";
    mt->setContents(longText.c_str());
    mt->setAttachment(ZcDbMText::kMiddleCenter);
    addEntity(db, mt);

    auto* face = new ZcDbFace({0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1});
    // Bits 1 and 4 hide the first and third edges.
    face->setInvisibleEdgeFlags(1 | 4);
    addEntity(db, face);
    // A solid's corners go in zigzag order, so {0, 1} comes before {1, 1}; swapped, the square
    // would become a bow tie.
    addEntity(db, new ZcDbSolid({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}));

    auto* solidHatch = new ZcDbHatch;
    ZcGePoint2dArray sq;
    sq.append(ZcGePoint2d(0, 0));
    sq.append(ZcGePoint2d(10, 0));
    sq.append(ZcGePoint2d(10, 10));
    sq.append(ZcGePoint2d(0, 10));
    solidHatch->setPattern(ZcDbHatch::kPreDefined, L"SOLID");
    solidHatch->appendLoop(ZcDbHatch::kExternal | ZcDbHatch::kPolyline, sq, ZcGeDoubleArray());
    addEntity(db, solidHatch);
    auto* patHatch = new ZcDbHatch;
    patHatch->setPattern(ZcDbHatch::kPreDefined, L"ANSI31");
    patHatch->setPatternScale(2.0);
    patHatch->setPatternAngle(0.5);
    // One bulge per corner of the square: the first edge bends one way, the third the other, and
    // the rest stay straight.
    ZcGeDoubleArray sqBulges;
    sqBulges.append(0.4);
    sqBulges.append(0.0);
    sqBulges.append(-0.3);
    sqBulges.append(0.0);
    patHatch->appendLoop(ZcDbHatch::kExternal | ZcDbHatch::kPolyline, sq, sqBulges);
    ZcGePoint2dArray hole;
    hole.append(ZcGePoint2d(4, 4));
    hole.append(ZcGePoint2d(6, 4));
    hole.append(ZcGePoint2d(6, 6));
    // This triangle lies inside the square and lacks the external flag, so it acts as a hole.
    patHatch->appendLoop(ZcDbHatch::kPolyline, hole, ZcGeDoubleArray());
    // The pattern lines are computed from the pattern, scale, angle and loops, so this follows all
    // of them.
    patHatch->evaluateHatch();
    out.hatch = addEntity(db, patHatch).handle();

    auto* ref = new ZcDbBlockReference({50, 50, 0}, blkId);
    ref->setScaleFactors(ZcGeScale3d(2, 2, 1));
    ref->setRotation(0.75);
    ref->appendAttribute(new ZcDbAttribute({50, 48, 0}, L"P-101", L"NAME", styleId));
    out.insert = addEntity(db, ref).handle();
    auto* grid = new ZcDbMInsertBlock;
    grid->setBlockTableRecord(blkId);
    grid->setPosition({80, 50, 0});
    grid->setRotation(0.5);
    grid->setColumns(3);
    grid->setRows(2);
    grid->setColumnSpacing(12.5);
    // A negative spacing stacks rows downwards. Before rotation, the last of the 3 by 2 inserts
    // sits 25 right of and 8 below the first.
    grid->setRowSpacing(-8);
    addEntity(db, grid);

    auto* dim = new ZcDbAlignedDimension({0, 0, 0}, {30, 0, 0}, {15, 5, 0});
    dim->setDimasz(1.5);
    dim->setDimvar(271, 3); // decimals
    out.dimension = addEntity(db, dim).handle();
    auto* leader = new ZcDbLeader;
    leader->appendVertex({0, 0, 0});
    leader->appendVertex({5, 5, 0});
    leader->appendVertex({10, 5, 0});
    addEntity(db, leader);
    auto* paperLine = new ZcDbLine({0, 0, 0}, {1, 1, 0});
    // This line goes to paper space, so modelSpaceCount does not include it.
    addEntity(db, paperLine, db.paperSpaceId());

    // Objects: nested dictionaries with xrecords of every value kind.
    ZcDbDictionary* nod = nullptr;
    db.getNamedObjectsDictionary(nod, ZcDb::kForWrite);
    auto* outer = new ZcDbDictionary;
    ZcDbObjectId outerId;
    // The dictionaries are built from the top down: each goes into its owner, which gives it an
    // id, before it takes entries itself.
    nod->setAt(L"QUARVELO_DATA", outer, outerId);
    nod->close();
    auto* inner = new ZcDbDictionary;
    ZcDbObjectId innerId;
    outer->setAt(L"SETTINGS", inner, innerId);
    outer->close();
    out.innerDict = innerId.handle();
    auto* xr = new ZcDbXrecord;
    double p[3] = {1, 2, 3};
    // 70000 is too large for 16 bits, so it goes under 90, a 32-bit code, while 70 and 71 hold
    // small values. The 330 entry points to the line by its handle text.
    resbuf* data = zcutBuildList(1, L"name", 70, 7, 90, 70000, 40, 2.5, 10, p, 300, L"설정", 330,
                                 lineId.handle().text().c_str(), 71, -3, 0);
    xr->setFromRbChain(*data);
    zcutRelRb(data);
    ZcDbObjectId xrId;
    inner->setAt(L"CURRENT", xr, xrId);
    xr->close();
    inner->close();
    out.xrecord = xrId.handle();

    // An extension dictionary on the point with an xrecord in it.
    ZcDbObject* ptObj = nullptr;
    // addEntity closed the point, so it is reopened for write to receive the dictionary.
    zcdbOpenObject(ptObj, ptId, ZcDb::kForWrite);
    ptObj->createExtensionDictionary();
    ZcDbObjectId extId = ptObj->extensionDictionary();
    ptObj->close();
    ZcDbDictionary* ext = nullptr;
    zcdbOpenObject(ext, extId, ZcDb::kForWrite);
    auto* exr = new ZcDbXrecord;
    resbuf* ed = zcutBuildList(1, L"ext", 0);
    exr->setFromRbChain(*ed);
    zcutRelRb(ed);
    ZcDbObjectId exrId;
    ext->setAt(L"NOTE", exr, exrId);
    exr->close();
    ext->close();

    // A group with extended data.
    ZcDbDictionary* groups = nullptr;
    db.getGroupDictionary(groups, ZcDb::kForWrite);
    auto* g = new ZcDbGroup(L"survey points", true);
    ZcDbObjectId gid;
    // The group joins the database before it takes members, which are given by id.
    groups->setAt(L"POINTS", g, gid);
    g->append(ptId);
    g->append(lineId);
    resbuf* gx = zcutBuildList(1001, L"QUARVELO", 1000, L"GROUP", 1070, 2, 0);
    g->setXData(gx);
    zcutRelRb(gx);
    g->close();
    groups->close();
    out.group = gid.handle();

    // Draw order: the line under everything.
    ZcDbBlockTableRecord* ms = nullptr;
    zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite);
    ZcDbSortentsTable* so = nullptr;
    // The last argument creates the table when model space has none yet.
    ms->getSortentsTable(so, ZcDb::kForWrite, true);
    ZcDbObjectIdArray under;
    under.append(lineId);
    so->moveToBottom(under);
    so->close();
    ms->close();
    // The caller owns the database, so the host services must not keep pointing to it after this
    // returns.
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
    return out;
}

// Handle texts and other plain ASCII as narrow strings.
// The entities in model space, -1 when it cannot be opened.
inline int modelSpaceCount(const ZcDbDatabase& db)
{
    ZcDbBlockTableRecord* ms = nullptr;
    if (zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForRead) != Zcad::eOk)
        return -1;
    const int n = int(ms->entityIds().size());
    ms->close();
    return n;
}

// Each wide character is cut to one byte, so only ASCII survives, such as the handle "1F".
inline std::string ascii(const std::wstring& w)
{
    return std::string(w.begin(), w.end());
}

// Empty when equal, else the first line that differs, for readable failures.
inline std::string firstDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return {};
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int n = 1;; ++n) {
        // Both texts advance on every round, so the line numbers stay in step.
        bool ga = bool(std::getline(sa, la)), gb = bool(std::getline(sb, lb));
        // The texts differ, yet every line matched, so only a final newline can be the cause, as
        // with "a\n" and "a".
        if (!ga && !gb)
            return "line endings differ";
        if (!ga || !gb || la != lb)
            return "line " + std::to_string(n) + ": '" + (ga ? la : "<end>") + "' vs '" +
                   (gb ? lb : "<end>") + "'";
    }
}

// The drawing as the writer gives its text.
inline std::string save(const ZcDbDatabase& db)
{
    std::string text;
    // EXPECT, not ASSERT, since ASSERT cannot be used in a function that returns a value. After a
    // failure the test goes on with whatever text was written.
    EXPECT_EQ(host::writeDxf(db, text), Zcad::eOk);
    return text;
}

// The line (from 1) of a text's byte at pos.
inline int lineAt(const std::string& s, std::size_t pos)
{
    return 1 + int(std::count(s.begin(), s.begin() + long(pos), '\n'));
}

// Runs a command line and returns its standard output, its exit status in
// status (-1 when it could not be started).
inline std::string shell(const std::string& command, int& status)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    // Reads to the end before pclose, so the command is not cut off while still writing. Standard
    // error is not captured.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // This is a wait status, not the bare exit code: 0 is success, but exit code 1 reads as 256 on
    // Linux.
    status = ::pclose(p);
    return out;
}

inline std::string readFile(const std::filesystem::path& p)
{
    // Binary mode keeps line endings and bytes as they are. A file that cannot be opened gives an
    // empty string, just as an empty file does.
    std::ifstream f(p, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Allows or forbids the reader's threads for a scope.
class ReadThreads {
public:
    // Keeps the value the setter returns and hands it back on destruction, so nested scopes unwind
    // in order. Copying is deleted because a copy would restore the setting a second time.
    explicit ReadThreads(bool allowed) : mBefore(host::setDxfReadThreads(allowed)) {}
    ~ReadThreads() { host::setDxfReadThreads(mBefore); }
    ReadThreads(const ReadThreads&) = delete;
    ReadThreads& operator=(const ReadThreads&) = delete;

private:
    bool mBefore;
};

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    explicit TempDir(const std::string& tag)
    {
        static int n = 0;
        // The process id separates test programs running at once, and the counter separates
        // folders within one, even with the same tag.
        mPath = std::filesystem::temp_directory_path() /
                ("host-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        std::filesystem::create_directories(mPath);
    }
    ~TempDir()
    {
        // The error code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    const std::filesystem::path& path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

} // namespace hosttest

#endif // HOST_TESTS_DXFTESTDRAWING_H

// DxfNameTest.cpp - names no record may have. A reference by such a name
// reads as the standard record and the repair is told with its line; a
// record without a name that nothing refers to is dropped, and a block
// without one is named, each told with its line. Either
// way what the host writes it reads again, as a user finds out by opening,
// changing, saving and opening a drawing.
#include "AppTestSupport.h"
#include "DxfTestDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace hosttest;

namespace {

// Returns '(none)' when the record can't be opened, so an expectation on a name fails with a
// readable value instead of going through a null pointer. That text is also distinct from an empty
// name, which the tests look for on its own.
std::wstring recordName(const ZcDbObjectId& id)
{
    ZcDbSymbolTableRecord* r = nullptr;
    if (zcdbOpenObject(r, id, ZcDb::kForRead) != Zcad::eOk)
        return L"(none)";
    std::wstring n = r->name();
    r->close();
    return n;
}

int lineOf(const std::string& text, const std::string& what)
{
    std::size_t at = text.find(what);
    return at == std::string::npos
               ? -1
               : 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
}

// A drawing as the oldest writers leave it: entities only, after the
// tables given.
std::string drawing(const std::string& tables, const std::string& entities)
{
    // With no tables the whole TABLES section is left out, not written empty, so the reader has to
    // come up with records such as layer '0' itself.
    std::string t;
    if (!tables.empty())
        t += "  0\nSECTION\n  2\nTABLES\n" + tables + "  0\nENDSEC\n";
    return t + "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

// This and the two helpers below share one signature, so that a test case can hold a plain pointer
// to the property it checks.
std::wstring layerOf(ZcDbEntity* e)
{
    return e->layerName();
}
std::wstring linetypeOf(ZcDbEntity* e)
{
    return recordName(e->linetypeId());
}
// The cast gives null for an entity that is not a text; the answer is then a marker that equals no
// expected style name.
std::wstring styleOf(ZcDbEntity* e)
{
    auto* t = ZcDbText::cast(e);
    return t ? recordName(t->textStyle()) : L"(no text)";
}

} // namespace

// Each case goes through the same round: read a drawing with one bad name, check the single repair
// and its line, check what the entity refers to, then audit, save and read again. The cases differ
// in kind of entity, kind of name and where the reference stands.
TEST(DxfNames, AReferenceByAnInvalidNameReadsAsTheStandardRecordAndIsTold)
{
    const std::string line =
        "  0\nLINE\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n";
    const std::string text = "  0\nTEXT\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n2.0\n  1\nA-1\n";
    // Puts extra groups right after the entity's type name. The search starts at index 4, past the
    // '  0' line and its line end, so in '  0\nLINE\n' it finds the line end at index 8 and the
    // groups go in at index 9. An entity text must therefore begin with exactly '  0' and a
    // newline.
    auto with = [](const std::string& entity, const std::string& groups) {
        return entity.substr(0, entity.find('\n', 4) + 1) + groups +
               entity.substr(entity.find('\n', 4) + 1);
    };
    struct Case {
        const char* name;
        std::string tables;
        std::string entities;
        std::string at; // the group the repair names
        // Which property is read back from the entity; the expected text is compared with its
        // result.
        std::wstring (*property)(ZcDbEntity*);
        std::wstring expected;
        std::string repair;
    };
    // The replacement depends on who refers: an entity's layer becomes '0' and its linetype
    // ByLayer, while a layer record's linetype becomes Continuous. In the last case the entity's
    // own layer is valid, so it must stay on WALLS though that layer's linetype was repaired.
    // Search texts such as '  6\nDASH' may stop short of the bad character, since only the start
    // of the group counts for the line.
    const Case cases[] = {
        {"empty layer", "", with(line, "  8\n\n"), "  8\n\n", layerOf, L"0",
         "layer name '' is not valid; read as '0'"},
        {"layer with a character names exclude", "", with(line, "  8\nA<B\n"), "  8\nA<B", layerOf,
         L"0", "layer name 'A<B' is not valid; read as '0'"},
        {"empty layer of an entity of a type the host does not know", "",
         "  0\nWIDGET\n  8\n\n 10\n1.0\n", "  8\n\n", layerOf, L"0",
         "layer name '' is not valid; read as '0'"},
        {"empty linetype", "", with(line, "  8\nROADS\n  6\n\n"), "  6\n\n", linetypeOf, L"ByLayer",
         "linetype name '' is not valid; read as 'ByLayer'"},
        {"linetype with a star inside", "", with(line, "  6\nDASH*2\n"), "  6\nDASH", linetypeOf,
         L"ByLayer", "linetype name 'DASH*2' is not valid; read as 'ByLayer'"},
        {"empty text style", "", with(text, "  7\n\n"), "  7\n\n", styleOf, L"Standard",
         "text style name '' is not valid; read as 'Standard'"},
        {"text style with a bar", "", with(text, "  7\nX|Y\n"), "  7\nX|Y", styleOf, L"Standard",
         "text style name 'X|Y' is not valid; read as 'Standard'"},
        {"layer record naming an empty linetype",
         "  0\nTABLE\n  2\nLTYPE\n  0\nLTYPE\n  2\nContinuous\n 70\n0\n  3\n\n 72\n65\n 73\n0\n"
         " 40\n0.0\n  0\nENDTAB\n"
         "  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\nWALLS\n 70\n0\n 62\n7\n  6\n\n  0\nENDTAB\n",
         with(line, "  8\nWALLS\n"), "  6\n\n", layerOf, L"WALLS",
         "linetype name '' is not valid; read as 'Continuous'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = drawing(c.tables, c.entities);
        ZcDbDatabase db(false);
        host::DxfError err;
        std::vector<host::DxfError> repairs;
        ASSERT_EQ(host::readDxf(db, file, err, &repairs), Zcad::eOk) << err.text();
        // Fatal, because the next lines index the first repair; it also shows that one bad name
        // gives no second message.
        ASSERT_EQ(repairs.size(), 1u);
        EXPECT_EQ(repairs[0].message, c.repair);
        EXPECT_EQ(repairs[0].line, lineOf(file, c.at));

        ZcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
        // The checked at() throws if the entity was lost on reading, which the test framework
        // reports as a failure.
        ZcDbObjectId first = ms->entityIds().at(0);
        ms->close();
        ZcDbEntity* e = nullptr;
        // Opened through the base class, so the entity of an unknown type takes the same path as
        // the lines and texts.
        ASSERT_EQ(zcdbOpenObject(e, first, ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(c.property(e), c.expected);
        e->close();

        // No record was made for the name: the drawing audits without an
        // invalid name, and what is saved reads again without a repair.
        host::Auditor audit;
        audit.run(db);
        EXPECT_EQ(audit.report().find("E306"), std::string::npos) << audit.report();
        std::string saved;
        ASSERT_EQ(host::writeDxf(db, saved), Zcad::eOk);
        ZcDbDatabase back(false);
        // The list still holds the repair of the first read here, so finding it empty afterwards
        // also shows that reading starts the list afresh.
        ASSERT_EQ(host::readDxf(back, saved, err, &repairs), Zcad::eOk) << err.text();
        EXPECT_TRUE(repairs.empty());
    }
}

// dxflib writes an entity's layer after its type's marker: the entity is on
// that layer, as every program reads it, and is saved there.
TEST(DxfNames, ALayerGroupAfterTheTypesMarkerPlacesTheEntity)
{
    // The layer is defined in the file, so its name is valid and the cases turn only on where
    // group 8 stands in the entity.
    const std::string tables = "  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\nhelp-lines\n 70\n0\n"
                               " 62\n5\n  6\nCONTINUOUS\n  0\nENDTAB\n";
    struct Case {
        const char* name;
        std::string entity;
        std::wstring layer;
    };
    // In the last case both places carry a layer: '0' before the type's marker and 'help-lines'
    // after it. The first one read wins, so '0' is expected.
    const Case cases[] = {
        {"text of several lines",
         "  0\nMTEXT\n  5\n57\n100\nAcDbEntity\n100\nAcDbMText\n  8\nhelp-lines\n 62\n256\n"
         " 10\n15.0\n 20\n74.25\n 30\n0.0\n 40\n4.0\n 41\n100.0\n 71\n5\n  1\nA\n",
         L"help-lines"},
        {"line",
         "  0\nLINE\n  5\n58\n100\nAcDbEntity\n100\nAcDbLine\n  8\nhelp-lines\n 10\n0.0\n"
         " 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n",
         L"help-lines"},
        {"layer in its place and another after the marker, the first read",
         "  0\nLINE\n  5\n59\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n  8\nhelp-lines\n"
         " 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n",
         L"0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = drawing(tables, c.entity);
        // The first pass reads the hand-written text and the second reads what the first one
        // saved, because the save at the end of the loop goes into the same string.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "opened" : "saved and opened again");
            ZcDbDatabase db(false);
            host::DxfError err;
            ASSERT_EQ(host::readDxf(db, text, err), Zcad::eOk) << err.text();
            ZcDbBlockTableRecord* ms = nullptr;
            ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
            ZcDbObjectId first = ms->entityIds().at(0);
            ms->close();
            ZcDbEntity* e = nullptr;
            ASSERT_EQ(zcdbOpenObject(e, first, ZcDb::kForRead), Zcad::eOk);
            EXPECT_EQ(layerOf(e), c.layer);
            e->close();
            ASSERT_EQ(host::writeDxf(db, text), Zcad::eOk);
        }
    }
}

// dxflib (LibreCAD's drawings) writes all the common groups after the
// type's marker: colour, lineweight and linetype are the entity's, as every
// program reads them, kept on a save, and a paste into a new drawing
// brings the linetype named there.
class DxfNamesAfterTheMarker : public HostAppTest {};

TEST_F(DxfNamesAfterTheMarker, CommonGroupsAfterTheTypesMarkerAreTheEntitys)
{
    // The pattern has two elements, a dash of 1.0 and a gap of 0.5, which add up to the stated
    // length of 1.5. The layer has colour 5 and a continuous linetype, so an entity that lost its
    // own groups and fell back on the layer would not pass for the one expected.
    const std::string tables =
        "  0\nTABLE\n  2\nLTYPE\n  0\nLTYPE\n  2\nDASHDOT\n 70\n0\n  3\n_ . _\n 72\n65\n"
        " 73\n2\n 40\n1.5\n 49\n1.0\n 49\n-0.5\n  0\nENDTAB\n"
        "  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\nauxiliary\n 70\n0\n 62\n5\n"
        "  6\nCONTINUOUS\n  0\nENDTAB\n";
    const std::string line =
        "  0\nLINE\n  5\n6B\n100\nAcDbEntity\n100\nAcDbLine\n  8\nauxiliary\n 62\n12\n"
        "370\n0\n  6\nDASHDOT\n 48\n2.0\n 10\n-120.0\n 20\n-25.0\n 30\n0.0\n 11\n120.0\n"
        " 21\n-25.0\n 31\n0.0\n";
    const std::filesystem::path source = dir / "dxflib.dxf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before OPEN reads it. Binary mode keeps the line ends as written.
    std::ofstream(source, std::ios::binary) << drawing(tables, line);

    // The one line of the current drawing, as the file gives it.
    auto expectLine = [this](const char* where) {
        // A fatal check in here leaves only the lambda, and the test goes on with its next
        // command; the trace tells which of the three stages failed.
        SCOPED_TRACE(where);
        ASSERT_NE(db(), nullptr);
        ZcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
        const std::vector<ZcDbObjectId> ids = ms->entityIds();
        ms->close();
        // Exactly one entity: none lost on reading, and none doubled by the paste.
        ASSERT_EQ(ids.size(), 1u);
        ZcDbEntity* e = nullptr;
        ASSERT_EQ(zcdbOpenObject(e, ids[0], ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(layerOf(e), L"auxiliary");
        EXPECT_EQ(e->colorIndex(), 12);
        // Zero is a real lineweight, not the value for 'by layer', so a group 370 that was ignored
        // would show here.
        EXPECT_EQ(e->lineWeight(), ZcDb::LineWeight(0));
        EXPECT_EQ(e->linetypeScale(), 2.0);
        EXPECT_EQ(recordName(e->linetypeId()), L"DASHDOT");
        e->close();
    };
    run(L"OPEN", {source.wstring()});
    expectLine("opened");
    // The answers are the base point, the selection and an empty one that ends selecting. Copying
    // from 0,0 and pasting at 0,0 leaves the line where it was.
    run(L"COPYBASE", {L"0,0", L"ALL", L""});
    run(L"NEW");
    run(L"PASTECLIP", {L"0,0"});
    expectLine("pasted into a new drawing");
    const std::filesystem::path pasted = dir / "pasted.dxf";
    run(L"SAVEAS", {pasted.wstring()});
    // Closed first, so that the next OPEN takes the drawing from the saved file.
    run(L"CLOSE");
    run(L"OPEN", {pasted.wstring()});
    EXPECT_FALSE(said(L"repaired")) << ascii(transcript());
    expectLine("the paste saved and opened again");
}

TEST(DxfNames, ARepairIsToldOnceAValidNameStillMakesItsRecord)
{
    const std::string entities = "  0\nPOINT\n  8\n\n 10\n1.0\n 20\n1.0\n 30\n0.0\n"
                                 "  0\nPOINT\n  8\n\n 10\n2.0\n 20\n2.0\n 30\n0.0\n"
                                 "  0\nPOINT\n  8\nWALLS\n 10\n3.0\n 20\n3.0\n 30\n0.0\n";
    ZcDbDatabase db(false);
    host::DxfError err;
    std::vector<host::DxfError> repairs;
    ASSERT_EQ(host::readDxf(db, drawing("", entities), err, &repairs), Zcad::eOk) << err.text();
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0].text(), "line 7: layer name '' is not valid; read as '0'");
    ZcDbLayerTable* lt = nullptr;
    ASSERT_EQ(db.getLayerTable(lt), Zcad::eOk);
    EXPECT_TRUE(lt->has(L"WALLS"));
    lt->close();
}

TEST(DxfNames, ARecordWithoutANameIsDroppedAndABlockWithoutOneNamedToldWithItsLine)
{
    struct Case {
        const char* name;
        std::string tables;
        std::string blocks;
        std::string at;
        std::string told;
    };
    // The type is written twice, once as the name of the table and once as the marker of its
    // single record. A search for '  0\nLAYER\n' thus finds the record, since the table's name
    // follows a '  2' line.
    auto table = [](const char* type, const std::string& record) {
        return std::string("  0\nTABLE\n  2\n") + type + "\n  0\n" + type + "\n" + record +
               "  0\nENDTAB\n";
    };
    // The message starts with the record's type, followed by its handle if the file gives one:
    // 'LTYPE #2A' for the linetype with group 5, plain 'LAYER' for the layer without.
    const char* const dropped = ": table record without a name, to which nothing refers; dropped";
    // A name can be missing in two ways: the layer, linetype and block have an empty group 2, the
    // text style has none at all. The block is kept and named after its handle, so 3C gives
    // 'NONAME_3C'.
    const Case cases[] = {
        {"layer", table("LAYER", "  2\n\n 70\n0\n 62\n7\n  6\nContinuous\n"), "", "  0\nLAYER\n",
         std::string("LAYER") + dropped},
        {"linetype", table("LTYPE", "  5\n2A\n  2\n\n 70\n0\n  3\n\n 72\n65\n 73\n0\n 40\n0.0\n"),
         "", "  0\nLTYPE\n", std::string("LTYPE #2A") + dropped},
        {"text style", table("STYLE", " 70\n0\n 40\n0.0\n 41\n1.0\n"), "", "  0\nSTYLE\n",
         std::string("STYLE") + dropped},
        {"block", "",
         "  0\nBLOCK\n  5\n3C\n  8\n0\n  2\n\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
         "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n  0\nENDBLK\n",
         "  0\nBLOCK\n", "block without a name; named 'NONAME_3C'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file;
        if (!c.tables.empty())
            file += "  0\nSECTION\n  2\nTABLES\n" + c.tables + "  0\nENDSEC\n";
        if (!c.blocks.empty())
            file += "  0\nSECTION\n  2\nBLOCKS\n" + c.blocks + "  0\nENDSEC\n";
        file += "  0\nEOF\n";
        ZcDbDatabase db(false);
        host::DxfError err;
        std::vector<host::DxfError> repairs;
        ASSERT_EQ(host::readDxf(db, file, err, &repairs), Zcad::eOk) << err.text();
        ASSERT_EQ(repairs.size(), 1u);
        EXPECT_EQ(repairs[0].message, c.told);
        EXPECT_EQ(repairs[0].line, lineOf(file, c.at)) << repairs[0].text();

        // No record without a name is left; the block holds its line.
        for (auto [get, tableName] : {std::pair{&ZcDbDatabase::layerTableId, "layer"},
                                      std::pair{&ZcDbDatabase::linetypeTableId, "linetype"},
                                      std::pair{&ZcDbDatabase::textStyleTableId, "style"}}) {
            ZcDbSymbolTable* t = nullptr;
            // The loop goes over pointers to the database's getters, so one body checks all three
            // tables; the getter is called on this case's database.
            ASSERT_EQ(zcdbOpenObject(t, (db.*get)(), ZcDb::kForRead), Zcad::eOk);
            for (const ZcDbObjectId& id : t->recordIds())
                EXPECT_NE(recordName(id), L"") << tableName;
            t->close();
        }
        ZcDbBlockTable* bt = nullptr;
        ASSERT_EQ(db.getBlockTable(bt, ZcDb::kForRead), Zcad::eOk);
        // Checks both directions: the made-up block name exists in the block case and in none of
        // the others.
        EXPECT_EQ(bt->has(L"NONAME_3C"), !c.blocks.empty());
        bt->close();
    }
}

// The drawing a fuzzer found: an entity of a type the host does not know
// names an empty layer. It opens, takes a point, saves and opens again.
class DxfNamesThroughTheHost : public HostAppTest {};

TEST_F(DxfNamesThroughTheHost, TheFoundDrawingOpensSavesAndOpensAgain)
{
    const std::wstring found =
        host::utf8ToWide(SUITE_SHARED_DATA_DIR "/dxf-fuzz/reread-nameless-layer.dxf");
    // Stops here if the data file is not there, so that this isn't mistaken for a failure of OPEN.
    ASSERT_TRUE(std::filesystem::is_regular_file(found)) << ascii(found);
    const std::wstring saved = host::utf8ToWide((dir / "reread.dxf").string());

    run(L"OPEN", {found});
    // The line number belongs to this very data file; an edit that moves the group changes the
    // message expected.
    EXPECT_TRUE(said(L"repaired: line 1627: layer name '' is not valid; read as '0'."))
        << ascii(transcript());
    run(L"POINT", {L"5,5"});
    run(L"SAVEAS", {saved});
    // The second point is added after SAVEAS, so only QSAVE can bring it into the file; the two
    // points together cover both ways of saving.
    run(L"POINT", {L"6,6"});
    run(L"QSAVE");
    run(L"CLOSE");
    // The first OPEN did report a repair. Without clearing the transcript, the check below that
    // nothing was repaired would find that old message.
    ui.clearTranscript();
    run(L"OPEN", {saved});
    EXPECT_FALSE(said(L"Cannot open")) << ascii(transcript());
    EXPECT_FALSE(said(L"repaired")) << ascii(transcript());
    ASSERT_NE(db(), nullptr);
    EXPECT_EQ(ascii(db()->filename()), (dir / "reread.dxf").string());

    // Both points the user added were saved (the drawing has one above the ground).
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
    std::vector<ZcGePoint3d> added;
    for (const ZcDbObjectId& id : ms->entityIds()) {
        ZcDbPoint* p = nullptr;
        // The open succeeds only for points, so other entities are skipped; the height then sets
        // the added points apart from the drawing's own.
        if (zcdbOpenObject(p, id, ZcDb::kForRead) == Zcad::eOk) {
            if (p->position().z == 0)
                added.push_back(p->position());
            p->close();
        }
    }
    ms->close();
    // Comparing whole vectors also fixes the order, 5,5 before 6,6, and fails on any further point
    // at height zero.
    EXPECT_EQ(added, (std::vector<ZcGePoint3d>{{5, 5, 0}, {6, 6, 0}}));
}

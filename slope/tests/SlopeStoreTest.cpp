// SlopeStoreTest.cpp - the analysis record in SLOPE_DICTIONARY and the
// SLOPEMAN tag: written after each step, read back through a saved and
// reopened drawing, found by a point inside a boundary, and refused whole
// when it is not a complete record.
#include <functional>

#include "COpenObject.h"
#include "HostRbChain.h"
#include "SlopeTestSupport.h"
#include "ZcDbObjects.h"

using slopetest::SlopeTest;

namespace {

// The dictionary SLOPE_DICTIONARY of the drawing (null when missing); with
// make it is added when missing.
ZcDbObjectId slopeDictId(bool make)
{
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    // The named objects dictionary is opened for writing only when an entry may have to be added.
    COpenObject nod(db->namedObjectsDictionaryId(), make ? ZcDb::kForWrite : ZcDb::kForRead);
    ZcDbObjectId id;
    auto* named = nod.as<ZcDbDictionary>();
    // The order of the tests matters: getAt fills id when the entry exists, and make is asked only
    // after the lookup has failed.
    if (named && named->getAt(L"SLOPE_DICTIONARY", id) != Zcad::eOk && make) {
        // Once setAt succeeds the drawing owns the dictionary and it must be closed, not deleted.
        // If setAt fails nobody else owns it, so it is deleted here.
        auto* dict = new ZcDbDictionary();
        if (named->setAt(L"SLOPE_DICTIONARY", dict, id) == Zcad::eOk)
            dict->close(); // added open
        else
            delete dict;
    }
    // Stays null when the dictionary is missing and was not made; the callers then see a null
    // object from COpenObject and treat it as no dictionary.
    return id;
}

// A copy of the chain stored under the name; empty when there is none.
host::RbChain storedChain(const wchar_t* name)
{
    ZcDbObjectId recordId;
    {
        // The inner block ends the life of the dictionary wrapper before the record is opened;
        // only the record's id is carried out.
        const COpenObject dict(slopeDictId(false));
        if (!dict.as<ZcDbDictionary>() ||
            dict.as<ZcDbDictionary>()->getAt(name, recordId) != Zcad::eOk)
            return host::RbChain();
    }
    const COpenObject record(recordId);
    resbuf* chain = nullptr;
    if (record.as<ZcDbXrecord>() && record.as<ZcDbXrecord>()->rbChain(chain) != Zcad::eOk)
        ADD_FAILURE() << "the record's data cannot be copied";
    // The returned RbChain takes over the copy and releases it. A missing record leaves chain null
    // and gives an empty RbChain.
    return host::RbChain(chain);
}

// Stores the chain under the name, as another writer might have.
void storeChain(const wchar_t* name, const resbuf* chain)
{
    const COpenObject dict(slopeDictId(true), ZcDb::kForWrite);
    ASSERT_NE(dict.as<ZcDbDictionary>(), nullptr);
    auto* record = new ZcDbXrecord();
    ASSERT_EQ(record->setFromRbChain(*chain), Zcad::eOk);
    ZcDbObjectId id;
    // Setting a name that exists replaces its record, which lets the broken-record test store one
    // case after another under the same name.
    ASSERT_EQ(dict.as<ZcDbDictionary>()->setAt(name, record, id), Zcad::eOk);
    record->close(); // added open
}

int length(const resbuf* rb)
{
    int n = 0;
    for (; rb; rb = rb->rbnext)
        ++n;
    return n;
}

// The first n groups of a chain, as a new chain.
host::RbChain prefix(const resbuf* rb, int n)
{
    // The whole chain is duplicated and then cut, so the source is never changed. The loop takes n
    // - 1 steps: for n = 18 it stops on the 18th group. A chain shorter than n is returned whole,
    // and n must be at least 1 because the first group is always kept.
    host::RbChain copy(zcutDupRb(rb));
    resbuf* at = copy.get();
    for (int i = 1; i < n && at; ++i)
        at = at->rbnext;
    if (at) {
        // The tail is released first and then unlinked; leaving the link would make the RbChain
        // release the same groups a second time.
        zcutRelRb(at->rbnext);
        at->rbnext = nullptr;
    }
    return copy;
}

int recordsIn()
{
    // A missing dictionary counts as no records.
    const COpenObject dict(slopeDictId(false));
    return dict.as<ZcDbDictionary>() ? int(dict.as<ZcDbDictionary>()->numEntries()) : 0;
}

} // namespace

class StoreTest : public SlopeTest {
protected:
    // Two regions (the second with two holes) over a plane of 20 degrees'
    // fall, laid, computed by the terrain model, annotated and hatched.
    void buildAnalysis()
    {
        outer1 = rect(0, 0, 40, 30);
        outer2 = rect(60, 0, 95, 35);
        // The region added first names the analysis, so outer1 is also the key of the stored
        // record.
        addRegion(outer1);
        addRegion(outer2, {rect(65, 5, 75, 15), rect(80, 20, 90, 28)});
        // The gradient is given as a tangent; tan 20 degrees is about 0.364.
        planeModel(std::tan(20 * slopetest::kPi / 180), 0, 5, -10, -20, 110, 50, 10);
        manager->SetCellAnnot(CSlopeManager::kAnnotNumberSlope1);
        manager->useEffectiveBnd = true;
        manager->SetMainContInter(2.5);
        // The order is fixed: cells, then slopes, then hatches, since hatchCells refuses cells
        // without a slope. Numbering starts at 3, not at the default 1, so that the reload test
        // can tell a stored number from a default.
        ASSERT_GT(manager->MakeCellList(3), 0);
        ASSERT_TRUE(manager->CalcAllSlopes());
        manager->AnnotateCells();
        std::vector<double> bounds;
        for (int j = 0; j < 20; ++j)
            bounds.push_back(5.0 * j);
        // 20 bounds, 0 to 95, enclose 19 classes, hence 19 colours.
        std::vector<int> colours(19, 3);
        ASSERT_EQ(manager->hatchCells(bounds.data(), 20, nullptr, colours.data(), 1), 0);
    }
    std::wstring outer1, outer2;
};

TEST_F(StoreTest, AnalysisComesBackFromASavedAndReopenedDrawing)
{
    buildAnalysis();
    // A copy by value, kept to compare with the cells read from the file.
    const std::vector<CCell> before = manager->gridCells;
    const std::wstring path = host::utf8ToWide((dir / "slope.dxf").string());
    ASSERT_TRUE(app->saveDocument(app->currentDocument(), path));
    // The drawing is closed before it is opened again, so whatever the new manager finds must have
    // come through the file.
    ASSERT_TRUE(app->closeDocument(app->currentDocument()));
    ASSERT_NE(app->openDocument(path), nullptr);
    registerApps();

    CSlopeManager loaded;
    // Differs from the 2.5 that buildAnalysis sets, so a value taken from the record would show.
    loaded.SetMainContInter(7.0);
    wchar_t picked[17] = {};
    const double inHole[3] = {70, 10, 0}; // inside a hole, still inside the region
    // The pick hits the second boundary and returns it in picked, while the name becomes that of
    // the first: the tag on outer2 leads to the record stored under outer1.
    ASSERT_EQ(loaded.selectSlopeBnd(inHole, picked), 0);
    EXPECT_EQ(std::wstring(picked), outer2);
    EXPECT_EQ(std::wstring(loaded.name), outer1);
    EXPECT_EQ(loaded.mainContInter, 7.0); // the interval is not taken from the record
    EXPECT_EQ(loaded.firstNumber, 3);
    EXPECT_EQ(loaded.cellAnnot, CSlopeManager::kAnnotNumberSlope1);
    EXPECT_TRUE(loaded.IsCalculated(1));
    EXPECT_FALSE(loaded.IsCalculated(0));
    ASSERT_EQ(loaded.regions.size(), 2u);
    EXPECT_EQ(loaded.regions[1]->GetNOfInnerBnd(), 2);
    EXPECT_EQ(loaded.minX, manager->minX);
    EXPECT_EQ(loaded.maxY, manager->maxY);

    ASSERT_EQ(loaded.gridCells.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const CCell& a = before[i];
        const CCell& b = loaded.gridCells[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(std::wstring(a.bndHandle), std::wstring(b.bndHandle));
        // The coordinates, slopes and areas are compared exactly, not within a tolerance: the
        // round trip through the file must not lose a digit.
        EXPECT_EQ(a.LB.x, b.LB.x);
        EXPECT_EQ(a.RU.y, b.RU.y);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a.slope[k], b.slope[k]);
        EXPECT_EQ(a.effectiveArea, b.effectiveArea);
        EXPECT_EQ(a.nOfTri, b.nOfTri);
        EXPECT_EQ(a.triArea, b.triArea);
        EXPECT_EQ(a.effectiveID, b.effectiveID);
        EXPECT_EQ(std::wstring(a.textHandle), std::wstring(b.textHandle));
        EXPECT_EQ(std::wstring(a.hatchHandle), std::wstring(b.hatchHandle));
        // Fatal on a mismatch, because the loop below indexes both lists with the size of one.
        ASSERT_EQ(a.effectiveBnds.size(), b.effectiveBnds.size());
        for (std::size_t k = 0; k < a.effectiveBnds.size(); ++k)
            EXPECT_EQ(a.effectiveBnds[k].str(), b.effectiveBnds[k].str());
    }
    EXPECT_EQ(loaded.GetNOfAllCells(), manager->GetNOfAllCells());
    // The handles stored in the record must still resolve in the reopened drawing, and the active
    // cell list must have been rebuilt by the load.
    EXPECT_TRUE(alive(loaded.activeCells[0].hatchHandle));
}

TEST_F(StoreTest, RecordHasOneGroupPerItemOfItsLayout)
{
    // Two regions, the second with three holes; 12 grid cells, 8 with area,
    // two of them with one effective-area outline each.
    addRegion(rect(0, 0, 10, 10));
    // The three hole handles are plain text here; only their number matters to the length of the
    // record.
    addRegion(rect(20, 0, 30, 10), {L"1A", L"1B", L"1C"});
    for (int i = 0; i < 12; ++i) {
        CCell c;
        c.effectiveArea = i < 8 ? 100.0 : 0.0;
        c.effectiveID = i < 8 ? i : -1;
        if (i < 2)
            c.effectiveBnds.emplace_back(L"2A");
        manager->gridCells.push_back(c);
    }
    // Expected length: 18 header groups, 2 per region plus 1 per hole (2 and 5), 1 for the cell
    // count, 22 per cell whether it has area or not (264), and 1 per outline handle (2), which
    // makes 292. A change to the layout must change this sum and the cut positions in the tests
    // below.
    ASSERT_EQ(manager->appendSlopeData(), 0);
    EXPECT_EQ(length(storedChain(manager->name.GetString()).get()),
              18 + (2 + 0) + (2 + 3) + 1 + 12 * 22 + 2);

    ASSERT_EQ(manager->appendSlopeData(), 0); // a second write replaces the first
    EXPECT_EQ(recordsIn(), 1);

    manager->gridCells.clear();
    EXPECT_EQ(manager->appendSlopeData(), RTERROR); // nothing to write: the record stays
    EXPECT_EQ(recordsIn(), 1);
}

TEST_F(StoreTest, TriangleCountsBeyondSixteenBitsRoundTrip)
{
    addRegion(rect(0, 0, 10, 10));
    CCell c;
    c.effectiveArea = 100.0;
    c.effectiveID = 0;
    // Values a 16-bit group cannot hold: 70000 would come back as 4464, 40000 as -25536 and the
    // first number 50000 as -15536.
    c.nOfTri = 70000;
    c.triArea = 99.5;
    c.nOfCont = 40000;
    manager->gridCells.push_back(c);
    // Set by hand because no slopes are computed here; loading takes nOfTri and triArea only when
    // this flag is in the record.
    manager->calculated[1] = true;
    manager->firstNumber = 50000;
    ASSERT_EQ(manager->appendSlopeData(), 0);

    CSlopeManager loaded;
    ASSERT_EQ(loaded.readSlopeData(manager->name.GetString()), 0);
    ASSERT_EQ(loaded.gridCells.size(), 1u);
    EXPECT_EQ(loaded.gridCells[0].nOfTri, 70000);
    EXPECT_EQ(loaded.gridCells[0].triArea, 99.5);
    EXPECT_EQ(loaded.gridCells[0].nOfCont, 40000);
    EXPECT_EQ(loaded.gridCells[0].effectiveID, 0);
    EXPECT_EQ(loaded.firstNumber, 50000);

    // Without the terrain-model flag the triangle values are not taken.
    manager->calculated[1] = false;
    ASSERT_EQ(manager->appendSlopeData(), 0);
    // Read into the same manager, so the 70000 of the first load must be replaced and not merely
    // left unset.
    ASSERT_EQ(loaded.readSlopeData(manager->name.GetString()), 0);
    EXPECT_EQ(loaded.gridCells[0].nOfTri, 0);
    EXPECT_EQ(loaded.gridCells[0].triArea, 0.0);
}

TEST_F(StoreTest, RecordWithoutTheLaterBlockGivesItsDefaults)
{
    addRegion(rect(0, 0, 10, 10));
    CCell c;
    c.effectiveArea = 100.0;
    c.effectiveID = 0;
    // Not zero, so that the 0 expected after loading cannot be the stored value.
    c.nOfTri = 4;
    manager->gridCells.push_back(c);
    manager->calculated[1] = true;
    ASSERT_EQ(manager->appendSlopeData(), 0);
    const host::RbChain chain = storedChain(manager->name.GetString());
    // With one cell and no outlines, the last four groups of the chain are exactly the cell's
    // later block. Dropping the whole block is accepted, whereas a record one group short is
    // refused in the next test.
    const int n = length(chain.get());
    // Drop nOfTri, triArea, effectiveID and the outline count of the cell.
    storeChain(L"OLD", prefix(chain.get(), n - 4).get());

    CSlopeManager loaded;
    ASSERT_EQ(loaded.readSlopeData(L"OLD"), 0);
    ASSERT_EQ(loaded.gridCells.size(), 1u);
    EXPECT_EQ(loaded.gridCells[0].nOfTri, 0);
    EXPECT_EQ(loaded.gridCells[0].effectiveID, -1);
    EXPECT_TRUE(loaded.gridCells[0].effectiveBnds.empty());
    // The cell still counts although its effectiveID is -1, so a missing ID does not make it an
    // outer cell.
    EXPECT_EQ(loaded.GetNOfAllCells(), 1);
}

TEST_F(StoreTest, BrokenRecordsAreRefusedAndTheAnalysisStaysAsItWas)
{
    buildAnalysis();
    // good only borrows from stored, and the cases below capture it by reference, so stored must
    // outlive them.
    const host::RbChain stored = storedChain(outer1.c_str());
    const resbuf* good = stored.get();
    ASSERT_NE(good, nullptr);
    const int n = length(good);
    const std::size_t cells = manager->gridCells.size();
    const std::size_t regions = manager->regions.size();

    struct Case {
        const char* name;
        std::function<host::RbChain()> make;
    };
    // The cuts follow the layout: 18 groups are the header alone; groups 19 and 20 are the first
    // region, which has no holes, so 21 ends inside the second. Cutting 30 from the end takes more
    // than the 22 groups of a cell without outlines.
    const Case cases[] = {
        {"header only", [&] { return prefix(good, 18); }},
        {"cut inside the regions", [&] { return prefix(good, 21); }},
        {"cut inside a cell", [&] { return prefix(good, n - 30); }},
        {"one group short", [&] { return prefix(good, n - 1); }},
        {"first group a real", [&] { return host::RbChain(zcutBuildList(40, 1.0, 300, L"A", 0)); }},
        {"more cells announced than held",
         [&] {
             // Each altering case works on its own duplicate, so good stays intact for the cases
             // after it.
             host::RbChain c(zcutDupRb(good));
             resbuf* at = c.get();
             while (at && at->restype != 90)
                 at = at->rbnext;
             // The first group with code 90 holds the number of cells. Raising it by one makes the
             // reader run out of groups before the last announced cell.
             at->resval.rlong += 1;
             return c;
         }},
        {"negative region count",
         [&] {
             host::RbChain c(zcutDupRb(good));
             resbuf* at = c.get();
             // 16 steps from the first group lead to the 17th, which holds the number of regions.
             for (int i = 1; i < 17; ++i)
                 at = at->rbnext;
             at->resval.rint = -2;
             return c;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeChain(L"BAD", c.make().get());
        // The reader must check the whole record before it changes any member: cells, regions and
        // name are still those of buildAnalysis after each refusal.
        EXPECT_EQ(manager->readSlopeData(L"BAD"), RTERROR);
        EXPECT_EQ(manager->gridCells.size(), cells);
        EXPECT_EQ(manager->regions.size(), regions);
        EXPECT_EQ(std::wstring(manager->name), outer1);
    }
    // A missing record is told apart from a broken one: the dictionary's own status comes back,
    // not RTERROR.
    EXPECT_EQ(manager->readSlopeData(L"NOSUCH"), Zcad::eKeyNotFound);
    EXPECT_EQ(manager->gridCells.size(), cells);
}

TEST_F(SlopeTest, TagNamesAreReadByTheirExactKey)
{
    struct Case {
        const wchar_t* entry; // null: no SLOPEMAN data at all
        bool found;
        const wchar_t* name;
    };
    // The key must match NAME= in case, and an empty value counts as not found. The value ends at
    // a line break and is cut to 16 characters, so the 18 of the fifth case lose their final 99.
    const Case cases[] = {
        {L"NAME=2F", true, L"2F"},
        {L"NAME=", false, L""},
        {L"name=2F", false, L""},
        {L"NAME=2F\nrest", true, L"2F"},
        {L"NAME=0123456789ABCDEF99", true, L"0123456789ABCDEF"},
        {nullptr, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry ? c.entry : L"none");
        const std::wstring h = rect(0, 0, 1, 1);
        if (c.entry) {
            ZcDbObjectId id;
            ASSERT_EQ(SiteUtil::handleStrToObjId(h.c_str(), id), 0);
            // The wrapper's scope ends with this block, so the boundary is no longer open for
            // writing when GetSlpName reads it.
            const COpenObject e(id, ZcDb::kForWrite);
            ASSERT_NE(e.pEnt, nullptr);
            const host::RbChain x(
                zcutBuildList(1001, L"SLOPEMAN", 1002, L"{", 1000, c.entry, 1002, L"}", 0));
            EXPECT_EQ(e.pEnt->setXData(x.get()), Zcad::eOk);
        }
        // Zeroed, so that the cases without a name compare equal to the empty string.
        wchar_t out[17] = {};
        EXPECT_EQ(CSlopeManager::GetSlpName(h.c_str(), out), c.found);
        EXPECT_EQ(std::wstring(out), c.name);
    }
}

TEST_F(SlopeTest, TaggedBoundariesAreFoundByAPointInside)
{
    // Keeps the first analysis from writing a record: its boundary is tagged but leads to nothing,
    // which the pick below depends on.
    manager->noStore = true;
    const std::wstring a = rect(0, 0, 100, 100);
    addRegion(a);
    // A tagged LINE is no boundary.
    ZcDbObjectId lineId;
    const double p1[3] = {0, 0, 0}, p2[3] = {5, 5, 0};
    ASSERT_EQ(SiteUtil::createLine(p1, p2, L"0", srcGrid, L"SLOPEMAN", nullptr, &lineId), 0);
    std::vector<CString> found;
    // The line carries the same SLOPEMAN tag, yet the count is 1.
    EXPECT_EQ(manager->getOuterBndFromDict(found), 1);

    // A second analysis whose boundary lies inside the first: the first
    // boundary in selection order whose record loads gives the analysis.
    CSlopeManager other;
    // noStore holds back the automatic writes; the direct call of appendSlopeData below writes all
    // the same.
    other.noStore = true;
    const std::wstring b = rect(10, 10, 30, 30);
    auto* r = new CSlopeRegion(&other, false);
    ASSERT_TRUE(r->SetOuterBnd(b.c_str()));
    other.AddARegion(r);
    // One default cell is enough, but needed: appendSlopeData refuses an empty cell list.
    other.gridCells.emplace_back();
    ASSERT_EQ(other.appendSlopeData(), 0); // only the second analysis has a record

    wchar_t picked[17] = {};
    const double inBoth[3] = {20, 20, 0};
    // The point lies inside both boundaries. The larger one has no record to load and is passed
    // over, so the manager, until now holding the first analysis, takes on the second.
    ASSERT_EQ(manager->selectSlopeBnd(inBoth, picked), 0);
    EXPECT_EQ(std::wstring(manager->name), b);
    EXPECT_EQ(std::wstring(picked), b);
    const double outside[3] = {500, 500, 0};
    EXPECT_EQ(manager->selectSlopeBnd(outside, picked), RTNONE);
    // The overload that takes a handle returns a bool: true for the boundary whose record loads,
    // false for the one that is tagged but has none.
    EXPECT_TRUE(manager->selectSlopeBnd(b.c_str()));
    EXPECT_FALSE(manager->selectSlopeBnd(a.c_str()));
}

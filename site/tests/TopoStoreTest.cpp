// TopoStoreTest.cpp - the point and segment lists stored in TOPO_DICTIONARY:
// writing, updating, removing and reading, the older record form, and broken
// records.
#include <gtest/gtest.h>

#include <variant>

#include "COpenObject.h"
#include "HostRbChain.h"
#include "SiteTestSupport.h"
#include "ZcDbObjects.h"

using sitetest::SiteTest;

namespace {

using Item = std::pair<int, std::variant<std::wstring, int, double>>;
using Items = std::vector<Item>;

// The dictionary TOPO_DICTIONARY of db (null when missing); with make it is
// added when missing.
ZcDbObjectId topoId(ZcDbDatabase* db, bool make)
{
    // Adding an entry changes the named objects dictionary, so it is opened for write only when
    // make asks for that; the plain lookup opens it for read.
    COpenObject nod(db->namedObjectsDictionaryId(), make ? ZcDb::kForWrite : ZcDb::kForRead);
    ZcDbObjectId id;
    auto* named = nod.as<ZcDbDictionary>();
    // When the entry is missing and make is false, the id stays as it was constructed, and that is
    // the null answer. With make, setAt fills in the id of the new dictionary.
    if (named && named->getAt(L"TOPO_DICTIONARY", id) != Zcad::eOk && make) {
        auto* dict = new ZcDbDictionary;
        // A dictionary that setAt took belongs to the database and may only be closed, while one
        // it refused still belongs to this function and is deleted.
        if (named->setAt(L"TOPO_DICTIONARY", dict, id) == Zcad::eOk)
            dict->close(); // added open
        else
            delete dict;
    }
    return id;
}

// The record's groups as (code, value) items; empty when it is missing.
Items record(ZcDbDatabase* db, const wchar_t* key)
{
    Items out;
    ZcDbObjectId recordId;
    {
        // The inner block ends the dictionary's COpenObject before the record itself is opened;
        // only the id is carried out of it.
        const COpenObject topo(topoId(db, false));
        auto* dict = topo.as<ZcDbDictionary>();
        if (!dict || dict->getAt(key, recordId) != Zcad::eOk)
            return out;
    }
    const COpenObject rec(recordId);
    resbuf* data = nullptr;
    if (rec.as<ZcDbXrecord>() == nullptr || rec.as<ZcDbXrecord>()->rbChain(data) != Zcad::eOk)
        return out;
    // The list from rbChain goes straight into an RbChain, and the loop below merely borrows it
    // through get().
    const host::RbChain chain(data);
    for (const resbuf* rb = chain.get(); rb; rb = rb->rbnext) {
        // The value sits in a union, so the group code decides which member may be read. Both
        // integer widths become int, which lets a 70 and a 90 be compared with plain int items;
        // codes of no other listed kind, such as 140, are read as reals.
        switch (host::rbKindOf(rb->restype)) {
        case host::RbKind::String:
            out.push_back({rb->restype, std::wstring(rb->resval.rstring)});
            break;
        case host::RbKind::Int16:
            out.push_back({rb->restype, int(rb->resval.rint)});
            break;
        case host::RbKind::Int32:
            out.push_back({rb->restype, int(rb->resval.rlong)});
            break;
        default:
            out.push_back({rb->restype, rb->resval.rreal});
        }
    }
    return out;
}

// Writes a record of the given items (a test's own store, older forms and
// broken ones included).
void putRecord(ZcDbDatabase* db, const wchar_t* key, const Items& items)
{
    host::RbChain chain;
    for (const Item& it : items) {
        // The variant tells strings, integers and reals apart, but not the width of an integer.
        // That comes from the group code: 70 is a 16-bit group and 90 a 32-bit one.
        if (const auto* s = std::get_if<std::wstring>(&it.second))
            chain.addString(it.first, s->c_str());
        else if (const auto* i = std::get_if<int>(&it.second);
                 i && host::rbKindOf(it.first) == host::RbKind::Int16)
            chain.addInt16(it.first, *i);
        else if (i)
            chain.addInt32(it.first, *i);
        else
            chain.addReal(it.first, std::get<double>(it.second));
    }
    // Failures while adding are gathered in the chain's status and checked once here. A failed
    // ASSERT leaves this helper only; the calling test runs on with its failure recorded.
    ASSERT_EQ(chain.status(), Zcad::eOk);
    const COpenObject topo(topoId(db, true), ZcDb::kForWrite);
    ASSERT_NE(topo.as<ZcDbDictionary>(), nullptr);
    auto* xrec = new ZcDbXrecord;
    ASSERT_EQ(xrec->setFromRbChain(*chain.get()), Zcad::eOk);
    ZcDbObjectId id;
    // A second call with the same key puts the new record in the place of the former one. The
    // tests that write POINTS several times into one database depend on this.
    ASSERT_EQ(topo.as<ZcDbDictionary>()->setAt(key, xrec, id), Zcad::eOk);
    xrec->close(); // added open
}

// Builds one segment. wcscpy checks no length, so the three strings must fit the handle buffers of
// ConnectData; the tests here pass at most four characters.
ConnectData segment(const wchar_t* line, const wchar_t* p1, const wchar_t* p2, bool brk)
{
    ConnectData c;
    std::wcscpy(c.lineHandle, line);
    std::wcscpy(c.pt1Handle, p1);
    std::wcscpy(c.pt2Handle, p2);
    c.brk = brk;
    return c;
}

// The POINTS record expected for these handles: the count, the version string, then one string per
// point. The count leaves the version out, so A and B give 90:2, 300:VERSION=2, 300:A, 300:B.
Items pointsRecord(const std::vector<std::wstring>& handles)
{
    Items items{{90, int(handles.size())}, {300, std::wstring(L"VERSION=2")}};
    for (const std::wstring& h : handles)
        items.push_back({300, h});
    return items;
}

// The SEGMENTS record expected for these segments: the count, then four groups per segment (line,
// first point, second point, break flag), with no version string. Two segments make 1 + 2 * 4 = 9
// items. An empty list would give a lone 90:0, which is not the same as a missing record.
Items segmentsRecord(const std::vector<ConnectData>& segs)
{
    Items items;
    items.emplace_back(90, int(segs.size()));
    for (const ConnectData& s : segs) {
        items.push_back({300, std::wstring(s.lineHandle)});
        items.push_back({300, std::wstring(s.pt1Handle)});
        items.push_back({300, std::wstring(s.pt2Handle)});
        items.push_back({70, s.brk ? 1 : 0});
    }
    return items;
}

class TopoStore : public SiteTest {
protected:
    // Points go in through AddAPointToList, segments by plain assignment. breakList is left alone,
    // so a test that looks at it has to set or clear it itself.
    void setLists(const std::vector<std::wstring>& handles, const std::vector<ConnectData>& segs)
    {
        site->clearPointList();
        for (const std::wstring& h : handles)
            site->AddAPointToList(h.c_str());
        site->segments = segs;
    }
    // The handles as standard strings in list order, so that a whole list can be compared at once
    // and a swapped pair would show.
    std::vector<std::wstring> listedHandles() const
    {
        std::vector<std::wstring> out;
        for (const CString& h : site->pointHandles)
            out.push_back(h.str());
        return out;
    }
};

} // namespace

TEST_F(TopoStore, AppendWritesThePointsAndSegmentsRecords)
{
    // With no points the answer is RTNONE even for a null database, so the empty list is noticed
    // before the database is looked at. Once there are points, null gives RTERROR.
    EXPECT_EQ(site->appendTopoData(db()), RTNONE);
    EXPECT_TRUE(record(db(), L"POINTS").empty());
    EXPECT_EQ(site->appendTopoData(nullptr), RTNONE);
    setLists({L"1A", L"2B"}, {});
    EXPECT_EQ(site->appendTopoData(nullptr), RTERROR);
    ASSERT_EQ(site->appendTopoData(db()), 0);
    EXPECT_EQ(record(db(), L"POINTS"), pointsRecord({L"1A", L"2B"}));
    EXPECT_TRUE(record(db(), L"SEGMENTS").empty());
    site->segments = {segment(L"L1", L"1A", L"2B", true)};
    ASSERT_EQ(site->appendTopoData(db()), 0);
    EXPECT_EQ(record(db(), L"SEGMENTS"), segmentsRecord(site->segments));
}

TEST_F(TopoStore, ReadGivesBackWhatWasWritten)
{
    const std::vector<ConnectData> segs{segment(L"L1", L"1A", L"2B", false),
                                        segment(L"L2", L"2B", L"3C", true)};
    setLists({L"1A", L"2B", L"3C"}, segs);
    ASSERT_EQ(site->appendTopoData(db()), 0);
    setLists({}, {});
    // setLists does not touch breakList, so it is emptied here; what it holds after the read then
    // comes from the read. Of the two stored segments just L2 has its flag set, hence one entry.
    site->breakList.clear();
    ASSERT_EQ(site->readTopoData(db()), 0);
    EXPECT_EQ(listedHandles(), (std::vector<std::wstring>{L"1A", L"2B", L"3C"}));
    EXPECT_EQ(site->getPtIndex(L"3C"), 2);
    ASSERT_EQ(site->segments.size(), 2u);
    EXPECT_STREQ(site->segments[1].pt2Handle, L"3C");
    EXPECT_TRUE(site->segments[1].brk);
    ASSERT_EQ(site->breakList.size(), 1u);
    EXPECT_STREQ(site->breakList[0].lineHandle, L"L2");
}

TEST_F(TopoStore, ReadAcceptsTheVersionInAnyCaseAndTheOlderForm)
{
    // The version string is matched without regard to case, and the count of 2 covers the two
    // handles after it.
    putRecord(db(), L"POINTS",
              {{90, 2},
               {300, std::wstring(L"version=2")},
               {300, std::wstring(L"A")},
               {300, std::wstring(L"B")}});
    ASSERT_EQ(site->readTopoData(db()), 0);
    EXPECT_EQ(listedHandles(), (std::vector<std::wstring>{L"A", L"B"}));

    // The older form has no version string and spends seven groups on a point: three reals, three
    // strings and a flag. Two points make 1 + 2 * 7 = 15 items. The first string of a point is its
    // handle, so C1 and D2 remain, and they replace A and B instead of joining them.
    putRecord(db(), L"POINTS",
              {{90, 2},
               {140, 1.0},
               {140, 2.0},
               {140, 3.0},
               {300, std::wstring(L"C1")},
               {300, std::wstring(L"MH")},
               {300, std::wstring(L"7")},
               {70, 1},
               {140, 4.0},
               {140, 5.0},
               {140, 6.0},
               {300, std::wstring(L"D2")},
               {300, std::wstring(L"")},
               {300, std::wstring(L"8")},
               {70, 0}});
    ASSERT_EQ(site->readTopoData(db()), 0);
    EXPECT_EQ(listedHandles(), (std::vector<std::wstring>{L"C1", L"D2"}));
}

TEST_F(TopoStore, BrokenRecordsLeaveTheListsAsTheyWere)
{
    // Every row breaks one rule. In the last one the points and the first segment are good and
    // just the second segment lacks its flag, so a reader that filled the lists while reading
    // would be caught with half the work done.
    const struct {
        const char* name;
        Items points;
        Items segments; // empty: no record
    } rows[] = {
        {"CurrentFormWithANumber",
         {{90, 2}, {300, std::wstring(L"VERSION=2")}, {300, std::wstring(L"A")}, {70, 1}},
         {}},
        {"OlderGroupCutShort", {{90, 1}, {140, 1.0}, {140, 2.0}, {300, std::wstring(L"A")}}, {}},
        {"HandleTooLong",
         {{90, 1}, {300, std::wstring(L"VERSION=2")}, {300, std::wstring(17, L'A')}},
         {}},
        {"HandleTwice",
         {{90, 2},
          {300, std::wstring(L"VERSION=2")},
          {300, std::wstring(L"A")},
          {300, std::wstring(L"A")}},
         {}},
        {"SegmentWithoutItsFlag",
         pointsRecord({L"A", L"B"}),
         {{90, 2},
          {300, std::wstring(L"L1")},
          {300, std::wstring(L"A")},
          {300, std::wstring(L"B")},
          {70, 0},
          {300, std::wstring(L"L2")},
          {300, std::wstring(L"B")},
          {300, std::wstring(L"A")}}},
    };
    for (const auto& r : rows) {
        // The lists are set anew for every row, but the database is shared. A SEGMENTS record
        // stays for the rows that follow, so the row that writes one has to come last.
        setLists({L"OLD1", L"OLD2"}, {segment(L"OL", L"OLD1", L"OLD2", true)});
        site->breakList = site->segments;
        putRecord(db(), L"POINTS", r.points);
        if (!r.segments.empty())
            putRecord(db(), L"SEGMENTS", r.segments);
        EXPECT_EQ(site->readTopoData(db()), RTERROR) << r.name;
        EXPECT_EQ(listedHandles(), (std::vector<std::wstring>{L"OLD1", L"OLD2"})) << r.name;
        // The lookup by handle must agree with the untouched list, not just the list itself.
        EXPECT_EQ(site->getPtIndex(L"OLD2"), 1) << r.name;
        ASSERT_EQ(site->segments.size(), 1u) << r.name;
        EXPECT_STREQ(site->segments[0].lineHandle, L"OL") << r.name;
        EXPECT_EQ(site->breakList.size(), 1u) << r.name;
    }
}

TEST_F(TopoStore, ReadWithoutAStoreChangesNothing)
{
    setLists({L"A"}, {});
    // A missing store is asked only for a nonzero answer, a null database for RTERROR; the point
    // already listed survives the first.
    EXPECT_NE(site->readTopoData(db()), 0);
    EXPECT_EQ(site->GetNOfPts(), 1);
    EXPECT_EQ(site->readTopoData(nullptr), RTERROR);
}

TEST_F(TopoStore, RemoveLeavesAnEmptyDictionary)
{
    setLists({L"A", L"B"}, {segment(L"L", L"A", L"B", false)});
    ASSERT_EQ(site->appendTopoData(db()), 0);
    EXPECT_EQ(site->removeTopoData(db()), 0);
    EXPECT_EQ(site->removeTopoData(nullptr), RTERROR);
    {
        // Removal empties the dictionary but keeps it. The block ends this COpenObject before the
        // read below opens the store again.
        const COpenObject topo(topoId(db(), false));
        ASSERT_NE(topo.as<ZcDbDictionary>(), nullptr);
        EXPECT_EQ(topo.as<ZcDbDictionary>()->numEntries(), 0u);
    }
    EXPECT_NE(site->readTopoData(db()), 0);
    EXPECT_EQ(site->GetNOfPts(), 2);
}

TEST_F(TopoStore, UpdateAppendsOnlyWhatWasAppended)
{
    const ConnectData s1 = segment(L"L1", L"A", L"B", false);
    const ConnectData s2 = segment(L"L2", L"B", L"C", false);
    setLists({L"A", L"B"}, {s1});
    ASSERT_EQ(site->appendTopoData(db()), 0);
    // Both lists grow by one at their end. The records are compared whole, so the test proves the
    // result of the update, not which way it was written.
    site->AddAPointToList(L"C");
    site->segments.push_back(s2);
    ASSERT_EQ(site->updateTopoData(db()), 0);
    EXPECT_EQ(record(db(), L"POINTS"), pointsRecord({L"A", L"B", L"C"}));
    EXPECT_EQ(record(db(), L"SEGMENTS"), segmentsRecord({s1, s2}));
    // A list with one point is always written anew.
    setLists({L"Z"}, {});
    ASSERT_EQ(site->updateTopoData(db()), 0);
    EXPECT_EQ(record(db(), L"POINTS"), pointsRecord({L"Z"}));
}

TEST_F(TopoStore, UpdateRewritesWhatChangedInPlace)
{
    const ConnectData s1 = segment(L"L1", L"A", L"B", false);
    // Each row changes a store holding A, B and s1. In the first, two points become three;
    // appending by the count alone would leave A, B, D. In SegmentReplaced, L9 comes before s1,
    // and appending the last segment would store s1 twice.
    const struct {
        const char* name;
        std::vector<std::wstring> points;
        std::vector<ConnectData> segs;
    } rows[] = {
        // One point removed and two added: the count says "one appended".
        {"OneRemovedTwoAdded", {L"A", L"C", L"D"}, {s1}},
        {"PointRemoved", {L"A"}, {s1}},
        {"TwoAdded", {L"A", L"B", L"C", L"D"}, {s1}},
        {"BreakFlagChanged", {L"A", L"B"}, {segment(L"L1", L"A", L"B", true)}},
        {"SegmentReplaced", {L"A", L"B"}, {segment(L"L9", L"A", L"B", false), s1}},
        {"SegmentsGone", {L"A", L"B"}, {}},
    };
    for (const auto& r : rows) {
        // The starting store is written again for each row, so no row builds on what the former
        // one left.
        setLists({L"A", L"B"}, {s1});
        ASSERT_EQ(site->appendTopoData(db()), 0);
        setLists(r.points, r.segs);
        ASSERT_EQ(site->updateTopoData(db()), 0) << r.name;
        EXPECT_EQ(record(db(), L"POINTS"), pointsRecord(r.points)) << r.name;
        // With no segments the record must be gone or empty, not hold a count of 0, so the
        // expectation is an empty list and not segmentsRecord of nothing.
        EXPECT_EQ(record(db(), L"SEGMENTS"), r.segs.empty() ? Items{} : segmentsRecord(r.segs))
            << r.name;
    }
}

TEST_F(TopoStore, AnEmptyPointListTakesTheOldStoreAway)
{
    setLists({L"A", L"B"}, {segment(L"L1", L"A", L"B", false)});
    ASSERT_EQ(site->appendTopoData(db()), 0);
    setLists({}, {});
    // RTNONE says that nothing was written, yet the old records must be gone. The read that
    // follows fails and leaves KEEP in the list.
    EXPECT_EQ(site->updateTopoData(db()), RTNONE);
    setLists({L"KEEP"}, {});
    EXPECT_NE(site->readTopoData(db()), 0); // no deleted point comes back
    EXPECT_EQ(listedHandles(), (std::vector<std::wstring>{L"KEEP"}));
}

TEST_F(TopoStore, StoreSurvivesSaveAndOpen)
{
    setLists({L"A", L"B"}, {segment(L"L1", L"A", L"B", true)});
    ASSERT_EQ(site->appendTopoData(db()), 0);
    const std::wstring path = scratch.file("store.dxf");
    ASSERT_TRUE(app->saveDocument(app->currentDocument(), path));
    ASSERT_NE(app->openDocument(path), nullptr);
    // The lists outlive the change of document, so they are emptied; otherwise the comparison
    // would pass without reading anything.
    setLists({}, {});
    ASSERT_EQ(site->readTopoData(db()), 0);
    EXPECT_EQ(listedHandles(), (std::vector<std::wstring>{L"A", L"B"}));
    ASSERT_EQ(site->segments.size(), 1u);
    EXPECT_TRUE(site->segments[0].brk);
}

TEST_F(TopoStore, ASiteOfTensOfThousandsOfPointsIsStoredWhole)
{
    // Airborne and total-station surveys of a whole site run to tens of
    // thousands of points; the store must not cap them.
    std::vector<std::wstring> many;
    // The handles run from 1000 to AC3F in hexadecimal, all different, as a repeated handle makes
    // the read fail. 40000 is also more than a signed 16-bit count can hold (32767).
    for (int i = 0; i < 40000; ++i)
        many.push_back(hostFormat(L"%X", 0x1000 + i));
    setLists(many, {});
    ASSERT_EQ(site->appendTopoData(db()), 0);
    setLists({}, {});
    ASSERT_EQ(site->readTopoData(db()), 0);
    EXPECT_EQ(listedHandles(), many);
}

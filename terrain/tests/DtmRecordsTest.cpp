// DtmRecordsTest.cpp - the terrain records in the drawing: what is written,
// with which group types, read back equal, and damaged records refused with
// the model and the drawing left as they were.
#include <cstdint>
#include <utility>
#include <variant>

#include "COpenObject.h"
#include "CRecordStore.h"
#include "DtmPlaceRecords.h"
#include "HostRbChain.h"
#include "TerrainTestSupport.h"
#include "ZcMem.h"

using terraintest::TerrainTest;

namespace {

// One stored value: its group code and its value.
using Value = std::variant<std::int32_t, double, std::wstring>;
using Group = std::pair<int, Value>;

// The dictionary dict of the named-objects dictionary (null when missing);
// with make it is added when missing.
ZcDbObjectId dictionaryId(ZcDbDatabase* db, const wchar_t* dict, bool make)
{
    // The root dictionary is opened for writing only when an entry may have to be added; plain
    // look-ups open it for reading.
    COpenObject nod(db->namedObjectsDictionaryId(), make ? ZcDb::kForWrite : ZcDb::kForRead);
    ZcDbObjectId id;
    auto* named = nod.as<ZcDbDictionary>();
    if (named && named->getAt(dict, id) != Zcad::eOk && make) {
        // Once setAt succeeds the database owns the new dictionary, which then has to be closed
        // and not deleted. After a failure it still belongs to this function.
        auto* d = new ZcDbDictionary();
        if (named->setAt(dict, d, id) == Zcad::eOk)
            d->close(); // added open
        else
            delete d;
    }
    return id;
}

// The groups of record key of dictionary dict; empty when absent.
std::vector<Group> groups(ZcDbDatabase* db, const wchar_t* dict, const wchar_t* key)
{
    std::vector<Group> out;
    ZcDbObjectId recId;
    {
        // The inner block closes the dictionary before the record is opened; only the record's id
        // is carried out of it.
        const COpenObject d(dictionaryId(db, dict, false));
        if (!d.as<ZcDbDictionary>() || d.as<ZcDbDictionary>()->getAt(key, recId) != Zcad::eOk)
            return out;
    }
    const COpenObject rec(recId);
    resbuf* data = nullptr;
    if (!rec.as<ZcDbXrecord>() || rec.as<ZcDbXrecord>()->rbChain(data) != Zcad::eOk)
        return out;
    // The chain from rbChain belongs to the caller, so a holder takes it here and each way out
    // below releases it.
    const host::RbChain chain(data);
    for (const resbuf* rb = chain.get(); rb; rb = rb->rbnext) {
        // The value sits in a union, so the group code must decide which member is read. Both
        // integer widths become int32 in the result; the code kept beside the value still tells 70
        // from 90.
        switch (host::rbKindOf(rb->restype)) {
        case host::RbKind::Int16:
            out.emplace_back(rb->restype, std::int32_t(rb->resval.rint));
            break;
        case host::RbKind::Int32:
            out.emplace_back(rb->restype, rb->resval.rlong);
            break;
        case host::RbKind::Real:
            out.emplace_back(rb->restype, rb->resval.rreal);
            break;
        default:
            // A null string is read as empty, because building a std::wstring from a null pointer
            // is undefined.
            out.emplace_back(rb->restype,
                             std::wstring(rb->resval.rstring ? rb->resval.rstring : L""));
        }
    }
    return out;
}

// Replaces (or adds) record key of dictionary dict by the groups given.
void store(ZcDbDatabase* db, const wchar_t* dict, const wchar_t* key,
           const std::vector<Group>& values)
{
    // ASSERT macros need a void function and leave only this helper when they fail, so a calling
    // test runs on after a failed store.
    host::RbChain chain;
    for (const auto& [code, value] : values) {
        if (auto* i = std::get_if<std::int32_t>(&value)) {
            // The variant holds a single integer type, so the group code picks the stored width:
            // 70 goes in as 16 bits and 90 as 32.
            if (host::rbKindOf(code) == host::RbKind::Int16)
                chain.addInt16(code, *i);
            else
                chain.addInt32(code, *i);
        } else if (auto* d = std::get_if<double>(&value)) {
            chain.addReal(code, *d);
        } else {
            chain.addString(code, std::get<std::wstring>(value).c_str());
        }
    }
    ASSERT_EQ(chain.status(), Zcad::eOk);
    const COpenObject d(dictionaryId(db, dict, true), ZcDb::kForWrite);
    ASSERT_NE(d.as<ZcDbDictionary>(), nullptr);
    auto* rec = new ZcDbXrecord();
    // An empty list of values gives an empty chain with nothing to dereference, and the record is
    // then added without groups.
    if (chain) {
        ASSERT_EQ(rec->setFromRbChain(*chain.get()), Zcad::eOk);
    }
    ZcDbObjectId id;
    // Setting a key that exists replaces its record, which lets the tests overwrite a good record
    // with a damaged one.
    ASSERT_EQ(d.as<ZcDbDictionary>()->setAt(key, rec, id), Zcad::eOk);
    rec->close(); // added open
}

std::vector<int> codes(const std::vector<Group>& g)
{
    std::vector<int> out;
    for (const Group& v : g)
        out.push_back(v.first);
    return out;
}

} // namespace

// Shared ground for the record tests: build() fills the model, save() writes it to the drawing,
// and each test then reads, damages or removes records. The handles are kept in the order the
// points were added, so handles[i] belongs to the point at place i.
class RecordsTest : public TerrainTest {
protected:
    // Five points, a deleted triangle and a point pair.
    void build()
    {
        for (auto [x, y, z] : {std::tuple{0.0, 0.0, 1.0},
                               {10.0, 0.0, 2.0},
                               {10.0, 10.0, 3.0},
                               {0.0, 10.0, 4.0},
                               {4.0, 6.0, 5.0}})
            handles.push_back(addPoint(x, y, z));
        SetQVDtm(&model);
        ASSERT_EQ(triangulate(model), 1);
        // This position lies on the line from point 0 at (0, 0) to point 4 at (4, 6), since 1.5 =
        // 1 * 6 / 4. Even so just one triangle goes, and the stored records are later checked for
        // exactly one negative number.
        const double at[2] = {1.0, 1.5};
        ASSERT_EQ(model.deleteTriangle(at), 1);
        ASSERT_TRUE(model.AddPtBrkline(handles[0].c_str(), handles[2].c_str()));
        model.setDtmMinAng(12.5);
        model.setDigitalMap(true);
        model.setLayer(L"주곡선", L"계곡선");
    }
    void save()
    {
        // Old records are removed before new ones are written. The contour layers need their own
        // call, because they live in a record that removeDtmData leaves in place.
        ASSERT_EQ(model.removeDtmData(db()), 0);
        ASSERT_EQ(model.appendDtmData(db()), 0);
        ASSERT_EQ(model.appendContLayerData(db()), 0);
    }
    std::vector<std::wstring> handles;
    CDtm model;
};

TEST_F(RecordsTest, RecordsCarryTheirExactGroupTypes)
{
    build();
    save();
    const std::vector<Group> tri = groups(db(), L"DTM_DICTIONARY", L"TRIANGLES");
    // The record is a count followed by four groups for each triangle: its number and its three
    // corners.
    ASSERT_EQ(tri.size(), 1 + 4u * model.getNOfTri());
    EXPECT_EQ(codes(tri), std::vector<int>(tri.size(), 90));
    EXPECT_EQ(std::get<std::int32_t>(tri[0].second), model.getNOfTri());
    const std::vector<Group> edges = groups(db(), L"DTM_DICTIONARY", L"EDGES");
    ASSERT_EQ(edges.size(), 1 + 4u * model.getNOfEdges());
    // Group 0 is the count, so edges start at 1 and take four groups each: two end points as
    // 32-bit values, then two 16-bit ones, the first of them the boundary flag.
    for (std::size_t i = 1; i < edges.size(); i += 4)
        EXPECT_EQ(codes({edges[i], edges[i + 1], edges[i + 2], edges[i + 3]}),
                  (std::vector<int>{90, 90, 70, 70}));
    EXPECT_EQ(groups(db(), L"DTM_DICTIONARY", L"DTMMINANG"), (std::vector<Group>{{40, 12.5}}));
    EXPECT_EQ(groups(db(), L"DTM_DICTIONARY", L"DIGITALMAP"), (std::vector<Group>{{70, 1}}));
    // The pair is stored twice over: as places counted from 0, here 0 and 2, and as the handles of
    // the same two points.
    EXPECT_EQ(
        groups(db(), L"DTM_DICTIONARY", L"PTBRKLINE"),
        (std::vector<Group>{{90, 1}, {90, 0}, {90, 2}, {300, handles[0]}, {300, handles[2]}}));
    EXPECT_EQ(groups(db(), L"DTM_DICTIONARY", L"CONTLAYER"),
              (std::vector<Group>{{300, L"주곡선"}, {300, L"계곡선"}}));
    // The two arrays are interleaved in the record: the count, then x and y of the first position,
    // then x and y of the second.
    const double xs[2] = {1.5, 3.25};
    const double ys[2] = {2.5, -4.0};
    ASSERT_EQ(model.appendTriDelList(xs, ys, 2, db()), 0);
    EXPECT_EQ(groups(db(), L"DTM_TRIDELDICT", L"TRIDEL"),
              (std::vector<Group>{{90, 2}, {40, 1.5}, {40, 2.5}, {40, 3.25}, {40, -4.0}}));
    // The deleted triangle is stored with a negative number.
    int negative = 0;
    // Triangle numbers sit at groups 1, 5, 9 and so on. They count from 1, so that the sign can
    // mark a deletion on the first triangle too.
    for (std::size_t i = 1; i < tri.size(); i += 4)
        negative += std::get<std::int32_t>(tri[i].second) < 0;
    EXPECT_EQ(negative, 1);
}

TEST_F(RecordsTest, WhatIsWrittenReadsBackEqual)
{
    build();
    save();
    CDtm copy;
    // The copy gets the points but is not triangulated, so its triangles and edges can come only
    // from the records.
    copy.setPointList(site->pointHandles);
    ASSERT_EQ(copy.readDtmData(db()), 0);
    ASSERT_EQ(copy.readContLayerData(db()), 0);
    // These counts must match before the arrays are compared, because the comparisons below run
    // over the model's counts and would read past a shorter copy.
    ASSERT_EQ(copy.getNOfTri(), model.getNOfTri());
    ASSERT_EQ(copy.getNOfEdges(), model.getNOfEdges());
    EXPECT_TRUE(std::equal(model.triangles, model.triangles + 3 * model.nTri, copy.triangles));
    EXPECT_TRUE(std::equal(model.triDeleted, model.triDeleted + model.nTri, copy.triDeleted));
    // Edges are reached through row pointers that differ between two models, so the end points are
    // compared and not the pointers.
    for (int e = 0; e < model.nEdges; ++e) {
        EXPECT_EQ(copy.edges[e][0], model.edges[e][0]);
        EXPECT_EQ(copy.edges[e][1], model.edges[e][1]);
        EXPECT_EQ(copy.boundaryEdge[e], model.boundaryEdge[e]);
        EXPECT_EQ(copy.edgeUse[e], model.edgeUse[e]);
    }
    EXPECT_EQ(copy.getDtmMinAng(), 12.5);
    EXPECT_TRUE(copy.getDigitalMap());
    ASSERT_EQ(copy.nPtBrklines, 1);
    EXPECT_EQ(copy.ptBrklines[0], 0);
    EXPECT_EQ(copy.ptBrklines[1], 2);
    EXPECT_EQ(std::wstring(copy.getMainLayer()), L"주곡선");
    EXPECT_EQ(std::wstring(copy.getIndexLayer()), L"계곡선");
    // The caches are built afresh from the records.
    EXPECT_NEAR(copy.getElevTE(9, 9, 0), model.getElevTE(9, 9, 0), 1e-12);

    double* xs = nullptr;
    double* ys = nullptr;
    // No deletion list was stored, which counts as zero positions and not as an error. The pointer
    // stays null, so there is nothing to free.
    EXPECT_EQ(copy.readTriDelList(xs, ys, db()), 0);
    EXPECT_EQ(xs, nullptr);
}

TEST_F(RecordsTest, WritingAndRemovingFollowTheModel)
{
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {0.0, 10.0}})
        handles.push_back(addPoint(x, y, 1));
    model.setPointList(site->pointHandles);
    EXPECT_EQ(model.appendDtmData(db()), RTNONE); // no triangles: nothing stored
    // The missing triangles are noticed before the missing database, so this gives RTNONE. After
    // Tin the same call gives RTERROR.
    EXPECT_EQ(model.appendDtmData(nullptr), RTNONE);
    EXPECT_EQ(model.removeDtmData(db()), 0); // no dictionary yet
    // A missing dictionary is fine when removing, since there is nothing to do, but a null
    // database is an error.
    EXPECT_EQ(model.removeDtmData(nullptr), RTERROR);
    ASSERT_EQ(model.Tin(), 1);
    EXPECT_EQ(model.appendDtmData(nullptr), RTERROR);
    save();
    EXPECT_TRUE(groups(db(), L"DTM_DICTIONARY", L"PTBRKLINE").empty()); // no pair held
    // Called directly, this writes a record with a count of 0 where appendDtmData left no pairs to
    // be found.
    ASSERT_EQ(model.appendPtBrklineToDict(db()), 0);
    EXPECT_EQ(groups(db(), L"DTM_DICTIONARY", L"PTBRKLINE"), (std::vector<Group>{{90, 0}}));
    EXPECT_EQ(model.removeDtmData(db()), 0);
    for (const wchar_t* key : {L"TRIANGLES", L"EDGES", L"DTMMINANG", L"DIGITALMAP", L"PTBRKLINE"})
        EXPECT_TRUE(groups(db(), L"DTM_DICTIONARY", key).empty()) << key;
    // The contour layer names outlive the removal of the terrain records.
    EXPECT_FALSE(groups(db(), L"DTM_DICTIONARY", L"CONTLAYER").empty());
    const double x = 1, y = 1;
    ASSERT_EQ(model.appendTriDelList(&x, &y, 1, db()), 0);
    model.removeTriDelList(db());
    // A null database must be tolerated here; the call reports nothing.
    model.removeTriDelList(nullptr);
    EXPECT_TRUE(groups(db(), L"DTM_TRIDELDICT", L"TRIDEL").empty());
}

TEST_F(RecordsTest, DamagedTriangleAndEdgeRecordsAreRefused)
{
    build();
    save();
    const int nPts = model.getNOfPts();
    const std::vector<Group> goodTri = groups(db(), L"DTM_DICTIONARY", L"TRIANGLES");
    const std::vector<Group> goodEdges = groups(db(), L"DTM_DICTIONARY", L"EDGES");
    // The list is taken by value, so the good record stays intact for the next row. The code is
    // replaced with the value, which lets a row put text under 300 where a number belongs.
    auto edit = [](std::vector<Group> g, std::size_t at, Value v, int code = 90) {
        g[at] = {code, std::move(v)};
        return g;
    };
    struct Row {
        const char* name;
        const wchar_t* key;
        std::vector<Group> values;
    };
    std::vector<Group> cut = goodTri;
    cut.pop_back();
    std::vector<Group> cutEdges = goodEdges;
    // Dropping three groups leaves the last edge with its first end point alone.
    cutEdges.resize(cutEdges.size() - 3);
    // In a triangle record group 0 is the count, 1 the first number and 2 to 4 its corners.
    // Corners run from 1 to the point count, so with five points both 0 and 6 are refused. A count
    // of 2000000000 would call for 8000000000 groups, more than a 32-bit int can hold.
    const Row rows[] = {
        {"negative count", L"TRIANGLES", edit(goodTri, 0, std::int32_t(-5))},
        {"huge count", L"TRIANGLES", edit(goodTri, 0, std::int32_t(2000000000))},
        {"chain ends early", L"TRIANGLES", cut},
        {"point number 0", L"TRIANGLES", edit(goodTri, 2, std::int32_t(0))},
        {"point number beyond the points", L"TRIANGLES", edit(goodTri, 3, std::int32_t(nPts + 1))},
        {"text for a number", L"TRIANGLES", edit(goodTri, 4, std::wstring(L"7"), 300)},
        {"edges cut short", L"EDGES", cutEdges},
        {"negative edge count", L"EDGES", edit(goodEdges, 0, std::int32_t(-1))},
        {"edge point beyond the points", L"EDGES", edit(goodEdges, 1, std::int32_t(nPts + 9))},
    };
    for (const Row& r : rows) {
        // Both good records go back first, so each row damages one record and the refusal can be
        // laid to that one.
        store(db(), L"DTM_DICTIONARY", L"TRIANGLES", goodTri);
        store(db(), L"DTM_DICTIONARY", L"EDGES", goodEdges);
        store(db(), L"DTM_DICTIONARY", r.key, r.values);
        CDtm copy;
        copy.setPointList(site->pointHandles);
        // The copy needs triangles of its own, or there would be nothing to show that a refused
        // read left them alone.
        ASSERT_EQ(copy.Tin(), 1);
        const std::vector<int> before(copy.triangles, copy.triangles + 3 * copy.nTri);
        // Emptying the transcript ties the message found below to this read and not to an earlier
        // row.
        ui.clearTranscript();
        EXPECT_EQ(copy.readDtmData(db()), RTERROR) << r.name;
        // For the edge rows the triangle record is good, yet the triangles must not change either:
        // nothing is taken over until the records have been accepted together.
        EXPECT_EQ(std::vector<int>(copy.triangles, copy.triangles + 3 * copy.nTri), before)
            << r.name;
        EXPECT_TRUE(said(std::wstring(L"도면의 지형 자료 ") + r.key)) << r.name;
        EXPECT_EQ(groups(db(), L"DTM_DICTIONARY", r.key), r.values) << r.name;
    }
}

TEST_F(RecordsTest, PointPairsAndDeletionListsTolerateDamage)
{
    build();
    const int n = model.getNOfPts();
    struct PairRow {
        const char* name;
        std::vector<Group> values;
        int read;
    };
    // Places run from 0 to n - 1, so n itself is refused. Where handles are stored they decide:
    // places 0 and 1 exist in the fifth row, but one handle names no point and the pair is
    // dropped.
    const PairRow pairRows[] = {
        {"positions only", {{90, 1}, {90, 1}, {90, 3}}, 1},
        {"position equal to the point count", {{90, 1}, {90, 0}, {90, n}}, 0},
        {"negative count", {{90, -2}, {90, 0}, {90, 1}}, 0},
        {"count beyond the pairs", {{90, 100000000}, {90, 0}, {90, 1}}, 0},
        {"handles of points that are gone",
         {{90, 1}, {90, 0}, {90, 1}, {300, std::wstring(L"FFFFFF")}, {300, handles[1]}},
         0},
    };
    for (const PairRow& r : pairRows) {
        // A pair is held before each read, so a result of 0 shows that the read replaced what was
        // held and did not merely add nothing.
        ASSERT_TRUE(model.AddPtBrkline(handles[0].c_str(), handles[1].c_str()));
        store(db(), L"DTM_DICTIONARY", L"PTBRKLINE", r.values);
        EXPECT_EQ(model.readPtBrklineFromDict(db()), r.read) << r.name;
        EXPECT_EQ(model.nPtBrklines, r.read) << r.name;
    }
    struct DelRow {
        const char* name;
        std::vector<Group> values;
        int read;
    };
    // The count is an upper limit and the values present decide: three counted with two pairs
    // there gives 2, and a huge count with one pair gives 1. An x without its y spoils the whole
    // list, even with two full pairs before it.
    const DelRow delRows[] = {
        {"two pairs where three are counted",
         {{90, 3}, {40, 1.0}, {40, 2.0}, {40, 3.0}, {40, 4.0}},
         2},
        {"a lone x at the end",
         {{90, 3}, {40, 1.0}, {40, 2.0}, {40, 3.0}, {40, 4.0}, {40, 5.0}},
         0},
        {"negative count", {{90, -7}, {40, 1.0}, {40, 2.0}}, 0},
        {"huge count, one pair", {{90, 2000000000}, {40, 1.0}, {40, 2.0}}, 1},
        {"nothing counted", {{90, 0}}, 0},
    };
    for (const DelRow& r : delRows) {
        store(db(), L"DTM_TRIDELDICT", L"TRIDEL", r.values);
        double* xs = nullptr;
        double* ys = nullptr;
        EXPECT_EQ(model.readTriDelList(xs, ys, db()), r.read) << r.name;
        EXPECT_EQ(xs != nullptr, r.read > 0) << r.name;
        if (r.read > 0) {
            EXPECT_EQ(xs[0], 1.0);
            // In these rows the y values are 2 and 4, so the last one read is twice the number of
            // pairs: ys[1] is 4 for two pairs and ys[0] is 2 for one.
            EXPECT_EQ(ys[r.read - 1], 2.0 * r.read);
        }
        // The arrays are handed over to the caller, who must release them with zcdbFree.
        zcdbFree(xs);
        zcdbFree(ys);
    }
    double* xs = nullptr;
    double* ys = nullptr;
    // A null database gives an error code, which keeps it apart from a list that is merely empty.
    EXPECT_EQ(model.readTriDelList(xs, ys, nullptr), RTERROR);
    EXPECT_EQ(model.readPtBrklineFromDict(nullptr), RTERROR);
}

TEST_F(RecordsTest, AMissingRecordLeavesTheModelExactlyAsItWas)
{
    build();
    save();
    struct Row {
        const char* name;
        const wchar_t* missing;
    };
    const Row rows[] = {
        {"no angle record", L"DTMMINANG"},
        {"no edge record", L"EDGES"},
    };
    const std::vector<Group> angle = groups(db(), L"DTM_DICTIONARY", L"DTMMINANG");
    const std::vector<Group> edges = groups(db(), L"DTM_DICTIONARY", L"EDGES");
    for (const Row& r : rows) {
        // The record removed in the last round is put back first, so exactly one is missing each
        // time.
        store(db(), L"DTM_DICTIONARY", L"DTMMINANG", angle);
        store(db(), L"DTM_DICTIONARY", L"EDGES", edges);
        ASSERT_TRUE(CRecordStore(db(), L"DTM_DICTIONARY").remove(r.missing).ok());

        // A model of its own: no deletion, no pair, other settings, and the
        // caches an elevation query builds.
        CDtm copy;
        copy.setPointList(site->pointHandles);
        ASSERT_EQ(copy.Tin(), 1);
        copy.setDtmMinAng(3.0);
        ASSERT_TRUE(copy.AddPtBrkline(handles[1].c_str(), handles[3].c_str()));
        // This query also builds the neighbour table, whose address is then kept to show that the
        // failed read did not discard it.
        const double elevation = copy.getElevTE(9, 9, 0);
        // Both address and contents are kept: an unchanged address rules out a new array, and
        // unchanged contents rule out writing into the old one.
        const int* triangles = copy.triangles;
        const std::vector<int> corners(copy.triangles, copy.triangles + 3 * copy.nTri);
        const int* const* edgeRows = copy.edges;
        const int* neighbours = copy.neighbours;
        ASSERT_NE(neighbours, nullptr) << r.name;

        // A missing record is reported as eKeyNotFound, unlike a damaged one, which gives RTERROR.
        EXPECT_EQ(copy.readDtmData(db()), Zcad::eKeyNotFound) << r.name;
        EXPECT_EQ(copy.triangles, triangles) << r.name;
        EXPECT_EQ(std::vector<int>(copy.triangles, copy.triangles + 3 * copy.nTri), corners)
            << r.name;
        EXPECT_EQ(copy.edges, edgeRows) << r.name;
        EXPECT_EQ(copy.neighbours, neighbours) << r.name;
        // The stored triangles include a deleted one, so a partly applied read would set a flag
        // here.
        EXPECT_TRUE(std::none_of(copy.triDeleted, copy.triDeleted + copy.nTri, [](bool d) {
            return d;
        })) << r.name;
        // The copy's settings differ from the stored ones on purpose: 3.0 against 12.5, digital
        // map off against on, pair (1, 3) against (0, 2). Any value taken from the drawing would
        // show.
        EXPECT_EQ(copy.getDtmMinAng(), 3.0) << r.name;
        EXPECT_FALSE(copy.getDigitalMap()) << r.name;
        ASSERT_EQ(copy.nPtBrklines, 1) << r.name;
        EXPECT_EQ(copy.ptBrklines[1], 3) << r.name;
        EXPECT_EQ(copy.getElevTE(9, 9, 0), elevation) << r.name;
    }
}

// The records that name points by place read and written as plain values
// (the plug-in's save sets them against the stored survey list) are the
// model's own: what the model writes reads back place for place, what is
// written so the model reads, and a record the model refuses is refused
// there too, said and not read in part.
TEST_F(RecordsTest, PlaceRecordsAreTheModelsOwnLayout)
{
    build();
    save();
    std::vector<dtmrecords::Triangle> tri;
    std::vector<dtmrecords::Edge> edges;
    std::vector<dtmrecords::PointPair> pairs;
    ASSERT_EQ(dtmrecords::readTriangles(db(), tri), dtmrecords::Read::Whole);
    ASSERT_EQ(dtmrecords::readEdges(db(), edges), dtmrecords::Read::Whole);
    ASSERT_EQ(dtmrecords::readPointPairs(db(), pairs), dtmrecords::Read::Whole);
    ASSERT_EQ(tri.size(), std::size_t(model.nTri));
    for (int i = 0; i < model.nTri; ++i) {
        EXPECT_EQ(tri[i].id, model.triDeleted[i] ? -(i + 1) : i + 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(tri[i].corner[k], model.triangles[3 * i + k] - 1);
    }
    ASSERT_EQ(edges.size(), std::size_t(model.nEdges));
    EXPECT_EQ(edges[0].end[1], model.edges[0][1] - 1);
    ASSERT_EQ(pairs.size(), 1u);
    // Pair places count from 0 in the model as well, so unlike corners and edge ends they are not
    // shifted.
    EXPECT_EQ(pairs[0].at[1], 2);
    EXPECT_EQ(pairs[0].handle[1], handles[2]);

    // Written back unchanged, the records are the bytes the model wrote.
    const std::vector<Group> modelTri = groups(db(), L"DTM_DICTIONARY", L"TRIANGLES");
    const std::vector<Group> modelEdges = groups(db(), L"DTM_DICTIONARY", L"EDGES");
    const std::vector<Group> modelPairs = groups(db(), L"DTM_DICTIONARY", L"PTBRKLINE");
    ASSERT_EQ(dtmrecords::writeTriangles(db(), tri), 0);
    ASSERT_EQ(dtmrecords::writeEdges(db(), edges), 0);
    ASSERT_EQ(dtmrecords::writePointPairs(db(), pairs), 0);
    EXPECT_EQ(groups(db(), L"DTM_DICTIONARY", L"TRIANGLES"), modelTri);
    EXPECT_EQ(groups(db(), L"DTM_DICTIONARY", L"EDGES"), modelEdges);
    EXPECT_EQ(groups(db(), L"DTM_DICTIONARY", L"PTBRKLINE"), modelPairs);
    // A pair named by its places only is written without handles.
    pairs[0].handle[0].clear();
    pairs[0].handle[1].clear();
    ASSERT_EQ(dtmrecords::writePointPairs(db(), pairs), 0);
    EXPECT_EQ(groups(db(), L"DTM_DICTIONARY", L"PTBRKLINE"),
              (std::vector<Group>{{90, 1}, {90, 0}, {90, 2}}));

    struct Row {
        const char* name;
        const wchar_t* key;
        std::vector<Group> values;
    };
    std::vector<Group> shortCode = modelEdges;
    shortCode[3].first = 90; // a boundary flag under the number's code
    std::vector<Group> wrongCode = modelTri;
    // The value stays a valid corner; only its group code changes, so a reader that looked at
    // values alone would accept it.
    wrongCode[2].first = 70;
    // The short rows promise more than they hold: two triangles need 1 + 2 * 4 = 9 groups and five
    // are there; two pairs need four places and two are there.
    const Row rows[] = {
        {"triangle corner under another code", L"TRIANGLES", wrongCode},
        {"edge flag under another code", L"EDGES", shortCode},
        {"triangles cut short", L"TRIANGLES", {{90, 2}, {90, 1}, {90, 1}, {90, 2}, {90, 3}}},
        {"pairs cut short", L"PTBRKLINE", {{90, 2}, {90, 0}, {90, 1}}},
    };
    for (const Row& r : rows) {
        store(db(), L"DTM_DICTIONARY", L"TRIANGLES", modelTri);
        store(db(), L"DTM_DICTIONARY", L"EDGES", modelEdges);
        store(db(), L"DTM_DICTIONARY", L"PTBRKLINE", modelPairs);
        // The damaged record is stored last, over the good one of the same key, while the other
        // two stay whole.
        store(db(), L"DTM_DICTIONARY", r.key, r.values);
        ui.clearTranscript();
        const std::wstring key = r.key;
        const dtmrecords::Read read = key == L"TRIANGLES" ? dtmrecords::readTriangles(db(), tri)
                                      : key == L"EDGES"   ? dtmrecords::readEdges(db(), edges)
                                                          : dtmrecords::readPointPairs(db(), pairs);
        EXPECT_EQ(read, dtmrecords::Read::Broken) << r.name;
        // A broken triangle record must also empty the output vector, which still held the
        // triangles of an earlier read.
        EXPECT_TRUE(tri.empty() || key != L"TRIANGLES") << r.name;
        EXPECT_TRUE(said(L"도면의 지형 자료 " + key)) << r.name;
        CDtm copy;
        copy.setPointList(site->pointHandles);
        // The model answers a broken pair record with zero pairs, but a broken triangle or edge
        // record with RTERROR, so the two cases are checked apart.
        if (key == L"PTBRKLINE")
            EXPECT_EQ(copy.readPtBrklineFromDict(db()), 0) << r.name;
        else
            EXPECT_EQ(copy.readDtmData(db()), RTERROR) << r.name;
    }
    ASSERT_EQ(model.removeDtmData(db()), 0);
    // Removed records read as Absent and not as Broken, and so does a null database, which lets a
    // caller tell nothing stored from something damaged.
    EXPECT_EQ(dtmrecords::readTriangles(db(), tri), dtmrecords::Read::Absent);
    EXPECT_EQ(dtmrecords::readPointPairs(nullptr, pairs), dtmrecords::Read::Absent);
}

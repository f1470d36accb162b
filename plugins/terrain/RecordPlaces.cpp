// RecordPlaces.cpp - the terrain records set against the survey store saved
// beside them, each place followed through its point's handle.
//
// The records are read or rewritten only when a place they name moved:
// the places are first compared through the handles alone (the model's
// points, or what the records named, against the store), so that a
// drawing whose list kept its order is saved with its records untouched
// and without a copy of millions of their groups in memory. They are read
// and written in the terrain library's one layout (DtmPlaceRecords.h).
#include "RecordPlaces.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "CDtm.h"
#include "CRecordStore.h"
#include "CSiteWork.h"
#include "DtmMessages.h"
#include "DtmPlaceRecords.h"
#include "DtmRecordKeys.h"
#include "WorkingDb.h"
#include "ZcEd.h"

namespace dtmplugin {

namespace {

using dtmkeys::kDtmDict;
using dtmkeys::kEdges;
using dtmkeys::kMinAng;
using dtmkeys::kPtBrkline;
using dtmkeys::kTriangles;

// Handles by place; 0 where no point is known.
using Handles = std::vector<std::uint64_t>;
using SharedHandles = std::shared_ptr<const Handles>;

// Break lines by the handles of their two points, the lower first, sorted.
using BreakLines = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
using SharedBreakLines = std::shared_ptr<const BreakLines>;

// What a drawing's records stand on: the handles of the points they name,
// when they were not written from the model, and the break lines the
// drawing had when its triangulation was built or read (null: not known).
struct Basis {
    SharedHandles handles;
    SharedBreakLines brklines;
    bool operator==(const Basis&) const = default;
};

// The drawings are told apart by their databases while they are open.
std::unordered_map<const ZcDbDatabase*, Basis>& recordBases()
{
    static std::unordered_map<const ZcDbDatabase*, Basis> bases;
    return bases;
}

std::uint64_t handleValue(const wchar_t* text)
{
    return ZcDbHandle(text).value();
}

// The handles of db's stored survey list, by place; null when it stores none.
SharedHandles storedHandles(ZcDbDatabase* db)
{
    // A store that is the survey database's list (the survey plug-in's save
    // has just written it, or found it so) gives the list's handles: the
    // store of a million points is not read back at every save.
    if (const CSiteWork* site = GetQVMain(); site != nullptr && site::storeListsPoints(*site, db)) {
        auto out = std::make_shared<Handles>();
        out->reserve(site->pointHandles.size());
        for (const CString& h : site->pointHandles)
            out->push_back(handleValue(h));
        // A handle listed twice is no store, as the reader below finds.
        Handles sorted(*out);
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            return nullptr;
        return out;
    }
    std::vector<std::wstring> texts;
    if (!site::readStoredPoints(db, texts))
        return nullptr;
    auto out = std::make_shared<Handles>();
    out->reserve(texts.size());
    for (const std::wstring& t : texts)
        out->push_back(handleValue(t.c_str()));
    return out;
}

void normalise(BreakLines& lines)
{
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
}

// The break lines of db: the segments of the survey database's break list
// (the lists are the drawing's while it is saved or loaded) and the point
// break lines of its PTBRKLINE record, those named by place found through
// stored. Null when the survey database is not there.
SharedBreakLines drawingBreakLines(ZcDbDatabase* db, const Handles& stored)
{
    const CSiteWork* site = GetQVMain();
    if (site == nullptr)
        return nullptr;
    auto out = std::make_shared<BreakLines>();
    auto add = [&](std::uint64_t a, std::uint64_t b) {
        if (a != 0 && b != 0)
            out->emplace_back(std::min(a, b), std::max(a, b));
    };
    for (const ConnectData& rec : site->breakList)
        add(handleValue(rec.pt1Handle), handleValue(rec.pt2Handle));
    std::vector<dtmrecords::PointPair> pairs;
    // A record that cannot be read holds no break line (the reader said so).
    if (dtmrecords::readPointPairs(db, pairs) == dtmrecords::Read::Whole)
        for (const dtmrecords::PointPair& p : pairs) {
            std::uint64_t h[2] = {};
            for (int k = 0; k < 2; ++k)
                h[k] = !p.handle[k].empty() ? handleValue(p.handle[k].c_str())
                       : p.at[k] >= 0 && static_cast<std::size_t>(p.at[k]) < stored.size()
                           ? stored[static_cast<std::size_t>(p.at[k])]
                           : 0;
            add(h[0], h[1]);
        }
    normalise(*out);
    return out;
}

// Whether model's triangulation was built on the segment break lines the
// survey database now lists, as the model takes them (a segment of a point
// left out of the model is none of its). byIndex: the model's points'
// handles. GetTopo or ImportTopo after Triangulate may have changed them.
bool builtOnTheBreakList(const CDtm& model, const Handles& byIndex)
{
    const CSiteWork* site = GetQVMain();
    if (site == nullptr || (site->breakList.empty() && model.nBrkSegs <= 0))
        return true;
    auto handleAt = [&](int at) {
        return at >= 0 && static_cast<std::size_t>(at) < byIndex.size()
                   ? byIndex[static_cast<std::size_t>(at)]
                   : 0;
    };
    BreakLines built, listed;
    for (int i = 0; model.brkSegs != nullptr && i < model.nBrkSegs; ++i) {
        const std::uint64_t a = handleAt(model.brkSegs[2 * i]),
                            b = handleAt(model.brkSegs[2 * i + 1]);
        built.emplace_back(std::min(a, b), std::max(a, b));
    }
    for (const ConnectData& rec : site->breakList) {
        const int a = model.handleIndex.find(rec.pt1Handle);
        const int b = model.handleIndex.find(rec.pt2Handle);
        if (a < 0 || b < 0 || a == b || static_cast<std::size_t>(a) >= model.points.size() ||
            static_cast<std::size_t>(b) >= model.points.size() ||
            ((model.points[a].flags | model.points[b].flags) &
             (attrNoTin | attrPurge | attrPurge2)) != 0)
            continue;
        listed.emplace_back(std::min(handleAt(a), handleAt(b)), std::max(handleAt(a), handleAt(b)));
    }
    normalise(built);
    normalise(listed);
    return built == listed;
}

using dtmrecords::Edge;
using dtmrecords::PointPair;
using dtmrecords::Read;
using dtmrecords::Triangle;

// Which of the model's points its records name: the corners of its
// triangles (and so the ends of its edges) and the ends of its point break
// lines.
std::vector<char> namedByModel(const CDtm& model)
{
    std::vector<char> named(model.points.size(), 0);
    auto name = [&](int at) {
        if (at >= 0 && static_cast<std::size_t>(at) < named.size())
            named[static_cast<std::size_t>(at)] = 1;
    };
    if (model.triangles != nullptr)
        for (long long i = 0; i < 3LL * model.nTri; ++i)
            name(model.triangles[i] - 1);
    if (model.ptBrklines != nullptr)
        for (long long i = 0; i < 2LL * model.nPtBrklines; ++i)
            name(model.ptBrklines[i]);
    return named;
}

// The model's points by place: the handles of its survey points. The
// points the triangulation added where break lines cross are not in its
// handle map; those the records name are found among the stored points
// that no survey point of the model claims, at the same plan position.
Handles modelHandles(const CDtm& model, const Handles& stored, const std::vector<char>& named)
{
    Handles out(model.points.size(), 0);
    model.handleIndex.forEach([&](const wchar_t* handle, int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < out.size())
            out[static_cast<std::size_t>(index)] = handleValue(handle);
    });
    bool unknown = false;
    for (std::size_t k = 0; k < out.size() && !unknown; ++k)
        unknown = named[k] && out[k] == 0;
    CSiteWork* site = GetQVMain();
    if (!unknown || site == nullptr)
        return out;
    std::unordered_set<std::uint64_t> claimed;
    for (std::uint64_t h : out)
        if (h != 0)
            claimed.insert(h);
    std::map<std::pair<double, double>, std::uint64_t> byPosition;
    for (std::uint64_t h : stored) {
        if (h == 0 || claimed.count(h) != 0)
            continue;
        SurvPoint sp;
        if (site->getPointData(CString(ZcDbHandle(h).text().c_str()), sp) == 0)
            byPosition.emplace(std::make_pair(sp.x, sp.y), h);
    }
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (!named[k] || out[k] != 0)
            continue;
        const auto it = byPosition.find({model.points[k].x, model.points[k].y});
        if (it != byPosition.end())
            out[k] = it->second;
    }
    return out;
}

// fresh as held when they hold the same: the undo tells a change of the
// basis by its lists' addresses, and a save that changes nothing must
// record nothing (nor keep the lists it had).
template <class T>
void shareSame(std::shared_ptr<const T>& fresh, const std::shared_ptr<const T>& held)
{
    if (fresh && held && fresh != held && *fresh == *held)
        fresh = held;
}

void setBasis(ZcDbDatabase* db, Basis basis)
{
    if (const auto it = recordBases().find(db); it != recordBases().end()) {
        shareSame(basis.handles, it->second.handles);
        shareSame(basis.brklines, it->second.brklines);
        if (basis == it->second)
            return;
    }
    // The undo group of the save (or of the command) takes the basis back
    // with the records.
    if (db == qv::db::workingDb())
        (void)db->recordMemory(&recordPlacesMemory());
    if (basis.handles || basis.brklines)
        recordBases()[db] = std::move(basis);
    else
        recordBases().erase(db);
}

// The three records that name points by place: whether each is there (and
// read whole), and its items.
struct ReadRecords {
    bool triangles = false, edges = false, pairs = false;
    // A record there that could not be read (the library has said so).
    bool brokenTriangulation = false, brokenPairs = false;
    std::vector<Triangle> tri;
    std::vector<Edge> edge;
    std::vector<PointPair> pair;
};

// Reads what db holds of the three records.
ReadRecords readRecords(ZcDbDatabase* db)
{
    ReadRecords r;
    const Read tri = dtmrecords::readTriangles(db, r.tri);
    const Read edges = dtmrecords::readEdges(db, r.edge);
    const Read pairs = dtmrecords::readPointPairs(db, r.pair);
    r.triangles = tri == Read::Whole;
    r.edges = edges == Read::Whole;
    r.pairs = pairs == Read::Whole;
    r.brokenTriangulation = tri == Read::Broken || edges == Read::Broken;
    r.brokenPairs = pairs == Read::Broken;
    return r;
}

// The records as the model writes them (CDtm::appendDtmData), to be set
// against the store: the point break lines by place only.
ReadRecords recordsOf(const CDtm& model)
{
    ReadRecords r;
    r.triangles = r.edges = model.nTri > 0 && model.triangles != nullptr && model.edges != nullptr;
    if (r.triangles) {
        r.tri.resize(static_cast<std::size_t>(model.nTri));
        for (int i = 0; i < model.nTri; ++i) {
            const bool deleted = model.triDeleted != nullptr && model.triDeleted[i];
            r.tri[static_cast<std::size_t>(i)].id = deleted ? -(i + 1) : i + 1;
            for (int k = 0; k < 3; ++k)
                r.tri[static_cast<std::size_t>(i)].corner[k] = model.triangles[3 * i + k] - 1;
        }
        r.edge.resize(static_cast<std::size_t>(model.nEdges));
        for (int i = 0; i < model.nEdges; ++i) {
            Edge& e = r.edge[static_cast<std::size_t>(i)];
            e.end[0] = model.edges[i][0] - 1;
            e.end[1] = model.edges[i][1] - 1;
            e.boundary = model.boundaryEdge != nullptr && model.boundaryEdge[i] ? 1 : 0;
            e.use = model.edgeUse != nullptr ? model.edgeUse[i] : 0;
        }
    }
    r.pairs = model.nPtBrklines > 0 && model.ptBrklines != nullptr;
    if (r.pairs) {
        r.pair.resize(static_cast<std::size_t>(model.nPtBrklines));
        for (int i = 0; i < model.nPtBrklines; ++i)
            for (int k = 0; k < 2; ++k)
                r.pair[static_cast<std::size_t>(i)].at[k] = model.ptBrklines[2 * i + k];
    }
    return r;
}

// Where the point at a place the records name stands in the store: its
// handle taken from source, then looked up among the stored handles.
class Placing {
public:
    Placing(const Handles& source, const Handles& stored) : mSource(source)
    {
        // Sorted pairs rather than a hash map: a survey of millions of
        // points is saved without a node per point beside it.
        mTo.reserve(stored.size());
        for (std::size_t i = 0; i < stored.size(); ++i)
            if (stored[i] != 0)
                mTo.emplace_back(stored[i], static_cast<int>(i));
        std::sort(mTo.begin(), mTo.end());
    }
    // The store's place of the point at place at of the source; -1 when none.
    int of(int at) const
    {
        if (at < 0 || static_cast<std::size_t>(at) >= mSource.size())
            return -1;
        return byHandle(mSource[static_cast<std::size_t>(at)]);
    }
    // The first place of a handle the store lists twice.
    int byHandle(std::uint64_t h) const
    {
        const auto it = std::lower_bound(mTo.begin(), mTo.end(), std::make_pair(h, -1));
        return h != 0 && it != mTo.end() && it->first == h ? it->second : -1;
    }

private:
    const Handles& mSource;
    std::vector<std::pair<std::uint64_t, int>> mTo; // (handle, place), sorted
};

// The triangulation's records set against the store: false when a point
// they name is not in it; moved tells whether any place changed.
bool placeTriangulation(ReadRecords& r, const Placing& placing, bool& moved)
{
    moved = false;
    auto place = [&](int& at) {
        const int to = placing.of(at);
        if (to < 0)
            return false;
        moved = moved || to != at;
        at = to;
        return true;
    };
    for (Triangle& t : r.tri)
        for (int& c : t.corner)
            if (!place(c))
                return false;
    for (Edge& e : r.edge) {
        if (!place(e.end[0]) || !place(e.end[1]))
            return false;
        if (e.end[0] > e.end[1])
            std::swap(e.end[0], e.end[1]);
    }
    return true;
}

// The point break lines set against the store: a pair named by handles is
// placed by them, one named by place only through source; a pair whose
// point is not in the store is left out. Whether anything changed.
bool placePairs(ReadRecords& r, const Placing& placing)
{
    bool changed = false;
    std::vector<PointPair> kept;
    for (PointPair& p : r.pair) {
        PointPair q;
        bool found = true;
        for (int k = 0; k < 2 && found; ++k) {
            q.at[k] = p.handle[k].empty() ? placing.of(p.at[k])
                                          : placing.byHandle(handleValue(p.handle[k].c_str()));
            found = q.at[k] >= 0;
        }
        if (!found) {
            changed = true;
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            changed = changed || q.at[k] != p.at[k] || p.handle[k].empty();
            q.handle[k] = p.handle[k];
        }
        kept.push_back(std::move(q));
    }
    r.pair.swap(kept);
    return changed;
}

int writeTriangulation(ZcDbDatabase* db, const ReadRecords& r)
{
    if (r.triangles)
        if (const int rc = dtmrecords::writeTriangles(db, r.tri); rc != 0)
            return rc;
    if (r.edges)
        if (const int rc = dtmrecords::writeEdges(db, r.edge); rc != 0)
            return rc;
    return 0;
}

// The pairs, each named by its places and by the handles the store gives them.
int writePairs(ZcDbDatabase* db, ReadRecords& r, const Handles& stored)
{
    for (PointPair& p : r.pair)
        for (int k = 0; k < 2; ++k)
            p.handle[k] = ZcDbHandle(stored[static_cast<std::size_t>(p.at[k])]).text();
    return dtmrecords::writePointPairs(db, r.pair);
}

// Takes the records of keys out of db; 0 or the store's status.
int removeRecords(const CRecordStore& store, std::initializer_list<const wchar_t*> keys)
{
    for (const wchar_t* key : keys)
        if (const CRecordStore::Result gone = store.remove(key); !gone.ok())
            return gone.status;
    return 0;
}

// The drawing's break lines are not those its stored triangulation was
// built on: the model it describes is not the drawing's, and it goes, said
// when there was one. 0 or the store's status.
int leaveOutTriangulation(const CRecordStore& store)
{
    if (!store.has(kTriangles) && !store.has(kEdges))
        return 0;
    if (const int rc = removeRecords(store, {kTriangles, kEdges}); rc != 0)
        return rc;
    zcutPrintf(dtmmsg::kTrianglesNotStoredBrklines);
    return 0;
}

} // namespace

void noteRecordPlaces(ZcDbDatabase* db)
{
    if (db == nullptr)
        return;
    const CRecordStore store(db, kDtmDict);
    if (!store.has(kMinAng) && !store.has(kPtBrkline)) {
        recordBases().erase(db);
        return;
    }
    SharedHandles stored = storedHandles(db);
    // The survey database's lists are the drawing's only while it is the
    // working one (a module loaded beside several drawings hears of each).
    SharedBreakLines brklines =
        db == qv::db::workingDb() ? drawingBreakLines(db, stored ? *stored : Handles()) : nullptr;
    if (stored || brklines)
        recordBases()[db] = Basis{std::move(stored), std::move(brklines)};
    else
        recordBases().erase(db);
}

void forgetRecordPlaces(const ZcDbDatabase* db)
{
    recordBases().erase(db);
}

int fitRecordsToStore(const CDtm& model, ZcDbDatabase* db, bool fromModel)
{
    if (db == nullptr)
        return 0;
    SharedHandles stored = storedHandles(db);
    const Handles none;
    const Handles& to = stored ? *stored : none;
    const CRecordStore store(db, kDtmDict);
    // The break lines the records stand on from this save on.
    SharedBreakLines brklines = drawingBreakLines(db, to);

    // Where the places the records name were taken from, and the records
    // themselves once a place is known to move.
    Handles fromPoints;
    SharedHandles basisHandles;
    const Handles* source = nullptr;
    ReadRecords r;
    auto samePlace = [&](std::size_t at) {
        return at < to.size() && (*source)[at] != 0 && (*source)[at] == to[at];
    };
    if (fromModel) {
        const std::vector<char> named = namedByModel(model);
        fromPoints = modelHandles(model, to, named);
        source = &fromPoints;
        // A model built before GetTopo or ImportTopo changed the break
        // lines is not the one the drawing gives.
        const bool stale = !builtOnTheBreakList(model, fromPoints);
        if (stale)
            if (const int rc = leaveOutTriangulation(store); rc != 0)
                return rc;
        bool moved = false;
        for (std::size_t k = 0; k < named.size() && !moved; ++k)
            moved = named[k] && !samePlace(k);
        if (!moved) {
            setBasis(db, Basis{std::move(stored), std::move(brklines)});
            return 0;
        }
        r = recordsOf(model);
        if (stale)
            r.triangles = r.edges = false;
    } else {
        const auto it = recordBases().find(db);
        if (it == recordBases().end())
            return 0; // records of an unknown basis stay as they are
        basisHandles = it->second.handles;
        // Break lines changed since (Brkline, GetTopo or ImportTopo without
        // a new Triangulate): the stored model is not the one the drawing
        // gives.
        if (it->second.brklines && brklines && *it->second.brklines != *brklines)
            if (const int rc = leaveOutTriangulation(store); rc != 0)
                return rc;
        if (!basisHandles) {
            setBasis(db, Basis{nullptr, std::move(brklines)});
            return 0; // records of an unknown basis stay as they are
        }
        source = basisHandles.get();
        bool moved = false;
        for (std::size_t k = 0; k < source->size() && !moved; ++k)
            moved = !samePlace(k);
        if (!moved) {
            setBasis(db, Basis{std::move(stored), std::move(brklines)});
            return 0;
        }
        r = readRecords(db);
    }
    const Placing placing(*source, to);

    if (r.brokenTriangulation) {
        // A record that could not be read cannot be set against the store.
        if (const int rc = removeRecords(store, {kTriangles, kEdges}); rc != 0)
            return rc;
        zcutPrintf(dtmmsg::kRecordNotFitted, kTriangles);
    } else if (r.triangles || r.edges) {
        bool moved = false;
        if (!placeTriangulation(r, placing, moved)) {
            // The drawing no longer holds every point of its triangulation.
            if (const int rc = removeRecords(store, {kTriangles, kEdges}); rc != 0)
                return rc;
            zcutPrintf(dtmmsg::kTrianglesNotStored);
        } else if (moved) {
            if (const int rc = writeTriangulation(db, r); rc != 0)
                return rc;
        }
    }
    if (r.brokenPairs) {
        if (const int rc = removeRecords(store, {kPtBrkline}); rc != 0)
            return rc;
        zcutPrintf(dtmmsg::kRecordNotFitted, kPtBrkline);
    } else if (r.pairs && placePairs(r, placing)) {
        if (const int rc = writePairs(db, r, to); rc != 0)
            return rc;
    }
    setBasis(db, Basis{std::move(stored), std::move(brklines)});
    return 0;
}

namespace {

struct PlacesState {
    const ZcDbDatabase* db;
    Basis basis; // empty: no basis
};

} // namespace

// The state of the working drawing: undo records the places in the group
// of the drawing being saved, which the host makes current meanwhile.
std::shared_ptr<void> RecordPlacesMemory::capture()
{
    const ZcDbDatabase* db = qv::db::workingDb();
    const auto it = recordBases().find(db);
    return std::make_shared<PlacesState>(
        PlacesState{db, it != recordBases().end() ? it->second : Basis{}});
}

bool RecordPlacesMemory::matches(const void* state)
{
    const auto* s = static_cast<const PlacesState*>(state);
    const auto it = recordBases().find(s->db);
    return (it != recordBases().end() ? it->second : Basis{}) == s->basis;
}

void RecordPlacesMemory::exchange(void* state) noexcept
{
    auto* s = static_cast<PlacesState*>(state);
    auto& bases = recordBases();
    const auto it = bases.find(s->db);
    Basis live = it != bases.end() ? std::move(it->second) : Basis{};
    if (it != bases.end())
        bases.erase(it);
    try {
        if (s->basis.handles || s->basis.brklines)
            bases.emplace(s->db, std::move(s->basis));
    } catch (...) {
        // Memory for one map entry ran out: the drawing's basis is unknown,
        // and its records are then saved as they are.
    }
    s->basis = std::move(live);
}

RecordPlacesMemory& recordPlacesMemory()
{
    static RecordPlacesMemory memory;
    return memory;
}

} // namespace dtmplugin

// DtmState.cpp - the model as a state that undo and redo give back: its
// triangulation copied, exchanged and compared as a whole, and the log of
// the changes made to it (DtmChangeLog.h).
//
// A command that deletes triangles, rebuilds the model or empties it
// changes what only the model holds (the drawing keeps the points and the
// stored lists, not the triangles): undoing the command must give the model
// back as it was. The plug-in logs the model's changes while the command
// runs and takes them back, or does them again, when the command is undone
// or redone; what a change would have freed, the log keeps.
#include "CDtm.h"
#include "DtmChangeLog.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DtmPrivate.h"
#include "HostBytePatch.h"
#include "ZcDbEntities.h"

namespace {

// A copy of count elements of from in the host's memory; null for none.
// Throws std::bad_alloc when there is no memory.
template <class T> T* copyOf(const T* from, long long count)
{
    if (from == nullptr || count <= 0)
        return nullptr;
    T* to = dtm::allocArray<T>(count);
    if (to == nullptr)
        throw std::bad_alloc();
    std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(T));
    return to;
}

template <class T> bool sameArray(const T* a, const T* b, long long count)
{
    if (count <= 0)
        return true;
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(T)) == 0;
}

bool samePoint(const DtmPoint& a, const DtmPoint& b)
{
    return a.id == b.id && a.flags == b.flags && a.x == b.x && a.y == b.y && a.z == b.z;
}

// The model's TIN, break lines and hull freed; its points kept.
void freeTinAndLines(CDtm& m)
{
    dtm::freeTin(m);
    dtm::freeArray(m.brkSegs);
    m.nBrkSegs = 0;
    m.nContBrkSegs = 0;
    dtm::freeArray(m.ptBrklines);
    m.nPtBrklines = 0;
    m.ptBrklineCap = 0;
    delete m.hull;
    m.hull = nullptr;
}

} // namespace

void CDtm::copyTinFrom(const CDtm& other)
{
    if (&other == this)
        return;
    freeTinAndLines(*this);
    points.clear();
    handleIndex.clear();
    try {
        points = other.points;
        handleIndex = other.handleIndex; // one table until one of the two changes
        if (other.nTri > 0 && other.triangles != nullptr) {
            const long long t = other.nTri;
            const long long e = other.nEdges;
            triangles = copyOf(other.triangles, 3 * t);
            triDeleted = copyOf(other.triDeleted, t);
            boundaryEdge = copyOf(other.boundaryEdge, e);
            edgeUse = copyOf(other.edgeUse, e);
            neighbours = copyOf(other.neighbours, 3 * t);
            if (other.edges != nullptr && e > 0) {
                edges = dtm::allocRows(other.nEdges, 2);
                if (edges == nullptr)
                    throw std::bad_alloc();
                nEdges = other.nEdges;
                for (int i = 0; i < other.nEdges; ++i) {
                    edges[i][0] = other.edges[i][0];
                    edges[i][1] = other.edges[i][1];
                }
            }
            nEdges = other.nEdges;
            nTri = other.nTri;
        }
        brkSegs = copyOf(other.brkSegs, 2LL * (other.nBrkSegs + other.nContBrkSegs));
        nBrkSegs = other.nBrkSegs;
        nContBrkSegs = other.nContBrkSegs;
        if (other.ptBrklines != nullptr && other.ptBrklineCap > 0) {
            ptBrklines = dtm::allocArray<int>(2LL * other.ptBrklineCap);
            if (ptBrklines == nullptr)
                throw std::bad_alloc();
            std::memcpy(ptBrklines, other.ptBrklines,
                        2 * static_cast<std::size_t>(other.nPtBrklines) * sizeof(int));
            ptBrklineCap = other.ptBrklineCap;
            nPtBrklines = other.nPtBrklines;
        }
    } catch (...) {
        // Half a copy is no model: nothing of it stays.
        freeTinAndLines(*this);
        points.clear();
        handleIndex.clear();
        throw;
    }
}

void CDtm::swapTin(CDtm& other) noexcept
{
    using std::swap;
    swap(points, other.points);
    swap(handleIndex, other.handleIndex);
    swap(triangles, other.triangles);
    swap(edgeLinks, other.edgeLinks);
    swap(edges, other.edges);
    swap(boundaryEdge, other.boundaryEdge);
    swap(triDeleted, other.triDeleted);
    swap(brkSegs, other.brkSegs);
    swap(ptBrklines, other.ptBrklines);
    swap(edgeUse, other.edgeUse);
    swap(nBrkSegs, other.nBrkSegs);
    swap(nContBrkSegs, other.nContBrkSegs);
    swap(nPtBrklines, other.nPtBrklines);
    swap(ptBrklineCap, other.ptBrklineCap);
    swap(nEdges, other.nEdges);
    swap(nTri, other.nTri);
    swap(hull, other.hull);
    swap(neighbours, other.neighbours);
    swap(neighboursBusy, other.neighboursBusy);
}

bool CDtm::sameTin(const CDtm& other) const
{
    if (points.size() != other.points.size() || handleIndex.size() != other.handleIndex.size() ||
        nTri != other.nTri || nEdges != other.nEdges || nBrkSegs != other.nBrkSegs ||
        nContBrkSegs != other.nContBrkSegs || nPtBrklines != other.nPtBrklines)
        return false;
    if (!std::equal(points.begin(), points.end(), other.points.begin(), samePoint))
        return false;
    bool same = true;
    other.handleIndex.forEach([&](const wchar_t* handle, int index) {
        same = same && handleIndex.find(handle) == index;
    });
    if (!same)
        return false;
    const long long t = nTri;
    const long long e = nEdges;
    if (!sameArray(triangles, other.triangles, 3 * t) ||
        !sameArray(triDeleted, other.triDeleted, t) ||
        !sameArray(boundaryEdge, other.boundaryEdge, e) || !sameArray(edgeUse, other.edgeUse, e))
        return false;
    for (int i = 0; i < nEdges; ++i)
        if (edges == nullptr || other.edges == nullptr || edges[i][0] != other.edges[i][0] ||
            edges[i][1] != other.edges[i][1])
            return false;
    return sameArray(brkSegs, other.brkSegs, 2LL * (nBrkSegs + nContBrkSegs)) &&
           sameArray(ptBrklines, other.ptBrklines, 2LL * nPtBrklines);
}

// ---------------------------------------------------------------------------
// The change log.

namespace {

// The stopped logs of one model whose changes are in it (those of the undo
// list's groups), oldest first. A log kept as differences from the model
// needs the model as it was when the log was patched: the model with the
// newer logs' changes taken back.
struct ModelLogs {
    std::vector<DtmChangeLog::Private*> listed;
    std::vector<DtmChangeLog::Private*> all; // listed never holds more
    std::size_t patched = 0;                 // listed logs kept as differences
};

} // namespace

struct DtmChangeLog::Private {
    enum Kind : int { Deleted, PtBrklineAdded, PtBrklinesCleared };
    // Deleted: the triangle and its edges (-1: none); added: the pair;
    // cleared: the position of the lines in cleared.
    struct Entry {
        Kind kind;
        int a;
        int b[3];
    };
    // Point-pair break lines taken out of the model, or put back.
    struct PtBrklines {
        int* pairs = nullptr;
        int count = 0;
        int capacity = 0;
    };
    // A kept triangulation that the model mostly shares (a rebuild around
    // one more break line moves few triangles): its arrays as differences
    // from the model's; tin keeps its counts and its handle table (shared
    // with the model's while the two are the same).
    struct TinPatch {
        host::BytePatch points, triangles, triDeleted, boundaryEdge, edgeUse, edges, brkSegs,
            ptBrklines;
        bool handlesShared = false;
        bool pairsHeld = false; // the pair list was there (perhaps empty)
    };

    CDtm* model = nullptr;
    std::vector<Entry> entries;
    std::vector<PtBrklines> cleared;
    // The triangulation as it was before the first change of any other
    // kind: made ready when the log begins, so that taking it over costs
    // no memory.
    std::unique_ptr<CDtm> tin;
    bool tinKept = false;
    std::unique_ptr<TinPatch> patched;
    // The logged changes are in the model (not taken back).
    bool applied = true;
    bool stopped = false;
    // Listed among the model's logs in force.
    bool listed = false;
    // Why the kept triangulation could not be made whole when the model
    // changed where no log saw it (eOk: it could): the log then cannot be
    // taken back.
    Zcad::ErrorStatus lost = Zcad::eOk;
    std::shared_ptr<ModelLogs> logs;

    ~Private()
    {
        for (PtBrklines& c : cleared)
            dtm::freeArray(c.pairs);
    }
};

namespace {

// The log that records its model's changes now; one at a time.
DtmChangeLog::Private* gLogging = nullptr;

// The logs of each model that has any.
std::unordered_map<const CDtm*, std::shared_ptr<ModelLogs>>& modelLogs()
{
    static std::unordered_map<const CDtm*, std::shared_ptr<ModelLogs>> all;
    return all;
}

// Listed logs kept as differences, of all models: none, and a change that
// no log records costs nothing more.
std::size_t gPatched = 0;

// The log to tell of a change of m: none when no log records m, or when the
// log already keeps the whole triangulation from before.
DtmChangeLog::Private* loggerOf(const CDtm& m)
{
    return gLogging != nullptr && gLogging->model == &m && !gLogging->tinKept ? gLogging : nullptr;
}

void swapPtBrklines(CDtm& m, DtmChangeLog::Private::PtBrklines& other)
{
    std::swap(m.ptBrklines, other.pairs);
    std::swap(m.nPtBrklines, other.count);
    std::swap(m.ptBrklineCap, other.capacity);
}

void setDeleted(CDtm& m, const DtmChangeLog::Private::Entry& e, bool deleted)
{
    if (e.a < 0 || e.a >= m.nTri || m.triDeleted == nullptr)
        return;
    m.triDeleted[e.a] = deleted;
    for (int edge : e.b)
        if (edge >= 0 && edge < m.nEdges && m.edgeUse != nullptr)
            m.edgeUse[edge] = static_cast<signed char>(m.edgeUse[edge] + (deleted ? -1 : 1));
}

std::size_t tinBytes(const CDtm& m)
{
    const std::size_t t = m.nTri > 0 ? static_cast<std::size_t>(m.nTri) : 0;
    const std::size_t e = m.nEdges > 0 ? static_cast<std::size_t>(m.nEdges) : 0;
    std::size_t bytes = m.points.capacity() * sizeof(DtmPoint);
    bytes += m.handleIndex.size() * (sizeof(unsigned long long) + sizeof(int));
    bytes += t * (3 * sizeof(int) + sizeof(bool));
    if (m.neighbours != nullptr)
        bytes += t * 3 * sizeof(int);
    bytes += e * (sizeof(int*) + 2 * sizeof(int) + sizeof(bool) + sizeof(signed char));
    bytes += 2 * sizeof(int) * static_cast<std::size_t>(m.nBrkSegs + m.nContBrkSegs);
    bytes += 2 * sizeof(int) * static_cast<std::size_t>(m.ptBrklineCap);
    return bytes;
}

// Takes the logged changes back out of the model, or puts them in again.
void flip(DtmChangeLog::Private& d) noexcept
{
    CDtm* m = d.model;
    auto apply = [&](DtmChangeLog::Private::Entry& e, bool forward) {
        switch (e.kind) {
        case DtmChangeLog::Private::Deleted:
            setDeleted(*m, e, forward);
            break;
        case DtmChangeLog::Private::PtBrklineAdded:
            if (!forward) {
                if (m->nPtBrklines > 0)
                    --m->nPtBrklines;
            } else if (m->nPtBrklines < m->ptBrklineCap) {
                m->ptBrklines[2 * m->nPtBrklines] = e.a;
                m->ptBrklines[2 * m->nPtBrklines + 1] = e.b[0];
                ++m->nPtBrklines;
            }
            break;
        case DtmChangeLog::Private::PtBrklinesCleared:
            swapPtBrklines(*m, d.cleared[static_cast<std::size_t>(e.a)]);
            break;
        }
    };
    if (d.applied) {
        // Newest first: the triangulation from before the last change, then
        // the changes logged before it.
        if (d.tinKept)
            m->swapTin(*d.tin);
        for (auto e = d.entries.rbegin(); e != d.entries.rend(); ++e)
            apply(*e, false);
    } else {
        for (DtmChangeLog::Private::Entry& e : d.entries)
            apply(e, true);
        if (d.tinKept)
            m->swapTin(*d.tin);
    }
    d.applied = !d.applied;
}

// Whether the two tables map the same handles to the same indexes.
bool sameHandles(const DtmHandleIndex& a, const DtmHandleIndex& b)
{
    if (a.size() != b.size())
        return false;
    bool same = true;
    a.forEach([&](const wchar_t* handle, int index) { same = same && b.find(handle) == index; });
    return same;
}

template <class T> std::string_view bytesOf(const T* array, long long count)
{
    if (array == nullptr || count <= 0)
        return {};
    return {reinterpret_cast<const char*>(array), static_cast<std::size_t>(count) * sizeof(T)};
}

// The edges' point pairs in one block. Throws std::bad_alloc.
std::vector<int> flatEdges(const CDtm& m)
{
    std::vector<int> flat;
    if (m.edges == nullptr || m.nEdges <= 0)
        return flat;
    flat.resize(2 * static_cast<std::size_t>(m.nEdges));
    for (int i = 0; i < m.nEdges; ++i) {
        flat[2 * static_cast<std::size_t>(i)] = m.edges[i][0];
        flat[2 * static_cast<std::size_t>(i) + 1] = m.edges[i][1];
    }
    return flat;
}

// The bytes of a block of the model's triangulation.
struct TinBlocks {
    std::vector<int> edges;
    std::string_view points, triangles, triDeleted, boundaryEdge, edgeUse, edgePairs, brkSegs,
        ptBrklines;

    // Throws std::bad_alloc.
    explicit TinBlocks(const CDtm& m) : edges(flatEdges(m))
    {
        points = bytesOf(m.points.data(), static_cast<long long>(m.points.size()));
        triangles = bytesOf(m.triangles, 3LL * m.nTri);
        triDeleted = bytesOf(m.triDeleted, m.nTri);
        boundaryEdge = bytesOf(m.boundaryEdge, m.nEdges);
        edgeUse = bytesOf(m.edgeUse, m.nEdges);
        edgePairs = bytesOf(edges.data(), static_cast<long long>(edges.size()));
        brkSegs = bytesOf(m.brkSegs, 2LL * (m.nBrkSegs + m.nContBrkSegs));
        ptBrklines = bytesOf(m.ptBrklines, 2LL * m.nPtBrklines);
    }
};

// Keeps log's triangulation as its differences from the model's, its
// arrays freed, when those are much smaller; it stays whole when they are
// not, or when memory runs out.
void patchTin(DtmChangeLog::Private& log) noexcept
{
    if (!log.tinKept || log.patched || log.lost != Zcad::eOk || log.model == nullptr)
        return;
    CDtm& m = *log.model;
    CDtm& t = *log.tin;
    // A model of other points or of many other triangles (loaded anew,
    // emptied) shares too little to try.
    auto far = [](std::size_t a, std::size_t b) { return (a > b ? a - b : b - a) > a / 8; };
    if (m.nTri <= 0 || t.nTri <= 0 || far(t.points.size(), m.points.size()) ||
        far(static_cast<std::size_t>(t.nTri), static_cast<std::size_t>(m.nTri)))
        return;
    using host::BytePatch;
    try {
        const std::size_t whole = tinBytes(t);
        const TinBlocks base(m);
        const TinBlocks target(t);
        auto p = std::make_unique<DtmChangeLog::Private::TinPatch>();
        // Given up as soon as the differences are not much smaller.
        std::size_t bytes = 0;
        auto make = [&](BytePatch& part, std::string_view from, std::string_view to) {
            part = BytePatch::make(from, to);
            bytes += part.bytes();
            return host::worthPatching(bytes, whole);
        };
        p->handlesShared = sameHandles(t.handleIndex, m.handleIndex);
        if (!p->handlesShared)
            bytes += t.handleIndex.size() * (sizeof(unsigned long long) + sizeof(int));
        if (!make(p->points, base.points, target.points) ||
            !make(p->triangles, base.triangles, target.triangles) ||
            !make(p->triDeleted, base.triDeleted, target.triDeleted) ||
            !make(p->boundaryEdge, base.boundaryEdge, target.boundaryEdge) ||
            !make(p->edgeUse, base.edgeUse, target.edgeUse) ||
            !make(p->edges, base.edgePairs, target.edgePairs) ||
            !make(p->brkSegs, base.brkSegs, target.brkSegs) ||
            !make(p->ptBrklines, base.ptBrklines, target.ptBrklines))
            return;
        if (p->handlesShared) {
            // One table until one of the two changes; so for the older logs
            // that held the one this log held (the model's before it was
            // rebuilt with the same points), which no one else holds now.
            const DtmHandleIndex before = t.handleIndex;
            t.handleIndex = m.handleIndex;
            for (DtmChangeLog::Private* older : log.logs->listed)
                if (older->tin && older->tin->handleIndex.sharesTableWith(before))
                    older->tin->handleIndex = m.handleIndex;
        }
        p->pairsHeld = t.ptBrklines != nullptr;
        log.patched = std::move(p);
    } catch (const std::bad_alloc&) {
        return;
    }
    std::vector<DtmPoint>().swap(t.points);
    dtm::freeArray(t.triangles);
    dtm::freeArray(t.triDeleted);
    dtm::freeArray(t.boundaryEdge);
    dtm::freeArray(t.edgeUse);
    dtm::freeArray(t.neighbours); // built again when asked for
    t.neighboursBusy = false;
    dtm::freeRows(t.edges, t.nEdges);
    dtm::freeArray(t.brkSegs);
    // The pair list's capacity stays: it is allocated again as it was.
    dtm::freeArray(t.ptBrklines);
    ++log.logs->patched;
    ++gPatched;
}

template <class T>
void restoreArray(const host::BytePatch& patch, std::string_view base, dtm::HostArray<T>& to,
                  long long capacity, bool& fits)
{
    std::string bytes;
    if (!fits || !patch.apply(base, bytes)) {
        fits = false;
        return;
    }
    const long long count = std::max(capacity, static_cast<long long>(bytes.size() / sizeof(T)));
    if (count <= 0)
        return;
    to.reset(dtm::allocArray<T>(count));
    if (!to)
        throw std::bad_alloc();
    std::memcpy(to.get(), bytes.data(), bytes.size());
}

void forgetPatch(DtmChangeLog::Private& log) noexcept
{
    log.patched.reset();
    --log.logs->patched;
    --gPatched;
}

// Gives log's triangulation its arrays again from the model's, which must
// be the model it was patched against. eOutOfMemory when memory ran out,
// eInvalidInput when the model is not that one; the log then stays as it
// was.
Zcad::ErrorStatus unpatchTin(DtmChangeLog::Private& log) noexcept
{
    if (!log.patched)
        return Zcad::eOk;
    const CDtm& m = *log.model;
    CDtm& t = *log.tin;
    const DtmChangeLog::Private::TinPatch& p = *log.patched;
    const bool pairsHeld = p.pairsHeld;
    try {
        const TinBlocks base(m);
        bool fits = true;
        std::string points;
        fits = p.points.apply(base.points, points);
        dtm::HostArray<int> triangles, brkSegs, pairs, flat;
        dtm::HostArray<bool> triDeleted, boundaryEdge;
        dtm::HostArray<signed char> edgeUse;
        restoreArray(p.triangles, base.triangles, triangles, 0, fits);
        restoreArray(p.triDeleted, base.triDeleted, triDeleted, 0, fits);
        restoreArray(p.boundaryEdge, base.boundaryEdge, boundaryEdge, 0, fits);
        restoreArray(p.edgeUse, base.edgeUse, edgeUse, 0, fits);
        restoreArray(p.edges, base.edgePairs, flat, 0, fits);
        restoreArray(p.brkSegs, base.brkSegs, brkSegs, 0, fits);
        if (pairsHeld)
            restoreArray(p.ptBrklines, base.ptBrklines, pairs, 2LL * t.ptBrklineCap, fits);
        else
            fits = fits && p.ptBrklines.fits(base.ptBrklines);
        if (!fits)
            return Zcad::eInvalidInput;
        dtm::HostRows edges;
        if (flat) {
            edges.reset(dtm::allocRows(t.nEdges, 2), t.nEdges);
            if (!edges)
                throw std::bad_alloc();
            for (int i = 0; i < t.nEdges; ++i) {
                edges.get()[i][0] = flat[2 * static_cast<std::size_t>(i)];
                edges.get()[i][1] = flat[2 * static_cast<std::size_t>(i) + 1];
            }
        }
        std::vector<DtmPoint> pointList(points.size() / sizeof(DtmPoint));
        std::memcpy(static_cast<void*>(pointList.data()), points.data(), points.size());
        // Nothing can fail from here; a shared handle table is the log's
        // own as it was (the model's changes copy it first).
        t.points.swap(pointList);
        t.triangles = triangles.release();
        t.triDeleted = triDeleted.release();
        t.boundaryEdge = boundaryEdge.release();
        t.edgeUse = edgeUse.release();
        t.edges = edges.release();
        t.brkSegs = brkSegs.release();
        t.ptBrklines = pairs.release();
    } catch (const std::bad_alloc&) {
        return Zcad::eOutOfMemory;
    }
    forgetPatch(log);
    return Zcad::eOk;
}

void unlist(DtmChangeLog::Private& log) noexcept
{
    if (!log.listed)
        return;
    auto& listed = log.logs->listed;
    listed.erase(std::find(listed.begin(), listed.end(), &log));
    log.listed = false;
    if (log.patched)
        forgetPatch(log);
}

// Listed last (newest) among its model's logs, and patched; room was made
// when the log began.
void list(DtmChangeLog::Private& log) noexcept
{
    if (log.listed || log.model == nullptr || !log.applied || !log.stopped)
        return;
    log.logs->listed.push_back(&log);
    log.listed = true;
    patchTin(log);
}

// Before m changes where no log sees it: every log of m kept as differences
// is made whole, newest first, each against the model with the newer logs'
// changes taken back, then those changes are put in again. A log that
// cannot be made whole, and every older one kept as differences, can no
// longer be taken back (their bases are gone with the change).
void wholeBeforeUnloggedChange(const CDtm& m) noexcept
{
    if (gPatched == 0 || (gLogging != nullptr && gLogging->model == &m))
        return;
    auto found = modelLogs().find(&m);
    if (found == modelLogs().end() || found->second->patched == 0)
        return;
    auto& listed = found->second->listed;
    std::size_t oldest = 0;
    while (oldest < listed.size() && !listed[oldest]->patched)
        ++oldest;
    Zcad::ErrorStatus es = Zcad::eOk;
    std::size_t back = listed.size();
    for (; back > oldest; --back) {
        DtmChangeLog::Private& log = *listed[back - 1];
        if (log.lost != Zcad::eOk) {
            es = log.lost;
            break;
        }
        if ((es = unpatchTin(log)) != Zcad::eOk)
            break;
        flip(log);
    }
    for (std::size_t i = back; i < listed.size(); ++i)
        flip(*listed[i]);
    if (es == Zcad::eOk)
        return;
    for (std::size_t i = 0; i < back; ++i)
        if (listed[i]->patched) {
            forgetPatch(*listed[i]);
            listed[i]->lost = es;
        }
}

} // namespace

DtmChangeLog::DtmChangeLog(CDtm* model) : d(std::make_unique<Private>())
{
    if (model == nullptr)
        return;
    d->tin = std::make_unique<CDtm>();
    std::shared_ptr<ModelLogs>& logs = modelLogs()[model];
    if (!logs)
        logs = std::make_shared<ModelLogs>();
    // Room to list every log of the model: listing then cannot fail.
    logs->all.push_back(d.get());
    logs->listed.reserve(logs->all.size());
    d->logs = logs;
    d->model = model;
    gLogging = d.get();
}

DtmChangeLog::~DtmChangeLog()
{
    if (gLogging == d.get())
        gLogging = nullptr;
    if (!d->logs)
        return;
    unlist(*d);
    auto& all = d->logs->all;
    all.erase(std::find(all.begin(), all.end(), d.get()));
    auto found = d->model != nullptr ? modelLogs().find(d->model) : modelLogs().end();
    if (found != modelLogs().end() && found->second == d->logs && all.empty())
        modelLogs().erase(found);
}

CDtm* DtmChangeLog::model() const
{
    return d->model;
}

void DtmChangeLog::stop() noexcept
{
    if (gLogging == d.get())
        gLogging = nullptr;
    if (d->stopped)
        return;
    d->stopped = true;
    list(*d);
}

bool DtmChangeLog::empty() const
{
    return d->entries.empty() && !d->tinKept;
}

Zcad::ErrorStatus DtmChangeLog::ready() noexcept
{
    if (d->model == nullptr)
        return Zcad::eOk;
    if (d->lost != Zcad::eOk)
        return d->lost;
    return unpatchTin(*d);
}

void DtmChangeLog::exchange() noexcept
{
    if (d->model == nullptr || ready() != Zcad::eOk)
        return;
    flip(*d);
    // Taken back, the log stays whole until it is done again: the model
    // may change under it meanwhile (the redo list is then dropped).
    if (d->applied)
        list(*d);
    else
        unlist(*d);
}

std::size_t DtmChangeLog::bytes() const
{
    std::size_t bytes = sizeof(Private) + d->entries.capacity() * sizeof(Private::Entry) +
                        d->cleared.capacity() * sizeof(Private::PtBrklines);
    for (const Private::PtBrklines& c : d->cleared)
        bytes += 2 * sizeof(int) * static_cast<std::size_t>(c.capacity);
    if (d->patched) {
        const Private::TinPatch& p = *d->patched;
        bytes += sizeof(Private::TinPatch) + sizeof(CDtm);
        for (const host::BytePatch* part : {&p.points, &p.triangles, &p.triDeleted, &p.boundaryEdge,
                                            &p.edgeUse, &p.edges, &p.brkSegs, &p.ptBrklines})
            bytes += part->bytes();
        if (!p.handlesShared)
            bytes += d->tin->handleIndex.size() * (sizeof(unsigned long long) + sizeof(int));
    } else if (d->tinKept) {
        bytes += tinBytes(*d->tin);
    }
    return bytes;
}

bool dtm::logDeletion(CDtm& m, int t, const int edges[3]) noexcept
{
    wholeBeforeUnloggedChange(m);
    DtmChangeLog::Private* log = loggerOf(m);
    if (log == nullptr)
        return true;
    try {
        log->entries.push_back({DtmChangeLog::Private::Deleted, t, {edges[0], edges[1], edges[2]}});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool dtm::logPtBrklineAdded(CDtm& m, int p, int q) noexcept
{
    wholeBeforeUnloggedChange(m);
    DtmChangeLog::Private* log = loggerOf(m);
    if (log == nullptr)
        return true;
    try {
        log->entries.push_back({DtmChangeLog::Private::PtBrklineAdded, p, {q, -1, -1}});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool dtm::logPtBrklinesCleared(CDtm& m) noexcept
{
    wholeBeforeUnloggedChange(m);
    DtmChangeLog::Private* log = loggerOf(m);
    if (log == nullptr)
        return true;
    try {
        log->cleared.reserve(log->cleared.size() + 1);
        log->entries.push_back({DtmChangeLog::Private::PtBrklinesCleared,
                                static_cast<int>(log->cleared.size()),
                                {-1, -1, -1}});
    } catch (const std::bad_alloc&) {
        return false;
    }
    log->cleared.emplace_back();
    swapPtBrklines(m, log->cleared.back());
    return true;
}

bool dtm::logChange(CDtm& m, bool emptying) noexcept
{
    wholeBeforeUnloggedChange(m);
    DtmChangeLog::Private* log = loggerOf(m);
    if (log == nullptr)
        return true;
    if (emptying) {
        // What the change would free, the log keeps: the model is left
        // empty of it, as the change leaves it.
        log->tin->swapTin(m);
    } else {
        try {
            log->tin->copyTinFrom(m);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    log->tinKept = true;
    return true;
}

void dtm::forgetLoggedModel(const CDtm& m) noexcept
{
    if (gLogging != nullptr && gLogging->model == &m)
        gLogging = nullptr;
    // The model goes: its logs give nothing back to another made where it
    // was.
    auto found = modelLogs().find(&m);
    if (found == modelLogs().end())
        return;
    const std::shared_ptr<ModelLogs> logs = found->second;
    modelLogs().erase(found);
    while (!logs->listed.empty())
        unlist(*logs->listed.back());
    for (DtmChangeLog::Private* log : logs->all)
        log->model = nullptr;
}

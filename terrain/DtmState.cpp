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
#include <utility>
#include <vector>

#include "DtmPrivate.h"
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
        other.handleIndex.forEach(
            [&](const wchar_t* handle, int index) { handleIndex.emplace(handle, index); });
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

    CDtm* model = nullptr;
    std::vector<Entry> entries;
    std::vector<PtBrklines> cleared;
    // The triangulation as it was before the first change of any other
    // kind: made ready when the log begins, so that taking it over costs
    // no memory.
    std::unique_ptr<CDtm> tin;
    bool tinKept = false;
    // The logged changes are in the model (not taken back).
    bool applied = true;

    ~Private()
    {
        for (PtBrklines& c : cleared)
            dtm::freeArray(c.pairs);
    }
};

namespace {

// The log that records its model's changes now; one at a time.
DtmChangeLog::Private* gLogging = nullptr;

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

} // namespace

DtmChangeLog::DtmChangeLog(CDtm* model) : d(std::make_unique<Private>())
{
    if (model == nullptr)
        return;
    d->tin = std::make_unique<CDtm>();
    d->model = model;
    gLogging = d.get();
}

DtmChangeLog::~DtmChangeLog()
{
    stop();
}

CDtm* DtmChangeLog::model() const
{
    return d->model;
}

void DtmChangeLog::stop() noexcept
{
    if (gLogging == d.get())
        gLogging = nullptr;
}

bool DtmChangeLog::empty() const
{
    return d->entries.empty() && !d->tinKept;
}

void DtmChangeLog::exchange() noexcept
{
    CDtm* m = d->model;
    if (m == nullptr)
        return;
    auto apply = [&](Private::Entry& e, bool forward) {
        switch (e.kind) {
        case Private::Deleted:
            setDeleted(*m, e, forward);
            break;
        case Private::PtBrklineAdded:
            if (!forward) {
                if (m->nPtBrklines > 0)
                    --m->nPtBrklines;
            } else if (m->nPtBrklines < m->ptBrklineCap) {
                m->ptBrklines[2 * m->nPtBrklines] = e.a;
                m->ptBrklines[2 * m->nPtBrklines + 1] = e.b[0];
                ++m->nPtBrklines;
            }
            break;
        case Private::PtBrklinesCleared:
            swapPtBrklines(*m, d->cleared[static_cast<std::size_t>(e.a)]);
            break;
        }
    };
    if (d->applied) {
        // Newest first: the triangulation from before the last change, then
        // the changes logged before it.
        if (d->tinKept)
            m->swapTin(*d->tin);
        for (auto e = d->entries.rbegin(); e != d->entries.rend(); ++e)
            apply(*e, false);
    } else {
        for (Private::Entry& e : d->entries)
            apply(e, true);
        if (d->tinKept)
            m->swapTin(*d->tin);
    }
    d->applied = !d->applied;
}

std::size_t DtmChangeLog::bytes() const
{
    std::size_t bytes = sizeof(Private) + d->entries.capacity() * sizeof(Private::Entry) +
                        d->cleared.capacity() * sizeof(Private::PtBrklines);
    for (const Private::PtBrklines& c : d->cleared)
        bytes += 2 * sizeof(int) * static_cast<std::size_t>(c.capacity);
    if (d->tinKept)
        bytes += tinBytes(*d->tin);
    return bytes;
}

bool dtm::logDeletion(CDtm& m, int t, const int edges[3]) noexcept
{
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
}

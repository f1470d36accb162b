// SpatialIndex.cpp - the grid of entity boxes and its upkeep.
#include "SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "host/DbUtil.h"

namespace host {

namespace {
// Entities spanning more cells than this are kept in one list that every
// query looks at, so that one long line does not fill thousands of cells.
constexpr long long kMaxCellsPerEntry = 64;

bool spansTooManyCells(long long x0, long long y0, long long x1, long long y1)
{
    return (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerEntry;
}
} // namespace

SpatialIndex::SpatialIndex(ZcDbDatabase* db) : mDb(db)
{
    addDbObserver(db, this);
}

SpatialIndex::~SpatialIndex()
{
    if (mDb)
        removeDbObserver(mDb, this);
}

std::uint64_t SpatialIndex::key(long long x, long long y)
{
    return (std::uint64_t(std::uint32_t(std::int32_t(x))) << 32) | std::uint32_t(std::int32_t(y));
}

bool SpatialIndex::cellRange(const Box2& b, long long& x0, long long& y0, long long& x1,
                             long long& y1) const
{
    if (b.empty())
        return false;
    auto cellOf = [this](double v) {
        double c = std::floor(v / mCell);
        return (long long)std::clamp(c, -2.0e9, 2.0e9);
    };
    x0 = cellOf(b.minx);
    y0 = cellOf(b.miny);
    x1 = cellOf(b.maxx);
    y1 = cellOf(b.maxy);
    return true;
}

std::size_t SpatialIndex::SlotMap::home(const ObjectSlot* slot) const
{
    // Slots lie 32 bytes apart: the bits above those spread the entities.
    const std::uint64_t h =
        (std::uint64_t(reinterpret_cast<std::uintptr_t>(slot)) >> 5) * 0x9E3779B97F4A7C15ull;
    return std::size_t(h >> 32) & (mCells.size() - 1);
}

const std::uint32_t* SpatialIndex::SlotMap::find(const ObjectSlot* slot) const
{
    if (mCells.empty())
        return nullptr;
    const std::size_t mask = mCells.size() - 1;
    for (std::size_t i = home(slot);; i = (i + 1) & mask) {
        if (mCells[i].slot == slot)
            return &mCells[i].entry;
        if (!mCells[i].slot)
            return nullptr;
    }
}

void SpatialIndex::SlotMap::set(ObjectSlot* slot, std::uint32_t entry)
{
    if ((mUsed + 1) * 4 > mCells.size() * 3)
        reserve(std::max<std::size_t>(2 * mUsed + 2, 16));
    const std::size_t mask = mCells.size() - 1;
    std::size_t i = home(slot);
    while (mCells[i].slot && mCells[i].slot != slot)
        i = (i + 1) & mask;
    if (!mCells[i].slot) {
        mCells[i].slot = slot;
        ++mUsed;
    }
    mCells[i].entry = entry;
}

void SpatialIndex::SlotMap::reserve(std::size_t n)
{
    std::size_t size = 16;
    while (size * 3 < n * 4)
        size *= 2;
    if (size <= mCells.size())
        return;
    std::vector<Cell> old(size);
    old.swap(mCells);
    const std::size_t mask = mCells.size() - 1;
    for (const Cell& c : old)
        if (c.slot) {
            std::size_t i = home(c.slot);
            while (mCells[i].slot)
                i = (i + 1) & mask;
            mCells[i] = c;
        }
}

void SpatialIndex::SlotMap::clear()
{
    std::fill(mCells.begin(), mCells.end(), Cell());
    mUsed = 0;
}

void SpatialIndex::SlotMap::release()
{
    std::vector<Cell>().swap(mCells);
    mUsed = 0;
}

void SpatialIndex::placeBuilt(const Box2& all)
{
    // The cells of the build form a dense grid over the drawing's box
    // (about a quarter as many cells as entities): two passes over the
    // entries, counting then placing, lay each cell's entries out in entry
    // order without sorting millions of pairs.
    long long x0, y0, x1, y1;
    if (!cellRange(all, x0, y0, x1, y1))
        return;
    mGridX = x0;
    mGridY = y0;
    mGridWidth = std::size_t(x1 - x0 + 1);
    mGridHeight = std::size_t(y1 - y0 + 1);
    mBuiltStart.assign(mGridWidth * mGridHeight + 1, 0);
    auto forEachCellOf = [&](std::uint32_t i, auto&& f) {
        const Entry& e = mEntries[i];
        if (!e.live || e.big)
            return;
        long long ex0, ey0, ex1, ey1;
        cellRange(e.box, ex0, ey0, ex1, ey1);
        if (spansTooManyCells(ex0, ey0, ex1, ey1)) {
            mEntries[i].big = true;
            mBig.push_back(i);
            return;
        }
        for (long long x = ex0; x <= ex1; ++x)
            for (long long y = ey0; y <= ey1; ++y)
                f(std::size_t(x - x0) * mGridHeight + std::size_t(y - y0));
    };
    const std::uint32_t count = std::uint32_t(mEntries.size());
    for (std::uint32_t i = 0; i < count; ++i)
        forEachCellOf(i, [&](std::size_t cell) { ++mBuiltStart[cell + 1]; });
    for (std::size_t c = 1; c < mBuiltStart.size(); ++c)
        mBuiltStart[c] += mBuiltStart[c - 1];
    mBuiltEntries.resize(mBuiltStart.back());
    std::vector<std::uint32_t> next(mBuiltStart.begin(), mBuiltStart.end() - 1);
    for (std::uint32_t i = 0; i < count; ++i)
        forEachCellOf(i, [&](std::size_t cell) { mBuiltEntries[next[cell]++] = i; });
}

template <class F> void SpatialIndex::forEachInCell(long long x, long long y, F&& f) const
{
    if (x >= mGridX && y >= mGridY && std::uint64_t(x - mGridX) < mGridWidth &&
        std::uint64_t(y - mGridY) < mGridHeight) {
        const std::size_t i = std::size_t(x - mGridX) * mGridHeight + std::size_t(y - mGridY);
        for (std::uint32_t j = mBuiltStart[i]; j < mBuiltStart[i + 1]; ++j)
            f(mBuiltEntries[j]);
    }
    if (!mCells.empty())
        if (auto it = mCells.find(key(x, y)); it != mCells.end())
            for (std::uint32_t entry : it->second)
                f(entry);
}

void SpatialIndex::insert(const ZcDbObjectId& id, const Box2& box, std::uint64_t order,
                          bool usesBlock, bool place)
{
    std::uint32_t index = std::uint32_t(mEntries.size());
    Entry e;
    e.id = id;
    e.box = box;
    e.order = order;
    e.live = !box.empty();
    e.usesBlock = e.live && usesBlock;
    long long x0, y0, x1, y1;
    if (e.live && place && cellRange(box, x0, y0, x1, y1)) {
        if (spansTooManyCells(x0, y0, x1, y1)) {
            e.big = true;
            mBig.push_back(index);
        } else {
            for (long long x = x0; x <= x1; ++x)
                for (long long y = y0; y <= y1; ++y)
                    mCells[key(x, y)].push_back(index);
        }
    }
    if (e.live) {
        ++mLive;
        if (e.usesBlock)
            ++mBlockRefs;
    }
    mEntries.push_back(e);
    mBySlot.set(id.slot(), index);
}

void SpatialIndex::remove(ObjectSlot* slot)
{
    const std::uint32_t* found = mBySlot.find(slot);
    if (!found)
        return;
    Entry& e = mEntries[*found];
    if (!e.live)
        return;
    e.live = false;
    --mLive;
    if (e.usesBlock) {
        e.usesBlock = false;
        --mBlockRefs;
    }
}

void SpatialIndex::clear()
{
    mEntries.clear();
    mBySlot.clear();
    mGridX = mGridY = 0;
    mGridWidth = mGridHeight = 0;
    mBuiltStart.clear();
    mBuiltEntries.clear();
    mCells.clear();
    mBig.clear();
    mDirty.clear();
    mLive = 0;
    mBlockRefs = 0;
    mBlockChanged = false;
    mNextOrder = 0;
}

void SpatialIndex::rebuild()
{
    clear();
    mValid = true;
    if (!mDb)
        return;
    // The entries are made first and placed in the grid once the drawing's
    // box gives the size of its cells.
    const std::vector<ZcDbObjectId> ids = modelSpaceIds(mDb);
    const std::size_t n = ids.size();
    mEntries.reserve(n);
    mBySlot.reserve(n);
    Box2 all;
    for (const ZcDbObjectId& id : ids) {
        Opened<ZcDbEntity> e(id, ZcDb::kForRead);
        Shape s;
        const bool shaped = e && shapeOf(*e, s);
        if (shaped)
            all.add(s.box);
        insert(id, shaped ? s.box : Box2(), ++mNextOrder,
               shaped && ZcDbBlockReference::cast(e.get()) != nullptr, false);
    }
    // About four entities per cell when they are spread evenly.
    if (!all.empty() && n > 0) {
        double w = std::max(all.maxx - all.minx, 1e-9), h = std::max(all.maxy - all.miny, 1e-9);
        mCell = std::sqrt(w * h * 4.0 / double(n));
        mCell = std::max({mCell, w / 65536.0, h / 65536.0, 1e-9});
    }
    placeBuilt(all);
    mBuiltCount = std::max<std::size_t>(mLive, 1);
    mStamp.assign(mEntries.size(), 0);
}

void SpatialIndex::refresh()
{
    if (mValid && mBlockChanged && mBlockRefs > 0)
        mValid = false;
    mBlockChanged = false;
    if (!mValid || mEntries.size() > 2 * mLive + 1024 || mLive > 4 * mBuiltCount + 1024) {
        rebuild();
        return;
    }
    if (mDirty.empty())
        return;
    ZcDbObjectId ms = mDb->modelSpaceId(), ps = mDb->paperSpaceId();
    std::vector<std::pair<ObjectSlot*, std::uint64_t>> dirty(mDirty.begin(), mDirty.end());
    mDirty.clear();
    std::sort(dirty.begin(), dirty.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    for (auto& [slot, order] : dirty) {
        ZcDbObjectId id(slot);
        // Erased entities are read too: where they were matters.
        Opened<ZcDbEntity> e(id, ZcDb::kForRead, true);
        if (e && e->ownerId() != ms) {
            // An entity of a block definition (or a vertex of one): the
            // outline of the block's references may have changed.
            if (e->ownerId() != ps)
                mBlockChanged = true;
            continue;
        }
        std::uint64_t keep = order;
        if (const std::uint32_t* found = mBySlot.find(slot)) {
            if (keep == 0)
                keep = mEntries[*found].order;
            remove(slot);
        }
        if (!e || id.isErased())
            continue;
        if (keep == 0) {
            // An entity of model space that the index never numbered: only
            // a new build knows its place.
            mValid = false;
            break;
        }
        Shape s;
        insert(id, shapeOf(*e, s) ? s.box : Box2(), keep,
               ZcDbBlockReference::cast(e.get()) != nullptr);
    }
    if (!mValid || (mBlockChanged && mBlockRefs > 0)) {
        rebuild();
        return;
    }
    mBlockChanged = false;
    mStamp.resize(mEntries.size(), 0);
}

void SpatialIndex::query(const Box2& q, std::vector<ZcDbObjectId>& out)
{
    out.clear();
    refresh();
    if (q.empty())
        return;
    std::vector<std::uint32_t> hits;
    long long x0, y0, x1, y1;
    cellRange(q, x0, y0, x1, y1);
    double cells = double(x1 - x0 + 1) * double(y1 - y0 + 1);
    if (cells > double(mEntries.size()) / 4.0 + 16.0) {
        // A large area: looking at every entry is cheaper than every cell.
        for (std::uint32_t i = 0; i < mEntries.size(); ++i)
            if (mEntries[i].live && mEntries[i].box.intersects(q))
                hits.push_back(i);
    } else {
        if (++mStampNow == 0) {
            std::fill(mStamp.begin(), mStamp.end(), 0);
            mStampNow = 1;
        }
        auto visit = [&](std::uint32_t i) {
            if (mStamp[i] == mStampNow)
                return;
            mStamp[i] = mStampNow;
            if (mEntries[i].live && mEntries[i].box.intersects(q))
                hits.push_back(i);
        };
        for (long long x = x0; x <= x1; ++x)
            for (long long y = y0; y <= y1; ++y)
                forEachInCell(x, y, visit);
        for (std::uint32_t i : mBig)
            visit(i);
    }
    std::sort(hits.begin(), hits.end(), [this](std::uint32_t a, std::uint32_t b) {
        return mEntries[a].order < mEntries[b].order;
    });
    out.reserve(hits.size());
    for (std::uint32_t i : hits)
        out.push_back(mEntries[i].id);
}

std::size_t SpatialIndex::size()
{
    refresh();
    return mLive;
}

void SpatialIndex::note(const ZcDbEntity& entity)
{
    ZcDbObjectId id = entity.objectId();
    const ZcDbObjectId owner = entity.ownerId();
    if (owner != mDb->modelSpaceId() && !owner.isNull()) {
        if (ZcDb2dVertex::cast(&entity) || ZcDb3dPolylineVertex::cast(&entity) ||
            ZcDbAttribute::cast(&entity)) {
            // A vertex or attribute changes its owner's outline.
            id = owner;
        } else {
            // An entity of a block definition: the outline of the block's
            // references may have changed. Noted as that at once, not kept
            // entity by entity: a report block takes millions.
            if (owner != mDb->paperSpaceId())
                mBlockChanged = true;
            return;
        }
    }
    if (id.isNull())
        return;
    mDirty.try_emplace(id.slot(), 0);
    limitDirty();
}

void SpatialIndex::limitDirty()
{
    // Past half the index's size, reading the changes again costs about
    // what building anew does, and keeping them costs more than the index:
    // the index is let go until the next query builds it.
    if (mDirty.size() > std::max<std::size_t>(4096, mEntries.size() / 2))
        letGo();
}

void SpatialIndex::letGo() noexcept
{
    clear();
    std::vector<Entry>().swap(mEntries);
    mBySlot.release();
    std::vector<std::uint32_t>().swap(mBuiltStart);
    std::vector<std::uint32_t>().swap(mBuiltEntries);
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>>().swap(mCells);
    std::vector<std::uint32_t>().swap(mStamp);
    std::unordered_map<ObjectSlot*, std::uint64_t>().swap(mDirty);
    mValid = false;
}

// A change the index has no memory to note lets it go: the database's change
// itself has happened (an entity appended is the drawing's), and the next
// query builds the index anew.
void SpatialIndex::entityAppended(ZcDbDatabase&, const ZcDbEntity& entity)
{
    if (!mValid)
        return;
    try {
        if (entity.ownerId() == mDb->modelSpaceId()) {
            mDirty[entity.objectId().slot()] = ++mNextOrder;
            limitDirty();
        } else {
            note(entity);
        }
    } catch (const std::bad_alloc&) {
        letGo();
    }
}

void SpatialIndex::entityModified(ZcDbDatabase&, const ZcDbEntity& entity)
{
    if (!mValid)
        return;
    try {
        note(entity);
    } catch (const std::bad_alloc&) {
        letGo();
    }
}

void SpatialIndex::entityErased(ZcDbDatabase&, const ZcDbEntity& entity, bool)
{
    if (!mValid)
        return;
    try {
        note(entity);
    } catch (const std::bad_alloc&) {
        letGo();
    }
}

void SpatialIndex::blockModified(ZcDbDatabase&, const ZcDbBlockTableRecord&)
{
    mBlockChanged = true;
}

void SpatialIndex::databaseReset(ZcDbDatabase&)
{
    mValid = false;
}

void SpatialIndex::databaseDestroyed(ZcDbDatabase&)
{
    mValid = false;
    mDb = nullptr;
    clear();
}

} // namespace host

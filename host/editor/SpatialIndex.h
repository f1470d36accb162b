// SpatialIndex.h - a grid of the outline boxes of a drawing's model-space
// entities, so that a window or crossing selection of a small area looks at
// the entities near it instead of the whole drawing.
//
// The index hears the database's changes (HostDbObserver.h) and only notes
// which entities changed; it reads them again at the next query, when
// nothing is open for write any more. Candidates it returns are whole
// entities whose box meets the query box, in model-space order; the caller
// still tests each one exactly.
//
// Model-space order is kept as a number per entity: its place in model space
// when the index was built, then one more for each entity appended. An
// erased entity keeps its number, so that unerasing it (or undoing its
// erasure) puts it back in its place. When the index meets a change it
// cannot place (an entity of model space it never numbered, a block whose
// references it holds changed), it builds itself again at the next query.
#ifndef HOST_EDITOR_SPATIALINDEX_H
#define HOST_EDITOR_SPATIALINDEX_H

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "HostDbObserver.h"
#include "host_drawing/EntityShape.h"

namespace host {

class SpatialIndex : public DbObserver {
public:
    explicit SpatialIndex(ZcDbDatabase* db);
    ~SpatialIndex() override;
    SpatialIndex(const SpatialIndex&) = delete;
    SpatialIndex& operator=(const SpatialIndex&) = delete;

    // Candidates whose box meets q, in model-space order.
    void query(const Box2& q, std::vector<ZcDbObjectId>& out);
    // Number of live entries (after bringing the index up to date).
    std::size_t size();

    void entityAppended(ZcDbDatabase& db, const ZcDbEntity& entity) override;
    void entityModified(ZcDbDatabase& db, const ZcDbEntity& entity) override;
    void entityErased(ZcDbDatabase& db, const ZcDbEntity& entity, bool erased) override;
    void blockModified(ZcDbDatabase& db, const ZcDbBlockTableRecord& block) override;
    void databaseReset(ZcDbDatabase& db) override;
    void databaseDestroyed(ZcDbDatabase& db) override;

private:
    struct Entry {
        ZcDbObjectId id;
        Box2 box;
        std::uint64_t order = 0;
        bool live = false; // in the grid (not erased, has an outline)
        bool big = false;
        bool usesBlock = false; // a block reference: its box follows its block
    };
    void note(const ZcDbEntity& entity);
    // Gives up the changes noted (the index is built anew at the next
    // query) once they outnumber the entries.
    void limitDirty();
    // Drops everything: the next query builds the index anew. Takes no
    // memory.
    void letGo() noexcept;
    void refresh();
    void clear();
    void rebuild();
    // Adds an entry; without an outline (an empty box) it only keeps the
    // entity's order. A build leaves the entry out of the cells (place
    // false) until its entries give the size of the cells (placeBuilt).
    void insert(const ZcDbObjectId& id, const Box2& box, std::uint64_t order, bool usesBlock,
                bool place = true);
    // Takes the entity out of the grid; its entry keeps its order.
    void remove(ObjectSlot* slot);
    bool cellRange(const Box2& b, long long& x0, long long& y0, long long& x1, long long& y1) const;
    static std::uint64_t key(long long x, long long y);

    // Entity -> its latest entry: open addressing on the slot's address,
    // so that a build over millions of entities makes no node for each.
    // Entries are never taken out, only replaced.
    class SlotMap {
    public:
        const std::uint32_t* find(const ObjectSlot* slot) const;
        void set(ObjectSlot* slot, std::uint32_t entry);
        void reserve(std::size_t n);
        void clear();
        void release();

    private:
        struct Cell {
            ObjectSlot* slot = nullptr;
            std::uint32_t entry = 0;
        };
        std::size_t home(const ObjectSlot* slot) const;
        std::vector<Cell> mCells;
        std::size_t mUsed = 0;
    };
    // The entries of the cells in the grid the last build made, over the
    // box of all its entries, as one array by cell (a build of millions of
    // entities allocates a few arrays rather than a list for each cell);
    // entities placed since go to mCells.
    void placeBuilt(const Box2& all);
    template <class F> void forEachInCell(long long x, long long y, F&& f) const;

    ZcDbDatabase* mDb;
    bool mValid = false;
    double mCell = 1.0;
    std::size_t mBuiltCount = 0;
    std::size_t mLive = 0;
    std::size_t mBlockRefs = 0; // live entries that are block references
    bool mBlockChanged = false; // a block definition changed since the last refresh
    std::uint64_t mNextOrder = 0;
    std::vector<Entry> mEntries;
    SlotMap mBySlot;                  // the latest entry of each entity
    long long mGridX = 0, mGridY = 0; // the build's first cell
    std::size_t mGridWidth = 0, mGridHeight = 0;
    // mBuiltEntries of cell (x, y): [start[i], start[i+1]) for
    // i = (x - mGridX) * mGridHeight + (y - mGridY).
    std::vector<std::uint32_t> mBuiltStart;
    std::vector<std::uint32_t> mBuiltEntries;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> mCells;
    std::vector<std::uint32_t> mBig;
    std::unordered_map<ObjectSlot*, std::uint64_t> mDirty; // slot -> order (0: keep the old order)
    std::vector<std::uint32_t> mStamp;
    std::uint32_t mStampNow = 0;
};

} // namespace host

#endif // HOST_EDITOR_SPATIALINDEX_H

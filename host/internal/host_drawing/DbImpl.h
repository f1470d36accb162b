// DbImpl.h - the database's private state: object slots, the handle table,
// header variables and the undo list.
//
// An object id is a pointer to a slot; slots live in chunks (SlotStore) so
// that their addresses never move, and they are never freed while the database lives,
// which is what keeps ids valid after erase, undo or even deletion of the
// object. The handle table maps handles to slots in constant time whatever
// the drawing's size (HandleTable below).
#ifndef HOST_DRAWING_DBIMPL_H
#define HOST_DRAWING_DBIMPL_H

#include <algorithm>
#include <cwchar>
#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "HostBytePatch.h"
#include "HostFunctionRef.h"
#include "ZcDb.h"
#include "host_base/FileReplacement.h"
#include "host_base/PageBlocks.h"

namespace host {

class DbObserver;

struct ObjectSlot {
    std::uint64_t handle = 0;
    ZcDbDatabase* db = nullptr;
    ZcDbObject* obj = nullptr; // null for a reserved handle or an object undone away
    bool erased = false;
    bool undoneCreation = false; // erased by undoing its creation: never saved
    // Renewed from one process-wide counter whenever the object may change
    // (ZcDbObject::hostRevision); 47 bits keep the slot at 32 bytes and
    // outlast any session.
    std::uint64_t revision : 47 = 0;
    // The open undo group holds a record of the object (its creation, or
    // its state before the group's first write open); cleared when the
    // group ends. What makes recording one test per write open, not a scan
    // of the group.
    std::uint64_t inOpenGroup : 1 = 0;
};
static_assert(sizeof(ObjectSlot) == 32, "a slot per object: keep it small");

// The next value of the process-wide revision counter: never 0, never repeated.
std::uint64_t nextRevision();

// The database's slots, in the order they were made: in chunks of a fixed
// number of slots that are never moved or freed while the store lives, so
// that a slot's address is an id. A drawing of millions of objects takes a
// chunk per few thousand of them (64 KB each), not an allocation per few
// dozen. The chunks are pages of their own (host_base/PageBlocks.h): the
// slots of a command's objects outlive the objects when the command is
// taken back, and would otherwise split the memory those gave back.
class SlotStore {
public:
    static constexpr std::size_t kChunk = 2048;
    SlotStore() = default;
    SlotStore(const SlotStore&) = delete;
    SlotStore& operator=(const SlotStore&) = delete;
    ~SlotStore()
    {
        for (ObjectSlot* chunk : mChunks)
            hostmem::freePageBlock(chunk, kChunkBytes);
    }
    ObjectSlot& operator[](std::size_t i) { return mChunks[i / kChunk][i % kChunk]; }
    const ObjectSlot& operator[](std::size_t i) const { return mChunks[i / kChunk][i % kChunk]; }
    std::size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    ObjectSlot& back() { return (*this)[mSize - 1]; }
    // A new slot, as ObjectSlot() makes it, at the end.
    ObjectSlot& emplace_back()
    {
        if (mSize == mChunks.size() * kChunk) {
            // Room first, so that the chunk cannot be lost below; grown by
            // half, not by one, or the list's copies would be strewn over
            // the memory the objects take.
            if (mChunks.size() == mChunks.capacity())
                mChunks.reserve(mChunks.size() + mChunks.size() / 2 + 8);
            auto* chunk = static_cast<ObjectSlot*>(hostmem::allocPageBlock(kChunkBytes));
            for (std::size_t i = 0; i < kChunk; ++i)
                new (chunk + i) ObjectSlot();
            mChunks.push_back(chunk);
        }
        return (*this)[mSize++];
    }
    void swap(SlotStore& o) noexcept
    {
        mChunks.swap(o.mChunks);
        std::swap(mSize, o.mSize);
    }
    friend void swap(SlotStore& a, SlotStore& b) noexcept { a.swap(b); }

    template <class Store, class Slot> class Iterator {
    public:
        Iterator(Store* store, std::size_t i) : mStore(store), mI(i) {}
        Slot& operator*() const { return (*mStore)[mI]; }
        Slot* operator->() const { return &(*mStore)[mI]; }
        Iterator& operator++()
        {
            ++mI;
            return *this;
        }
        bool operator==(const Iterator& o) const { return mI == o.mI; }
        bool operator!=(const Iterator& o) const { return mI != o.mI; }

    private:
        Store* mStore;
        std::size_t mI;
    };
    using iterator = Iterator<SlotStore, ObjectSlot>;
    using const_iterator = Iterator<const SlotStore, const ObjectSlot>;
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, mSize}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, mSize}; }

private:
    static_assert(std::is_trivially_destructible_v<ObjectSlot>, "chunks are let go as pages");
    static constexpr std::size_t kChunkBytes = kChunk * sizeof(ObjectSlot);
    std::vector<ObjectSlot*, hostmem::PageAllocator<ObjectSlot*>> mChunks;
    std::size_t mSize = 0;
};

// Handle -> slot. A table entry holds the slot's place in the database's
// store of slots (plus one; 0 is empty), four bytes rather than a pointer's
// eight: a drawing of a million surveyed points has millions of objects.
//
// Handles mostly come in runs: the database hands out the next handle from
// its seed, and a drawing read from a file numbers its objects closely.
// Those live in one array indexed by the handle's distance from the run's
// first, so that consecutive handles share cache lines and growth copies
// the array in order. The array takes a handle only while it stays at
// least a quarter full; the others go to an open-addressing hash (linear
// probing, load at most 3/4). When most handles sit in the hash (a read
// drawing numbered sparsely) and a handle falls beyond the run, the run's
// handles move to the hash and a new run starts there: the objects made
// after reading such a drawing are numbered from above its largest handle.
// A handle is never removed: handles are never reused.
class HandleTable {
public:
    using Slots = SlotStore;
    ObjectSlot* find(std::uint64_t h, const Slots& slots) const;
    // The slot at place index of slots; its handle must not be held yet.
    void insert(std::uint32_t index, const Slots& slots);
    // Said of an empty table that about `objects` objects of handles up to
    // top are coming (a drawing being read): when they are dense enough
    // for the run, the run covers them from the start, so that they are
    // placed by index in whatever order they come.
    void expect(std::uint64_t top, std::size_t objects);
    std::size_t size() const { return mRunCount + mHashed; }
    std::size_t memoryBytes() const
    {
        return (mRun.capacity() + mBuckets.size()) * sizeof(std::uint32_t);
    }

private:
    bool joinRun(std::uint64_t h, std::uint32_t entry);
    void hashInsert(std::uint64_t h, std::uint32_t entry, const Slots& slots);
    void grow(const Slots& slots);

    // Page blocks (host_base/PageBlocks.h): the table grows with every
    // object a command makes, and outlives them when it is taken back.
    using Entries = std::vector<std::uint32_t, hostmem::PageAllocator<std::uint32_t>>;
    std::uint64_t mRunFirst = 0;
    Entries mRun; // mRun[h - mRunFirst]
    std::size_t mRunCount = 0;
    Entries mBuckets;
    std::size_t mHashed = 0;
    // The highest handle held: a new object's handle comes from the seed,
    // above every handle held, and its look-up ends here.
    std::uint64_t mTop = 0;
};

// Extended data kept compactly: one byte string per object, items as
// (int16 code)(payload): strings as uint16 length + UTF-8, reals 8 bytes,
// points 24, int16 2, int32 4, binary uint16 length + bytes. Applications
// start with their 1001 item.
//
// Reactors and kept groups are rare, so they live in a block of their own
// that exists only when one of them is set: a survey point with extended
// data then costs one small allocation here, not three vectors' worth.
// Extended data bytes, shared: the objects whose data are the same bytes
// (the faces of a model, its TIN lines, the contours of one level, each
// carrying one tag) hold one block, counted by its holders and found
// through a table of the blocks alive, so that a tag costs a pointer per
// object rather than an allocation of its own. A block never changes; new
// data are another block.
//
// Data that no other object can hold (a tag carrying its object's own
// number) are kept out of the table: looking them up and entering them
// would cost a cache miss and a table entry per object and never find a
// match. Copies of such an object still share its block.
class XdataBytes {
public:
    enum class Sharing { kShared, kOwn };
    XdataBytes() = default;
    explicit XdataBytes(std::string_view bytes, Sharing sharing = Sharing::kShared);
    XdataBytes(const XdataBytes& o) : mBlock(o.mBlock) { hold(); }
    XdataBytes(XdataBytes&& o) noexcept : mBlock(o.mBlock) { o.mBlock = nullptr; }
    XdataBytes& operator=(const XdataBytes& o)
    {
        XdataBytes copy(o);
        std::swap(mBlock, copy.mBlock);
        return *this;
    }
    XdataBytes& operator=(XdataBytes&& o) noexcept
    {
        std::swap(mBlock, o.mBlock);
        return *this;
    }
    ~XdataBytes() { drop(); }
    std::string_view view() const;
    operator std::string_view() const { return view(); }
    bool empty() const { return mBlock == nullptr; }
    // Data written where they will stay: allocate gives room for exactly
    // size bytes (what was held is let go), the caller fills it, and
    // publish shares the block or keeps it, as the constructor would have.
    // Until published the block is this holder's alone; dropping it then
    // frees it.
    char* allocate(std::size_t size);
    void publish(Sharing sharing);

    struct Block;

private:
    void hold();
    void drop();
    Block* mBlock = nullptr;
};

// Gives the chunks of the pools of extended data and of their holders
// whose records are all free back to the system (CellPool.h).
void giveBackFreeRecordChunks() noexcept;

struct ObjectData {
    using Group = ZcDbProxyEntity::Group;
    XdataBytes xdata;

    // Every tagged object has one: they come from a pool of their size
    // (CellPool.h) rather than one allocation each.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    ObjectData() = default;
    ObjectData(const ObjectData& o)
        : xdata(o.xdata), mMore(o.mMore ? std::make_unique<More>(*o.mMore) : nullptr)
    {
    }
    ObjectData& operator=(const ObjectData& o)
    {
        if (this != &o) {
            xdata = o.xdata;
            mMore = o.mMore ? std::make_unique<More>(*o.mMore) : nullptr;
        }
        return *this;
    }

    // Persistent reactors (owners that refer back, such as groups).
    const std::vector<ZcDbObjectId>& reactors() const { return mMore ? mMore->reactors : noIds(); }
    std::vector<ZcDbObjectId>& reactorsRef() { return more().reactors; }
    // Groups of a known object that the host does not interpret, read from
    // a foreign file and written back in their sections (see keptGroups in
    // the DXF code); negative codes are the host's own notes (pending names).
    const std::vector<Group>& extra() const { return mMore ? mMore->extra : noGroups(); }
    std::vector<Group>& extraRef() { return more().extra; }
    bool empty() const { return xdata.empty() && reactors().empty() && extra().empty(); }
    // Gives back the block of reactors and kept groups once both are empty
    // again (an entity copied between drawings carries its layer's name
    // there only until it is appended).
    void trim()
    {
        if (mMore && mMore->reactors.empty() && mMore->extra.empty())
            mMore.reset();
    }

private:
    struct More {
        std::vector<ZcDbObjectId> reactors;
        std::vector<Group> extra;
    };
    More& more()
    {
        if (!mMore)
            mMore = std::make_unique<More>();
        return *mMore;
    }
    static const std::vector<ZcDbObjectId>& noIds()
    {
        static const std::vector<ZcDbObjectId> none;
        return none;
    }
    static const std::vector<Group>& noGroups()
    {
        static const std::vector<Group> none;
        return none;
    }
    std::unique_ptr<More> mMore;
};

// Whether the numbers of a group (a real, the three of a point) are finite;
// a group of another kind is. A number that is not finite has no text in a
// file: extended data and records refuse it (eInvalidInput).
bool finiteGroup(const resbuf& rb);

// Xdata blob <-> resbuf chains.
resbuf* xdataToChain(std::string_view blob, const wchar_t* app);
Zcad::ErrorStatus mergeXdata(std::string& blob, const resbuf* chain, ZcDbDatabase* db);
// The data of one application given to an object that has none, written
// straight into their block: false when the chain is not of the plain kind
// this serves (the caller then merges as above, which gives every result
// the same); else es is the result and out the data, empty for a chain of
// the name alone.
bool firstXdataOfOneApp(const resbuf* chain, ZcDbDatabase* db, XdataBytes::Sharing sharing,
                        XdataBytes& out, Zcad::ErrorStatus& es);
std::vector<std::wstring> xdataApps(std::string_view blob);
// Whether every application's data opens and closes its lists in pairs: each
// 1002 group holds "{" or "}", and every "}" closes a "{" of the same
// application before the data of the next begins.
bool xdataListsBalanced(std::string_view blob);
// Mends the lists of blob as other programs read them: a "}" that closes
// nothing goes, a list still open at the end of its application's data is
// closed there, and a 1002 group holding another text keeps it as a 1000
// string. What was found, for each application mended.
struct XdataListFaults {
    std::string app;    // UTF-8
    int unopened = 0;   // "}" without its "{"
    int unclosed = 0;   // "{" without its "}"
    int notMarkers = 0; // 1002 groups of another text
};
std::vector<XdataListFaults> balanceXdataLists(std::string& blob);
// Whether every application of the blob is registered in d.
struct DatabaseImpl;
bool xdataAppsRegistered(std::string_view blob, const DatabaseImpl& d);
// Visits the items in order: the code and the stored value (UTF-8 text or
// binary bytes; for numbers their in-memory bytes: double, 3 doubles,
// int16, int32).
void forEachXdataItem(std::string_view blob,
                      const std::function<void(int code, std::string_view value)>& f);
// The same for the items of one application (every one for null or "*"),
// each from its 1001 item, until f returns false; false when the blob holds
// no item of the application. Names are compared ignoring case without
// decoding them into a string.
bool visitXdata(std::string_view blob, const wchar_t* app,
                host::FunctionRef<bool(int code, std::string_view value)> f);
// The blob with the handle of each 1005 item that holds one replaced by
// f's answer, in the host's spelling, into out; false, out untouched, when
// that changes nothing.
bool rewriteXdataHandles(std::string_view blob, FunctionRef<std::uint64_t(std::uint64_t)> f,
                         std::string& out);
// The blob with its items that the drawing format ties to the entity's
// geometry carried by m as the format says: a world position (1011) moved,
// turned and scaled, a displacement (1012) turned and scaled, a direction
// (1013) turned, a distance (1041) and a scale factor (1042) scaled. Into
// out; false, out untouched, when the blob holds none of them.
bool transformXdataItems(std::string_view blob, const ZcGeMatrix3d& m, std::string& out);
// One item appended as a file gives it (the DXF reader's path: no resbuf,
// no registration check). The code decides how the value is stored.
void xdataPutString(std::string& blob, int code, std::string_view utf8);
void xdataPutReal(std::string& blob, int code, double v);
void xdataPutPoint(std::string& blob, int code, const double p[3]);
void xdataPutInt(std::string& blob, int code, long long v);
void xdataPutBinary(std::string& blob, int code, std::string_view bytes);

// Visits the groups of a compact block (groupPut, ZcDbCore.h) in order,
// each as a resbuf whose text or bytes live until the next group.
void forEachGroup(std::string_view blob, const std::function<void(const resbuf&)>& f);

struct HeaderVars {
    ZcDbObjectId clayer, textstyle, celtype, dimstyle;
    ZcCmColor cecolor;
    double textsize = 2.5, ltscale = 1.0, pdsize = 0.0;
    std::int16_t insunits = 6, pdmode = 0, luprec = 4;
    ZcGePoint3d insbase, extmin{1e20, 1e20, 1e20}, extmax{-1e20, -1e20, -1e20};
    ZcGePoint2d limmin{0, 0}, limmax{420, 297};
    ZcGePoint3d ucsorg;
    ZcGeVector3d ucsxdir{1, 0, 0}, ucsydir{0, 1, 0};
    bool tilemode = true;
    // Header variables of a foreign file the host does not interpret:
    // name -> groups as read, written back in order.
    std::vector<std::pair<std::string, std::vector<ZcDbProxyEntity::Group>>> foreign;
};

// One object's record in an undo group, in 16 bytes: a command that makes
// millions of entities keeps a record of each until the drawing closes.
//
// A record holds the object's state on the other side of its group: while
// the group is done, the state before it; while the group is undone (on the
// redo list), the state after it. Undoing and redoing are therefore one
// operation, an exchange of the live object with the record's (Undo.cpp).
class UndoRecord {
public:
    enum Kind { Created, Modified };
    UndoRecord(Kind kind, ObjectSlot* slot, std::unique_ptr<ZcDbObject> other, bool otherErased)
        : other(std::move(other)), mSlot(reinterpret_cast<std::uintptr_t>(slot) |
                                         (kind == Modified ? 1u : 0u) | (otherErased ? 2u : 0u))
    {
    }
    Kind kind() const { return mSlot & 1u ? Modified : Created; }
    ObjectSlot* slot() const { return reinterpret_cast<ObjectSlot*>(mSlot & ~std::uintptr_t(3)); }
    // Whether the object is erased on the other side of the group.
    bool otherErased() const { return (mSlot & 2u) != 0; }
    void setOtherErased(bool erased) { mSlot = (mSlot & ~std::uintptr_t(2)) | (erased ? 2u : 0u); }

    // Modified: the object's state on the other side of the group. Created:
    // null (the object is there on one side, undone away on the other).
    std::unique_ptr<ZcDbObject> other;

private:
    // The slot's address (slots are 8-byte aligned) with the kind and the
    // erased flag of the other side in its two lowest bits.
    std::uintptr_t mSlot;
};
static_assert(alignof(ObjectSlot) >= 4, "the record keeps two flags in the slot's address");

// The records of one group in the order they were made, in chunks that
// double from 16 records to 4096 (64 KB): a group of millions grows without
// copying them and with an allocation per few thousand, while a command that
// changes one object keeps a small chunk in the undo list.
class UndoRecords {
public:
    template <class... Args> UndoRecord& emplace_back(Args&&... args)
    {
        reserve(1);
        return mChunks.back().emplace_back(std::forward<Args>(args)...);
    }
    bool empty() const { return mChunks.empty(); }
    // Room for n more records, so that adding them takes no memory.
    void reserve(std::size_t n)
    {
        if (!mChunks.empty() && mChunks.back().capacity() - mChunks.back().size() >= n)
            return;
        const std::size_t size =
            std::max(n, mChunks.empty() ? kFirst : std::min(2 * mChunks.back().capacity(), kMost));
        mChunks.emplace_back().reserve(size);
    }
    // f for each record, first to last.
    template <class F> void forEach(F&& f) const
    {
        for (const std::vector<UndoRecord>& chunk : mChunks)
            for (const UndoRecord& r : chunk)
                f(r);
    }
    template <class F> void forEach(F&& f)
    {
        for (std::vector<UndoRecord>& chunk : mChunks)
            for (UndoRecord& r : chunk)
                f(r);
    }
    // Takes out the records for which drop is true, keeping the order of
    // the others; takes no memory.
    template <class P> void removeIf(P&& drop) noexcept
    {
        std::size_t chunk = 0, at = 0; // where the next record kept goes
        for (std::vector<UndoRecord>& from : mChunks)
            for (UndoRecord& r : from) {
                if (drop(static_cast<const UndoRecord&>(r)))
                    continue;
                UndoRecord& to = mChunks[chunk][at];
                if (&to != &r)
                    to = std::move(r);
                if (++at == mChunks[chunk].size()) {
                    ++chunk;
                    at = 0;
                }
            }
        // The places left behind hold records moved away or dropped.
        if (chunk < mChunks.size()) {
            mChunks[chunk].erase(mChunks[chunk].begin() + static_cast<std::ptrdiff_t>(at),
                                 mChunks[chunk].end());
            mChunks.erase(mChunks.begin() + static_cast<std::ptrdiff_t>(chunk) + (at > 0 ? 1 : 0),
                          mChunks.end());
        }
    }
    // f for each record, last to first.
    template <class F> void forEachBackward(F&& f)
    {
        for (auto c = mChunks.rbegin(); c != mChunks.rend(); ++c)
            for (auto r = c->rbegin(); r != c->rend(); ++r)
                f(*r);
    }

private:
    static constexpr std::size_t kFirst = 16, kMost = 4096;
    std::vector<std::vector<UndoRecord>> mChunks;
};

// A module's memory beside the drawing, recorded in a group: its state on
// the other side of the group, as the module's capture made it.
struct MemoryRecord {
    ZcDbUndoMemory* memory;
    std::shared_ptr<void> other;
};

// A record of a long xrecord whose state on the other side of the group is
// kept as its differences from the live data (the record's object holds
// everything else, its groups emptied): rewriting a list that grew by a
// few values keeps those, not the whole list again. Made when the group
// closes, and made again at each exchange.
struct XrecordPatch {
    UndoRecord* record;
    BytePatch patch;
};

struct UndoGroup {
    UndoRecords records;
    std::vector<XrecordPatch> patches;
    std::vector<MemoryRecord> memory;
    // The header variables on the other side of the group, when the group
    // changed them.
    std::unique_ptr<HeaderVars> header;
    // The step the group belongs to: the groups one command (or one change
    // made outside commands, or the user's UNDO BEgin group) records share
    // it, also when marks are set between them. 0 for the groups of a save
    // and for those that only hold marks.
    std::uint64_t step = 0;
    // The marks set after the group: each UNDO Back goes back to one. A
    // group that holds nothing but marks (after a save's group, which a redo
    // may drop, or before anything was recorded) stays where it was set:
    // the marks stand for the drawing as it was there.
    int marks = 0;
    // Recorded while the drawing was saved (the modules' stores): taken back
    // with the step before it and done again after it.
    bool saving = false;
    // A save's group recorded while steps waited to be redone: the drawing
    // it changed is not the one those steps go back onto, so it is dropped
    // before one of them is redone, and when it is undone.
    bool beforeRedo = false;
    bool empty() const { return records.empty() && memory.empty() && !header; }
};

struct DatabaseImpl {
    explicit DatabaseImpl(ZcDbDatabase* self) : self(self) { setAlive(this, true); }
    ~DatabaseImpl();
    // Enters or takes out a database of the list of those alive (the
    // modules' memory is withdrawn from all of them, forgetMemory).
    static void setAlive(DatabaseImpl* d, bool alive);

    ZcDbDatabase* self;
    SlotStore slots;
    HandleTable handles;
    std::uint64_t seed = 1;

    ZcDbObjectId blockTable, layerTable, linetypeTable, textStyleTable, regAppTable, viewTable,
        viewportTable, dimStyleTable, ucsTable, nod, groupDict, modelSpace, paperSpace;
    ZcDbObjectId byLayer, byBlock, continuous, layerZero;
    HeaderVars header;
    std::wstring fileName;
    // The file as this database last read or wrote it (the native path and
    // its stamp), so that a save can tell that someone changed it since.
    std::string diskPath;
    hostplatform::FileStamp diskStamp;
    std::wstring lastError;
    std::vector<std::wstring> lastRepairs; // of the last read (lastReadRepairs)
    // Each dimension's definition (points, text, overrides) when its
    // geometry block was last made or read: the block is rebuilt on save
    // only when the definition has changed since (DimensionBlocks.cpp).
    std::unordered_map<const ObjectSlot*, std::string> dimensionState;
    // CLASSES section of a foreign file and other sections we keep verbatim.
    std::vector<ZcDbProxyEntity::Group> classesSection;
    std::vector<std::pair<std::string, std::vector<ZcDbProxyEntity::Group>>> unknownSections;

    // Indexes of the symbol tables' names (lookupRecord): per table, the
    // live records by the hash of their names, those of one hash chained in
    // table order. Built for a generation; records added to the table since
    // (its first `records` are indexed) are indexed as they are looked for,
    // so that a table that grows by a record at a time, a layer for each
    // code of an import, never has its index built again.
    struct NameIndex {
        static constexpr std::uint32_t kEnd = 0xFFFFFFFFu;
        struct Entry {
            ObjectSlot* slot;
            std::uint32_t next; // the next of the same hash, or kEnd
        };
        struct Chain {
            std::uint32_t first, last;
        };
        std::uint64_t generation = 0;
        std::size_t records = 0;
        std::vector<Entry> entries;
        std::unordered_map<std::size_t, Chain> byHash;
        void add(std::size_t hash, ObjectSlot* slot);
    };
    mutable std::unordered_map<const ZcDbSymbolTable*, NameIndex> nameIndexes;
    // The index looked in last, while the generation is the one it was
    // found at (the indexes are dropped only together with a new
    // generation): an entity appended and put on its layer looks in the
    // layer table again and again.
    mutable const ZcDbSymbolTable* lastIndexTable = nullptr;
    mutable NameIndex* lastIndex = nullptr;
    mutable std::uint64_t lastIndexGeneration = 0;
    mutable ObjectSlot* zeroLayer = nullptr;
    mutable std::uint64_t zeroLayerGeneration = 0;
    std::uint64_t symbolGeneration = 1;
    // The application an appended entity's data named last, found
    // registered at that generation (xdataAppsRegistered).
    mutable std::string lastRegisteredApp;
    mutable std::uint64_t lastRegisteredGeneration = 0;

    // Undo. The groups done, oldest first, and the groups undone that REDO
    // can do again, the next one last.
    std::deque<UndoGroup> undo;
    std::vector<UndoGroup> redo;
    bool groupOpen = false;
    bool undoDisabled = false;
    bool undoing = false;
    // The running step (beginUndoStep): its number, and the memory it
    // records in each group it begins.
    bool stepOpen = false;
    std::uint64_t lastStep = 0;
    std::vector<ZcDbUndoMemory*> stepMemory;
    // The running step is the user's UNDO BEgin group; a save made in it
    // ended its group, which goes on when the save's group ends.
    bool userStep = false;
    bool resumeUserGroup = false;
    // Whether the drawing was changed when the save's group opened: a save
    // taken back leaves it so.
    bool changedBeforeSave = false;
    // The oldest steps were dropped to keep the list within its bound
    // (ZcDbDatabase::setUndoStepLimit): U finds nothing older.
    bool olderStepsDropped = false;

    // Changed since made, read or saved (ZcDbDatabase::isModifiedSinceSave).
    // Like the observers below it belongs to the database object, not to
    // its contents: swapContents leaves both alone.
    bool changed = false;
    // The editor's observers (HostDbObserver.h), in the order they came.
    std::vector<DbObserver*> observers;

    // Slot for a new object: the next handle from the seed.
    ObjectSlot* newSlot();
    // Slot for a given handle (file reading, reserved ids); null when taken by an object.
    ObjectSlot* slotForHandle(std::uint64_t h, bool allowExisting);
    ObjectSlot* find(std::uint64_t h) const { return handles.find(h, slots); }
    // Makes obj database-resident under owner, open for write. Memory for
    // its slots and undo records is had first: eOutOfMemory leaves obj out
    // of the database, the caller's to delete.
    Zcad::ErrorStatus addObject(ZcDbObject* obj, const ZcDbObjectId& owner, ZcDbObjectId* idOut,
                                ObjectSlot* slot = nullptr);
    // Sub-entities (vertices, attributes) of an entity just added, in the
    // slots given while they last (then new ones).
    void addSubEntities(ZcDbObject* obj, const std::vector<ObjectSlot*>& ready = {});

    // An object is about to change (a write open, an undo): the database
    // becomes changed and the object's revision, and that of the entity
    // owning a vertex or attribute, is renewed.
    void touch(ObjectSlot* s);
    // A write open of o ended (close or downgrade): touched again and
    // announced as modified.
    void writeEnded(const ZcDbObject& o);
    // Notices to the observers; nothing when there are none.
    void noticeAppended(const ZcDbEntity& e);
    void noticeModified(const ZcDbObject& o);
    void noticeErased(const ZcDbObject& o, bool erased);

    // Undo hooks.
    bool recording() const { return groupOpen && !undoDisabled && !undoing; }
    void recordCreated(ObjectSlot* s);
    void recordModified(ZcDbObject* obj);
    // recordModified for an object about to be opened for write: without
    // memory for its record, eOutOfMemory, and nothing recorded.
    [[nodiscard]] Zcad::ErrorStatus tryRecordModified(ZcDbObject* obj) noexcept;
    // Gives every long xrecord state of the undo list kept as a patch its
    // whole data again.
    Zcad::ErrorStatus wholeXrecords() noexcept;
    // Records memory's state in the open group, once per group.
    void recordMemory(ZcDbUndoMemory* memory);
    // The header variables, to be changed: recorded in the open group, once
    // per group, and the drawing marked changed.
    HeaderVars& headerForWrite();
    // Undoes (forward false) or redoes a group: every record exchanges the
    // object's state with its own. eWasOpenForWrite, with nothing done, when
    // an object of the group is open.
    Zcad::ErrorStatus flipGroup(UndoGroup& g, bool forward);
    // Whether every object of the group is closed, so that it can be flipped.
    bool canFlip(const UndoGroup& g) const;
    // Undoes the last group and forgets it (a failed command, a save's
    // stores given back).
    Zcad::ErrorStatus discardLastGroup();
    // Deletes the objects whose creation g recorded and that are undone
    // away (g is undone and about to be forgotten: nothing can bring them
    // back); their slots stay, empty, as ids of erased objects. The number
    // of objects deleted.
    std::size_t letGoUndoneCreations(UndoGroup& g) noexcept;
    // After objects were let go: the pools' free chunks and the
    // allocator's free memory go back to the system.
    void giveBackWhatWasLetGo() noexcept;
    // Undoes the last group and puts it on the redo list (but for one that
    // holds nothing, not even a mark, and a save's made after an undo).
    Zcad::ErrorStatus takeBackLastGroup();
    // The undo group opens or ends (no test of whether one is open). A
    // group opened while a step runs belongs to the step and records the
    // step's memory at once. A group that ends drops the memory records
    // whose memory did not change, and, when it recorded anything but the
    // stores of a save, the redo list. A save's group that ends lets go
    // the records it made and erased, and joins the save's group just
    // before it, when nothing came between them (joinSaveGroups).
    void openGroup(bool saving = false);
    void closeGroup();
    // The save's group newer, just ended, joined to older, the save's group
    // before it: older keeps what it holds of each object (its state before
    // both saves) and takes what only newer holds, so that saves one after
    // the other keep one record of each object they change, however many
    // they are. False, both as they were, when memory for that ran out.
    bool joinSaveGroups(UndoGroup& older, UndoGroup& newer) noexcept;
    // Deletes the xrecords g made and erased (a store a save wrote and a
    // later save of the same group replaced): no undo or redo of g shows
    // them. Their slots stay, as ids of erased objects; their records in g
    // go.
    void letGoUnseenRecords(UndoGroup& g) noexcept;
    // Ends the save's group that is open and undoes what it recorded (a
    // save that did not happen): the drawing, and the modules' memory the
    // group recorded, are as they were before the save, unchanged if they
    // were. eNoUndoGroup when no save's group is open; when an object of
    // it is still open the group ends as endUndoGroup ends it, and that
    // error is returned.
    Zcad::ErrorStatus takeBackSaveGroup();
    // Forgets the groups to redo (a change was recorded after them).
    void dropRedo();
    // Drops the groups of the oldest steps beyond the bound, with the saves
    // and marks that followed them, when no group is open. Called as a step
    // ends, never inside a command: a command that fails undoes its groups
    // by their count (a group the user opened with UNDO BEgin waits for
    // the next step's end).
    void trimUndo();
    // Clears the marks of the open group's records (ObjectSlot::inOpenGroup)
    // before the group ends or the undo list is emptied.
    void unmarkOpenGroup();

    // Helpers.
    template <class T> T* object(const ZcDbObjectId& id) const
    {
        ObjectSlot* s = id.slot();
        return s && s->obj ? T::cast(s->obj) : nullptr;
    }
    // Makes the standard tables, records, model and paper space (buildTables)
    // and the named object dictionary with its group dictionary
    // (buildObjects), each only where missing.
    void buildDefaults();
    void buildTables();
    void buildObjects();
    // Exchanges the drawing (everything but the owning ZcDbDatabase and its
    // file name and last error), re-pointing each
    // slot at its new database (a read file replaces a database's contents).
    // A member added to this struct must be added there too.
    void swapContents(DatabaseImpl& other);
    ZcDbObjectId findRecord(const ZcDbObjectId& table, const std::wstring& name) const;
    // The first live record of the table named name (letter case aside),
    // or null; through an index of the table's names, built at the first
    // look-up after a change to any table or record and extended by the
    // records added since, so that the millionth entity put on a layer by
    // its name costs a look-up, not a walk of the layers.
    ObjectSlot* lookupRecord(const ZcDbSymbolTable& table, const wchar_t* name) const;
    // The layer named "0" (null when there is none), where every entity
    // appended without a layer name goes: kept from one look-up to the next
    // while the generation is the one it was found at and it is live (a
    // record added later cannot be the first of that name).
    ObjectSlot* layerNamedZero() const;
    // A record may have another name or be erased or brought back (not
    // called for a write open as such: model space is opened for every
    // entity appended): the indexes are built anew.
    void symbolsChanged() { ++symbolGeneration; }
    void clearAll();
    // A copy of an entity of another database: its layer and linetype are
    // carried by name, to be resolved when it is appended.
    static void detachNames(ZcDbEntity* copy, const ZcDbEntity* source);
    // The same copy when its records are already known in the target (the
    // copier finds each source record there once): its ids of the other
    // drawing are cleared, and the append sets the known ones, sparing a
    // name carried and looked up for each of a million entities.
    struct KnownRecords {
        ZcDbObjectId layer, linetype;
    };
    static void detachRecords(ZcDbEntity* copy);
    // ZcDbBlockTableRecord::appendZcDbEntity, with known records (or null:
    // the entity's pending names are resolved as that method says).
    static Zcad::ErrorStatus appendEntity(ZcDbBlockTableRecord& block, ZcDbObjectId& id,
                                          ZcDbEntity* e, const KnownRecords* known);
    // Room for more entities in the block, keeping the growth geometric.
    static void reserveEntities(ZcDbBlockTableRecord& block, std::size_t more);
    // An entity just appended without names to resolve put on the layer
    // zero (layerNamedZero) with the linetype ByLayer, as setLayer and
    // setLinetype would put it: both records are this drawing's own, so
    // their checks are left out for the million points of an import.
    void putOnLayerZero(ZcDbEntity& e, ObjectSlot* zero) const;
};

inline DatabaseImpl* implOf(const ZcDbDatabase* db)
{
    return db ? db->impl() : nullptr;
}

void resolvePendingNames(ZcDbEntity* e, DatabaseImpl* d);

// Case-insensitive comparison of names (keys, table records).
bool sameName(const std::wstring& a, const std::wstring& b);
bool sameName(const std::wstring& a, const wchar_t* b);
// A character as the case-insensitive comparison of names folds it.
wint_t upperChar(wchar_t c);
std::wstring upper(const std::wstring& s);

// Text helpers shared by the database and DXF code.
std::string toUtf8(const std::wstring& w);
std::wstring fromUtf8(std::string_view s);
std::wstring handleText(std::uint64_t h);
std::string handleTextUtf8(std::uint64_t h);

// Handles held as text (kept groups, extended data, xrecords). A handle
// is 1 to 16 hexadecimal digits in either case, leading zeros and spaces
// around it allowed, as other programs write them; false for anything else.
bool parseHandleText(std::string_view text, std::uint64_t& h);
// The host's spelling of a handle text (upper case, no leading zeros), or
// the text as it is when it holds no handle.
std::string hostHandleSpelling(std::string_view text);
// Group codes whose value names another object by its handle: 320-369,
// 390-399, 480, 481, and 1005 of extended data (and of records).
bool referenceCode(int code);
// Of those, the ones by which an object owns another (350-369): the owned
// object goes where its owner goes (erased, copied).
bool ownerCode(int code);
// Of those, the ones a copy renumbers with the objects it copies: all but
// 320-329, which the drawing format keeps as they are.
bool translatedCode(int code);

// Brings the geometry block of every dimension up to date (see
// DimensionBlocks.cpp); signature gives an entity's saved form, to compare what a
// block holds with what it should hold.
void updateDimensionBlocks(DatabaseImpl& d,
                           const std::function<std::string(ZcDbEntity*)>& signature);
// What a dimension's geometry block depends on, as text.
HOST_DRAWING_EXPORT std::string dimensionDefinition(const ZcDbDimension& dim);
// The block a standard arrowhead name of the dimension variables ("ARCHTICK",
// "_ArchTick", any case) stands for ("_ARCHTICK"), empty for any other name;
// and the entities of that block at arrow size 1, free, tip at the origin
// and pointing along +x.
std::wstring standardArrowBlockName(const std::wstring& arrow);
std::vector<ZcDbEntity*> standardArrowGeometry(const std::wstring& blockName);

// Deep copy of a free object (all its data and sub-entities) as free object.
// Removes identity-bearing links that cannot move between databases.
ZcDbObject* cloneFree(const ZcDbObject* obj);

// Used by undo and file reading to reach an object's identity.
class UndoAccess {
public:
    // Puts replacement in live's place (same slot, same sub-entity slots)
    // and gives live back, free, to be put back the same way.
    static ZcDbObject* exchange(ZcDbObject* live, ZcDbObject* replacement);
    static void setSlot(ZcDbObject& o, ObjectSlot* s) { o.mSlot = s; }
    static void setOwnerRaw(ZcDbObject& o, const ZcDbObjectId& id) { o.mOwner = id; }
    static void setExtDictRaw(ZcDbObject& o, const ZcDbObjectId& id) { o.mExtDict = id; }
    static void setOpenMode(ZcDbObject& o, int m) { o.mOpenMode = std::int8_t(m); }
    static std::unique_ptr<ObjectData>& data(ZcDbObject& o) { return o.mData; }
    static std::uint8_t& readers(ZcDbObject& o) { return o.mReaders; }
    static std::string& groups(ZcDbXrecord& x) { return x.mGroups; }
    static int& groupCount(ZcDbXrecord& x) { return x.mCount; }
};

// A change the host makes to an object of a drawing as a write open
// makes one, recorded in the open undo group, without the checks of an
// open: a copy changing what it made or the target's dictionaries, the
// auditor mending, a dimension moving its picture, whatever layer the
// object is on.
class WriteScope {
public:
    explicit WriteScope(ZcDbObject& o) : mObj(o), mMode(o.openMode()), mDb(implOf(o.database()))
    {
        if (mDb && mMode != ZcDb::kForWrite) {
            mDb->recordModified(&o);
            mDb->touch(o.hostSlot());
        }
        UndoAccess::setOpenMode(o, ZcDb::kForWrite);
    }
    ~WriteScope()
    {
        UndoAccess::setOpenMode(mObj, mMode);
        if (mDb && mMode != ZcDb::kForWrite)
            mDb->writeEnded(mObj);
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

private:
    ZcDbObject& mObj;
    int mMode;
    DatabaseImpl* mDb;
};

} // namespace host

// Run-time class definitions.
#define ZCDB_DEFINE_RX(CLASS, PARENT, DXFNAME)                                                     \
    ZcRxClass* CLASS::desc()                                                                       \
    {                                                                                              \
        static ZcRxClass c(L## #CLASS, DXFNAME, PARENT::desc());                                   \
        return &c;                                                                                 \
    }                                                                                              \
    const ZcRxClass* CLASS::isA() const                                                            \
    {                                                                                              \
        return desc();                                                                             \
    }
#define ZCDB_DEFINE_MEMBERS(CLASS, PARENT, DXFNAME)                                                \
    ZCDB_DEFINE_RX(CLASS, PARENT, DXFNAME)                                                         \
    ZcDbObject* CLASS::cloneImpl() const                                                           \
    {                                                                                              \
        return new CLASS(*this);                                                                   \
    }
#define ZCDB_DEFINE_ABSTRACT(CLASS, PARENT)                                                        \
    ZCDB_DEFINE_RX(CLASS, PARENT, L"")                                                             \
    ZcDbObject* CLASS::cloneImpl() const                                                           \
    {                                                                                              \
        return nullptr;                                                                            \
    }

#endif // HOST_DRAWING_DBIMPL_H

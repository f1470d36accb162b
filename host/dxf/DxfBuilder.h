// DxfBuilder.h - the builder of a database from the groups of a DXF file:
// what it holds through one reading, and its steps, each defined in the file
// of its subject, named at each group of them below.
#ifndef HOST_DXF_DXFBUILDER_H
#define HOST_DXF_DXFBUILDER_H

#include "DxfEntitiesAside.h"
#include "DxfFirstPass.h"
#include "DxfGroupsAhead.h"
#include "DxfObjectParts.h"
#include "host_drawing/ObjectTypes.h"

#include <array>
#include <charconv>
#include <deque>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace host::dxfread {

// Reads one file into a database nobody sees yet; the reader swaps it in
// once the whole file was read (DxfReader.cpp).
class Builder {
public:
    Builder(const Source& source, DatabaseImpl& d, std::size_t largestObject,
            const FileText& fileText);
    void run();
    std::vector<DxfError>& repairs() { return mRepairs; }

private:
    // ---- The sections in their order, and the groups one at a time
    // (DxfReader.cpp).
    void sections();
    void refuseStructure();
    void advance() { mHave = mIn.next(mCur); }
    bool isZero(const char* v) const { return mHave && mCur.code == 0 && mCur.value == v; }
    std::string describe() const
    {
        return "group " + std::to_string(mCur.code) + " " + shown(mCur.value);
    }
    void expectZero();
    std::string collect();
    void collectOnto(std::vector<RawGroup>& out, std::string_view type);
    void raw(std::vector<ZcDbProxyEntity::Group>& out);
    void finish();

    // ---- HEADER and TABLES (DxfReadTables.cpp).
    void header();
    void variables();
    void tables();
    void headlessTable();
    void record(const ZcDbObjectId& table, const std::string& tableName);
    void placeRecord(const ZcDbObjectId& table, const std::string& type, int rline);
    bool shapeFileStyle(const std::string& type) const;
    bool hasName() const;
    static std::string recordHandle(std::uint64_t h);
    std::wstring uniqueName(const ZcDbObjectId& table, std::uint64_t handle);
    void giveName(const std::wstring& name);
    bool referenced(std::uint64_t h);
    // Where the database keeps the table of a known name.
    ZcDbObjectId& tableSlot(const std::string& n) { return mDb.*tableTypeNamed(n)->tableId; }
    void ensureTables();

    // ---- BLOCKS (DxfReadBlocks.cpp).
    void blocks();
    std::wstring blockName(const Head& h, std::uint64_t begin, int line);

    // ---- The records the objects name, found or made (DxfReadNames.cpp).
    ZcDbObjectId blockNamed(const std::wstring& name);
    ZcDbObjectId addRecord(const ZcDbObjectId& table, ZcDbSymbolTableRecord* r,
                           const std::wstring& name);
    ZcDbObjectId resolveBytes(const ZcDbObjectId& table, std::string_view utf8,
                              const std::wstring& def, int line);
    ZcDbObjectId resolve(const ZcDbObjectId& table, const std::wstring& name,
                         const std::wstring& def, int line);
    ZcDbObjectId standIn(const ZcDbObjectId& table, const std::wstring& name,
                         const std::wstring& def, int line);

    // ---- ENTITIES, and the entities of blocks (DxfReadEntities.cpp).
    void entities();
    void entity(ZcDbObjectId block, bool paperBlock);
    bool collectAside(const char* type, int line, ZcDbObjectId block, bool paper);
    void shareNames();
    bool inPaperSpace(std::span<const RawGroup> groups) const;
    void drainAside();
    void adopt(AsideBatch& b);
    bool arrayReference(std::span<const RawGroup> groups) const;
    void dimensionOverrides(ZcDbDimension* dim);
    bool hasEdgeLoops(std::span<const RawGroup> groups) const;
    bool hasBoundaryObjects(std::span<const RawGroup> groups) const;
    std::uint64_t seqend(int ownerLine);
    long long trimmedInt(const RawGroup& g) const
    {
        std::string_view v = g.value;
        while (!v.empty() && v.front() == ' ')
            v.remove_prefix(1);
        if (!v.empty() && v.front() == '+')
            v.remove_prefix(1);
        long long x = 0;
        std::from_chars(v.data(), v.data() + v.size(), x);
        return x;
    }
    ZcDbObjectId proxyEntity(const std::string& type, const ZcDbObjectId& block);
    std::size_t keptGroupsInto(ZcDbObject& o, const Head& h);

    // ---- What the reading mends of other writers' files (DxfReadRepairs.cpp).
    void negativeRadius(ZcDbObject* obj, int line);
    void arrayCounts(ZcDbObject* obj, int line);
    void ellipseRatio(ZcDbObject* obj, int line);
    std::wstring keptPicture();
    void missingPictures();
    std::unordered_set<const ObjectSlot*> insertedBlocks() const;
    void arrowNames();
    ZcDbObjectId arrowBlock(const std::wstring& name);

    // ---- OBJECTS, and placing one object (DxfReadObjects.cpp).
    void objects();
    // The common head: handle, reactors, extension dictionary, owner.
    Head head(bool tableHead) { return readHead(mGroups, mDb, mUsed, tableHead); }
    ZcDbObjectId attach(ZcDbObject* obj, const Head& h, const ZcDbObjectId& owner);
    ZcDbObjectId place(ZcDbObject* obj, const ZcDbObjectId& owner, bool paper);
    bool oldest();
    std::uint64_t reserve(const Head& h, int line);
    ObjectSlot* slotFor(const Head& h, int line);

    Source mSource;
    const FileText mFileText;
    BuilderGroups mIn;
    DatabaseImpl& mDb;
    RawGroup mCur{};
    bool mHave = false;
    int mTypeLine = 0;
    std::string mType; // of the object collected last
    std::vector<RawGroup> mGroups;
    std::vector<RawGroup> mHeldGroups; // mGroups while entities read aside are placed
    std::vector<bool> mUsed;           // for the one Io reading mGroups at a time
    std::string mXdata;                // the extended data of the object being read
    std::string mRoom;                 // a value being decoded
    HeaderFiler::Vars mVars;
    bool mTablesReady = false;
    std::unordered_map<std::wstring, ZcDbObjectId> mBlocksByName;
    std::set<std::wstring> mOnlyReferenced; // blocks named by a reference, not (yet) defined
    // Dimensions (null: kept as read) naming a geometry block not read
    // before them, with their lines.
    struct Picture {
        ZcDbObjectId dimension;
        std::wstring block;
        int line;
    };
    std::vector<Picture> mPictures;
    // The dimension styles read, with their lines.
    std::vector<std::pair<ZcDbObjectId, int>> mDimStyles;
    std::unordered_set<std::uint64_t> mReserved;
    std::unordered_map<const ObjectSlot*, std::unordered_map<std::wstring, ZcDbObjectId>> mNames;
    NamesByTable mExactNames;
    // What entities read aside know of them: a copy (shareNames).
    std::shared_ptr<const NamesByTable> mNamesShared;
    std::size_t mNamesSharedCount = 0; // names in the copy
    std::size_t mNamesAdded = 0;       // names resolved since it was made
    // The last name resolveBytes answered in each of a few tables.
    std::array<LastName, 4> mLast;
    std::size_t mLastEvicted = 0;
    std::vector<DxfError> mRepairs;
    std::deque<std::string> mMadeNames; // names the reader gave, which groups point into
    std::deque<std::string> mVarValues; // the values of mVars
    bool mPointedAtRead = false;
    int mSections = 0;            // read whole
    std::size_t mVersionRead = 0; // header variables looked at for the version
    bool mOldest = true;
    std::unordered_set<std::uint64_t> mPointedAt;
    std::unique_ptr<EntitiesAside> mAside;
    bool mAsideFault = false; // placing entities read aside failed
};

} // namespace host::dxfread

#endif // HOST_DXF_DXFBUILDER_H

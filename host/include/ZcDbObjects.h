// ZcDbObjects.h - symbol tables and their records, dictionaries, xrecords,
// groups and the draw-order table.
//
// Names of table records and dictionary keys compare ignoring case (ASCII
// and the rest of Unicode's simple upper-casing) and keep the case they were
// given. Tables and dictionaries iterate in the order entries were added.
#ifndef HOST_ZCDBOBJECTS_H
#define HOST_ZCDBOBJECTS_H

#include <string>
#include <vector>

#include "HostRbChain.h"
#include "ZcDbEntities.h"

// ---------------------------------------------------------------------------
// Symbol table records.
class HOST_DRAWING_EXPORT ZcDbSymbolTableRecord : public ZcDbObject {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbSymbolTableRecord)
    // A copy released with zcutDelString.
    Zcad::ErrorStatus getName(wchar_t*& name) const;
    // Pointer to the record's own text (valid until the name changes).
    Zcad::ErrorStatus getName(const wchar_t*& name) const;
    const std::wstring& name() const { return mName; }
    // eInvalidSymbolTableName for an empty name, one over 255 characters or
    // with any of <>/\":;?*|,=` ; eDuplicateKey when another record of the
    // same table has it.
    Zcad::ErrorStatus setName(const wchar_t* name);
    // Standard flags (DXF 70) beyond those the subclasses name.
    std::int16_t flags() const { return mFlags; }
    Zcad::ErrorStatus setFlags(std::int16_t f);
    bool isDependent() const { return (mFlags & 16) != 0; }

protected:
    ZcDbSymbolTableRecord() = default;
    friend class host::DxfReader;
    std::wstring mName;
    std::int16_t mFlags = 0;
};

class HOST_DRAWING_EXPORT ZcDbLayerTableRecord : public ZcDbSymbolTableRecord {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbLayerTableRecord)
    ZcDbLayerTableRecord() = default;
    ZcCmColor color() const { return mColor; }
    // By layer and by block are refused (eInvalidInput): a layer has a real colour.
    Zcad::ErrorStatus setColor(const ZcCmColor& c);
    ZcDbObjectId linetypeObjectId() const { return mLinetype; }
    Zcad::ErrorStatus setLinetypeObjectId(const ZcDbObjectId& id);
    bool isOff() const { return mOff; }
    Zcad::ErrorStatus setIsOff(bool off);
    bool isFrozen() const { return (mFlags & 1) != 0; }
    Zcad::ErrorStatus setIsFrozen(bool frozen);
    bool isLocked() const { return (mFlags & 4) != 0; }
    Zcad::ErrorStatus setIsLocked(bool locked);
    bool isPlottable() const { return mPlot; }
    Zcad::ErrorStatus setIsPlottable(bool plot);
    ZcDb::LineWeight lineWeight() const { return ZcDb::LineWeight(mLineWeight); }
    Zcad::ErrorStatus setLineWeight(ZcDb::LineWeight w);

private:
    ZcCmColor mColor = [] {
        ZcCmColor c;
        c.setColorIndex(7);
        return c;
    }();
    ZcDbObjectId mLinetype;
    std::int16_t mLineWeight = ZcDb::kLnWtByLwDefault;
    bool mOff = false;
    bool mPlot = true;
};

class HOST_DRAWING_EXPORT ZcDbLinetypeTableRecord : public ZcDbSymbolTableRecord {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbLinetypeTableRecord)
    ZcDbLinetypeTableRecord() = default;
    const wchar_t* commentsConst() const { return mComments.c_str(); }
    Zcad::ErrorStatus comments(wchar_t*& text) const;
    Zcad::ErrorStatus setComments(const wchar_t* text);
    // Dashes: positive drawn, negative gap, 0 a dot; the pattern length is their absolute sum.
    int numDashes() const { return int(mDashes.size()); }
    Zcad::ErrorStatus setNumDashes(int n);
    double dashLengthAt(int index) const;
    Zcad::ErrorStatus setDashLengthAt(int index, double value);
    double patternLength() const;
    Zcad::ErrorStatus setPatternLength(double) { return Zcad::eOk; }

private:
    std::wstring mComments;
    std::vector<double> mDashes;
    // The shape or text of each dash as a file gives it (its 74 flags and
    // the groups after them; none for a plain dash), written back with it.
    std::vector<std::vector<ZcDbProxyEntity::Group>> mElements;
    friend class host::DxfReader;
};

class HOST_DRAWING_EXPORT ZcDbTextStyleTableRecord : public ZcDbSymbolTableRecord {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbTextStyleTableRecord)
    ZcDbTextStyleTableRecord() = default;
    // Fixed height (0: asked for each text).
    double textSize() const { return mSize; }
    Zcad::ErrorStatus setTextSize(double h);
    double xScale() const { return mXScale; }
    Zcad::ErrorStatus setXScale(double s);
    double obliquingAngle() const { return mOblique; }
    Zcad::ErrorStatus setObliquingAngle(double a);
    double priorSize() const { return mPrior; }
    Zcad::ErrorStatus setPriorSize(double h);
    const wchar_t* fileNameConst() const { return mFile.c_str(); }
    Zcad::ErrorStatus fileName(wchar_t*& name) const;
    Zcad::ErrorStatus setFileName(const wchar_t* name);
    const wchar_t* bigFontFileNameConst() const { return mBigFont.c_str(); }
    Zcad::ErrorStatus setBigFontFileName(const wchar_t* name);
    std::int16_t flagBits() const { return mGenFlags; }
    Zcad::ErrorStatus setFlagBits(std::int16_t f);

private:
    std::wstring mFile = L"txt", mBigFont;
    double mSize = 0.0, mXScale = 1.0, mOblique = 0.0, mPrior = 2.5;
    std::int16_t mGenFlags = 0;
};

class HOST_DRAWING_EXPORT ZcDbRegAppTableRecord : public ZcDbSymbolTableRecord {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbRegAppTableRecord)
    ZcDbRegAppTableRecord() = default;
};

class HOST_DRAWING_EXPORT ZcDbDimStyleTableRecord : public ZcDbSymbolTableRecord {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbDimStyleTableRecord)
    ZcDbDimStyleTableRecord() = default;
    // Real variables by DXF group code (see ZcDbDimension::dimvar).
    double dimvar(int code, double fallback) const;
    Zcad::ErrorStatus setDimvar(int code, double value);
    const std::vector<std::pair<int, double>>& dimvars() const { return mVars; }

private:
    std::vector<std::pair<int, double>> mVars;
};

class HOST_DRAWING_EXPORT ZcDbUCSTableRecord : public ZcDbSymbolTableRecord {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbUCSTableRecord)
    ZcDbUCSTableRecord() = default;
    ZcGePoint3d origin() const { return mOrigin; }
    ZcGeVector3d xAxis() const { return mX; }
    ZcGeVector3d yAxis() const { return mY; }
    Zcad::ErrorStatus set(const ZcGePoint3d& o, const ZcGeVector3d& x, const ZcGeVector3d& y);

private:
    ZcGePoint3d mOrigin;
    ZcGeVector3d mX{1, 0, 0}, mY{0, 1, 0};
};

// View settings shared by named views and view ports. Centre in display
// coordinates of the view; height and width in drawing units.
class HOST_DRAWING_EXPORT ZcDbAbstractViewTableRecord : public ZcDbSymbolTableRecord {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbAbstractViewTableRecord)
    ZcGePoint2d centerPoint() const { return mCenter; }
    void setCenterPoint(const ZcGePoint2d& p)
    {
        assertWriteEnabled();
        mCenter = p;
    }
    double height() const { return mHeight; }
    void setHeight(double h)
    {
        assertWriteEnabled();
        mHeight = h;
    }
    double width() const { return mWidth; }
    void setWidth(double w)
    {
        assertWriteEnabled();
        mWidth = w;
    }
    ZcGePoint3d target() const { return mTarget; }
    void setTarget(const ZcGePoint3d& p)
    {
        assertWriteEnabled();
        mTarget = p;
    }
    ZcGeVector3d viewDirection() const { return mDirection; }
    void setViewDirection(const ZcGeVector3d& v)
    {
        assertWriteEnabled();
        mDirection = v;
    }
    double viewTwist() const { return mTwist; }
    void setViewTwist(double a)
    {
        assertWriteEnabled();
        mTwist = a;
    }
    double lensLength() const { return mLens; }
    void setLensLength(double l)
    {
        assertWriteEnabled();
        mLens = l;
    }
    double frontClipDistance() const { return mFront; }
    void setFrontClipDistance(double d)
    {
        assertWriteEnabled();
        mFront = d;
    }
    double backClipDistance() const { return mBack; }
    void setBackClipDistance(double d)
    {
        assertWriteEnabled();
        mBack = d;
    }
    bool perspectiveEnabled() const { return mViewMode & 1; }
    void setPerspectiveEnabled(bool on) { setMode(1, on); }
    bool frontClipEnabled() const { return mViewMode & 2; }
    void setFrontClipEnabled(bool on) { setMode(2, on); }
    bool backClipEnabled() const { return mViewMode & 4; }
    void setBackClipEnabled(bool on) { setMode(4, on); }
    bool frontClipAtEye() const { return !(mViewMode & 16); }
    void setFrontClipAtEye(bool on) { setMode(16, !on); }
    double elevation() const { return mElevation; }
    void setElevation(double e)
    {
        assertWriteEnabled();
        mElevation = e;
    }
    std::int16_t renderMode() const { return mRender; }
    void setRenderMode(std::int16_t m)
    {
        assertWriteEnabled();
        mRender = m;
    }
    std::int16_t viewMode() const { return mViewMode; }
    void setViewMode(std::int16_t m)
    {
        assertWriteEnabled();
        mViewMode = m;
    }

protected:
    ZcDbAbstractViewTableRecord() = default;
    void setMode(std::int16_t bit, bool on)
    {
        assertWriteEnabled();
        mViewMode = on ? std::int16_t(mViewMode | bit) : std::int16_t(mViewMode & ~bit);
    }
    ZcGePoint2d mCenter;
    ZcGePoint3d mTarget;
    ZcGeVector3d mDirection{0, 0, 1};
    double mHeight = 1.0, mWidth = 1.0, mTwist = 0.0, mLens = 50.0, mFront = 0.0, mBack = 0.0,
           mElevation = 0.0;
    std::int16_t mViewMode = 0, mRender = 0;
};

class HOST_DRAWING_EXPORT ZcDbViewTableRecord : public ZcDbAbstractViewTableRecord {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbViewTableRecord)
    ZcDbViewTableRecord() = default;
    bool isPaperspaceView() const { return mPaper; }
    void setIsPaperspaceView(bool on)
    {
        assertWriteEnabled();
        mPaper = on;
    }

private:
    bool mPaper = false;
};

class HOST_DRAWING_EXPORT ZcDbViewportTableRecord : public ZcDbAbstractViewTableRecord {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbViewportTableRecord)
    ZcDbViewportTableRecord() = default;
    ZcGePoint2d lowerLeftCorner() const { return mLowerLeft; }
    ZcGePoint2d upperRightCorner() const { return mUpperRight; }
    void setLowerLeftCorner(const ZcGePoint2d& p)
    {
        assertWriteEnabled();
        mLowerLeft = p;
    }
    void setUpperRightCorner(const ZcGePoint2d& p)
    {
        assertWriteEnabled();
        mUpperRight = p;
    }
    // The drawing aids of the viewport, kept for the drawing (the host has
    // no cursor to snap): snap base point, snap and grid spacing (DXF 13,
    // 14, 15), snap angle in radians (50), snap and grid on (75, 76),
    // isometric snap and its plane (77, 78), circle zoom percent (72), fast
    // zoom (73) and the UCS icon's flags (74).
    ZcGePoint2d snapBase() const { return mSnapBase; }
    void setSnapBase(const ZcGePoint2d& p)
    {
        assertWriteEnabled();
        mSnapBase = p;
    }
    ZcGeVector2d snapIncrements() const { return mSnap; }
    void setSnapIncrements(const ZcGeVector2d& v)
    {
        assertWriteEnabled();
        mSnap = v;
    }
    ZcGeVector2d gridIncrements() const { return mGrid; }
    void setGridIncrements(const ZcGeVector2d& v)
    {
        assertWriteEnabled();
        mGrid = v;
    }
    double snapAngle() const { return mSnapAngle; }
    void setSnapAngle(double a)
    {
        assertWriteEnabled();
        mSnapAngle = a;
    }
    bool isSnapEnabled() const { return mSnapOn != 0; }
    bool isGridEnabled() const { return mGridOn != 0; }
    bool isometricSnapEnabled() const { return mIsometric != 0; }
    std::int16_t snapPair() const { return mSnapPair; }
    std::int16_t circleSides() const { return mCircleSides; }
    bool fastZoomsEnabled() const { return mFastZoom != 0; }
    std::int16_t iconFlags() const { return mIcon; }
    // Internal: the flags above as a file has them (72 to 78).
    void setAidFlags(std::int16_t circleSides, std::int16_t fastZoom, std::int16_t icon,
                     std::int16_t snapOn, std::int16_t gridOn, std::int16_t isometric,
                     std::int16_t snapPair)
    {
        assertWriteEnabled();
        mCircleSides = circleSides, mFastZoom = fastZoom, mIcon = icon;
        mSnapOn = snapOn, mGridOn = gridOn, mIsometric = isometric, mSnapPair = snapPair;
    }

private:
    friend class host::DxfReader;
    ZcGePoint2d mLowerLeft{0, 0}, mUpperRight{1, 1}, mSnapBase{0, 0};
    ZcGeVector2d mSnap{10, 10}, mGrid{10, 10};
    double mSnapAngle = 0.0;
    // The width to height of the view as a file gave it (0: none).
    double mAspectAsRead = 0.0;
    std::int16_t mCircleSides = 1000, mFastZoom = 1, mIcon = 3, mSnapOn = 0, mGridOn = 0,
                 mIsometric = 0, mSnapPair = 0;
};

class ZcDbBlockTableRecordIterator;
class ZcDbSortentsTable;

namespace host {
// A place in a list of ids (a block's entities, a table's records) that the
// block and table iterators walk with: it passes over ids whose objects are
// gone or whose creation was undone, and erased ones when asked.
class HOST_DRAWING_EXPORT IdListWalk {
public:
    void start(const std::vector<ZcDbObjectId>& ids, bool atBeginning, bool skipDeleted);
    bool done(const std::vector<ZcDbObjectId>& ids) const;
    void step(const std::vector<ZcDbObjectId>& ids, bool forward, bool skipDeleted);
    // The id at the place; eInvalidIndex past either end.
    Zcad::ErrorStatus current(const std::vector<ZcDbObjectId>& ids, ZcDbObjectId& id) const;
    // Moves to id; eKeyNotFound when the list does not hold it.
    Zcad::ErrorStatus seek(const std::vector<ZcDbObjectId>& ids, const ZcDbObjectId& id);

private:
    void skip(const std::vector<ZcDbObjectId>& ids, bool forward);
    long mPos = 0;
    bool mSkipDeleted = true;
};
} // namespace host

// Block definition: its entities in creation order, base point (origin)
// and, for model and paper space, the layout flag.
class HOST_DRAWING_EXPORT ZcDbBlockTableRecord : public ZcDbSymbolTableRecord {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbBlockTableRecord)
    ZcDbBlockTableRecord() = default;
    ~ZcDbBlockTableRecord() override;
    // Adds a free entity: it gets a handle and an id, this block as owner,
    // and stays open for write (close it). A layer the entity names that the
    // database lacks is created (colour 7, Continuous); an unknown linetype
    // name gives by layer. eAlreadyInDb for an entity that is in a database,
    // eFailedToAppend when the record is not in a database,
    // eRegappIdNotFound when its xdata names an unregistered application,
    // eInvalidInput for a reference to this block or to one that leads to
    // it through its references (the block would hold itself).
    Zcad::ErrorStatus appendZcDbEntity(ZcDbObjectId& id, ZcDbEntity* entity);
    Zcad::ErrorStatus appendZcDbEntity(ZcDbEntity* entity);
    // The caller deletes the iterator.
    Zcad::ErrorStatus newIterator(ZcDbBlockTableRecordIterator*& it, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    ZcGePoint3d origin() const { return mOrigin; }
    Zcad::ErrorStatus setOrigin(const ZcGePoint3d& p);
    bool isLayout() const;
    bool isAnonymous() const { return !mName.empty() && mName[0] == L'*' && !isLayout(); }
    bool hasAttributeDefinitions() const;
    // The block's description (DXF 4 of its BLOCK).
    const wchar_t* commentsConst() const { return mComments.c_str(); }
    Zcad::ErrorStatus setComments(const wchar_t* c);
    // An external reference: a drawing of its own that the block stands for
    // (DXF 70 4 of its BLOCK), overlaid rather than attached (8), found at
    // pathName() (DXF 1). The host keeps the reference; it does not load the
    // drawing.
    bool isFromExternalReference() const { return (mBlockFlags & 4) != 0; }
    bool isFromOverlayReference() const { return (mBlockFlags & 8) != 0; }
    const wchar_t* pathName() const { return mPath.c_str(); }
    Zcad::ErrorStatus setPathName(const wchar_t* path);
    // A block of an external reference's drawing (DXF 70 16), named
    // "REFERENCE|NAME", and one whose reference was found (32).
    bool isDependent() const { return (mBlockFlags & 16) != 0; }
    bool isResolved() const { return (mBlockFlags & 32) != 0; }
    // Internal: the flags of the block's BLOCK as a file has them (its
    // anonymity and its attributes are the block's own, and written so).
    std::int16_t blockFlags() const { return mBlockFlags; }
    void setBlockFlags(std::int16_t flags) { mBlockFlags = flags; }
    // The draw-order table in the record's extension dictionary
    // ("ACAD_SORTENTS"); created when asked and missing (the record must be
    // open for write then).
    Zcad::ErrorStatus getSortentsTable(ZcDbSortentsTable*& table, ZcDb::OpenMode mode,
                                       bool createIfNecessary = false);
    // Number of entities (erased ones included) and the ids in creation order.
    const std::vector<ZcDbObjectId>& entityIds() const { return mEntities; }
    // Internal: handles of the BLOCK and ENDBLK records of files, and the
    // groups of each that the host does not interpret (extended data, a
    // layer), kept as read.
    std::uint64_t blockBeginHandle = 0, blockEndHandle = 0;
    std::vector<std::pair<int, std::string>> blockBeginGroups, blockEndGroups;
    ZcDbObjectId layoutId; // the LAYOUT object of model/paper space (kept as read)

private:
    friend struct host::DatabaseImpl;
    friend class host::DxfReader;
    std::vector<ZcDbObjectId> mEntities;
    ZcGePoint3d mOrigin;
    std::wstring mComments, mPath;
    std::int16_t mBlockFlags = 0;
};

class HOST_DRAWING_EXPORT ZcDbBlockTableRecordIterator {
public:
    ~ZcDbBlockTableRecordIterator() = default;
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Zcad::ErrorStatus getEntityId(ZcDbObjectId& id) const;
    Zcad::ErrorStatus getEntity(ZcDbEntity*& entity, ZcDb::OpenMode mode,
                                bool openErasedEntity = false) const;
    Zcad::ErrorStatus seek(const ZcDbObjectId& id);
    ZcDbBlockTableRecord* blockTableRecord() const { return mBlock; }

private:
    friend class ZcDbBlockTableRecord;
    explicit ZcDbBlockTableRecordIterator(const ZcDbBlockTableRecord* b)
        : mBlock(const_cast<ZcDbBlockTableRecord*>(b))
    {
    }
    ZcDbBlockTableRecord* mBlock;
    host::IdListWalk mWalk;
};

// ---------------------------------------------------------------------------
// Symbol tables.
class ZcDbSymbolTableIterator;

class HOST_DRAWING_EXPORT ZcDbSymbolTable : public ZcDbObject {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbSymbolTable)
    // eKeyNotFound when the name is absent (or only erased records have it,
    // unless getErasedRecord).
    Zcad::ErrorStatus getAt(const wchar_t* name, ZcDbObjectId& id,
                            bool getErasedRecord = false) const;
    Zcad::ErrorStatus getAt(const wchar_t* name, ZcDbSymbolTableRecord*& rec, ZcDb::OpenMode mode,
                            bool openErasedRec = false) const;
    bool has(const wchar_t* name) const;
    bool has(const ZcDbObjectId& id) const;
    // Adds a free record of the table's kind (eWrongObjectType otherwise):
    // eDuplicateKey for a taken name, eInvalidSymbolTableName for a bad one.
    // The record stays open for write.
    Zcad::ErrorStatus add(ZcDbSymbolTableRecord* rec);
    Zcad::ErrorStatus add(ZcDbObjectId& id, ZcDbSymbolTableRecord* rec);
    Zcad::ErrorStatus newIterator(ZcDbSymbolTableIterator*& it, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    // Ids of the records in order (erased included).
    const std::vector<ZcDbObjectId>& recordIds() const { return mRecords; }
    // Internal: the class records of this table must have, and the DXF table name.
    virtual const ZcRxClass* recordClass() const = 0;
    virtual const wchar_t* tableName() const = 0;

protected:
    ZcDbSymbolTable() = default;

private:
    friend struct host::DatabaseImpl;
    friend class host::DxfReader;
    friend class ZcDbSymbolTableRecord;
    std::vector<ZcDbObjectId> mRecords;
};

class HOST_DRAWING_EXPORT ZcDbSymbolTableIterator {
public:
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Zcad::ErrorStatus getRecordId(ZcDbObjectId& id) const;
    Zcad::ErrorStatus getRecord(ZcDbSymbolTableRecord*& rec, ZcDb::OpenMode mode,
                                bool openErased = false) const;
    template <class T>
    Zcad::ErrorStatus getRecord(T*& rec, ZcDb::OpenMode mode, bool openErased = false) const
    {
        ZcDbSymbolTableRecord* r = nullptr;
        Zcad::ErrorStatus es = getRecord(r, mode, openErased);
        rec = static_cast<T*>(r);
        return es;
    }

private:
    friend class ZcDbSymbolTable;
    explicit ZcDbSymbolTableIterator(const ZcDbSymbolTable* t) : mTable(t) {}
    const ZcDbSymbolTable* mTable;
    host::IdListWalk mWalk;
};

#define ZCDB_DECLARE_TABLE(TABLE, RECORD, DXFNAME)                                                 \
    class HOST_DRAWING_EXPORT TABLE : public ZcDbSymbolTable {                                     \
    public:                                                                                        \
        ZCDB_DECLARE_MEMBERS(TABLE)                                                                \
        TABLE() = default;                                                                         \
        using ZcDbSymbolTable::getAt;                                                              \
        Zcad::ErrorStatus getAt(const wchar_t* name, RECORD*& rec, ZcDb::OpenMode mode,            \
                                bool openErasedRec = false) const                                  \
        {                                                                                          \
            ZcDbSymbolTableRecord* r = nullptr;                                                    \
            Zcad::ErrorStatus es = ZcDbSymbolTable::getAt(name, r, mode, openErasedRec);           \
            rec = static_cast<RECORD*>(r);                                                         \
            return es;                                                                             \
        }                                                                                          \
        const ZcRxClass* recordClass() const override { return RECORD::desc(); }                   \
        const wchar_t* tableName() const override { return DXFNAME; }                              \
        static ZcDbObjectId tableIdOf(const ZcDbDatabase* db);                                     \
    };

ZCDB_DECLARE_TABLE(ZcDbBlockTable, ZcDbBlockTableRecord, L"BLOCK_RECORD")
ZCDB_DECLARE_TABLE(ZcDbLayerTable, ZcDbLayerTableRecord, L"LAYER")
ZCDB_DECLARE_TABLE(ZcDbLinetypeTable, ZcDbLinetypeTableRecord, L"LTYPE")
ZCDB_DECLARE_TABLE(ZcDbTextStyleTable, ZcDbTextStyleTableRecord, L"STYLE")
ZCDB_DECLARE_TABLE(ZcDbRegAppTable, ZcDbRegAppTableRecord, L"APPID")
ZCDB_DECLARE_TABLE(ZcDbViewTable, ZcDbViewTableRecord, L"VIEW")
ZCDB_DECLARE_TABLE(ZcDbViewportTable, ZcDbViewportTableRecord, L"VPORT")
ZCDB_DECLARE_TABLE(ZcDbDimStyleTable, ZcDbDimStyleTableRecord, L"DIMSTYLE")
ZCDB_DECLARE_TABLE(ZcDbUCSTable, ZcDbUCSTableRecord, L"UCS")

// Names of model and paper space.
#define ZCDB_MODEL_SPACE L"*Model_Space"
#define ZCDB_PAPER_SPACE L"*Paper_Space"

// ---------------------------------------------------------------------------
// Dictionary: keys (compared ignoring case) to objects it owns.
namespace ZcRx {
enum DictIterType { kDictSorted = 0, kDictCollated = 1 };
}
class ZcDbDictionaryIterator;

class HOST_DRAWING_EXPORT ZcDbDictionary : public ZcDbObject {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbDictionary)
    ZcDbDictionary() = default;
    // eKeyNotFound for a missing key; eWasErased when the entry's object is erased.
    Zcad::ErrorStatus getAt(const wchar_t* key, ZcDbObject*& obj, ZcDb::OpenMode mode) const;
    Zcad::ErrorStatus getAt(const wchar_t* key, ZcDbObjectId& id) const;
    // The key of an entry (a copy released with zcutDelString); eKeyNotFound.
    Zcad::ErrorStatus nameAt(const ZcDbObjectId& id, wchar_t*& name) const;
    Zcad::ErrorStatus nameAt(const ZcDbObjectId& id, std::wstring& name) const;
    bool has(const wchar_t* key) const;
    bool has(const ZcDbObjectId& id) const;
    std::uint32_t numEntries() const;
    // Adds a free object under key (it gets an id and stays open for write),
    // or re-keys a database object already owned by this dictionary. An
    // existing entry of the key is replaced and its object erased.
    // eInvalidInput for an empty key or one with "|"-free illegal text.
    Zcad::ErrorStatus setAt(const wchar_t* key, ZcDbObject* newValue, ZcDbObjectId& retObjId);
    // Takes the entry out (the object stays, ownerless, for the caller to
    // erase); eKeyNotFound.
    Zcad::ErrorStatus remove(const wchar_t* key);
    Zcad::ErrorStatus remove(const wchar_t* key, ZcDbObjectId& returnId);
    Zcad::ErrorStatus remove(const ZcDbObjectId& id);
    Zcad::ErrorStatus setName(const wchar_t* oldName, const wchar_t* newName);
    // Iterator over the entries in stored order; the caller deletes it.
    ZcDbDictionaryIterator* newIterator(ZcRx::DictIterType type = ZcRx::kDictSorted) const;
    bool isTreatElementsAsHard() const { return mHard; }
    void setTreatElementsAsHard(bool on)
    {
        assertWriteEnabled();
        mHard = on;
    }
    // Duplicate record cloning (DXF 281), kept as read.
    std::int16_t mergeStyle() const { return mMerge; }
    void setMergeStyle(std::int16_t m)
    {
        assertWriteEnabled();
        mMerge = m;
    }
    struct Entry {
        std::wstring key;
        ZcDbObjectId id;
        // The group a file named the object with (350 soft, 360 hard
        // owner), written back so; 0 for an entry made here, which the
        // dictionary's hard-owner flag decides.
        std::int16_t code = 0;
    };
    // Entries in stored order (erased objects included).
    const std::vector<Entry>& entries() const { return mEntries; }
    // Internal: entry without ownership change (file reading).
    void appendEntryRaw(const std::wstring& key, const ZcDbObjectId& id, std::int16_t code = 0)
    {
        mEntries.push_back({key, id, code});
    }
    // Internal: the entries replaced without ownership change (a copy's,
    // by the copies of its entries).
    void setEntriesRaw(std::vector<Entry> entries) { mEntries = std::move(entries); }

private:
    int find(const wchar_t* key) const;
    Zcad::ErrorStatus removeAt(std::size_t index, ZcDbObjectId& returnId);
    std::vector<Entry> mEntries;
    bool mHard = false;
    std::int16_t mMerge = 1;
};

class HOST_DRAWING_EXPORT ZcDbDictionaryIterator {
public:
    const wchar_t* name() const;
    ZcDbObjectId objectId() const;
    Zcad::ErrorStatus getObject(ZcDbObject*& obj, ZcDb::OpenMode mode);
    bool done() const;
    bool next();
    bool setPosition(const ZcDbObjectId& id);

private:
    friend class ZcDbDictionary;
    explicit ZcDbDictionaryIterator(std::vector<ZcDbDictionary::Entry> entries)
        : mEntries(std::move(entries))
    {
        skip();
    }
    void skip();
    std::vector<ZcDbDictionary::Entry> mEntries;
    std::size_t mPos = 0;
};

// ---------------------------------------------------------------------------
// Xrecord: a chain of typed groups kept exactly as given (group code and
// value type) and in their order, up to 16,777,216 groups. Group codes
// outside 1..369 and 390..1071, and 1001 (which would begin the record's
// extended data in a file), are refused (eInvalidInput); so are values of
// the wrong kind for their code. Other programs' records hold codes of the
// extended-data range among their groups: they are the record's data.
class HOST_DRAWING_EXPORT ZcDbXrecord : public ZcDbObject {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbXrecord)
    ZcDbXrecord() = default;
    ~ZcDbXrecord() override;
    // A copy of the data (null when empty), released with zcutRelRb.
    // Handle groups (320-369, 390-399, 480-481, 1005) are handle texts, as
    // given; a file's are in the host's spelling (upper case, no leading
    // zeros), as it writes them.
    Zcad::ErrorStatus rbChain(resbuf*& chain, ZcDbDatabase* auxDb = nullptr) const;
    // Replaces the data by a copy of the chain (an empty chain: a resbuf of
    // type RTNONE, or use setFromRbChain on a null-data node). A group code
    // a record cannot hold, or a real or point that is not finite, is
    // refused with eInvalidInput and the data stay as they were.
    Zcad::ErrorStatus setFromRbChain(const resbuf& chain, ZcDbDatabase* auxDb = nullptr);
    // The same for a chain being built (HostRbChain.h), taken in its
    // compact form where it still has it; its failure status when it failed.
    Zcad::ErrorStatus setFromRbChain(const host::RbChain& chain);
    // Removes all groups.
    Zcad::ErrorStatus clearData();
    // Whether the record holds exactly the groups of chain, as
    // setFromRbChain would set them (false for a chain that failed). A
    // store that would write what the record holds already need not open
    // it for write, which keeps a copy of the record for undo.
    bool holdsSame(const host::RbChain& chain) const noexcept;
    // A match of groups given one by one against the record's (see
    // host::RbMatch), for a store that would write large data: the record
    // must stay as it is while the match runs.
    host::RbMatch matcher() const noexcept { return host::RbMatch(mGroups, mCount); }
    int numGroups() const { return mCount; }
    // Duplicate record cloning (DXF 280, the record's first group), kept as
    // read; 1 when the file has none (as R14 writes records).
    std::int16_t mergeStyle() const { return mMerge; }
    // Internal: visits the stored groups in order, each as a resbuf whose
    // text or bytes live until the next group.
    void visitGroups(const std::function<void(const resbuf&)>& f) const;
    // Internal: whether a group names an object by its handle
    // (host::referenceCode), so that a walk for handles can pass by the
    // millions of groups of a record that holds none.
    bool holdsReferences() const { return mReferences; }

private:
    friend class host::DxfReader;
    friend class host::UndoAccess;
    // The groups kept compactly (host::groupPut): a terrain model's records
    // hold millions of them, which as a chain would take 48 bytes each.
    std::string mGroups;
    int mCount = 0;
    std::int16_t mMerge = 1;
    bool mReferences = false;
};

// ---------------------------------------------------------------------------
// Group: an ordered list of entities with a name (its key in the group
// dictionary), a description and a selectable flag.
class ZcDbGroupIterator;

class HOST_DRAWING_EXPORT ZcDbGroup : public ZcDbObject {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbGroup)
    explicit ZcDbGroup(const wchar_t* description = nullptr, bool selectable = true);
    // Appends an entity id (eDuplicateKey when it is already a member,
    // eWrongDatabase for an entity of another database).
    Zcad::ErrorStatus append(const ZcDbObjectId& id);
    Zcad::ErrorStatus append(const ZcDbObjectIdArray& ids);
    Zcad::ErrorStatus prepend(const ZcDbObjectId& id);
    Zcad::ErrorStatus insertAt(std::uint32_t index, const ZcDbObjectId& id);
    Zcad::ErrorStatus remove(const ZcDbObjectId& id);
    Zcad::ErrorStatus removeAt(std::uint32_t index);
    Zcad::ErrorStatus clear();
    std::uint32_t numEntities() const { return std::uint32_t(mMembers.size()); }
    bool has(const ZcDbEntity* entity) const;
    bool has(const ZcDbObjectId& id) const;
    Zcad::ErrorStatus getIndex(const ZcDbObjectId& id, std::uint32_t& index) const;
    std::uint32_t allEntityIds(ZcDbObjectIdArray& ids) const;
    const std::vector<ZcDbObjectId>& memberIds() const { return mMembers; }
    bool isSelectable() const { return mSelectable; }
    Zcad::ErrorStatus setSelectable(bool on);
    const wchar_t* description() const { return mDescription.c_str(); }
    Zcad::ErrorStatus setDescription(const wchar_t* d);
    // The group's key in the group dictionary (a copy released with
    // zcutDelString); eKeyNotFound when it is in no dictionary.
    Zcad::ErrorStatus getName(wchar_t*& name) const;
    bool isAnonymous() const { return mAnonymous; }
    // The caller deletes the iterator; it visits members that still exist.
    ZcDbGroupIterator* newIterator() const;

private:
    std::vector<ZcDbObjectId> mMembers;
    std::wstring mDescription;
    bool mSelectable = true;
    bool mAnonymous = false;
    friend class host::DxfReader;
};

class HOST_DRAWING_EXPORT ZcDbGroupIterator {
public:
    bool done() const { return mPos >= mIds.size(); }
    bool next()
    {
        ++mPos;
        return !done();
    }
    ZcDbObjectId objectId() const { return done() ? ZcDbObjectId() : mIds[mPos]; }
    Zcad::ErrorStatus getObject(ZcDbObject*& obj, ZcDb::OpenMode mode);

private:
    friend class ZcDbGroup;
    explicit ZcDbGroupIterator(std::vector<ZcDbObjectId> ids) : mIds(std::move(ids)) {}
    std::vector<ZcDbObjectId> mIds;
    std::size_t mPos = 0;
};

// ---------------------------------------------------------------------------
// Draw order of one block's entities. Entities are drawn in creation order
// unless moved here; the table stores, for the moved entities, the sort
// handle that places them.
class HOST_DRAWING_EXPORT ZcDbSortentsTable : public ZcDbObject {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbSortentsTable)
    ZcDbSortentsTable() = default;
    // The ids keep their relative order among themselves.
    Zcad::ErrorStatus moveToTop(const ZcDbObjectIdArray& ids);
    Zcad::ErrorStatus moveToBottom(const ZcDbObjectIdArray& ids);
    Zcad::ErrorStatus moveAbove(const ZcDbObjectIdArray& ids, const ZcDbObjectId& target);
    Zcad::ErrorStatus moveBelow(const ZcDbObjectIdArray& ids, const ZcDbObjectId& target);
    // All entities of the block (not erased) from the first drawn to the last.
    Zcad::ErrorStatus getFullDrawOrder(ZcDbObjectIdArray& ids,
                                       std::uint8_t honorSortentsMask = 1) const;
    Zcad::ErrorStatus firstEntityIsDrawnBeforeSecond(const ZcDbObjectId& first,
                                                     const ZcDbObjectId& second,
                                                     bool& result) const;
    Zcad::ErrorStatus getSortHandle(const ZcDbObjectId& id, ZcDbHandle& h) const;
    ZcDbObjectId blockId() const { return mBlock; }
    Zcad::ErrorStatus setBlockId(const ZcDbObjectId& id);
    // Internal: (entity, sort handle) pairs as stored.
    struct Pair {
        ZcDbObjectId entity;
        std::uint64_t sortHandle;
    };
    const std::vector<Pair>& pairs() const { return mPairs; }
    void setPairsRaw(std::vector<Pair> p) { mPairs = std::move(p); }

private:
    // current: the full draw order as it stands.
    Zcad::ErrorStatus reorder(const std::vector<ZcDbObjectId>& order,
                              const ZcDbObjectIdArray& current);
    std::vector<Pair> mPairs;
    ZcDbObjectId mBlock;
};

// An object of a class the host does not know (read from a foreign file),
// kept and written back unchanged.
class HOST_DRAWING_EXPORT ZcDbProxyObject : public ZcDbObject {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbProxyObject)
    ZcDbProxyObject() = default;
    const std::wstring& originalDxfName() const { return mDxfName; }
    void setOriginalDxfName(const std::wstring& n) { mDxfName = n; }
    std::vector<ZcDbProxyEntity::Group>& groups() { return mGroups; }
    const std::vector<ZcDbProxyEntity::Group>& groups() const { return mGroups; }

private:
    std::wstring mDxfName;
    std::vector<ZcDbProxyEntity::Group> mGroups;
};

#endif // HOST_ZCDBOBJECTS_H

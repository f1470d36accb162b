// ZcDbDatabase.h - the drawing database: objects, entities, opening, undo,
// and the ADS-style entity functions.
//
// A database owns every object appended to it and names each by a handle
// that is never reused and an id that stays valid while the database lives.
// Objects are used through open and close: zcdbOpenObject hands out the
// database's own object, open for read or write, and close() gives it back.
// A write open records the object for undo (when an undo group is open) and
// is refused on an entity whose layer is locked.
//
// Object life cycle (as callers see it):
//   new ZcDbXxx            - a free object: no id, no database; the caller owns it
//   append / setAt / add   - the database owns it; it is open for write until closed
//   open / close           - any number of read opens, or one write open
//   erase(true)            - still in the database, skipped by iterators and
//                            selections; erase(false) brings it back
//   undo of its creation   - erased and no longer saved
//   database destroyed     - every object is deleted; ids must not be used after
#ifndef HOST_ZCDBDATABASE_H
#define HOST_ZCDBDATABASE_H

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "HostFunctionRef.h"
#include "ZcDbCore.h"

class ZcDbDatabase;
class ZcDbDictionary;
class ZcDbBlockTable;
class ZcDbLayerTable;
class ZcDbLinetypeTable;
class ZcDbTextStyleTable;
class ZcDbRegAppTable;
class ZcDbViewTable;
class ZcDbViewportTable;
class ZcDbDimStyleTable;
class ZcDbUCSTable;
class ZcDbSymbolTable;
class ZcDbBlockTableRecord;

namespace host {
class DxfWriter;
class DxfReader;
struct ClassInfo;
struct DatabaseImpl;
struct ObjectData;
class RbChain;
class UndoAccess;
} // namespace host

// Run-time class of a database object: its name ("ZcDbLine"), its DXF name
// ("LINE") and its parent. Compare with isKindOf / isA.
class HOST_DRAWING_EXPORT ZcRxClass {
public:
    ZcRxClass(const wchar_t* name, const wchar_t* dxfName, const ZcRxClass* parent)
        : mName(name), mDxfName(dxfName), mParent(parent), mDepth(parent ? parent->mDepth + 1 : 0)
    {
        for (std::uint32_t d = 0; parent && d < kLine; ++d)
            mLine[d] = parent->mLine[d];
        if (mDepth < kLine)
            mLine[mDepth] = this;
    }
    const wchar_t* name() const { return mName; }
    const wchar_t* dxfName() const { return mDxfName; }
    const ZcRxClass* myParent() const { return mParent; }
    // Answered by the class's line of ancestors, without walking it: the
    // host asks for every object it appends, opens or changes.
    bool isDerivedFrom(const ZcRxClass* other) const
    {
        if (!other || other->mDepth > mDepth)
            return false;
        if (other->mDepth < kLine)
            return mLine[other->mDepth] == other;
        return walkUp(mDepth - other->mDepth) == other;
    }

private:
    static constexpr std::uint32_t kLine = 8;
    const ZcRxClass* walkUp(std::uint32_t steps) const;
    const wchar_t* mName;
    const wchar_t* mDxfName;
    const ZcRxClass* mParent;
    // Generations from the root; mLine[d] is the ancestor at generation d
    // (the class itself at its own), for the first kLine generations.
    std::uint32_t mDepth = 0;
    const ZcRxClass* mLine[kLine] = {};
};

// Declares the run-time class members of a database class.
#define ZCDB_DECLARE_MEMBERS(CLASS)                                                                \
    static ZcRxClass* desc();                                                                      \
    const ZcRxClass* isA() const override;                                                         \
    ZcDbObject* cloneImpl() const override;                                                        \
    static CLASS* cast(const ZcDbObject* p)                                                        \
    {                                                                                              \
        return p && p->isKindOf(desc()) ? const_cast<CLASS*>(static_cast<const CLASS*>(p))         \
                                        : nullptr;                                                 \
    }

// ---------------------------------------------------------------------------
// Base of everything stored in a database.
class HOST_DRAWING_EXPORT ZcDbObject {
public:
    virtual ~ZcDbObject();

    static ZcRxClass* desc();
    virtual const ZcRxClass* isA() const;
    bool isKindOf(const ZcRxClass* c) const { return isA()->isDerivedFrom(c); }
    static ZcDbObject* cast(const ZcDbObject* p) { return const_cast<ZcDbObject*>(p); }
    // Internal: a free copy of everything but the identity (owner and
    // extension dictionary included); null for abstract classes.
    virtual ZcDbObject* cloneImpl() const;

    // Identity. A free object has a null id, null handle and no database.
    ZcDbObjectId objectId() const;
    ZcDbObjectId ownerId() const { return mOwner; }
    ZcDbHandle handle() const;
    void getZcDbHandle(ZcDbHandle& h) const { h = handle(); }
    ZcDbDatabase* database() const;
    // Owner of a free object (set by the database when it is appended).
    Zcad::ErrorStatus setOwnerId(const ZcDbObjectId& owner);

    // Open state.
    bool isReadEnabled() const { return mOpenMode != ZcDb::kNotOpen || isFree(); }
    bool isWriteEnabled() const { return mOpenMode == ZcDb::kForWrite || isFree(); }
    bool isNotifyEnabled() const { return false; }
    ZcDb::OpenMode openMode() const { return ZcDb::OpenMode(mOpenMode); }
    bool isErased() const;
    bool isNewObject() const;
    // Gives the object back to its database. A free object is not deleted
    // by close (delete it, or append it first). Returns eOk.
    Zcad::ErrorStatus close();
    // Read to write (eOnLockedLayer for an entity on a locked layer,
    // eWasOpenForRead when others hold it open for read).
    Zcad::ErrorStatus upgradeOpen();
    Zcad::ErrorStatus downgradeOpen();
    // Erases (true) or brings back (false); must be open for write.
    // Erasing an object erases its extension dictionary with it.
    Zcad::ErrorStatus erase(bool erasing = true);

    // Extended data.
    // The data of one application ((1001 app) then its groups), of every
    // application when app is null or "*"; null when there is none. The
    // caller releases the chain with zcutRelRb.
    resbuf* xData(const wchar_t* app = nullptr) const;
    // Sets the data of each application named by a 1001 group of the chain,
    // replacing that application's earlier data only; an application given
    // with no groups after its 1001 loses its data. A leading (-3) group is
    // skipped. eRegappIdNotFound when an application is not registered in
    // the object's database (free objects accept any name and are checked
    // when appended), eBadXDataChain for groups outside 1000..1071 or a
    // string over 255 characters, eInvalidInput for a real or point that is
    // not finite, eNotOpenForWrite when open for read; the data stay as they
    // were on every refusal.
    Zcad::ErrorStatus setXData(const resbuf* xdata);
    // As setXData, for data no other object will hold the same (a tag that
    // carries the object's own number): stored and read back alike, but
    // not offered for sharing with other objects, which for such data
    // only costs time. Data given here that do match another object's are
    // merely stored twice.
    Zcad::ErrorStatus setOwnXData(const resbuf* xdata);
    // Names of the applications with data on the object, in stored order.
    std::vector<std::wstring> xDataApplications() const;
    // The extended data read where it is kept, without building a chain,
    // for callers that look at many objects: calls f(code, value) for each
    // item of the data of app (its 1001 item first; every application's
    // for null or "*"), in stored order, until f returns false. value is
    // the UTF-8 text of a string or application name, the bytes of a binary
    // item, or a number's bytes in memory order (a double, three doubles,
    // an int16, an int32); it lives until the object changes. Returns
    // whether the object has data of app (also when f stopped early).
    bool visitXData(const wchar_t* app,
                    host::FunctionRef<bool(int code, std::string_view value)> f) const;

    // Extension dictionary (null id when none).
    ZcDbObjectId extensionDictionary() const { return mExtDict; }
    // Creates it when missing (the object must be database-resident and open for write).
    Zcad::ErrorStatus createExtensionDictionary();
    // Erases it when it is empty; eInvalidInput when it still holds entries.
    Zcad::ErrorStatus releaseExtensionDictionary();

    // Copy of the object's own data (not its id, owner, extension
    // dictionary or reactors) as a new free object of the same class.
    ZcDbObject* clone() const;

    // Persistent reactors (the owners that refer back, such as groups), by id.
    const std::vector<ZcDbObjectId>& reactors() const;
    void addPersistentReactor(const ZcDbObjectId& id);
    Zcad::ErrorStatus removePersistentReactor(const ZcDbObjectId& id);

    // Internal: a number renewed whenever the object may change: at each
    // write open and at its end (of the object, or of one of its vertices or
    // attributes), at undo and when it is made or read from a file. Never
    // repeated in the process, so a cache keyed by id and revision cannot
    // mistake an old state for the current one, as long as the object is not
    // open for write (while open for write it may change under the same
    // revision). 0 for a free object.
    std::uint64_t hostRevision() const;

    // Internal: per-object data the host keeps out of line.
    host::ObjectData* hostData() const { return mData.get(); }
    host::ObjectData& hostDataRef();
    host::ObjectSlot* hostSlot() const { return mSlot; }

protected:
    ZcDbObject();
    // Copies the data (owner, extension dictionary, xdata, reactors), never
    // the identity or open state: what undo snapshots and clone() need.
    ZcDbObject(const ZcDbObject& other);
    ZcDbObject& operator=(const ZcDbObject& other);
    // Asserts the object may be changed (open for write or free) and
    // records it for undo before the first change.
    void assertWriteEnabled();
    void assertReadEnabled() const {}

private:
    friend class ZcDbDatabase;
    friend struct host::DatabaseImpl;
    friend class host::UndoAccess;
    bool isFree() const { return mSlot == nullptr; }
    Zcad::ErrorStatus setXData(const resbuf* xdata, bool own);
    host::ObjectSlot* mSlot = nullptr;
    ZcDbObjectId mOwner;
    ZcDbObjectId mExtDict;
    std::unique_ptr<host::ObjectData> mData; // xdata, reactors, kept foreign groups
    std::int8_t mOpenMode = ZcDb::kNotOpen;
    std::uint8_t mReaders = 0;
};

// ---------------------------------------------------------------------------
// Axis-aligned box. An empty box has min above max (min = +1e20, max = -1e20).
class HOST_DRAWING_EXPORT ZcDbExtents {
public:
    ZcDbExtents();
    ZcDbExtents(const ZcGePoint3d& min, const ZcGePoint3d& max) : mMin(min), mMax(max) {}
    const ZcGePoint3d& minPoint() const { return mMin; }
    const ZcGePoint3d& maxPoint() const { return mMax; }
    Zcad::ErrorStatus set(const ZcGePoint3d& min, const ZcGePoint3d& max);
    void addPoint(const ZcGePoint3d& p);
    void addExt(const ZcDbExtents& e);
    bool isEmpty() const { return mMin.x > mMax.x; }
    void transformBy(const ZcGeMatrix3d& m);

private:
    ZcGePoint3d mMin, mMax;
};

// ---------------------------------------------------------------------------
// Base of everything drawn. Common properties: layer, colour, linetype,
// linetype scale, lineweight, visibility. A free entity takes the layer "0",
// colour by layer and linetype by layer; names given to a free entity are
// resolved when it is appended (a layer the database lacks is then created,
// colour 7 and Continuous, as ZcDbBlockTableRecord::appendZcDbEntity says).
class HOST_DRAWING_EXPORT ZcDbEntity : public ZcDbObject {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbEntity)
    ~ZcDbEntity() override;

    ZcDbObjectId blockId() const { return ownerId(); }

    // Layer name as a new string the caller releases with zcutDelString.
    wchar_t* layer() const;
    // The same as a value.
    std::wstring layerName() const;
    ZcDbObjectId layerId() const { return mLayer; }
    // eKeyNotFound when the database has no such layer (the entity keeps its layer).
    Zcad::ErrorStatus setLayer(const wchar_t* name, bool doSubents = true);
    Zcad::ErrorStatus setLayer(const ZcDbObjectId& layerId, bool doSubents = true);

    ZcCmColor color() const { return mColor; }
    std::uint16_t colorIndex() const { return mColor.colorIndex(); }
    Zcad::ErrorStatus setColor(const ZcCmColor& c, bool doSubents = true);
    // 0 by block, 1..255, 256 by layer; eInvalidInput above 256.
    Zcad::ErrorStatus setColorIndex(std::uint16_t index, bool doSubents = true);

    // Linetype name ("BYLAYER" by default), a copy released with zcutDelString.
    wchar_t* linetype() const;
    std::wstring linetypeName() const;
    ZcDbObjectId linetypeId() const { return mLinetype; }
    Zcad::ErrorStatus setLinetype(const wchar_t* name, bool doSubents = true);
    Zcad::ErrorStatus setLinetype(const ZcDbObjectId& id, bool doSubents = true);
    double linetypeScale() const { return mLtScale; }
    Zcad::ErrorStatus setLinetypeScale(double s, bool doSubents = true);
    ZcDb::LineWeight lineWeight() const { return ZcDb::LineWeight(mLineWeight); }
    Zcad::ErrorStatus setLineWeight(ZcDb::LineWeight w, bool doSubents = true);
    ZcDb::Visibility visibility() const { return mVisible ? ZcDb::kVisible : ZcDb::kInvisible; }
    Zcad::ErrorStatus setVisibility(ZcDb::Visibility v, bool doSubents = true);
    // Layer, colour, linetype, linetype scale, lineweight and visibility of another entity.
    Zcad::ErrorStatus setPropertiesFrom(const ZcDbEntity* other, bool doSubents = true);
    // The current layer, colour and linetype of db (null: the entity's own
    // database, or the working database for a free entity), and what the
    // entity's type takes of the drawing beside them (a text its current
    // text style and TEXTSIZE): a caller sets its own values after this.
    // eNoDatabase when there is none.
    Zcad::ErrorStatus setDatabaseDefaults(ZcDbDatabase* db = nullptr);

    // Smallest box around the entity's geometry in world coordinates. Texts
    // are measured with the fixed font model (host::textBox). eInvalidExtents
    // for an entity with no geometry (an empty hatch, a polyline without vertices).
    virtual Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const;
    // Applies the matrix to the geometry (uniform scale, rotation, move)
    // and, when that succeeds, to what the extended data ties to it, as the
    // drawing format says: world positions (1011) are moved, turned and
    // scaled, displacements (1012) turned and scaled, directions (1013)
    // turned, distances (1041) and scale factors (1042) scaled; those of a
    // polyline's vertices with them. A type says what it does to its
    // geometry in subTransformBy.
    Zcad::ErrorStatus transformBy(const ZcGeMatrix3d& m);
    // The type's own part of transformBy: eNotApplicable for a type the
    // host cannot move (the extended data then stays as it is too).
    virtual Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m);
    // Intersections in the plan (x, y) with another entity, both taken as
    // curves: lines, arcs, circles, ellipses, polylines; for other entities
    // eNotApplicable. Points are ordered along this entity; z from this entity.
    virtual Zcad::ErrorStatus intersectWith(const ZcDbEntity* other, ZcDb::Intersect type,
                                            ZcGePoint3dArray& points,
                                            std::intptr_t thisGsMarker = 0,
                                            std::intptr_t otherGsMarker = 0) const;
    // The entity's layer (by id) is locked.
    bool isOnLockedLayer() const;
    // Redraw requests are accepted and ignored (the host draws nothing itself).
    Zcad::ErrorStatus draw() { return Zcad::eOk; }
    Zcad::ErrorStatus recordGraphicsModified(bool = true) { return Zcad::eOk; }

protected:
    ZcDbEntity();
    // What setDatabaseDefaults sets of the type's own properties from db
    // (the entity is open for write); nothing by default.
    virtual void subSetDatabaseDefaults(ZcDbDatabase* db);

private:
    friend struct host::DatabaseImpl;
    friend class host::DxfReader;
    // The small members first: they fill the room the object's own members
    // leave before the next 8-byte boundary (8 bytes an entity).
    std::int16_t mLineWeight = ZcDb::kLnWtByLayer;
    bool mVisible = true;
    ZcDbObjectId mLayer;
    ZcDbObjectId mLinetype;
    ZcCmColor mColor;
    double mLtScale = 1.0;
};

// A module's memory of a drawing (lists and models of what the drawing
// holds) that must go back and forth with the drawing when changes are
// undone and redone (ZcDbDatabase::recordMemory).
class HOST_DRAWING_EXPORT ZcDbUndoMemory {
public:
    virtual ~ZcDbUndoMemory();
    // A copy of the memory as it is now.
    virtual std::shared_ptr<void> capture() = 0;
    // Called once, when the group that state was captured in ends: whether
    // the memory is now what state holds (a group that did not change it
    // keeps no record of it). A memory that logs its changes into state as
    // they are made stops logging here.
    virtual bool matches(const void* state) = 0;
    // Called before state is exchanged: a memory that keeps state as its
    // differences from the live memory makes it whole. Anything but eOk
    // (eOutOfMemory, eInvalidInput: state no longer fits the memory)
    // refuses the undo or redo, nothing changed.
    virtual Zcad::ErrorStatus ready(void* state) noexcept;
    // Makes the memory what state holds and state what the memory held.
    // Must not throw.
    virtual void exchange(void* state) noexcept = 0;
};

// ---------------------------------------------------------------------------
// Header variables the suite reads or sets through the database (the rest of
// the system variables live in the editor's table).
class HOST_DRAWING_EXPORT ZcDbDatabase {
public:
    // buildDefaultDrawing: make the standard tables and objects (layer "0",
    // linetypes BYBLOCK, BYLAYER, CONTINUOUS, text style "Standard", dimension
    // style "Standard", application "ACAD", model and paper space, the named
    // object dictionary with its group dictionary, view port "*Active"). A
    // database made without them is only fit for readDwgFile.
    explicit ZcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
    ~ZcDbDatabase();
    ZcDbDatabase(const ZcDbDatabase&) = delete;
    ZcDbDatabase& operator=(const ZcDbDatabase&) = delete;

    // ---- Objects.
    // Adds a free object to the database: it gets the next handle and an id
    // and stays open for write. Entities are appended through
    // ZcDbBlockTableRecord::appendZcDbEntity, table records through their
    // table, dictionary entries through ZcDbDictionary::setAt; this is for
    // objects with another owner (set with setOwnerId before or after).
    Zcad::ErrorStatus addZcDbObject(ZcDbObjectId& id, ZcDbObject* obj);
    Zcad::ErrorStatus addZcDbObject(ZcDbObject* obj);
    // Id for a handle; eKeyNotFound when no object has it (createIfNotFound
    // reserves a placeholder id for a later object of that handle).
    Zcad::ErrorStatus getZcDbObjectId(ZcDbObjectId& id, bool createIfNotFound, const ZcDbHandle& h,
                                      std::uint32_t xRefId = 0);
    // Next handle to be given out, always above every handle in use.
    ZcDbHandle handseed() const;
    // Number of objects ever added (erased ones included).
    std::size_t approxNumObjects() const;

    // ---- Tables and dictionaries.
    Zcad::ErrorStatus getBlockTable(ZcDbBlockTable*& t, ZcDb::OpenMode mode = ZcDb::kForRead);
    Zcad::ErrorStatus getLayerTable(ZcDbLayerTable*& t, ZcDb::OpenMode mode = ZcDb::kForRead);
    Zcad::ErrorStatus getLinetypeTable(ZcDbLinetypeTable*& t, ZcDb::OpenMode mode = ZcDb::kForRead);
    Zcad::ErrorStatus getTextStyleTable(ZcDbTextStyleTable*& t,
                                        ZcDb::OpenMode mode = ZcDb::kForRead);
    Zcad::ErrorStatus getRegAppTable(ZcDbRegAppTable*& t, ZcDb::OpenMode mode = ZcDb::kForRead);
    Zcad::ErrorStatus getViewTable(ZcDbViewTable*& t, ZcDb::OpenMode mode = ZcDb::kForRead);
    Zcad::ErrorStatus getViewportTable(ZcDbViewportTable*& t, ZcDb::OpenMode mode = ZcDb::kForRead);
    Zcad::ErrorStatus getDimStyleTable(ZcDbDimStyleTable*& t, ZcDb::OpenMode mode = ZcDb::kForRead);
    Zcad::ErrorStatus getUCSTable(ZcDbUCSTable*& t, ZcDb::OpenMode mode = ZcDb::kForRead);
    template <class T>
    Zcad::ErrorStatus getSymbolTable(T*& t, ZcDb::OpenMode mode = ZcDb::kForRead);
    Zcad::ErrorStatus getNamedObjectsDictionary(ZcDbDictionary*& d,
                                                ZcDb::OpenMode mode = ZcDb::kForRead);
    Zcad::ErrorStatus getGroupDictionary(ZcDbDictionary*& d, ZcDb::OpenMode mode = ZcDb::kForRead);

    ZcDbObjectId blockTableId() const;
    ZcDbObjectId layerTableId() const;
    ZcDbObjectId linetypeTableId() const;
    ZcDbObjectId textStyleTableId() const;
    ZcDbObjectId regAppTableId() const;
    ZcDbObjectId viewTableId() const;
    ZcDbObjectId viewportTableId() const;
    ZcDbObjectId dimStyleTableId() const;
    ZcDbObjectId UCSTableId() const;
    ZcDbObjectId namedObjectsDictionaryId() const;
    ZcDbObjectId groupDictionaryId() const;
    ZcDbObjectId modelSpaceId() const;
    ZcDbObjectId paperSpaceId() const;
    // Block that new entities of the editor go to (model space).
    ZcDbObjectId currentSpaceId() const;
    ZcDbObjectId byLayerLinetype() const;
    ZcDbObjectId byBlockLinetype() const;
    ZcDbObjectId continuousLinetype() const;

    // ---- Header variables (stored in the drawing file).
    ZcDbObjectId clayer() const;
    Zcad::ErrorStatus setClayer(const ZcDbObjectId& layer);
    ZcDbObjectId textstyle() const;
    Zcad::ErrorStatus setTextstyle(const ZcDbObjectId& style);
    ZcDbObjectId celtype() const;
    Zcad::ErrorStatus setCeltype(const ZcDbObjectId& linetype);
    ZcDbObjectId dimstyle() const;
    ZcCmColor cecolor() const;
    Zcad::ErrorStatus setCecolor(const ZcCmColor& c);
    double textsize() const;
    Zcad::ErrorStatus setTextsize(double h);
    double ltscale() const;
    Zcad::ErrorStatus setLtscale(double s);
    std::int16_t insunits() const;
    Zcad::ErrorStatus setInsunits(std::int16_t u);
    std::int16_t pdmode() const;
    Zcad::ErrorStatus setPdmode(std::int16_t m);
    double pdsize() const;
    Zcad::ErrorStatus setPdsize(double s);
    std::int16_t luprec() const;
    Zcad::ErrorStatus setLuprec(std::int16_t p);
    ZcGePoint3d insbase() const;
    Zcad::ErrorStatus setInsbase(const ZcGePoint3d& p);
    // Stored extents of model space ("EXTMIN"/"EXTMAX"); min (1e20,1e20,1e20)
    // and max (-1e20,...) for an empty drawing. updateExt recomputes them
    // from the entities.
    ZcGePoint3d extmin() const;
    ZcGePoint3d extmax() const;
    Zcad::ErrorStatus updateExt(bool doBestFit = false);
    ZcGePoint2d limmin() const;
    ZcGePoint2d limmax() const;
    Zcad::ErrorStatus setLimmin(const ZcGePoint2d& p);
    Zcad::ErrorStatus setLimmax(const ZcGePoint2d& p);
    // The user coordinate system (world by default).
    ZcGePoint3d ucsorg() const;
    ZcGeVector3d ucsxdir() const;
    ZcGeVector3d ucsydir() const;
    Zcad::ErrorStatus setUcs(const ZcGePoint3d& origin, const ZcGeVector3d& xDir,
                             const ZcGeVector3d& yDir);
    bool tilemode() const;
    Zcad::ErrorStatus setTilemode(bool on);

    // ---- Files. The host's drawing format is DXF (AC1027, UTF-8); a path
    // ending in ".dwg" (any case) is read and written as the same path with
    // ".dxf". Paths take \ or / and drive letters as every host path does
    // (HostPath.h); reading falls back to a name that differs only in letter
    // case. A missing folder is not made: saving into it fails.
    // Read: eFileNotFound, eFileAccessErr, eBadDxfFile (the message is
    // in lastFileError()); on any failure the database is left as it was.
    Zcad::ErrorStatus readDwgFile(const wchar_t* fileName, int shmode = 0,
                                  bool allowCPConversion = false,
                                  const wchar_t* password = nullptr);
    // Save: only a drawing the host's audit (HostDxf.h) passes is written;
    // otherwise eInvalidInput, the first finding in lastFileError() ("LINE
    // #2A fails the audit: coordinate not finite", with "; AUDIT repairs it"
    // after a finding the AUDIT command repairs), and the file is left as
    // it was. Saving repairs nothing. eFileAccessErr, eFileWriteError (see
    // writeDxfFile), eOutOfMemory; the file is then as it was. The file the
    // database read or last wrote is not overwritten when someone else has
    // changed it since (eFileWriteError): the host's save commands ask the
    // user first.
    Zcad::ErrorStatus saveAs(const wchar_t* fileName, bool bBakAndRename = false,
                             int version = ZcDb::kDxfAc1027, const void* security = nullptr);
    Zcad::ErrorStatus saveAs(const wchar_t* fileName, const void* security);
    // Path of the file last read or written (empty for a new drawing).
    const wchar_t* filename() const;
    // Message of the last failed read or save ("line 12: invalid group code 'x'"), empty after
    // success.
    std::wstring lastFileError() const;
    // What the last successful readDwgFile repaired to make the drawing one
    // the host can save and read again ("line 12: layer name '' is not
    // valid; read as '0'"), one line each; empty after any other read.
    std::vector<std::wstring> lastReadRepairs() const;
    // Changed since the database was made (with its standard contents), read
    // or last saved: set by every write open (so every append, change and
    // erasure), every undo and every header variable set; cleared only by a
    // successful readDwgFile or saveAs. A write open counts even when
    // nothing is then changed. DBMOD and the document's isModified() show it.
    bool isModifiedSinceSave() const;
    // Sets the flag for a change the database cannot see.
    void setModifiedSinceSave();

    // ---- Exchange between drawings.
    // Writes the given entities of this database into a new database with
    // the base point as its insertion base: the entities are copied into
    // its model space with the layers, linetypes, text styles, blocks and
    // registered applications they use. The caller deletes pOutputDb.
    Zcad::ErrorStatus wblock(ZcDbDatabase*& pOutputDb, const ZcDbObjectIdArray& outObjIds,
                             const ZcGePoint3d& basePoint);
    // Copies the whole model space into a new database.
    Zcad::ErrorStatus wblock(ZcDbDatabase*& pOutputDb);
    // Makes the model space of source a block definition named blockName in
    // this database (base point = source's insbase). Symbols and blocks are merged: a name we
    // have keeps ours, but for a block of ours that leads to the block being made (the source
    // inserts a block named blockName): the source's block then gets the next free name
    // "name_1", "name_2", ... Source handles are not kept.
    // eDuplicateKey when blockName is taken; the source is left unchanged.
    // Without preserveSourceDatabase the source's entities themselves move
    // into the block (no copy is made of a large drawing) and the source is
    // then only fit to be deleted.
    Zcad::ErrorStatus insert(ZcDbObjectId& blockId, const wchar_t* blockName, ZcDbDatabase* source,
                             bool preserveSourceDatabase = true);
    // Copies the entities (of this or another database) into the block
    // ownerBlockId of this database, with the symbols they need merged as in
    // insert. newIds receives the copies' ids in the order of ids.
    Zcad::ErrorStatus copyEntitiesFrom(const ZcDbObjectIdArray& ids,
                                       const ZcDbObjectId& ownerBlockId,
                                       ZcDbObjectIdArray* newIds = nullptr);

    // ---- Undo. Changes are recorded only inside an undo group: creation,
    // every write open (the object's state before it), erasure, and the
    // modules' memory they ask to record (recordMemory). A mark sits
    // between groups.
    //
    // A step is what U undoes and REDO redoes at once: the groups of one
    // command, of one change a window makes outside commands, or of the
    // commands the user gathers with UNDO BEgin. A step in which marks are
    // set records several groups. U leaves the marks set before a step's
    // first group, and takes those set among its groups with it.
    //
    // Changes a save makes (the modules write their stores while the
    // drawing is saved) go to groups of their own, which U takes back with
    // the step before them and which are taken back before a step is
    // redone: no undo or redo can then leave a store that its owner does
    // not list. Done again, a step leaves the stores to the next save.
    //
    // Opens a group of a new step (eUndoGroupOpen when a group is open: what
    // follows then joins that group).
    Zcad::ErrorStatus beginUndoStep();
    // Ends the step and its open group; nothing without a step.
    void endUndoStep();
    // The step the user gathers commands in (UNDO BEgin ... End): a step
    // like a command's, whose groups go on across the marks set in it, and
    // beside which a save records what it writes as a save's.
    Zcad::ErrorStatus beginUserUndoStep();
    // Ends it; nothing when the running step (if any) is not the user's.
    void endUserUndoStep();
    bool isUserUndoStepOpen() const;
    // Opens a group; while a step runs, a group of that step (after a mark).
    Zcad::ErrorStatus beginUndoGroup();
    // Opens a group for what a save writes (eUndoGroupOpen when a group
    // other than the user's is open); endUndoGroup ends it, joins it to the
    // save's group just before it when nothing came between them (saves one
    // after the other keep one record of each object they change), and
    // opens the user's group again when the save ended it.
    Zcad::ErrorStatus beginSaveUndoGroup();
    // Ends the save's group as a save that did not happen: what it recorded
    // is undone and forgotten, so that the drawing and the modules' memory
    // it recorded are as they were before the save (the drawing unchanged
    // if it was). eNoUndoGroup when no save's group is open; when an object
    // it recorded is still open, the group ends as endUndoGroup ends it and
    // eWasOpenForWrite is returned.
    Zcad::ErrorStatus takeBackSaveUndoGroup();
    // eNoUndoGroup when no group is open. A group that recorded nothing is
    // dropped; one that recorded a change (not a save's) empties the redo
    // list.
    Zcad::ErrorStatus endUndoGroup();
    bool isUndoGroupOpen() const;
    // Closes an open group and sets a mark after the last group (marks set
    // one after the other are as many marks); a running step goes on in a
    // new group.
    Zcad::ErrorStatus setUndoMark();
    // Whether a mark is set in the undo list.
    bool hasUndoMark() const;
    // Undoes every group recorded since the last mark and removes that
    // mark; without a mark, everything recorded. Objects must all be closed
    // (eWasOpenForWrite). The groups undone can be redone.
    Zcad::ErrorStatus undoBackToMark();
    // Undoes the last group and forgets it: it cannot be redone (a command
    // that failed takes its changes back). eNoUndoGroup when none is
    // recorded.
    Zcad::ErrorStatus undoLastGroup();
    // Undoes the last step, with the save groups after it; REDO can do it
    // again. eNoUndoGroup when there is none (save groups alone are no
    // step), eWasOpenForWrite when an object of it is open.
    Zcad::ErrorStatus undoStep();
    // Does the last step undone again (eNoUndoGroup when there is none),
    // after taking back what saves wrote since it was undone (marks set
    // meanwhile stay).
    Zcad::ErrorStatus redoStep();
    int numUndoGroups() const;
    // The number of steps that redoStep can do again.
    int numRedoSteps() const;
    bool undoRecording() const;
    void disableUndoRecording(bool disable);
    // Forgets the recorded groups, marks and the groups to redo.
    void clearUndo();
    // The number of steps every drawing's undo list keeps (at least 1): when
    // a step ends beyond it, the oldest steps are dropped, with the saves
    // and marks that followed them.
    static constexpr int kDefaultUndoStepLimit = 50;
    static void setUndoStepLimit(int steps);
    static int undoStepLimit();
    // Whether steps were dropped from this drawing's list since it was
    // made, read or its undo cleared: U that finds nothing has reached the
    // oldest step kept, not the drawing's beginning.
    bool olderUndoStepsDropped() const;
    // Records the state of memory in the open group (nothing when none is
    // open or recording is off), once per group; while a step runs, again in
    // every group the step begins after it. Undoing and redoing the group
    // then exchanges the memory with the state on the other side. Throws
    // what memory's capture throws.
    Zcad::ErrorStatus recordMemory(ZcDbUndoMemory* memory);
    // Forgets every record of memory in every database (its module is
    // unloaded; the states it captured must go while their code is there).
    static void forgetMemory(ZcDbUndoMemory* memory);

    // Internal.
    host::DatabaseImpl* impl() const { return mImpl.get(); }

private:
    std::unique_ptr<host::DatabaseImpl> mImpl;
};

// The host's application services: the working database is the one the
// zcdb functions without a database argument use (zcdbEntLast, zcdbHandEnt,
// zcdbTblSearch, zcdbRegApp).
class HOST_DRAWING_EXPORT ZcDbHostApplicationServices {
public:
    ZcDbDatabase* workingDatabase() const { return mWorking; }
    void setWorkingDatabase(ZcDbDatabase* db) { mWorking = db; }

private:
    ZcDbDatabase* mWorking = nullptr;
};
HOST_DRAWING_EXPORT ZcDbHostApplicationServices* zcdbHostApplicationServices();

// ---------------------------------------------------------------------------
// Opening objects. Status passed through: eNullObjectId, eKeyNotFound (an id
// of an object that no longer exists), eWasErased (unless openErased),
// eWasOpenForWrite / eWasOpenForRead (conflicting opens), eOnLockedLayer
// (write open of an entity on a locked layer), eNotThatKindOfClass (the
// object is not of the class asked for; it is not opened).
HOST_DRAWING_EXPORT Zcad::ErrorStatus zcdbOpenZcDbObject(ZcDbObject*& obj, const ZcDbObjectId& id,
                                                         ZcDb::OpenMode mode,
                                                         bool openErased = false);
HOST_DRAWING_EXPORT Zcad::ErrorStatus zcdbOpenZcDbEntity(ZcDbEntity*& ent, const ZcDbObjectId& id,
                                                         ZcDb::OpenMode mode,
                                                         bool openErased = false);
HOST_DRAWING_EXPORT Zcad::ErrorStatus zcdbOpenObjectOfClass(ZcDbObject*& obj,
                                                            const ZcDbObjectId& id,
                                                            ZcDb::OpenMode mode, bool openErased,
                                                            const ZcRxClass* cls);
template <class T>
inline Zcad::ErrorStatus zcdbOpenObject(T*& obj, const ZcDbObjectId& id, ZcDb::OpenMode mode,
                                        bool openErased = false)
{
    ZcDbObject* p = nullptr;
    Zcad::ErrorStatus es = zcdbOpenObjectOfClass(p, id, mode, openErased, T::desc());
    obj = es == Zcad::eOk ? static_cast<T*>(p) : nullptr;
    return es;
}

// ---------------------------------------------------------------------------
// ADS-style functions on the working database. Results: RTNORM, RTERROR
// (RTREJ for a refused name), as the platform gives them.
HOST_DRAWING_EXPORT Zcad::ErrorStatus zcdbGetObjectId(ZcDbObjectId& id, const ads_name ename);
HOST_DRAWING_EXPORT Zcad::ErrorStatus zcdbGetZdsName(ads_name ename, const ZcDbObjectId& id);
// Last undeleted entity of model space (in creation order); RTERROR when none.
HOST_DRAWING_EXPORT int zcdbEntLast(ads_name result);
// First entity after ent (the first of model space when ent is null); RTERROR at the end.
HOST_DRAWING_EXPORT int zcdbEntNext(const ads_name ent, ads_name result);
// Entity of a handle text; RTERROR when no undeleted entity has it.
HOST_DRAWING_EXPORT int zcdbHandEnt(const wchar_t* handle, ads_name result);
// Erases the entity, or brings it back when it is erased; RTERROR when it
// cannot be opened (a locked layer).
HOST_DRAWING_EXPORT int zcdbEntDel(const ads_name ent);
// The entity's definition list: (-1 name) (0 type) (330 owner) (5 handle)
// (100 ...) then the type's groups as in DXF; null when it cannot be read.
HOST_DRAWING_EXPORT resbuf* zcdbEntGet(const ads_name ent);
// The same followed by (-3) and the extended data of the applications named
// in apps (a chain of strings; "*" for every application).
HOST_DRAWING_EXPORT resbuf* zcdbEntGetX(const ads_name ent, const resbuf* apps);
// Registers an application name in the working database; RTNORM when it is
// registered afterwards (also when it already was), RTERROR for an invalid
// name or no working database.
HOST_DRAWING_EXPORT int zcdbRegApp(const wchar_t* appname);
// The entry of a symbol table ("LAYER", "LTYPE", "STYLE", "BLOCK", "APPID",
// "VIEW", "DIMSTYLE", "UCS", "VPORT") as a chain (0 type) (2 name) (70 flags)
// and the type's groups; null when absent. setnext is accepted and ignored.
HOST_DRAWING_EXPORT resbuf* zcdbTblSearch(const wchar_t* tblname, const wchar_t* sym,
                                          int setnext = 0);
// Entries of a table one after another (rewind: from the first); null at the end.
HOST_DRAWING_EXPORT resbuf* zcdbTblNext(const wchar_t* tblname, int rewind = 0);
// Same handle text lookup in a given database.
HOST_DRAWING_EXPORT Zcad::ErrorStatus zcdbHandleToId(ZcDbDatabase* db, const wchar_t* handle,
                                                     ZcDbObjectId& id);
// Sets whether db counts as changed since it was read or saved (DBMOD: 0
// unchanged, any other value changed) and returns what it was, 0 or 1; -1
// and nothing set without a database. For work that keeps a module's own
// lists in step with a drawing, which the user did not change.
HOST_DRAWING_EXPORT int zcdbSetDbmod(ZcDbDatabase* db, int dbmod);

template <class T> inline Zcad::ErrorStatus ZcDbDatabase::getSymbolTable(T*& t, ZcDb::OpenMode mode)
{
    return zcdbOpenObject(t, T::tableIdOf(this), mode);
}

#endif // HOST_ZCDBDATABASE_H

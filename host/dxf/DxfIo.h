// DxfIo.h - the two-way field filer behind the DXF reader, the writer and
// entity lists.
//
// Each object type has one field function (DxfFields.cpp) that walks its
// groups in file order through an Io: writing, the Io emits each group;
// reading, it looks the group up in the object's group list (within the
// current subclass section) and hands the value back. So loader and writer
// read the same table and cannot drift apart.
#ifndef HOST_DXF_DXFIO_H
#define HOST_DXF_DXFIO_H

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DxfText.h"
#include "HostDxf.h"
#include "host_drawing/DbImpl.h"

namespace host {

// One group as read: the value points into the file's text (or into the
// window of it that the reader holds while it holds the group,
// FileWindows.h). The two numbers first: 24 bytes, not 32, for the
// hundreds of millions of groups a large drawing passes through.
struct RawGroup {
    int code;
    int line; // line of the code in the file (0 when made in memory)
    std::string_view value;
};
static_assert(sizeof(RawGroup) == 24, "a group as read: keep it small");

// The friend of the database classes that file reading needs: the lists an
// owner keeps, filled as the file says without the checks of the public
// setters (a file is taken as written; the auditor judges it afterwards).
class DxfReader {
public:
    static void setName(ZcDbSymbolTableRecord& r, const std::wstring& n) { r.mName = n; }
    static std::vector<ZcDbObjectId>& records(ZcDbSymbolTable& t) { return t.mRecords; }
    static std::vector<ZcDbObjectId>& entities(ZcDbBlockTableRecord& b) { return b.mEntities; }
    static std::vector<ZcDbEntity*>& vertices(ZcDbPolylineBase& p) { return p.mVertices; }
    static std::vector<std::vector<ZcDbProxyEntity::Group>>&
    dashElements(ZcDbLinetypeTableRecord& l)
    {
        return l.mElements;
    }
    static std::vector<ZcDbAttribute*>& attributes(ZcDbBlockReference& b) { return b.mAttribs; }
    // A radius as read: zero, which other programs write and read, or
    // negative, which the auditor refuses.
    static void setRadius(ZcDbCircle& c, double r) { c.mRadius = r; }
    static void setRadius(ZcDbArc& a, double r) { a.mRadius = r; }
    // A ratio of the axes as read: above 1 or below the least, which the
    // reader repairs.
    static void setRatio(ZcDbEllipse& e, double r) { e.mRatio = r; }
    // A viewport's proportions as read, and its drawing aids' flags (72 to
    // 78) as they are.
    static double aspect(const ZcDbViewportTableRecord& v) { return v.mAspectAsRead; }
    static void setAspect(ZcDbViewportTableRecord& v, double a) { v.mAspectAsRead = a; }
    static std::array<int, 7> aidFlags(const ZcDbViewportTableRecord& v)
    {
        return {v.mCircleSides, v.mFastZoom,  v.mIcon,    v.mSnapOn,
                v.mGridOn,      v.mIsometric, v.mSnapPair};
    }
    // Counts of an array as read, zeros included (the reader repairs those).
    static void setArrayCounts(ZcDbMInsertBlock& a, int columns, int rows)
    {
        a.mColumns = std::uint16_t(columns);
        a.mRows = std::uint16_t(rows);
    }
    // Factors as read, zeros included (the auditor repairs those).
    static void setScaleFactors(ZcDbBlockReference& b, const ZcGeScale3d& s) { b.mScale = s; }
    // A normal as read, one of zero length included (the auditor repairs
    // those: the setters refuse them).
    template <class Entity> static void setNormal(Entity& e, const ZcGeVector3d& n)
    {
        if (e.setNormal(n) != Zcad::eOk)
            e.mNormal = n;
    }
    static void setNormal(ZcDbPoint& e, const ZcGeVector3d& n)
    {
        if (e.setNormal(n) != Zcad::eOk)
            e.setNormalAsRead(n);
    }
    static void setNormal(ZcDbLine& e, const ZcGeVector3d& n)
    {
        if (e.setNormal(n) != Zcad::eOk)
            e.setNormalAsRead(n);
    }
    // The block as named, also one that leads back to the reference's own
    // (the auditor erases such a reference once the whole file is read).
    static void setBlock(ZcDbBlockReference& b, const ZcDbObjectId& id) { b.mBlock = id; }
    static std::vector<ZcDbObjectId>& members(ZcDbGroup& g) { return g.mMembers; }
    static void setAnonymous(ZcDbGroup& g, bool on) { g.mAnonymous = on; }
    static void setXrecordData(ZcDbXrecord& x, std::string groups, int count, std::int16_t merge,
                               bool references)
    {
        x.mGroups = std::move(groups);
        x.mCount = count;
        x.mMerge = merge;
        x.mReferences = references;
    }
};

// Where written groups go: DXF text or a resbuf chain.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void str(int code, std::string_view utf8) = 0;
    virtual void real(int code, double v) = 0;
    virtual void i16(int code, int v) = 0;
    virtual void i32(int code, long long v) = 0;
    virtual void handle(int code, std::uint64_t h) = 0;
    // A point: groups code, code+10, code+20 (z only when dims == 3).
    virtual void point(int code, const ZcGePoint3d& p, int dims = 3) = 0;
    // A group kept verbatim from a foreign file.
    virtual void raw(int code, const std::string& value) = 0;
};

// Groups as text into out. The text gathers in a buffer of the sink's and
// goes on to out, or with a spill stream to the stream, whenever a few
// megabytes have gathered, so that a file is written without ever holding
// all of its text; finish() passes on the rest (the end of the sink does not:
// it only waits for a write under way, and never throws). A spill stream is
// written from another thread while the next buffer fills, one write at a
// time and in order; finish() waits for the last.
class TextSink final : public Sink {
public:
    explicit TextSink(std::string& out, std::ostream* spill = nullptr);
    ~TextSink() override;
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;
    void finish();
    void str(int code, std::string_view s) override;
    void real(int code, double v) override;
    void i16(int code, int v) override;
    void i32(int code, long long v) override;
    void handle(int code, std::uint64_t h) override;
    void point(int code, const ZcGePoint3d& p, int dims) override;
    void raw(int code, const std::string& value) override;

private:
    // Where the next n bytes go (n at most the buffer's size).
    char* room(std::size_t n)
    {
        if (std::size_t(mEnd - mPos) < n)
            pass();
        return mPos;
    }
    // Hands the buffer's text on, to the spill stream without waiting.
    void pass();
    void waitForSpill();
    void put(std::string_view bytes);
    std::string& mOut;
    std::ostream* mSpill;
    std::size_t mSize;
    std::unique_ptr<char[]> mBuf;
    // The buffer being written to the spill stream, and its write.
    std::unique_ptr<char[]> mSpare;
    std::future<void> mSpilling;
    char* mPos;
    char* mEnd;
};

class ReadError : public std::exception {
public:
    ReadError(int line, std::string msg) : line(line), msg(std::move(msg)) {}
    const char* what() const noexcept override { return msg.c_str(); }
    int line;
    std::string msg;
};

class Io {
public:
    // Writing.
    explicit Io(Sink* sink) : mSink(sink) {}
    // Reading the groups of one object (after its 0 group).
    Io(const std::vector<RawGroup>* groups, DatabaseImpl* db) : mGroups(groups), mDb(db)
    {
        enterAll();
    }
    // The same with the marks of used groups kept in a buffer of the
    // caller's, so that reading a million objects does not allocate them
    // a million times. One Io at a time per buffer.
    Io(const std::vector<RawGroup>* groups, DatabaseImpl* db, std::vector<bool>& usedBuffer)
        : mGroups(groups), mDb(db), mUsedP(&usedBuffer)
    {
        enterAll();
    }
    Io(const Io&) = delete;
    Io& operator=(const Io&) = delete;

    bool reading() const { return mGroups != nullptr; }
    Sink* sink() const { return mSink; }
    DatabaseImpl* db() const { return mDb; }

    // Subclass marker (100): written; when reading, later look-ups stay in its section.
    void subclass(const char* name);
    // Writing: groups kept from a foreign file (ObjectData::extra), each
    // written at the end of the section it was read in (see keptGroups()),
    // so that a group stays where it was and means what it meant there.
    void keep(const std::vector<ZcDbProxyEntity::Group>* kept) { mKept = kept; }
    // Writes the kept groups of the sections up to `section` (all: -1).
    void flushKept(int section = -1);
    // Fields. Optional ones are written only when not equal to the default
    // and keep the default when absent in a file.
    void str(int code, std::wstring& v);
    void strOpt(int code, std::wstring& v, const std::wstring& def);
    void real(int code, double& v);
    void realOpt(int code, double& v, double def);
    // Degrees in the file, radians in memory.
    void angle(int code, double& v);
    void angleOpt(int code, double& v, double def);
    void i16(int code, int& v);
    void i16Opt(int code, int& v, int def);
    void i32(int code, long long& v);
    // Reading: a value that names no choice of its group is an error (the
    // line of the group); writing: nothing.
    void checkRange(int code, int v, int lo, int hi);
    void point(int code, ZcGePoint3d& p, int dims = 3);
    void pointOpt(int code, ZcGePoint3d& p, const ZcGePoint3d& def);
    void normal(ZcGeVector3d& n);
    // Reference by handle (written as hex) to an object of the database.
    void ref(int code, ZcDbObjectId& id);
    // Reference by name to a symbol-table record. Reading, the name goes to
    // the resolver when one is set (the file reader finds the record, makes
    // it, or stands in the default for a name no record may have), and is
    // looked up in the table otherwise, a name the table lacks giving the null
    // id. An empty name without a resolver leaves id as it was.
    void name(int code, ZcDbObjectId& id, const ZcDbObjectId& table, const std::wstring& def = L"");
    // Reading: the same from the group at index i (-1: none, as when the
    // file leaves the group out).
    void nameAt(long i, ZcDbObjectId& id, const ZcDbObjectId& table, const std::wstring& def);
    // The name comes as the file has it (UTF-8), with the reference's
    // default name and the line of the group (0 when the file left it out).
    using Resolver = std::function<ZcDbObjectId(const ZcDbObjectId& table, std::string_view name,
                                                const std::wstring& def, int line)>;
    void setResolver(Resolver r) { mResolve = std::move(r); }

    // Sequential access to the current section, for repeated groups.
    std::size_t begin() const { return mBegin; }
    std::size_t end() const { return mEnd; }
    const RawGroup& at(std::size_t i) const { return (*mGroups)[i]; }
    int lineAt(std::size_t i) const { return (*mGroups)[i].line; }
    const std::vector<RawGroup>& groups() const { return *mGroups; }
    // Marks the index as consumed (not kept as foreign).
    void take(std::size_t i) { (*mUsedP)[i] = true; }
    bool used(std::size_t i) const { return (*mUsedP)[i]; }
    [[noreturn]] void fail(std::size_t i, const std::string& msg) const;

    // Value parsing with line-numbered errors.
    double realAt(std::size_t i) const;
    long long intAt(std::size_t i) const;
    std::uint64_t handleAt(std::size_t i) const;
    std::wstring strAt(std::size_t i) const
    {
        return mText ? mText->wide((*mGroups)[i].value) : fromUtf8((*mGroups)[i].value);
    }
    // A text value with "^J" turned back into the line break it stands for.
    std::wstring textAt(std::size_t i) const;

    // Reading a file whose values are decoded so (a file before AC1021);
    // UTF-8 when none is set. The decoding outlives the Io.
    void setText(const FileText* text) { mText = text; }
    const FileText* text() const { return mText; }

    // Reading an entity of a drawing of R12 or older, whose versions define
    // a coordinate group left out as 0: a point without its x or y is read
    // so instead of refused.
    void setZeroCoordinates(bool on) { mZeroCoordinates = on; }

    // Where the file left out a marker that reading accepted (the index of
    // the first group of its section), so that the groups kept after it are
    // written back in its section.
    const std::vector<std::size_t>& impliedMarkers() const { return mImplied; }

    // Index of the first unused group with code in the current section, or -1.
    long find(int code);
    // Index of the last unused group with code in any section, or -1.
    long findLastOfAll(int code) const;
    // Reading: the section that holds group i (between the markers around
    // it) becomes the current one; the bounds handed back restore the one
    // before.
    std::pair<std::size_t, std::size_t> enterSectionOf(std::size_t i);
    void restoreSection(std::pair<std::size_t, std::size_t> bounds)
    {
        mBegin = bounds.first;
        mEnd = bounds.second;
    }

protected:
    void setDb(DatabaseImpl* d) { mDb = d; }

private:
    void enterAll();
    // Writing: whether the kept groups written at the end of the current
    // section hold one of the code. An optional field at its default is then
    // written all the same: the file had it before that group, which
    // reading it back must not take for the field.
    bool keptFollows(int code) const;
    Sink* mSink = nullptr;
    const std::vector<ZcDbProxyEntity::Group>* mKept = nullptr;
    std::size_t mKeptPos = 0;
    int mSection = 0; // writing: subclass markers written so far
    // Writing: kept markers written so far. The file had each of them, so
    // the section it led there is written after it, before the next marker
    // of the field table: put after that one, its groups would be read as
    // that section's fields.
    int mKeptMarkers = 0;
    Resolver mResolve;
    const std::vector<RawGroup>* mGroups = nullptr;
    DatabaseImpl* mDb = nullptr;
    std::vector<bool> mOwnUsed;
    std::vector<bool>* mUsedP = &mOwnUsed;
    std::size_t mBegin = 0, mEnd = 0;
    std::vector<std::size_t> mImplied;
    bool mZeroCoordinates = false;
    const FileText* mText = nullptr;
};

// Binary chunks are written as upper-case hexadecimal text.
std::string binaryToHex(const char* buf, int len);
// The most bytes one binary group holds in a file.
inline constexpr std::size_t kBinaryChunk = 127;
// f(at, n) for each chunk the format cuts binary data of size bytes into:
// the n bytes from at, kBinaryChunk at the most, consecutive (empty data is
// one empty chunk).
template <class F> void forEachBinaryChunk(std::size_t size, F&& f)
{
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(kBinaryChunk, size - at);
        f(at, n);
        at += n;
    } while (at < size);
}
// Binary data as the format allows it: one group of the code for each
// kBinaryChunk bytes and one for the rest, consecutive (empty data is one
// empty group), as other programs cut data longer than a group.
void binaryGroups(Sink& s, int code, std::string_view bytes);
// False for an odd length or a character that is not a hexadecimal digit.
bool hexToBinary(std::string_view hex, std::string& out);

// Header variables: writing emits "9 $NAME" and hands back the Io for its
// groups; reading hands back an Io over the groups the file had for the
// name, or null when the file did not have it.
class HeaderFiler {
public:
    HeaderFiler(Sink* sink, DatabaseImpl* db) : mSink(sink), mDb(db) {}
    using Vars = std::vector<std::pair<std::string, std::vector<RawGroup>>>;
    // Values out of their variable's range are told to repairs, when given.
    HeaderFiler(const Vars* vars, DatabaseImpl* db, std::vector<DxfError>* repairs = nullptr)
        : mVars(vars), mDb(db), mRepairs(repairs)
    {
    }
    Io* var(const char* name);
    bool reading() const { return mVars != nullptr; }
    // Reading: how the values are decoded (Io::setText).
    void setText(const FileText* text) { mText = text; }
    // Reading: whether the header table asked for the name.
    bool known(const std::string& name) const;
    void repaired(int line, std::string message);

private:
    Sink* mSink = nullptr;
    const Vars* mVars = nullptr;
    DatabaseImpl* mDb;
    std::vector<DxfError>* mRepairs = nullptr;
    std::unique_ptr<Io> mIo;
    std::vector<std::string> mAsked;
    const FileText* mText = nullptr;
};
// The header variables the database keeps, in file order (HeaderTable.h).
// Reading, a value its variable may not hold is read as the default and
// told as a repair with the line of its group.
void headerFields(DatabaseImpl& d, HeaderFiler& f);

// Radians from degrees such that writing them back gives the same text.
double stableRadians(double degrees);
// Degrees to write for radians: the shortest that stableRadians reads back
// as the same radians (15, not 14.999999999999998, where no radians times
// 180/pi give 15 exactly).
double stableDegrees(double radians);

// The questions below are answered from the registry of object types
// (ObjectTypes.cpp).
//
// The field table of obj's type: writes or reads obj's own groups (after
// the common entity part for entities; after the common head for table
// records and objects). Returns false for a type without a table (kept as a
// proxy).
bool fieldsOf(ZcDbObject* obj, Io& io);
// Parses a handle text (1 to 16 hexadecimal digits); false for anything else.
bool parseHandle(std::string_view text, std::uint64_t& h);
// Whether groups of the code hold a handle (their own, another object's or,
// in extended data, any object's).
bool handleCode(int code);
// The record class of a table's DXF name ("LAYER", "BLOCK_RECORD"...), null
// for an unknown table.
ZcDbSymbolTableRecord* newRecordFor(const std::string& tableName);
ZcDbSymbolTable* newTableFor(const std::string& tableName);
// DXF type name of an object ("LINE", "LWPOLYLINE", ...).
std::string dxfTypeOf(const ZcDbObject* obj);
// A new free object for a DXF type (null for an unknown one); flags is the
// first 70 group, which for POLYLINE decides 2D or 3D and for DIMENSION the
// kind, and for INSERT 1 for an array of references.
ZcDbObject* newObjectFor(const std::string& type, int polylineFlags);

// The groups of a read object that its field table did not take, each run
// of them led by a marker {kSectionMark, "<n>"}: n subclass markers came
// before it in the object.
constexpr int kSectionMark = -100;
std::vector<ZcDbProxyEntity::Group> keptGroups(const Io& io);

// Common entity groups (after 100 AcDbEntity).
void entityCommon(ZcDbEntity* e, Io& io, bool paper);

} // namespace host

#endif // HOST_DXF_DXFIO_H

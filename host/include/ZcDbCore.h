// ZcDbCore.h - status codes, handles, object ids, colours, arrays and
// result-buffer chains of the host's drawing interface.
//
// Everything a caller of the drawing database needs before it can name an
// object: the one list of status numbers (Zcad::ErrorStatus and the ADS-style
// RT codes), open modes, 64-bit handles, object ids, entity names, the ACI
// colour, the growable array and the resbuf chains that carry extended data,
// xrecord data, entity lists and selection filters. The numbers here are
// stored in callers' code and compared there: never renumber one.
#ifndef HOST_ZCDBCORE_H
#define HOST_ZCDBCORE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ZcGe.h"
#include "host_drawing_export.h"

// ---------------------------------------------------------------------------
// Status numbers.
//
// Zcad::ErrorStatus is what database calls return. The values 0, 3, 6, 22, 23
// and 93 are relied on by callers as numbers; the rest are the host's own and
// are only ever compared by name.
namespace Zcad {
enum ErrorStatus : int {
    eOk = 0,
    eNotImplementedYet = 1,
    eNotApplicable = 2,
    eInvalidInput = 3,
    eAmbiguousOutput = 4,
    eNullObjectId = 5,
    eOutOfMemory = 6,
    eInvalidIndex = 7,
    eWrongObjectType = 8,
    eNotThatKindOfClass = 9,
    eDegenerateGeometry = 10,
    eNotOnCurve = 11,
    eInvalidExtents = 12,
    eKeyNotFound = 22,    // a dictionary key or symbol-table name that is not there
    eDuplicateKey = 23,   // a name that is already taken
    eFailedToAppend = 93, // an entity could not be added to a block
    // Opening and life cycle.
    eWasErased = 100,
    eWasOpenForWrite = 101,
    eWasOpenForRead = 102,
    eNotOpenForWrite = 103,
    eNotOpenForRead = 104,
    eOnLockedLayer = 105, // write open of an entity whose layer is locked
    eNoDatabase = 106,    // the object belongs to no database
    eWrongDatabase = 107, // ids of two databases mixed
    eAlreadyInDb = 108,   // appending an object that already has an id
    eNotInDatabase = 109,
    eHandleInUse = 110,
    eInvalidOwnerObject = 111,
    eSelfReference = 112,
    eLockViolation = 113, // write open of a document's object outside a command, unlocked
    // Extended data and tables.
    eRegappIdNotFound = 120, // xdata for an application that is not registered
    eBadXDataChain = 121,    // xdata chain with a group outside 1000..1071 or too large
    eInvalidSymbolTableName = 122,
    eLayerInUse = 123,
    eCannotEraseLayer = 124, // "0", the current layer, and the like
    eCannotEraseBlock = 125,
    // Undo.
    eNoUndoGroup = 130, // end without begin, or undo with nothing recorded
    eNoUndoMark = 131,
    eUndoGroupOpen = 132,
    // Files.
    eFileNotFound = 140,
    eFileAccessErr = 141,
    eBadDxfFile = 142, // malformed drawing file; the detail is in the reader's error
    eUnsupportedFileFormat = 143,
    eFileWriteError = 144,
    // Curves.
    eNoIntersections = 150,
    eNotClosed = 151,
    eCannotJoin = 152,
};
} // namespace Zcad

// ADS-style results and resbuf value types. The five results the suite
// compares are RTNORM 5100, RTNONE 5000, RTERROR -5001, RTCAN -5002 (and
// RTREJ/RTFAIL/RTKWORD for the prompts of the editor).
constexpr int RTNONE = 5000;
constexpr int RTREAL = 5001;
constexpr int RTPOINT = 5002; // 2D point
constexpr int RTSHORT = 5003;
constexpr int RTANG = 5004;
constexpr int RTSTR = 5005;
constexpr int RTENAME = 5006;
constexpr int RTPICKS = 5007; // selection-set name
constexpr int RTORINT = 5008;
constexpr int RT3DPOINT = 5009;
constexpr int RTLONG = 5010;
constexpr int RTVOID = 5014;
constexpr int RTLB = 5016;
constexpr int RTLE = 5017;
constexpr int RTDOTE = 5018;
constexpr int RTNIL = 5019;
constexpr int RTDXF0 = 5020; // group code 0 in a zcutBuildList call (0 ends the list)
constexpr int RTT = 5021;
constexpr int RTRESBUF = 5023;
constexpr int RTNORM = 5100;
constexpr int RTERROR = -5001;
constexpr int RTCAN = -5002;
constexpr int RTREJ = -5003;
constexpr int RTFAIL = -5004;
constexpr int RTKWORD = -5005;

// ---------------------------------------------------------------------------
namespace ZcDb {
enum OpenMode { kNotOpen = -1, kForRead = 0, kForWrite = 1, kForNotify = 2 };
enum Visibility { kVisible = 0, kInvisible = 1 };
// How intersectWith extends the two curves: kOnBothOperands neither,
// kExtendThis the curve asked, kExtendArg the argument, kExtendBoth both.
enum Intersect { kOnBothOperands = 0, kExtendThis = 1, kExtendArg = 2, kExtendBoth = 3 };
// Text alignment, as stored in drawings (DXF 72 and 73).
enum TextHorzMode {
    kTextLeft = 0,
    kTextCenter = 1,
    kTextRight = 2,
    kTextAlign = 3,
    kTextMid = 4,
    kTextFit = 5
};
enum TextVertMode { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };
enum Poly2dType {
    k2dSimplePoly = 0,
    k2dFitCurvePoly = 1,
    k2dQuadSplinePoly = 2,
    k2dCubicSplinePoly = 3
};
enum Poly3dType { k3dSimplePoly = 0, k3dQuadSplinePoly = 1, k3dCubicSplinePoly = 2 };
enum Vertex2dType {
    k2dVertex = 0,
    k2dSplineCtlVertex = 1,
    k2dSplineFitVertex = 2,
    k2dCurveFitVertex = 3
};
enum Vertex3dType { k3dSimpleVertex = 0, k3dControlVertex = 1, k3dFitVertex = 2 };
// Hundredths of a millimetre (0 to 211) or one of the logical values below.
enum LineWeight : int { kLnWtByLayer = -1, kLnWtByBlock = -2, kLnWtByLwDefault = -3, kLnWt000 = 0 };
// Drawing file format passed to saveAs; the host always writes DXF AC1027.
enum SaveFormat { kDxfAc1027 = 33 };
} // namespace ZcDb

// ---------------------------------------------------------------------------
// A 64-bit handle. Written as upper-case hexadecimal without leading zeros;
// 0 is the null handle. Handles are never reused within a database.
class HOST_DRAWING_EXPORT ZcDbHandle {
public:
    ZcDbHandle() = default;
    ZcDbHandle(std::uint64_t value) : mValue(value) {}
    // Parses hexadecimal text (either case, at most 16 digits). Anything else
    // gives the null handle.
    explicit ZcDbHandle(const wchar_t* hex);
    explicit ZcDbHandle(const char* hex);
    bool isNull() const { return mValue == 0; }
    std::uint64_t value() const { return mValue; }
    void setNull() { mValue = 0; }
    // Writes the text into buffer (at least 17 characters: 16 digits and the
    // terminator) and returns true.
    bool getIntoAsciiBuffer(wchar_t* buffer, std::size_t size = 17) const;
    bool getIntoAsciiBuffer(char* buffer, std::size_t size = 17) const;
    std::wstring text() const;
    ZcDbHandle& operator++()
    {
        ++mValue;
        return *this;
    }
    bool operator==(const ZcDbHandle& o) const { return mValue == o.mValue; }
    bool operator!=(const ZcDbHandle& o) const { return mValue != o.mValue; }
    bool operator<(const ZcDbHandle& o) const { return mValue < o.mValue; }
    explicit operator std::uint64_t() const { return mValue; }

private:
    std::uint64_t mValue = 0;
};

class ZcDbDatabase;
class ZcDbObject;
namespace host {
struct ObjectSlot;
}

// Stable name of an object in a database. An id stays valid (and keeps
// naming the same object) while its database lives, across close and reopen,
// erase and unerase. The null id names nothing.
class HOST_DRAWING_EXPORT ZcDbObjectId {
public:
    ZcDbObjectId() = default;
    static const ZcDbObjectId kNull;
    bool isNull() const { return mSlot == nullptr; }
    void setNull() { mSlot = nullptr; }
    // True when the id names a live object (present in the database, erased or not).
    bool isValid() const;
    bool isErased() const;
    ZcDbHandle handle() const;
    ZcDbDatabase* database() const;
    ZcDbObjectId(const ZcDbObjectId&) = default;
    ZcDbObjectId& operator=(const ZcDbObjectId&) = default;
    bool operator==(const ZcDbObjectId& o) const { return mSlot == o.mSlot; }
    bool operator!=(const ZcDbObjectId& o) const { return mSlot != o.mSlot; }
    bool operator<(const ZcDbObjectId& o) const;
    // Internal: the slot behind the id.
    host::ObjectSlot* slot() const { return mSlot; }
    explicit ZcDbObjectId(host::ObjectSlot* s) : mSlot(s) {}

private:
    host::ObjectSlot* mSlot = nullptr;
};

// ---------------------------------------------------------------------------
// ADS entity names and points. An entity name is the object's slot in [0] and
// its database in [1]; zcdbGetObjectId and zcdbGetZdsName convert.
typedef std::int64_t ads_name[2];
typedef double ads_point[3];
typedef double ads_real;
inline void ads_name_set(const ads_name from, ads_name to)
{
    to[0] = from[0];
    to[1] = from[1];
}
inline void ads_name_clear(ads_name n)
{
    n[0] = n[1] = 0;
}
inline bool ads_name_nil(const ads_name n)
{
    return n[0] == 0 && n[1] == 0;
}
inline bool ads_name_equal(const ads_name a, const ads_name b)
{
    return a[0] == b[0] && a[1] == b[1];
}

// ---------------------------------------------------------------------------
// ACI colour with the two logical values: 256 by layer (the default) and
// 0 by block; 1..255 plain indices. A true colour (r, g, b) may be set
// instead; it is kept and written, and colorIndex() then answers the
// nearest-looking index the caller set with it (7 when none).
class HOST_DRAWING_EXPORT ZcCmColor {
public:
    enum ColorMethod { kByLayer = 0xC0, kByBlock = 0xC1, kByColor = 0xC2, kByACI = 0xC3 };
    ZcCmColor() = default;
    // For a true colour, the index it was given, or 7 when it was given none
    // (by layer or by block before).
    std::uint16_t colorIndex() const
    {
        return mTrue && (mIndex == 0 || mIndex == 256) ? 7 : mIndex;
    }
    // Whether a true colour carries an index of its own beside it (a drawing
    // writes one only then).
    bool hasIndexBeside() const { return mTrue && mIndex != 0 && mIndex != 256; }
    // Indices above 256 are refused (eInvalidInput).
    Zcad::ErrorStatus setColorIndex(std::uint16_t index);
    bool isByLayer() const { return !mTrue && mIndex == 256; }
    bool isByBlock() const { return !mTrue && mIndex == 0; }
    bool isByACI() const { return !mTrue; }
    bool isByColor() const { return mTrue; }
    void setByLayer()
    {
        mIndex = 256;
        mTrue = false;
    }
    void setByBlock()
    {
        mIndex = 0;
        mTrue = false;
    }
    ColorMethod colorMethod() const;
    Zcad::ErrorStatus setRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    std::uint8_t red() const { return std::uint8_t(mRgb >> 16); }
    std::uint8_t green() const { return std::uint8_t(mRgb >> 8); }
    std::uint8_t blue() const { return std::uint8_t(mRgb); }
    // 0x00RRGGBB, meaningful when isByColor().
    std::uint32_t rgb() const { return mRgb; }
    bool operator==(const ZcCmColor& o) const
    {
        return ownIndex() == o.ownIndex() && mTrue == o.mTrue && mRgb == o.mRgb;
    }
    bool operator!=(const ZcCmColor& o) const { return !(*this == o); }

private:
    // A true colour without an index of its own has none, however it came.
    std::uint16_t ownIndex() const { return mTrue && mIndex == 0 ? 256 : mIndex; }
    std::uint16_t mIndex = 256;
    bool mTrue = false;
    std::uint32_t mRgb = 0;
};

// ---------------------------------------------------------------------------
// Growable array with the platform's method names. Indices are int; an index
// out of range is a caller bug (asserted in debug builds).
template <class T> class ZcArray {
public:
    ZcArray() = default;
    explicit ZcArray(int physicalLength, int /*growLength*/ = 8)
    {
        mData.reserve(std::size_t(physicalLength));
    }
    int length() const { return int(mData.size()); }
    int logicalLength() const { return int(mData.size()); }
    bool isEmpty() const { return mData.empty(); }
    int append(const T& v)
    {
        mData.push_back(v);
        return int(mData.size()) - 1;
    }
    ZcArray& append(const ZcArray& other)
    {
        mData.insert(mData.end(), other.mData.begin(), other.mData.end());
        return *this;
    }
    ZcArray& insertAt(int index, const T& v)
    {
        mData.insert(mData.begin() + index, v);
        return *this;
    }
    ZcArray& removeAt(int index)
    {
        mData.erase(mData.begin() + index);
        return *this;
    }
    ZcArray& removeFirst()
    {
        mData.erase(mData.begin());
        return *this;
    }
    ZcArray& removeLast()
    {
        mData.pop_back();
        return *this;
    }
    ZcArray& removeAll()
    {
        mData.clear();
        return *this;
    }
    ZcArray& setLogicalLength(int n)
    {
        mData.resize(std::size_t(n));
        return *this;
    }
    ZcArray& setPhysicalLength(int n)
    {
        mData.reserve(std::size_t(n));
        return *this;
    }
    // Removes the first element equal to v; true when one was removed.
    bool remove(const T& v)
    {
        for (std::size_t i = 0; i < mData.size(); ++i)
            if (mData[i] == v) {
                mData.erase(mData.begin() + std::ptrdiff_t(i));
                return true;
            }
        return false;
    }
    bool contains(const T& v) const
    {
        int i;
        return find(v, i);
    }
    bool find(const T& v, int& index, int start = 0) const
    {
        for (std::size_t i = std::size_t(start); i < mData.size(); ++i)
            if (mData[i] == v) {
                index = int(i);
                return true;
            }
        return false;
    }
    ZcArray& reverse()
    {
        std::vector<T>(mData.rbegin(), mData.rend()).swap(mData);
        return *this;
    }
    T& at(int i) { return mData[std::size_t(i)]; }
    const T& at(int i) const { return mData[std::size_t(i)]; }
    T& operator[](int i) { return mData[std::size_t(i)]; }
    const T& operator[](int i) const { return mData[std::size_t(i)]; }
    T& first() { return mData.front(); }
    T& last() { return mData.back(); }
    const T& first() const { return mData.front(); }
    const T& last() const { return mData.back(); }
    T* asArrayPtr() { return mData.data(); }
    const T* asArrayPtr() const { return mData.data(); }
    bool operator==(const ZcArray& o) const { return mData == o.mData; }
    auto begin() { return mData.begin(); }
    auto end() { return mData.end(); }
    auto begin() const { return mData.begin(); }
    auto end() const { return mData.end(); }
    std::vector<T>& std() { return mData; }
    const std::vector<T>& std() const { return mData; }

private:
    std::vector<T> mData;
};

typedef ZcArray<ZcDbObjectId> ZcDbObjectIdArray;
typedef ZcArray<ZcGePoint3d> ZcGePoint3dArray;
typedef ZcArray<ZcGePoint2d> ZcGePoint2dArray;
typedef ZcArray<double> ZcGeDoubleArray;
typedef ZcArray<int> ZcGeIntArray;
typedef ZcArray<int> ZcDbIntArray;
typedef ZcArray<void*> ZcDbVoidPtrArray;

// ---------------------------------------------------------------------------
// Result buffers. A chain is a singly linked list of resbuf nodes made with
// zcutNewRb / zcutBuildList and released with zcutRelRb, which frees the
// strings and binary chunks the nodes own.
//
// restype is either an RT value type (RTSTR, RTREAL, ...) or a DXF group code.
// For group codes the member that holds the value follows from the code:
//   strings  0-9, 100-102, 105, 300-309, 320-369 (handles, see below),
//            390-399, 410-419, 430-439, 470-481, 999, 1000-1003, 1005
//   points   10-17, 110-112, 210, 1010-1013                 rpoint
//   reals    38-59, 140-149, 460-469, 1040-1042             rreal
//   16-bit   60-79, 170-179, 270-289, 290-299 (bool), 370-389, 400-409, 1070  rint
//   32-bit   90-99, 420-429, 440-449, 450-459, 1071         rlong
//   64-bit   160-169                                        mnInt64
//   binary   310-319, 1004                                   rbinary
//   names    -1, -2 (entity names)                           rlname
// Handle groups (320-369, 390-399, 480-481), in xrecord chains as elsewhere,
// are strings holding the referenced object's handle as hexadecimal text
// ("2A"): a stored link is a handle text, which file reading keeps as written.
union ads_u_val {
    ads_real rreal;
    ads_real rpoint[3];
    short rint;
    wchar_t* rstring;
    std::int32_t rlong;
    std::int64_t mnInt64;
    std::int64_t rlname[2];
    struct {
        short clen;
        char* buf;
    } rbinary;
    unsigned char ihandle[8];
};

struct resbuf {
    resbuf* rbnext;
    short restype;
    union ads_u_val resval;
};

namespace host {
// The kind of value a group code or RT type carries (see the table above).
enum class RbKind { None, String, Point, Real, Int16, Int32, Int64, Binary, Name };
HOST_DRAWING_EXPORT RbKind rbKindOf(int restype);

// Internal: groups kept compactly, as an xrecord keeps its data and a
// chain being built keeps its groups (host::RbChain): records of a terrain
// model run to millions of groups, which as a chain take 48 bytes each. Per
// group its code (int16), then its value as rbKindOf says: int16, int32,
// int64, a real, a point (three reals), a text as its length in characters
// (uint32) and its wide characters (none is kept as the empty text), binary
// data as its length (uint16) and its bytes. Codes of no value kind are not
// kept. groupPut may throw std::bad_alloc.
HOST_DRAWING_EXPORT void groupPut(std::string& blob, const resbuf& rb);
// The groups as a new chain; null for none, and null with ok false when
// memory ran out.
HOST_DRAWING_EXPORT resbuf* groupsToChain(std::string_view blob, bool& ok);
} // namespace host

// Builds a chain: pairs of (type, value), ended by 0 or RTNONE. Value types
// follow from the type: const wchar_t* for strings, double for reals,
// const double* (3 values) for points, int for 16- and 32-bit integers,
// std::int64_t for 64-bit, const std::int64_t* (2 values) for entity names,
// and for binary chunks an int length followed by a const char* buffer.
// RTLB, RTLE, RTDOTE, RTNIL and RTT take no value. Returns null when memory
// runs out or a type is unknown.
HOST_DRAWING_EXPORT resbuf* zcutBuildList(int rtype, ...);
// One node of the given type with a zero value (an empty string for string types).
HOST_DRAWING_EXPORT resbuf* zcutNewRb(int rtype);
// Releases the chain from rb on (null is accepted).
HOST_DRAWING_EXPORT int zcutRelRb(resbuf* rb);
// Copies a chain with all the strings and chunks it owns; null in, null out.
HOST_DRAWING_EXPORT resbuf* zcutDupRb(const resbuf* rb);
// Strings handed out by the host (layer(), textString(), ...) are released with this.
HOST_DRAWING_EXPORT void zcutDelString(wchar_t*& s);
HOST_DRAWING_EXPORT void zcutDelBuffer(wchar_t*& s);
HOST_DRAWING_EXPORT wchar_t* zcutNewString(const wchar_t* s);
// Plane geometry on ads points (x, y only for angle and polar; z kept by polar).
HOST_DRAWING_EXPORT double zcutAngle(const ads_point from, const ads_point to);
HOST_DRAWING_EXPORT double zcutDistance(const ads_point a, const ads_point b);
HOST_DRAWING_EXPORT void zcutPolar(const ads_point from, double angle, double dist,
                                   ads_point result);

#endif // HOST_ZCDBCORE_H

// SitePrivate.h - helpers shared by the sources of the site-work library and
// the messages it shows, kept in one place so that their wording stays
// byte-exact.
#ifndef SITE_SITEPRIVATE_H
#define SITE_SITEPRIVATE_H

#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "DisplayPause.h"
#include "QVTypes.h"
#include "SiteMessages.h"
#include "ZWQVSite_export.h"
#include "ZcDbDatabase.h"
#include "ZcEd.h"

class CSiteWork;
class ZcDbLayerTableRecord;
class ZcDbPoint;

// Internals the library's own tests call: exported, but not in the public
// headers.
#define ZWQVSITE_FOR_TEST ZWQVSITE_EXPORT

namespace site {

// ---- Text -----------------------------------------------------------------

// True when db is the host's working database.
inline bool isWorkingDatabase(const ZcDbDatabase* db)
{
    return db != nullptr && db == zcdbHostApplicationServices()->workingDatabase();
}

inline const wchar_t* orEmpty(const wchar_t* s)
{
    return s ? s : L"";
}

// Splits "KEY=value" at its first "=": the key before it, the value after
// it up to the end or to a line feed. False (outputs untouched) without "=".
inline bool splitEntry(const wchar_t* entry, std::wstring& key, std::wstring& value)
{
    if (!entry)
        return false;
    const wchar_t* eq = std::wcschr(entry, L'=');
    if (!eq)
        return false;
    const wchar_t* end = std::wcschr(eq + 1, L'\n');
    key.assign(entry, eq);
    value = end ? std::wstring(eq + 1, end) : std::wstring(eq + 1);
    return true;
}

// A layer name the host accepts for a code: each character a symbol name
// cannot hold (< > / \ " : ; ? | , = ` *) becomes '_', and the name is cut
// to 255 characters. An empty code gives the empty name.
std::wstring layerNameFor(std::wstring_view code);

// The model space of a database kept open for write from the first entity
// appended through it until close() or its end, for a reader that appends
// a whole file of points: opening and closing it for each of a million
// points costs more than the append itself. While it is open nothing else
// may open that model space.
class ZWQVSITE_FOR_TEST ModelSpaceAppender {
public:
    explicit ModelSpaceAppender(ZcDbDatabase* db);
    ~ModelSpaceAppender();
    ModelSpaceAppender(const ModelSpaceAppender&) = delete;
    ModelSpaceAppender& operator=(const ModelSpaceAppender&) = delete;

    // Appends ent to the model space with the result of
    // SiteUtil::appendEntity(id, ent, nullptr, db, false): on success the
    // drawing owns the entity and it is left open for write. An append the
    // open model space refuses (an application of the entity's data not yet
    // registered with the drawing among them) is left to that function, with
    // the model space closed.
    int append(ZcDbObjectId& id, ZcDbEntity* ent);
    // Closes the model space; the next append opens it again.
    void close();
    ZcDbDatabase* database() const { return mDb; }

private:
    ZcDbDatabase* mDb;
    ZcDbBlockTableRecord* mSpace = nullptr;
};

// CSiteWork::createQVPoint on a layer the caller has found or made in db
// under the name layer (for one reader, the layer of each code it met): the
// point goes on layerId while it is a live layer of db, without the look-up
// by name; else (a null id among them) createQVPoint's own layer step runs.
// The point is appended through space when one is given for db.
ZWQVSITE_FOR_TEST int createPointOnLayer(CSiteWork& site, double x, double y, double z,
                                         const wchar_t* layer, ZcDbObjectId layerId,
                                         ZcDbObjectId& id, int& attrib, const wchar_t* code,
                                         const wchar_t* pointNo, wchar_t* handle, ZcDbDatabase* db,
                                         ModelSpaceAppender* space = nullptr);

// number (cut to 15 characters) when taken says it is free; else the first
// of number_1, number_2 ... that is free, the number cut so that it and its
// suffix fit in 15 characters.
ZWQVSITE_FOR_TEST std::wstring uniqueNumber(std::wstring_view number,
                                            const std::function<bool(const std::wstring&)>& taken);

// Natural order of two point numbers: <0, 0 (equivalent), >0.
ZWQVSITE_FOR_TEST int comparePointNumbers(std::wstring_view a, std::wstring_view b);

// ---- Blocks -----------------------------------------------------------------

// The survey-point block of QVTagging.h held in place, without a single
// allocation: the chain points into the object's own buffers and is valid
// while the object lives. Values that would make an entry longer than the
// 255 characters an extended-data string may hold are cut.
class PointBlock {
public:
    PointBlock(const wchar_t* app, const wchar_t* code, const wchar_t* pointNo, int attrib);
    PointBlock(const PointBlock&) = delete;
    PointBlock& operator=(const PointBlock&) = delete;
    const resbuf* chain() const { return &mNodes[0]; }

private:
    resbuf mNodes[6];
    wchar_t mCode[256];
    wchar_t mNumber[256];
    wchar_t mAttrib[32];
};

// How readPointBlock went.
enum class BlockRead {
    kRead,     // the block was read
    kNoBlock,  // the object has no data of the application
    kUseChain, // the block needs the chain reader
};

// Reads the survey-point block of app on obj where the host keeps it,
// without building a chain, into code, pointNo and attrib of pt exactly as
// qvReadPointXData would from obj.xData(app). Blocks in the older form and
// strings that are not well-formed UTF-8 are left to the chain reader
// (kUseChain, pt then partly filled): they are rare, and their reading
// rules stay in one place.
ZWQVSITE_FOR_TEST BlockRead readPointBlock(const ZcDbObject& obj, const wchar_t* app,
                                           SurvPoint& pt);

// Reads an open POINT as getPointData reads a survey point (its index left
// -1): false when it carries no readable block of app. pt's handle is set
// once the block was found, whether or not it then reads.
bool readOpenPoint(const ZcDbPoint& point, const wchar_t* app, SurvPoint& pt);

// Whether two chains hold the same groups (codes and values) in the same
// order: data that would be written again as it is leaves its object
// closed, and the drawing unchanged.
bool sameGroups(const resbuf* a, const resbuf* b);

// Whether entities lie on a layer of a state a test tells: asked by
// reading, since a write open, even one that changes nothing, counts as a
// change of the drawing. Each layer is read once.
class LayerStates {
public:
    using Test = bool (*)(const ZcDbLayerTableRecord&);
    explicit LayerStates(Test test) : mTest(test) {}
    bool holds(const ZcDbEntity& ent);

private:
    Test mTest;
    std::map<ZcDbObjectId, bool> mKnown;
};

// Locked layers, where the user cannot change what lies on them.
class LockedLayers : public LayerStates {
public:
    LockedLayers();
};

// Layers that hide what lies on them from a pick (off or frozen).
class HiddenLayers : public LayerStates {
public:
    HiddenLayers();
};

// ---- The point list -------------------------------------------------------

// Lists points one after another as CSiteWork::enlistPt does, for a reader
// that lists a whole file: a drawing hands out ever larger handles, so each
// new handle is first tried right after the one listed before it. The
// lister holds a place in handleToIndex: while it lives, only it may change
// the point list.
class ZWQVSITE_FOR_TEST PointLister {
public:
    explicit PointLister(CSiteWork& site);
    PointLister(const PointLister&) = delete;
    PointLister& operator=(const PointLister&) = delete;
    // Sets pt's index: its place in the list, where a handle listed already
    // stays. Out of memory leaves the list as it was and throws.
    void enlist(SurvPoint& pt);
    // Makes room in the point list for about that many more points at once,
    // rather than moving it each time it grows by half; a list that has the
    // room, or that memory cannot widen, stays as it is.
    void expect(std::size_t more) noexcept;

private:
    CSiteWork& mSite;
    std::map<std::wstring, int>::iterator mNext;
};

// Gives each handle of db's stored point list (record "POINTS" of
// TOPO_DICTIONARY) to visit, in stored order, without copying the list:
// false when db holds no such record, when it is broken (the handles before
// the fault visited) or as soon as visit returns false. A handle stored
// twice, which makes readStoredPoints take the record for broken, is the
// visitor's to tell.
bool visitStoredPoints(ZcDbDatabase* db, const std::function<bool(const std::wstring&)>& visit);

// Makes handleToIndex map every handle of pointHandles to its position.
void rebuildHandleMap(CSiteWork& site);
// Whether a record of the segment list names the handle as an end point.
bool isSegmentEnd(const CSiteWork& site, const wchar_t* handle);

// ---- The information label ----------------------------------------------

struct InfoLabelState {
    int left = 0, top = 0, width = 0, height = 0; // pixels of the drawing view
    std::wstring text;
    bool visible = false;
};
// What the label window of that handle shows; null for an unknown handle.
ZWQVSITE_FOR_TEST const InfoLabelState* infoLabelState(HWND label);

} // namespace site

#endif // SITE_SITEPRIVATE_H

// DrawingLists.cpp - the lists of the survey database against a drawing.
//
// The walk opens each model-space entity once for read; a drawing of a
// million survey points takes it in well under the time of a save.
#include "DrawingLists.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "COpenObject.h"
#include "CSiteWork.h"
#include "ZcDb.h"

namespace siteplugin {

namespace {

struct TaggedEntities {
    std::vector<ZcDbObjectId> points;
    std::unordered_set<std::wstring> lines;
};

// Looked at where the data are kept: a chain of them could fail for memory
// and take a survey point for an untagged one.
bool hasData(const ZcDbEntity* ent, const wchar_t* app)
{
    return ent->visitXData(app, [](int, std::string_view) { return false; });
}

// The tagged entities of db's model space, the walk given up (false) past
// the first point beyond mostPoints: the lists of a drawing with more
// points are not its lists, whatever else it holds. A drawing opened while
// the lists are empty is told so at its first survey point.
bool tagged(ZcDbDatabase* db, const wchar_t* app, std::size_t mostPoints, TaggedEntities& out)
{
    std::vector<ZcDbObjectId> ids;
    {
        COpenObjectOf<ZcDbBlockTableRecord> ms(db->modelSpaceId());
        if (!ms.isOpen())
            return false;
        ids = ms->entityIds();
    }
    for (const ZcDbObjectId& id : ids) {
        if (id.isErased())
            continue;
        COpenObjectOf<ZcDbEntity> open(id, ZcDb::kForRead);
        const ZcDbEntity* ent = open.get();
        if (!ent)
            continue;
        const bool point = ZcDbPoint::cast(ent) != nullptr;
        const bool line = !point && ZcDbLine::cast(ent) != nullptr;
        if ((point || line) && hasData(ent, app)) {
            if (point && out.points.size() == mostPoints)
                return false;
            if (point)
                out.points.push_back(id);
            else
                out.lines.insert(id.handle().text());
        }
    }
    return true;
}

// Whether the drawing's points (as many as the list holds, each once) are
// the listed ones. Where the handle map agrees with the list, each point's
// handle is looked up in it: a drawing of millions of points is saved
// without two sorted copies of every handle text beside it. Otherwise the
// two are sorted and compared.
class ListedPoints {
public:
    explicit ListedPoints(const CSiteWork& site) : mSite(site), mByMap(site::listIsPositional(site))
    {
    }
    bool all(const std::vector<ZcDbObjectId>& points)
    {
        return mByMap ? std::all_of(points.begin(), points.end(),
                                    [&](ZcDbObjectId id) { return inMap(id); })
                      : sortedEqual(points);
    }

private:
    bool inMap(ZcDbObjectId id)
    {
        wchar_t text[17];
        id.handle().getIntoAsciiBuffer(text);
        mKey.assign(text);
        return mSite.handleToIndex.count(mKey) != 0;
    }
    bool sortedEqual(const std::vector<ZcDbObjectId>& points) const
    {
        std::vector<std::wstring> drawing, listed;
        drawing.reserve(points.size());
        for (ZcDbObjectId id : points)
            drawing.push_back(id.handle().text());
        listed.reserve(mSite.pointHandles.size());
        for (const CString& h : mSite.pointHandles)
            listed.emplace_back(h.GetString());
        std::sort(listed.begin(), listed.end());
        std::sort(drawing.begin(), drawing.end());
        return listed == drawing;
    }

    const CSiteWork& mSite;
    const bool mByMap;
    std::wstring mKey; // one look-up key for the walk
};

} // namespace

bool listsMatchDrawing(const CSiteWork& site, ZcDbDatabase* db)
{
    if (db == nullptr)
        return false;
    TaggedEntities drawing;
    if (!tagged(db, site.appName, site.pointHandles.size(), drawing))
        return false;
    if (drawing.points.size() != site.pointHandles.size() ||
        !ListedPoints(site).all(drawing.points))
        return false;
    return std::all_of(site.segments.begin(), site.segments.end(), [&](const ConnectData& s) {
        return drawing.lines.count(s.lineHandle) != 0;
    });
}

} // namespace siteplugin

// BlockSeries.cpp - block series: the symbols repeated along the line of a
// code, kept together as a named group of the drawing whose extended data
// records the settings and the joined points, so that the series can be
// read back and drawn again when one of its points moves or a new segment
// extends it.
//
// The group names ("BLK_SER_" + code, "~1", "~2" ...), the order of the
// strings in the group's extended data and the handles written as text are
// read back from stored drawings: they do not change.
#include "CSiteWork.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <memory>

#include "COpenObject.h"
#include "CatchReport.h"
#include "CodePrivate.h"
#include "HostFormat.h"
#include "HostRbChain.h"
#include "SiteUtil.h"
#include "WorkingDb.h"
#include "ZcDbEntities.h"

namespace {

// An extended-data string holds at most 255 characters.
constexpr std::size_t kMaxXDataText = 255;

// Shortens without reporting it, so one overlong string loses its tail while the rest of the
// series is still stored.
std::wstring cut(std::wstring text)
{
    if (text.size() > kMaxXDataText)
        text.resize(kMaxXDataText);
    return text;
}

// The extended data of a series group: no braces, one "Key=value" string
// per setting, then the handle of each joined point.
host::RbChain seriesXData(const wchar_t* app, const CCodeTemplate& entry, const wchar_t* code,
                          const std::vector<std::wstring>& handles)
{
    // The 1001 application name has to lead the chain: the 1000 strings after it belong to that
    // application, and getBlockSeriesData asks for them by the same name.
    host::RbChain chain;
    chain.addString(1001, app);
    chain.addString(1000, cut(hostFormat(L"Code=%s", code)).c_str());
    // Three decimals are all that survives: an interval of 2.34567 is stored as "Interval=2.346",
    // and a series drawn again from its group uses 2.346.
    chain.addString(1000, cut(hostFormat(L"Interval=%0.3f", entry.interval)).c_str());
    chain.addString(1000, cut(hostFormat(L"LineOffset=%0.3f", entry.lineOffset)).c_str());
    chain.addString(1000, cut(hostFormat(L"SymbolWidth=%0.3f", entry.symbolWidth)).c_str());
    chain.addString(1000, cut(hostFormat(L"ScaleX=%0.3f", entry.scaleX)).c_str());
    chain.addString(1000, cut(hostFormat(L"ScaleY=%0.3f", entry.scaleY)).c_str());
    chain.addString(1000, cut(hostFormat(L"Rotate=%0.4f", entry.rotate)).c_str());
    chain.addString(1000, cut(hostFormat(L"Closing=%d", entry.closing)).c_str());
    for (const std::wstring& h : handles)
        chain.addString(1000, cut(h).c_str());
    return chain;
}

// Text without a leading number gives 0, so a damaged "Closing=" string reads as open. The limits
// matter where long is wider than int.
int readInt(const std::wstring& value)
{
    const long v = std::wcstol(value.c_str(), nullptr, 10);
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

// Takes one "Key=value" string of a series into the entry; keys other than
// the eight of the series (letter case counting) change nothing.
void applySetting(CCodeTemplate& entry, const std::wstring& key, const std::wstring& value)
{
    // Only strings found in the group assign anything; a setting the group lacks leaves the value
    // the caller had in the entry.
    if (key == L"Code")
        qv::text::copyText(entry.code, value.c_str());
    else if (key == L"Closing")
        entry.closing = readInt(value);
    else if (key == L"Interval")
        entry.interval = std::wcstod(value.c_str(), nullptr);
    else if (key == L"LineOffset")
        entry.lineOffset = std::wcstod(value.c_str(), nullptr);
    else if (key == L"SymbolWidth")
        entry.symbolWidth = std::wcstod(value.c_str(), nullptr);
    else if (key == L"ScaleX")
        entry.scaleX = std::wcstod(value.c_str(), nullptr);
    else if (key == L"ScaleY")
        entry.scaleY = std::wcstod(value.c_str(), nullptr);
    else if (key == L"Rotate")
        entry.rotate = std::wcstod(value.c_str(), nullptr);
}

// The id of the drawing's group of that name; the host's status when the
// group dictionary or the entry is missing.
Zcad::ErrorStatus groupIdOf(const wchar_t* name, ZcDbObjectId& id)
{
    ZcDbDatabase* db = qv::db::workingDb();
    if (db == nullptr)
        return Zcad::eNoDatabase;
    // hasGroup, getBlockSeriesData and deleteBlockSeries hand their name on unchecked, so null and
    // empty names are stopped here for all three.
    if (name == nullptr || name[0] == L'\0')
        return Zcad::eInvalidInput;
    COpenObjectOf<ZcDbDictionary> groups(db->groupDictionaryId());
    if (groups.error != Zcad::eOk)
        return groups.error;
    return groups->getAt(name, id);
}

// The names of the drawing's groups in the dictionary's order.
std::vector<std::wstring> groupNames()
{
    std::vector<std::wstring> names;
    ZcDbDatabase* db = qv::db::workingDb();
    if (db == nullptr)
        return names;
    COpenObjectOf<ZcDbDictionary> groups(db->groupDictionaryId());
    if (!groups.isOpen())
        return names;
    // Names are copied out so that no iterator is held while seriesGroupsOf looks up and opens
    // each group in turn.
    std::unique_ptr<ZcDbDictionaryIterator> it(groups->newIterator());
    for (; it && !it->done(); it->next())
        names.emplace_back(it->name());
    return names;
}

// Copies at most size - 1 characters and always terminates them: with size 8, "BLK_SER_A" becomes
// "BLK_SER". True means something was written, also when it was cut; false leaves the buffer
// alone.
bool copyName(const std::wstring& from, wchar_t* to, std::size_t size)
{
    if (to == nullptr || size == 0)
        return false;
    const std::size_t n = std::min(from.size(), size - 1);
    std::wmemcpy(to, from.data(), n);
    to[n] = L'\0';
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared helpers.

site::NewEntities::NewEntities()
{
    // The mark is the number of ids model space lists now. Construct this before drawing anything
    // that made() should report, since whatever is listed earlier is taken as old.
    if (ZcDbDatabase* db = qv::db::workingDb()) {
        COpenObjectOf<ZcDbBlockTableRecord> space(db->modelSpaceId());
        if (space.isOpen())
            mMark = space->entityIds().size();
    }
}

std::vector<ZcDbObjectId> site::NewEntities::made() const
{
    std::vector<ZcDbObjectId> out;
    ZcDbDatabase* db = qv::db::workingDb();
    if (db == nullptr)
        return out;
    COpenObjectOf<ZcDbBlockTableRecord> space(db->modelSpaceId());
    if (!space.isOpen())
        return out;
    const std::vector<ZcDbObjectId>& ids = space->entityIds();
    // Relies on new entities being listed after the old ones. Those drawn and erased again since
    // the mark are dropped, so a caller gets live ids only.
    for (std::size_t i = mMark; i < ids.size(); ++i)
        if (!ids[i].isErased())
            out.push_back(ids[i]);
    return out;
}

std::wstring site::freeSeriesName(CSiteWork& site, std::wstring name)
{
    // Counts upward until a name is free: with "BLK_SER_A" and "BLK_SER_A~1" taken, the first pass
    // gives "~1" and the second "~2". Starting from "~3" it goes on to "~4" and does not look for
    // lower gaps.
    while (site.hasGroup(name.c_str())) {
        const std::size_t tilde = name.find(L'~');
        if (tilde == std::wstring::npos) {
            name += L"~1";
        } else {
            // The suffix is read from the first "~" on; text that is no number counts as 0 and
            // becomes "~1". Capping at INT_MAX - 1 keeps the added 1 within int.
            const long number = std::wcstol(name.c_str() + tilde + 1, nullptr, 10);
            name = hostFormat(L"%s~%d", name.substr(0, tilde).c_str(),
                              static_cast<int>(std::min<long>(number, INT_MAX - 1) + 1));
        }
    }
    return name;
}

std::wstring site::seriesLayerOf(std::wstring_view groupName)
{
    return layerNameFor(groupName);
}

std::wstring site::seriesCodeOf(std::wstring_view groupName)
{
    // The prefix is dropped by its length and not compared, so callers pass a series name.
    // "BLK_SER_A1~2" gives "A1"; a name with nothing after the prefix gives an empty code.
    if (groupName.size() <= kSeriesPrefix.size())
        return {};
    std::wstring_view code = groupName.substr(kSeriesPrefix.size());
    return std::wstring(code.substr(0, code.find(L'~')));
}

int site::writeSeriesGroup(CSiteWork& site, const std::wstring& name, const CCodeTemplate& entry,
                           const wchar_t* code, const std::vector<std::wstring>& handles,
                           const std::vector<ZcDbObjectId>& made, const wchar_t* layer,
                           bool replace)
{
    ZcDbDatabase* db = qv::db::workingDb();
    if (db == nullptr)
        return Zcad::eNoDatabase;
    // The group's extended data needs the application in the drawing.
    (void)zcdbRegApp(site.appName);
    // The old entry must go before createGroup uses the same name. A name not in the dictionary is
    // no error, and only the group object is erased here, not the entities it held.
    if (replace) {
        COpenObjectOf<ZcDbDictionary> groups(db->groupDictionaryId(), ZcDb::kForWrite);
        if (groups.error != Zcad::eOk)
            return groups.error;
        ZcDbObjectId old;
        if (groups->remove(name.c_str(), old) == Zcad::eOk) {
            COpenObject stale(old, ZcDb::kForWrite);
            if (stale.isOpen())
                stale.pObj->erase();
        }
    }
    ZcDbObjectId groupId;
    if (int rc = SiteUtil::createGroup(groupId, name.c_str()); rc != 0)
        return rc;
    {
        // This opening ends with the block, because the group is opened for writing again below to
        // take its members.
        COpenObjectOf<ZcDbGroup> group(groupId, ZcDb::kForWrite);
        if (group.error != Zcad::eOk)
            return group.error;
        // The strings are added without a check of each one; the chain's status is asked once,
        // before anything is attached to the group.
        host::RbChain xdata = seriesXData(site.appName, entry, code, handles);
        if (xdata.status() != Zcad::eOk)
            return xdata.status();
        if (Zcad::ErrorStatus es = group->setXData(xdata.get()); es != Zcad::eOk)
            return es;
        if (Zcad::ErrorStatus es = group->setSelectable(true); es != Zcad::eOk)
            return es;
    }
    // A layer that cannot be made does not stop the series: layerId stays null and the members
    // keep the layer they were drawn on.
    ZcDbObjectId layerId;
    (void)SiteUtil::createLayer(layer, entry.color, layerId,
                                entry.linetype[0] != L'\0' ? entry.linetype : nullptr, db);
    ZcDbObjectIdArray members;
    for (const ZcDbObjectId& id : made) {
        // The made list also holds what connectPointsWithCode drew. Segments stay out of the group
        // and keep their layer, so deleteBlockSeries, which erases members, leaves them standing.
        if (SiteUtil::getEntSource(id, site.appName) == srcSegment)
            continue;
        // An entity on a locked layer keeps its layer but still belongs to
        // the series, so that deleting the series finds it.
        COpenObject ent(id, ZcDb::kForWrite);
        if (ent.pEnt != nullptr && !layerId.isNull())
            ent.pEnt->setLayer(layerId);
        members.append(id);
    }
    COpenObjectOf<ZcDbGroup> group(groupId, ZcDb::kForWrite);
    if (group.error != Zcad::eOk)
        return group.error;
    return group->append(members);
}

// ---------------------------------------------------------------------------
// The members.

int CSiteWork::processBlockSeries(std::vector<CString>& handles, CCodeTemplate& entry,
                                  const wchar_t* name)
{
    try {
        // The root itself is not used further; the call serves to turn away a code that has none.
        wchar_t root[33] = {};
        if (handles.empty() || getCodeRoot(entry.code, root) < 0)
            return RTERROR;
        // Without a name the series takes the plain name of its code, and the write below replaces
        // a group already so named. A caller that wants a second series of the same code has to
        // pass a free name, as freeSeriesName finds.
        const std::wstring group = name != nullptr && name[0] != L'\0'
                                       ? std::wstring(name)
                                       : std::wstring(site::kSeriesPrefix) + entry.code;
        const std::wstring layer = site::seriesLayerOf(group);
        // A copy, because connectPointsWithCode gets a pointer to it; the entry keeps the offset
        // that is recorded in the group.
        double offset = entry.lineOffset;
        const bool closed = entry.closing != 0;
        // With neither a positive interval nor an offset there is nothing to repeat: the points
        // are just joined and no group is written. Interval 0 with offset 1.5 still goes on as a
        // series.
        if (!(entry.interval > 0.0 || entry.lineOffset != 0.0)) {
            connectPointsWithCode(handles, entry.code, closed, &offset, nullptr);
            return 0;
        }

        // Has to stand before the joining, so that entities drawn by it and by the symbol placing
        // both fall after the mark.
        site::NewEntities since;
        std::vector<int> joined;
        connectPointsWithCode(handles, entry.code, closed, &offset, &joined);
        // joined holds indexes into handles; fewer than two make no line to place symbols along.
        if (joined.size() < 2)
            return RTERROR;
        // The layer carries the series' colour and linetype before the
        // symbols are placed on it.
        site::ensureLayer(layer.c_str(), entry.color, entry.linetype);
        std::vector<std::wstring> joinedHandles;
        // The handles are stored in the order the points were joined, not the order given: joined
        // {0, 2, 1} records the first, third and second handle.
        for (int k : joined)
            joinedHandles.push_back(handles[std::size_t(k)].str());
        site::placeSeriesSymbols(*this, handles, joined, entry, layer.c_str());
        const std::vector<ZcDbObjectId> made = since.made();
        // With nothing drawn, an existing group of this name is left as it is.
        if (made.empty())
            return 0;
        return site::writeSeriesGroup(*this, group, entry, entry.code, joinedHandles, made,
                                      layer.c_str(), true);
    } catch (...) {
        qv::report::caught(L"CSiteWork::processBlockSeries");
        return RTERROR;
    }
}

int CSiteWork::getBlockSeriesData(const wchar_t* name, std::vector<CString>& handles,
                                  CCodeTemplate& entry)
{
    try {
        ZcDbObjectId groupId;
        if (Zcad::ErrorStatus es = groupIdOf(name, groupId); es != Zcad::eOk)
            return es;
        host::RbChain xdata;
        {
            COpenObjectOf<ZcDbGroup> group(groupId);
            if (group.error != Zcad::eOk)
                return group.error;
            // Asks for this application's strings only. The chain owns the result, so the group
            // can be closed before the points are looked up.
            xdata.reset(group->xData(appName));
        }
        // Cleared only once the group was read; after an earlier failure the caller's list is
        // unchanged.
        handles.clear();
        for (const resbuf* rb = xdata.get(); rb != nullptr; rb = rb->rbnext) {
            if (rb->restype != 1000 || rb->resval.rstring == nullptr)
                continue;
            std::wstring key, value;
            // Settings are tried first, and what does not split into key and value is taken as a
            // point's handle.
            if (site::splitEntry(rb->resval.rstring, key, value)) {
                applySetting(entry, key, value);
                continue;
            }
            SurvPoint pt;
            // A handle that no longer leads to a survey point is dropped, and the series is read
            // back from the remaining ones.
            if (getPointData(CString(rb->resval.rstring), pt) == 0)
                handles.emplace_back(pt.handle);
        }
        // This also turns away groups that are no series, which lets seriesGroupsOf try every
        // group of the drawing.
        if (handles.empty())
            return RTERROR;
        // A closed series names its first point again at the end. Such a
        // list is a closed series whatever its Closing string says (a
        // series closed by a segment once kept "Closing=0"): drawn again
        // open, it would lose its closing side.
        if (handles.size() > 1 && handles.front() == handles.back()) {
            // Stored handles 1A, 1B, 1C, 1A come back as 1A, 1B, 1C with closing 1. The size test
            // above keeps a single handle from matching itself.
            handles.pop_back();
            entry.closing = 1;
        }
        return 0;
    } catch (...) {
        qv::report::caught(L"CSiteWork::getBlockSeriesData");
        return RTERROR;
    }
}

void CSiteWork::deleteBlockSeries(const wchar_t* name)
{
    try {
        ZcDbObjectId groupId;
        if (groupIdOf(name, groupId) != Zcad::eOk)
            return;
        // The member ids are copied and the group is closed before any member is erased; it is
        // opened again for writing afterwards.
        std::vector<ZcDbObjectId> members;
        {
            COpenObjectOf<ZcDbGroup> group(groupId);
            if (!group.isOpen())
                return;
            members = group->memberIds();
        }
        for (const ZcDbObjectId& id : members) {
            COpenObject ent(id, ZcDb::kForWrite);
            // A member that cannot be opened for writing is passed over and the others are still
            // erased.
            if (ent.isOpen())
                ent.pObj->erase();
        }
        COpenObjectOf<ZcDbGroup> group(groupId, ZcDb::kForWrite);
        // The group is emptied, not removed: its name stays taken for hasGroup, and its extended
        // data is not touched here.
        if (group.isOpen())
            group->clear();
    } catch (...) {
        qv::report::caught(L"CSiteWork::deleteBlockSeries");
    }
}

bool CSiteWork::hasGroup(const wchar_t* name)
{
    ZcDbObjectId id;
    // Any failure counts as no group, also a missing drawing, which ends the loop in
    // freeSeriesName.
    return groupIdOf(name, id) == Zcad::eOk;
}

bool CSiteWork::getGroupName(ZcDbObjectId entity, wchar_t* name, std::size_t size)
{
    try {
        ZcDbDatabase* db = qv::db::workingDb();
        if (db == nullptr || entity.isNull())
            return false;
        COpenObjectOf<ZcDbDictionary> groups(db->groupDictionaryId());
        if (!groups.isOpen())
            return false;
        std::unique_ptr<ZcDbDictionaryIterator> it(groups->newIterator());
        // Goes by membership in any group, series or not, and the first match in dictionary order
        // wins. When none matches, the name buffer is not written.
        for (; it && !it->done(); it->next()) {
            COpenObjectOf<ZcDbGroup> group(it->objectId());
            if (group.isOpen() && group->has(entity))
                return copyName(it->name(), name, size);
        }
        return false;
    } catch (...) {
        qv::report::caught(L"CSiteWork::getGroupName");
        return false;
    }
}

std::vector<std::wstring> site::seriesGroupsOf(CSiteWork& site, const wchar_t* handle, bool first)
{
    std::vector<std::wstring> found;
    for (const std::wstring& group : groupNames()) {
        std::vector<CString> handles;
        // Made anew for each group, so that settings read from one do not carry over to the next.
        CCodeTemplate scratch;
        if (site.getBlockSeriesData(group.c_str(), handles, scratch) != 0)
            continue;
        for (const CString& h : handles)
            if (qv::text::sameText(h.str().c_str(), handle)) {
                found.push_back(group);
                if (first)
                    return found;
                // One match is enough: a group is listed once even if its strings name the point
                // twice.
                break;
            }
    }
    return found;
}

bool CSiteWork::getGroupName(SurvPoint& point, wchar_t* name, std::size_t size)
{
    try {
        // Goes by the handles recorded in the extended data, not by membership as the overload for
        // an entity does, since a group's members are the drawn entities.
        const std::vector<std::wstring> groups = site::seriesGroupsOf(*this, point.handle, true);
        return !groups.empty() && copyName(groups.front(), name, size);
    } catch (...) {
        qv::report::caught(L"CSiteWork::getGroupName");
        return false;
    }
}

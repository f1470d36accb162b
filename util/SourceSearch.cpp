// SourceSearch.cpp - entity-source codes read from the tags, and the entities
// of a drawing found and erased by their source.
//
// Source codes are read by the tag module where the database keeps the
// extended data, never through a resbuf chain: erasing one source from a
// drawing of a million entities reads a million tags.
#include "SiteUtil.h"

#include <cstdlib>
#include <cwchar>
#include <memory>

#include "COpenObject.h"
#include "ProgressMeterGuard.h"
#include "SourceTag.h"
#include "UtilPrivate.h"

using namespace qv::detail;

namespace {

// Whether an entity's DXF type is one of the names (any type for none).
// Entities of one class come in runs, so the answer of the last class is
// kept; proxies are asked by their own names.
class TypeTest {
public:
    TypeTest(const wchar_t* const* types, int nTypes) : mTypes(types), mCount(types ? nTypes : 0) {}
    bool operator()(const ZcDbEntity* ent)
    {
        if (mCount <= 0)
            return true;
        if (const ZcDbProxyEntity* proxy = ZcDbProxyEntity::cast(ent))
            return matches(proxy->originalDxfName().c_str());
        if (ent->isA() != mClass) {
            mClass = ent->isA();
            const wchar_t* name = mClass->dxfName();
            mMatch = matches(name ? name : L"");
        }
        return mMatch;
    }

private:
    bool matches(const wchar_t* type) const
    {
        for (int i = 0; i < mCount; ++i)
            if (mTypes[i] && qv::text::sameTextNoCase(type, mTypes[i]))
                return true;
        return false;
    }
    const wchar_t* const* mTypes;
    int mCount;
    const ZcRxClass* mClass = nullptr;
    bool mMatch = false;
};

} // namespace

namespace qv::detail {

int sourceOf(const ZcDbEntity* ent, const wchar_t* app)
{
    int src = 0;
    return qv::tag::readSource(ent, app, src) ? src : 0;
}

std::vector<ZcDbObjectId> entitiesBySource(ZcDbDatabase* db, const wchar_t* const* types,
                                           int nTypes, int src, const wchar_t* app,
                                           ProgressMeterGuard* meter)
{
    std::vector<ZcDbObjectId> found;
    // No entity carries the codes 0 and 1.
    if (!db || src == srcNone || src == srcPlain)
        return found;
    std::vector<ZcDbObjectId> ids;
    {
        COpenObjectOf<ZcDbBlockTableRecord> space(db->modelSpaceId());
        if (!space.isOpen())
            return found;
        ids = space->entityIds();
    }
    TypeTest typeMatches(types, nTypes);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const ZcDbObjectId& id = ids[i];
        if (meter)
            meter->setProgress(i + 1, 2 * ids.size());
        if (id.isErased())
            continue;
        COpenObjectOf<ZcDbEntity> ent(id, ZcDb::kForRead);
        if (ent.isOpen() && typeMatches(ent.get()) && sourceOf(ent.get(), app) == src)
            found.push_back(id);
    }
    return found;
}

} // namespace qv::detail

int SiteUtil::getEntSource(const ZcDbObjectId& id, const wchar_t* app)
{
    COpenObjectOf<ZcDbEntity> ent(id, ZcDb::kForRead);
    return ent.isOpen() ? sourceOf(ent.get(), app) : 0;
}

int SiteUtil::getEntSource(const ads_name ent, const wchar_t* app)
{
    ZcDbObjectId id;
    if (!ent || zcdbGetObjectId(id, ent) != Zcad::eOk)
        return 0;
    return getEntSource(id, app);
}

int SiteUtil::getEntSource(const ZcDbEntity* ent, const wchar_t* app)
{
    return sourceOf(ent, app);
}

int SiteUtil::deleteEntBySource(const wchar_t* const* types, int nTypes, CadSrc src,
                                bool showProgress, const wchar_t* app)
{
    ZcDbDatabase* db = targetDb(nullptr);
    if (!db)
        return RTERROR;
    ProgressMeterGuard meter;
    if (showProgress)
        meter.start();
    // The search shows the first half of the meter, the erasing the second.
    const std::vector<ZcDbObjectId> ids = entitiesBySource(db, types, nTypes, src, app, &meter);
    int erased = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        meter.setProgress(ids.size() + i + 1, 2 * ids.size());
        // An entity on a locked layer refuses the write open and stays.
        COpenObjectOf<ZcDbEntity> ent(ids[i], ZcDb::kForWrite);
        if (ent.isOpen() && ent->erase() == Zcad::eOk)
            ++erased;
    }
    return erased;
}

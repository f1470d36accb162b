// UtilTestSupport.h - a drawing to work in and readers of what the library
// wrote into it, shared by the utility library's tests.
#ifndef UTIL_TESTS_UTILTESTSUPPORT_H
#define UTIL_TESTS_UTILTESTSUPPORT_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SiteUtil.h"

namespace utiltest {

// One group of a result-buffer chain as (code, text); numbers as text.
using Group = std::pair<int, std::wstring>;
using Chain = std::vector<Group>;

inline Chain chainOf(const resbuf* rb)
{
    Chain out;
    for (; rb; rb = rb->rbnext) {
        switch (host::rbKindOf(rb->restype)) {
        case host::RbKind::String:
            out.emplace_back(rb->restype, rb->resval.rstring ? rb->resval.rstring : L"");
            break;
        case host::RbKind::Int16:
            out.emplace_back(rb->restype, std::to_wstring(rb->resval.rint));
            break;
        case host::RbKind::Int32:
            out.emplace_back(rb->restype, std::to_wstring(rb->resval.rlong));
            break;
        case host::RbKind::Real:
            out.emplace_back(rb->restype, std::to_wstring(rb->resval.rreal));
            break;
        default:
            out.emplace_back(rb->restype, L"?");
        }
    }
    return out;
}

// A drawing of its own, made the host's working database for the test.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDb = std::make_unique<ZcDbDatabase>();
        zcdbHostApplicationServices()->setWorkingDatabase(mDb.get());
    }
    void TearDown() override
    {
        zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
        mDb.reset();
    }
    ZcDbDatabase* db() const { return mDb.get(); }

    // Extended data of every application on the entity.
    Chain xdataOf(const ZcDbObjectId& id) const
    {
        ZcDbObject* obj = nullptr;
        if (zcdbOpenZcDbObject(obj, id, ZcDb::kForRead) != Zcad::eOk)
            return {};
        resbuf* rb = obj->xData(nullptr);
        obj->close();
        Chain c = chainOf(rb);
        zcutRelRb(rb);
        return c;
    }

    // Live entities of model space in creation order.
    std::vector<ZcDbObjectId> entities() const
    {
        ZcDbBlockTableRecord* space = nullptr;
        std::vector<ZcDbObjectId> ids;
        if (zcdbOpenObject(space, db()->modelSpaceId(), ZcDb::kForRead) != Zcad::eOk)
            return ids;
        for (const ZcDbObjectId& id : space->entityIds())
            if (!id.isErased())
                ids.push_back(id);
        space->close();
        return ids;
    }

    // Appends a free curve to model space and returns its id.
    ZcDbObjectId add(ZcDbEntity* ent) const
    {
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::appendEntity(id, ent, nullptr, db(), true), 0);
        return id;
    }

    // A lightweight polyline of (x, y, bulge) vertices.
    ZcDbObjectId addPolyline(const std::vector<TPolyVertex>& vertices, bool closed,
                             double elevation = 0.0) const
    {
        auto* pl = new ZcDbPolyline;
        unsigned i = 0;
        for (const TPolyVertex& v : vertices)
            pl->addVertexAt(i++, ZcGePoint2d(v.x, v.y), v.bulge);
        pl->setClosed(closed);
        pl->setElevation(elevation);
        return add(pl);
    }

    ZcDbObjectId addLine(double x1, double y1, double z1, double x2, double y2, double z2) const
    {
        return add(new ZcDbLine(ZcGePoint3d(x1, y1, z1), ZcGePoint3d(x2, y2, z2)));
    }

private:
    std::unique_ptr<ZcDbDatabase> mDb;
};

} // namespace utiltest

#endif // UTIL_TESTS_UTILTESTSUPPORT_H

// UtilTestSupport.h - a drawing to work in and readers of what the library
// wrote into it, shared by the utility library's tests.
#ifndef UTIL_TESTS_UTILTESTSUPPORT_H
#define UTIL_TESTS_UTILTESTSUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawingReaders.h"
#include "SiteUtil.h"

namespace utiltest {

// One group of a result-buffer chain as (code, text); numbers as text.
using testsupport::Chain;
using testsupport::chainOf;
using testsupport::Group;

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
    Chain xdataOf(const ZcDbObjectId& id) const { return testsupport::xdataOf(id); }

    // Live entities of model space in creation order.
    std::vector<ZcDbObjectId> entities() const { return testsupport::modelSpaceIds(db()); }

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

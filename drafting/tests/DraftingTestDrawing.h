// DraftingTestDrawing.h - a drawing of its own for the tests of the drafting
// measurements that read entities: made the host's working database for the
// length of a test, with helpers that append lines, arcs and polylines.
#ifndef DRAFTING_TESTS_DRAFTINGTESTDRAWING_H
#define DRAFTING_TESTS_DRAFTINGTESTDRAWING_H

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QVTypes.h"
#include "SiteUtil.h"
#include "ZcDb.h"

namespace drafttest {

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

    // Appends a free entity to model space; its id.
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

    // The handle text of an entity.
    static std::wstring handleOf(const ZcDbObjectId& id) { return id.handle().text(); }

private:
    std::unique_ptr<ZcDbDatabase> mDb;
};

} // namespace drafttest

#endif // DRAFTING_TESTS_DRAFTINGTESTDRAWING_H

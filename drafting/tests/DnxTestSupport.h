// DnxTestSupport.h - a running host with a new drawing for the drafting
// library's tests, and readers of what the library drew.
#ifndef DRAFTING_TESTS_DNXTESTSUPPORT_H
#define DRAFTING_TESTS_DNXTESTSUPPORT_H

#include <cmath>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "DNXUtil.h"
#include "DrawingReaders.h"
#include "ZcDb.h"

namespace dnxtest {

using testsupport::Chain;

// The group (1001 QUARVELO) (1002 "{") entries... (1002 "}").
inline Chain tag(std::initializer_list<std::wstring> entries, const wchar_t* app = L"QUARVELO")
{
    Chain c{{1001, app}, {1002, L"{"}};
    for (const std::wstring& e : entries)
        c.emplace_back(1000, e);
    c.emplace_back(1002, L"}");
    return c;
}

class DnxTest : public HostAppTest {
protected:
    // The live model-space entities in creation order.
    std::vector<ZcDbObjectId> entities() const { return testsupport::modelSpaceIds(db()); }
    ZcDbObjectId last() const
    {
        std::vector<ZcDbObjectId> ids = entities();
        return ids.empty() ? ZcDbObjectId() : ids.back();
    }
    Chain xdata(const ZcDbObjectId& id, const wchar_t* app = nullptr) const
    {
        return testsupport::xdataOf(id, app);
    }
    // The entity's DXF type, layer and colour index.
    std::wstring typeOf(const ZcDbObjectId& id) const
    {
        ZcDbEntity* e = nullptr;
        if (zcdbOpenObject(e, id, ZcDb::kForRead) != Zcad::eOk)
            return L"";
        std::wstring t = e->isA()->dxfName();
        e->close();
        return t;
    }
    std::wstring layerOf(const ZcDbObjectId& id) const
    {
        ZcDbEntity* e = nullptr;
        if (zcdbOpenObject(e, id, ZcDb::kForRead) != Zcad::eOk)
            return L"";
        std::wstring l = e->layerName();
        e->close();
        return l;
    }
    // The colour of a layer of the drawing, -1 without it.
    int layerColour(const wchar_t* name) const
    {
        ZcDbLayerTable* t = nullptr;
        if (db()->getLayerTable(t) != Zcad::eOk)
            return -1;
        ZcDbLayerTableRecord* r = nullptr;
        int c = -1;
        if (t->getAt(name, r, ZcDb::kForRead) == Zcad::eOk) {
            c = r->color().colorIndex();
            r->close();
        }
        t->close();
        return c;
    }
    // The vertices of a lightweight polyline: x, y, bulge.
    std::vector<TPolyVertex> vertices(const ZcDbObjectId& id) const
    {
        std::vector<TPolyVertex> out;
        ZcDbPolyline* pl = nullptr;
        if (zcdbOpenObject(pl, id, ZcDb::kForRead) != Zcad::eOk)
            return out;
        for (const ZcDbPolyline::Vertex& v : pl->vertices())
            out.emplace_back(v.pt.x, v.pt.y, pl->elevation(), v.bulge);
        pl->close();
        return out;
    }
    // A text added with its handle text.
    std::wstring addText(const wchar_t* text, double x = 0, double y = 0)
    {
        return add(new ZcDbText(ZcGePoint3d(x, y, 0), text, ZcDbObjectId::kNull, 2.5));
    }
    ZcDbObjectId idOf(const std::wstring& handle) const
    {
        ZcDbObjectId id;
        EXPECT_EQ(DNXUtil::handleStrToObjId(handle.c_str(), id, db()), 0);
        return id;
    }
};

inline bool near(double a, double b, double tol = 1e-9)
{
    return std::fabs(a - b) <= tol;
}

} // namespace dnxtest

#endif // DRAFTING_TESTS_DNXTESTSUPPORT_H

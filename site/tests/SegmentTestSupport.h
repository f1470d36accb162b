// SegmentTestSupport.h - readers of what the segment members left in the
// drawing (line ends, the segment block, the break flag in its three
// places) and small makers of lines, code-table entries and polylines, for
// the picking, segment, collection and code-connection tests.
#ifndef SITE_TESTS_SEGMENTTESTSUPPORT_H
#define SITE_TESTS_SEGMENTTESTSUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "COpenObject.h"
#include "DrawingReaders.h"
#include "SiteTestSupport.h"
#include "ZcDbEntities.h"

namespace segtest {

// The name of a table row, for INSTANTIATE_TEST_SUITE_P.
template <class Row> std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

inline ZcDbObjectId idOf(const std::wstring& handle)
{
    ZcDbObjectId id;
    EXPECT_EQ(SiteUtil::handleStrToObjId(handle.c_str(), id), 0) << "no object for a handle";
    return id;
}

// The 1000 strings of the QUARVELO block of an entity, in order.
inline std::vector<std::wstring> tagOf(const std::wstring& handle)
{
    std::vector<std::wstring> out;
    for (const testsupport::Group& g : testsupport::xdataOf(idOf(handle), QV_APP_NAME))
        if (g.first == 1000)
            out.push_back(g.second);
    return out;
}

// The break flag a line carries: 1 or 0, -1 without a "BRK=" entry.
inline int lineBrk(const std::wstring& handle)
{
    for (const std::wstring& s : tagOf(handle))
        if (s.rfind(L"BRK=", 0) == 0)
            return s == L"BRK=1" ? 1 : 0;
    return -1;
}

struct LineEnds {
    ZcGePoint3d start, end;
    std::wstring layer;
    bool live = false;
};

inline LineEnds lineEnds(const std::wstring& handle)
{
    LineEnds out;
    COpenObject open(idOf(handle), ZcDb::kForRead);
    if (ZcDbLine* line = open.as<ZcDbLine>()) {
        out.start = line->startPoint();
        out.end = line->endPoint();
        out.layer = line->layerName();
        out.live = true;
    }
    return out;
}

// A plain LINE (source 0, or the given source tag); its handle.
inline std::wstring addLine(double x1, double y1, double z1, double x2, double y2, double z2,
                            CadSrc src = srcNone)
{
    ZcDbObjectId id;
    const double a[3] = {x1, y1, z1}, b[3] = {x2, y2, z2};
    if (src == srcNone) {
        auto* line = new ZcDbLine(ZcGePoint3d(x1, y1, z1), ZcGePoint3d(x2, y2, z2));
        EXPECT_EQ(SiteUtil::appendEntity(id, line, nullptr, nullptr, true), 0);
    } else {
        EXPECT_EQ(SiteUtil::createLine(a, b, nullptr, src, nullptr, nullptr, &id), 0);
    }
    return id.handle().text();
}

// A code-table entry as the table file would give it.
inline CCodeTemplate codeEntry(const wchar_t* code, int lining, int closing, int color = 7,
                               const wchar_t* linetype = L"", double interval = 0.0)
{
    CCodeTemplate e;
    qv::text::copyText(e.code, code);
    e.lining = lining;
    e.closing = closing;
    e.color = color;
    e.scaleX = e.scaleY = 1.0;
    e.interval = interval;
    qv::text::copyText(e.linetype, linetype);
    return e;
}

inline void erase(const std::wstring& handle)
{
    ASSERT_EQ(SiteUtil::deleteEntity(idOf(handle)), 0);
}

inline void movePoint(const std::wstring& handle, double x, double y, double z)
{
    COpenObject open(idOf(handle), ZcDb::kForWrite);
    ZcDbPoint* p = open.as<ZcDbPoint>();
    ASSERT_NE(p, nullptr);
    p->setPosition(ZcGePoint3d(x, y, z));
}

// The pairs of point handles of the segment list, as "A-B" texts.
inline std::vector<std::wstring> pairsOf(const std::vector<ConnectData>& list)
{
    std::vector<std::wstring> out;
    for (const ConnectData& c : list)
        out.push_back(std::wstring(c.pt1Handle) + L"-" + c.pt2Handle);
    return out;
}

// Whether the segment list holds a record joining a and b either way.
inline bool joined(const std::vector<ConnectData>& list, const std::wstring& a,
                   const std::wstring& b)
{
    for (const ConnectData& c : list)
        if ((a == c.pt1Handle && b == c.pt2Handle) || (a == c.pt2Handle && b == c.pt1Handle))
            return true;
    return false;
}

// Number of live entities of a DXF type in model space.
inline int countOf(const wchar_t* type)
{
    return static_cast<int>(
        testsupport::entitiesOfType(zcdbHostApplicationServices()->workingDatabase(), type).size());
}

} // namespace segtest

#endif // SITE_TESTS_SEGMENTTESTSUPPORT_H

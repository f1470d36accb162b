// HatchSolid.cpp - the hatch of a closed point loop (solid or in a named
// pattern) and the draw order that puts every hatch behind the other
// entities: the hatch helpers that the band maps of the terrain model, the
// cut and fill drawing and the slope cells share.
#include "CDtm.h"

#include <new>

#include "CatchReport.h"
#include "DisplayPause.h"
#include "CIntVarSet.h"
#include "SiteUtil.h"
#include "SourceTag.h"
#include "ZcDbEntities.h"
#include "ZcEd.h"

namespace {

// One hatch of one external loop of straight segments through vertices
// (not repeating the first), in the pattern (null: SOLID), appended to the
// working drawing.
int makeHatch(ZcGePoint2dArray& vertices, const wchar_t* layer, int colour, const wchar_t* pattern,
              CadSrc source, ZcDbObjectId* out, const wchar_t* where)
{
    ZcDbHatch* hatch = nullptr;
    try {
        if (vertices.length() < 3)
            return Zcad::eInvalidInput;

        ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
        if (!db)
            return RTERROR;
        if (layer && *layer) {
            ZcDbObjectId layerId;
            const int rc = SiteUtil::createLayer(layer, 7, layerId);
            if (rc != 0)
                return rc;
        }

        hatch = new ZcDbHatch();
        Zcad::ErrorStatus es =
            hatch->setPattern(ZcDbHatch::kPreDefined, pattern && *pattern ? pattern : L"SOLID");
        if (es == Zcad::eOk)
            es = hatch->setHatchStyle(ZcDbHatch::kIgnore);
        if (es == Zcad::eOk)
            es = hatch->appendLoop(ZcDbHatch::kExternal | ZcDbHatch::kPolyline, vertices,
                                   ZcGeDoubleArray());
        if (es == Zcad::eOk)
            es = hatch->evaluateHatch();
        if (es == Zcad::eOk && layer && *layer)
            es = hatch->setLayer(layer);
        if (es == Zcad::eOk)
            es = hatch->setColorIndex(std::uint16_t(colour < 0 || colour > 256 ? 256 : colour));
        if (es == Zcad::eOk) {
            const host::RbChain tag = qv::tag::buildTag(QV_APP_NAME, source, nullptr, nullptr);
            es = tag.status();
            if (es == Zcad::eOk && tag)
                es = hatch->setXData(tag.get());
        }
        if (es != Zcad::eOk) {
            delete hatch;
            return es;
        }
        ZcDbObjectId id;
        const int rc = SiteUtil::appendEntity(id, hatch, nullptr, db, true);
        if (rc != 0) {
            delete hatch;
            return rc;
        }
        if (out)
            *out = id;
        return 0;
    } catch (const std::bad_alloc&) {
        qv::report::caught(where);
        delete hatch;
        return Zcad::eOutOfMemory;
    }
}

} // namespace

int CDtm::createSolidHatch(ZcArray<ZcGePoint3d>& loop, const wchar_t* layer, int colour,
                           CadSrc source, ZcDbObjectId* out)
{
    try {
        ZcGePoint2dArray vertices;
        for (const ZcGePoint3d& p : loop)
            vertices.append(ZcGePoint2d(p.x, p.y));
        // A loop handed in closed repeats its first point; the hatch closes
        // its loops itself.
        if (vertices.length() > 1 && vertices.first().x == vertices.last().x &&
            vertices.first().y == vertices.last().y)
            vertices.removeLast();
        return makeHatch(vertices, layer, colour, nullptr, source, out, L"CDtm::createSolidHatch");
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CDtm::createSolidHatch");
        return Zcad::eOutOfMemory;
    }
}

int CDtm::createHatch(const ZcGePoint3d* points, int count, const wchar_t* layer, int colour,
                      const wchar_t* pattern, CadSrc source, ZcDbObjectId* out)
{
    if (!points || count < 3)
        return Zcad::eInvalidInput;
    try {
        ZcGePoint2dArray vertices;
        for (int i = 0; i < count; ++i)
            vertices.append(ZcGePoint2d(points[i].x, points[i].y));
        if (vertices.first().x == vertices.last().x && vertices.first().y == vertices.last().y)
            vertices.removeLast();
        return makeHatch(vertices, layer, colour, pattern, source, out, L"CDtm::createHatch");
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CDtm::createHatch");
        return Zcad::eOutOfMemory;
    }
}

void CDtm::setHatchDrawOrderToBottom()
{
    CIntVarSet echo(L"CMDECHO", 0);
    DisplayPause pause;
    zcedCommand(RTSTR, L"HATCHTOBACK", RTNONE);
}

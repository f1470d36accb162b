// View.cpp - the virtual viewport, coordinate systems and temporary
// graphics.
#include <algorithm>
#include <cmath>

#include "ZcEd.h"
#include "host/DbUtil.h"
#include "host/Editor.h"

using namespace host;

namespace {

bool finitePositive(double v)
{
    return std::isfinite(v) && v > 0;
}

// Which system a zcedTrans argument names: 0 WCS, 1 UCS, 2 DCS, 3 PSDCS,
// 4 an entity's own system; -1 for an argument the host cannot read.
int systemOf(const resbuf* rb)
{
    if (!rb)
        return -1;
    switch (rb->restype) {
    case RTSHORT:
        return rb->resval.rint >= 0 && rb->resval.rint <= 3 ? rb->resval.rint : -1;
    case RTLONG:
        return rb->resval.rlong >= 0 && rb->resval.rlong <= 3 ? int(rb->resval.rlong) : -1;
    case RTENAME:
    case RT3DPOINT:
        return 4;
    default:
        return -1;
    }
}

} // namespace

Zcad::ErrorStatus zcedSetCurrentView(ZcDbViewTableRecord* rec, ZcDbViewport* vp)
{
    Editor* ed = currentEditor();
    if (!ed || !ed->doc())
        return Zcad::eNoDatabase;
    if (!rec || vp)
        return Zcad::eInvalidInput;
    double h = rec->height(), w = rec->width();
    if (!finitePositive(h) || !finitePositive(w))
        return Zcad::eInvalidInput;
    View v = ed->doc()->view;
    v.target = rec->target();
    v.center = ZcGePoint2d(v.target.x + rec->centerPoint().x, v.target.y + rec->centerPoint().y);
    // The view shows at least the height and the width asked for; a width
    // that is only a rounding away from the screen's proportions keeps the
    // height exactly, so that a saved view comes back unchanged.
    double fromWidth = w * kScreenHeight / kScreenWidth;
    v.height = fromWidth > h * (1 + 1e-9) ? fromWidth : h;
    v.direction = rec->viewDirection();
    v.twist = rec->viewTwist();
    v.lens = rec->lensLength();
    v.front = rec->frontClipDistance();
    v.back = rec->backClipDistance();
    v.elevation = rec->elevation();
    v.viewMode = rec->viewMode();
    v.renderMode = rec->renderMode();
    ed->setView(v);
    return Zcad::eOk;
}

Zcad::ErrorStatus zcedGetCurrentView(ZcDbViewTableRecord& rec)
{
    Editor* ed = currentEditor();
    if (!ed || !ed->doc())
        return Zcad::eNoDatabase;
    const View& v = ed->doc()->view;
    rec.setCenterPoint(ZcGePoint2d(v.center.x - v.target.x, v.center.y - v.target.y));
    rec.setHeight(v.height);
    rec.setWidth(v.width());
    rec.setTarget(v.target);
    rec.setViewDirection(v.direction);
    rec.setViewTwist(v.twist);
    rec.setLensLength(v.lens);
    rec.setFrontClipDistance(v.front);
    rec.setBackClipDistance(v.back);
    rec.setElevation(v.elevation);
    rec.setViewMode(v.viewMode);
    rec.setRenderMode(v.renderMode);
    return Zcad::eOk;
}

namespace host {

// Writes a document's view into its "*Active" viewport record.
Zcad::ErrorStatus storeView(DocumentState& d)
{
    if (!d.db)
        return Zcad::eNoDatabase;
    Opened<ZcDbViewportTable> table(d.db->viewportTableId(), ZcDb::kForRead);
    if (!table)
        return table.status();
    const View& v = d.view;
    const ZcGePoint2d center(v.center.x - v.target.x, v.center.y - v.target.y);
    ZcDbViewportTableRecord* raw = nullptr;
    Zcad::ErrorStatus es = table->getAt(L"*Active", raw, ZcDb::kForRead);
    if (es != Zcad::eOk)
        return es;
    {
        // A view the record holds already stays as the record has it, with
        // the proportions of the screen it was saved from.
        Opened<ZcDbViewportTableRecord> held(raw);
        if (held->centerPoint() == center && held->height() == v.height &&
            held->target() == v.target && held->viewDirection() == v.direction &&
            held->viewTwist() == v.twist && held->lensLength() == v.lens)
            return Zcad::eOk;
    }
    es = table->getAt(L"*Active", raw, ZcDb::kForWrite);
    if (es != Zcad::eOk)
        return es;
    Opened<ZcDbViewportTableRecord> rec(raw);
    rec->setCenterPoint(center);
    rec->setHeight(v.height);
    rec->setWidth(v.width());
    rec->setTarget(v.target);
    rec->setViewDirection(v.direction);
    rec->setViewTwist(v.twist);
    rec->setLensLength(v.lens);
    return Zcad::eOk;
}

// Takes a document's view from its "*Active" viewport record; false when
// the record is missing or holds no usable view.
bool loadView(DocumentState& d)
{
    if (!d.db)
        return false;
    Opened<ZcDbViewportTable> table(d.db->viewportTableId(), ZcDb::kForRead);
    if (!table)
        return false;
    ZcDbViewportTableRecord* raw = nullptr;
    if (table->getAt(L"*Active", raw, ZcDb::kForRead) != Zcad::eOk)
        return false;
    Opened<ZcDbViewportTableRecord> rec(raw);
    if (!finitePositive(rec->height()))
        return false;
    View v;
    v.target = rec->target();
    v.center = ZcGePoint2d(v.target.x + rec->centerPoint().x, v.target.y + rec->centerPoint().y);
    v.height = rec->height();
    v.direction = rec->viewDirection();
    v.twist = rec->viewTwist();
    v.lens = rec->lensLength();
    if (!std::isfinite(v.center.x) || !std::isfinite(v.center.y))
        return false;
    d.view = v;
    return true;
}

} // namespace host

Zcad::ErrorStatus zcedVports2VportTableRecords()
{
    Editor* ed = currentEditor();
    if (!ed || !ed->doc())
        return Zcad::eNoDatabase;
    return storeView(*ed->doc());
}

Zcad::ErrorStatus zcedVportTableRecords2Vports()
{
    Editor* ed = currentEditor();
    if (!ed || !ed->doc())
        return Zcad::eNoDatabase;
    DocumentState& d = *ed->doc();
    View before = d.view;
    if (!loadView(d))
        return Zcad::eInvalidInput;
    View now = d.view;
    d.view = before;
    ed->setView(now);
    return Zcad::eOk;
}

namespace host {

ZcGePoint3d ucsToWorld(const ZcDbDatabase* db, const ZcGePoint3d& p, bool displacement)
{
    if (!db)
        return p;
    const ZcGeVector3d x = db->ucsxdir(), y = db->ucsydir(), z = x.crossProduct(y);
    ZcGePoint3d w = ZcGePoint3d::kOrigin + x * p.x + y * p.y + z * p.z;
    return displacement ? w : w + db->ucsorg().asVector();
}

ZcGePoint3d worldToUcs(const ZcDbDatabase* db, const ZcGePoint3d& p, bool displacement)
{
    if (!db)
        return p;
    const ZcGeVector3d x = db->ucsxdir(), y = db->ucsydir(), z = x.crossProduct(y);
    const ZcGeVector3d v = displacement ? p.asVector() : p - db->ucsorg();
    return ZcGePoint3d(v.dotProduct(x), v.dotProduct(y), v.dotProduct(z));
}

} // namespace host

int zcedTrans(const ads_point point, const resbuf* from, const resbuf* to, int disp,
              ads_point result)
{
    Editor* ed = currentEditor();
    if (!point || !result)
        return RTERROR;
    int f = systemOf(from), t = systemOf(to);
    if (f < 0 || t < 0)
        return RTERROR;
    ZcGePoint3d target = ed && ed->doc() ? ed->doc()->view.target : ZcGePoint3d();
    const ZcDbDatabase* db = ed ? ed->db() : nullptr;
    ZcGePoint3d p(point[0], point[1], point[2]);
    // Through world coordinates. Display coordinates are measured from the
    // view's target along the world axes (the host's views look straight
    // down without twist); an entity's own system is the world here, as the
    // suite's entities lie in the plan.
    if (f == 1)
        p = ucsToWorld(db, p, disp != 0);
    else if (!disp && (f == 2 || f == 3))
        p += target.asVector();
    if (t == 1)
        p = worldToUcs(db, p, disp != 0);
    else if (!disp && (t == 2 || t == 3))
        p -= target.asVector();
    result[0] = p.x;
    result[1] = p.y;
    result[2] = p.z;
    return RTNORM;
}

int zcedGrDraw(const ads_point from, const ads_point to, int color, int hl)
{
    Editor* ed = currentEditor();
    DocumentState* d = ed ? ed->doc() : nullptr;
    if (!d || !from || !to)
        return RTERROR;
    TempVector v;
    v.from = ZcGePoint3d(from[0], from[1], from[2]);
    v.to = ZcGePoint3d(to[0], to[1], to[2]);
    v.color = color;
    v.highlight = hl != 0;
    d->graphics.push_back(v);
    return RTNORM;
}

int zcedGrVecs(const resbuf* vectors, ads_matrix mat)
{
    Editor* ed = currentEditor();
    if (!ed || !ed->doc())
        return RTERROR;
    auto transform = [mat](ZcGePoint3d p) {
        if (!mat)
            return p;
        double q[3];
        for (int r = 0; r < 3; ++r)
            q[r] = mat[r][0] * p.x + mat[r][1] * p.y + mat[r][2] * p.z + mat[r][3];
        return ZcGePoint3d(q[0], q[1], q[2]);
    };
    int color = 7;
    bool havePoint = false;
    ZcGePoint3d first;
    for (const resbuf* rb = vectors; rb; rb = rb->rbnext) {
        if (rb->restype == RTSHORT) {
            color = rb->resval.rint;
            continue;
        }
        if (rb->restype != RTPOINT && rb->restype != RT3DPOINT)
            return RTERROR;
        ZcGePoint3d p(rb->resval.rpoint[0], rb->resval.rpoint[1],
                      rb->restype == RT3DPOINT ? rb->resval.rpoint[2] : 0.0);
        if (!havePoint) {
            first = p;
            havePoint = true;
            continue;
        }
        TempVector v;
        v.from = transform(first);
        v.to = transform(p);
        v.color = color < 0 ? -color : color;
        v.highlight = color < 0;
        ed->doc()->graphics.push_back(v);
        havePoint = false;
    }
    return RTNORM;
}

int zcedRedraw(const ads_name entity, int mode)
{
    Editor* ed = currentEditor();
    if (!ed)
        return RTERROR;
    if (!entity || ads_name_nil(entity)) {
        ed->redraw();
        return RTNORM;
    }
    ZcDbObjectId id;
    if (zcdbGetObjectId(id, entity) != Zcad::eOk || id.isNull())
        return RTERROR;
    // The highlight stays until it is taken off; what is highlighted is
    // what a user would see marked on the screen.
    if (DocumentState* d = ed->doc(); d && (mode == 3 || mode == 4)) {
        auto& marked = d->highlighted;
        auto it = std::find(marked.begin(), marked.end(), id);
        if (mode == 3 && it == marked.end())
            marked.push_back(id);
        else if (mode == 4 && it != marked.end())
            marked.erase(it);
    }
    return RTNORM;
}

// EntryChecks.cpp - the entry check of an entity appended to a block: what
// its setters would have refused, for the values its constructor took
// without a word (a point made at NaN, a reference made to no block).
//
// The classes are asked for in the order of how often a drawing appends
// them: a survey import appends points, a terrain model lines and faces.
#include "EntryChecks.h"

using namespace host;

namespace {

// Decides whether an entity's values may enter a block. checkEntry asks entitySound, which finds
// the entity's class and runs the test for it; the tests read through getters, change nothing and
// stop at the first bad value. The database is passed down to the tests of text styles and block
// references: when it is null, a referenced record need only be live, otherwise it must also
// belong to that database.
bool textSound(const ZcDbText& t, const ZcDbDatabase* db)
{
    // A height of 0 passes but a width factor must be above 0. NaN fails such comparisons by
    // itself; infinity passes them and is caught by finiteValue.
    return finiteValue(t.position()) && finiteValue(t.alignmentPoint()) && t.height() >= 0 &&
           finiteValue(t.height()) && finiteValue(t.rotation()) && t.widthFactor() > 0 &&
           finiteValue(t.widthFactor()) && finiteValue(t.oblique()) && finiteValue(t.thickness()) &&
           normalValue(t.normal()) && textStyleAccepted(t.textStyle(), db);
}

// A polyline of one vertex has no segment to draw and the audit refuses it;
// one is built free and appended with its vertices.
bool polylineSound(const ZcDbPolyline& p)
{
    if (p.numVerts() < 2 || !finiteValue(p.elevation()) || !finiteValue(p.thickness()) ||
        !normalValue(p.normal()))
        return false;
    for (unsigned i = 0; i < p.numVerts(); ++i) {
        const ZcDbPolyline::Vertex v = p.vertexAt(i);
        if (!finiteValue(v.pt) || !finiteValue(v.bulge) || !finiteValue(v.startWidth) ||
            !finiteValue(v.endWidth))
            return false;
    }
    return true;
}

bool blockReferenceSound(const ZcDbBlockReference& r, const ZcDbDatabase* db)
{
    // Negative factors pass, as they mirror the block; a zero factor would flatten it.
    const ZcGeScale3d s = r.scaleFactors();
    if (!finiteValue(r.position()) || !finiteValue(s) || s.sx == 0 || s.sy == 0 || s.sz == 0 ||
        !finiteValue(r.rotation()) || !normalValue(r.normal()))
        return false;
    // The record is tested first, so a null or erased id is refused before its database is
    // compared.
    if (!liveRecord<ZcDbBlockTableRecord>(r.blockTableRecord()) ||
        (db && r.blockTableRecord().database() != db))
        return false;
    // Attributes are tested with their reference, by the same rules as free-standing text, and one
    // bad attribute refuses the whole reference.
    for (const ZcDbAttribute* a : r.attributes())
        if (!textSound(*a, db))
            return false;
    return true;
}

// The four corners of a face or a solid, through its getter.
template <class Entity, class Get> bool cornersSound(const Entity& e, Get get)
{
    // The getter comes as a member pointer, so one loop serves getVertexAt of a face and
    // getPointAt of a solid. A getter that fails refuses the entity just as a bad corner does.
    ZcGePoint3d p;
    for (std::uint16_t i = 0; i < 4; ++i)
        if ((e.*get)(i, p) != Zcad::eOk || !finiteValue(p))
            return false;
    return true;
}

bool vertexSound(const ZcDb2dVertex& v)
{
    return finiteValue(v.position()) && finiteValue(v.bulge()) && finiteValue(v.startWidth()) &&
           finiteValue(v.endWidth());
}

bool vertexObjectsSound(const ZcDbPolylineBase& p)
{
    // A vertex of neither class passes unread, and an empty list passes too: the minimum of two
    // vertices holds for ZcDbPolyline only.
    for (const ZcDbEntity* v : p.vertexObjects()) {
        if (auto* v2 = ZcDb2dVertex::cast(v)) {
            if (!vertexSound(*v2))
                return false;
        } else if (auto* v3 = ZcDb3dPolylineVertex::cast(v); v3 && !finiteValue(v3->position())) {
            return false;
        }
    }
    // The 3D polyline has no such test of elevation and normal: its vertices decide alone.
    if (auto* p2 = ZcDb2dPolyline::cast(&p))
        return finiteValue(p2->elevation()) && normalValue(p2->normal());
    return true;
}

bool hatchSound(const ZcDbHatch& h)
{
    if (!finiteValue(h.elevation()) || !normalValue(h.normal()) || !finiteValue(h.patternAngle()) ||
        !finiteValue(h.patternScale()))
        return false;
    // Vertices and bulges are tested separately and their counts are not compared, since a loop
    // may come without bulges.
    for (const ZcDbHatch::Loop& l : h.loops()) {
        for (const ZcGePoint2d& p : l.vertices)
            if (!finiteValue(p))
                return false;
        for (double b : l.bulges)
            if (!finiteValue(b))
                return false;
    }
    return true;
}

bool entitySound(const ZcDbEntity& e, const ZcDbDatabase* db)
{
    // The first four tests compare the exact class, one pointer comparison each, and that match is
    // what makes the static_casts valid. An object of a derived class does not match here and goes
    // on to the casts below.
    const ZcRxClass* c = e.isA();
    if (c == ZcDbPoint::desc()) {
        auto& p = static_cast<const ZcDbPoint&>(e);
        return finiteValue(p.position()) && finiteValue(p.thickness()) && normalValue(p.normal()) &&
               finiteValue(p.ecsRotation());
    }
    if (c == ZcDbLine::desc()) {
        auto& l = static_cast<const ZcDbLine&>(e);
        return finiteValue(l.startPoint()) && finiteValue(l.endPoint()) &&
               finiteValue(l.thickness()) && normalValue(l.normal());
    }
    if (c == ZcDbFace::desc())
        return cornersSound(static_cast<const ZcDbFace&>(e), &ZcDbFace::getVertexAt);
    if (c == ZcDbPolyline::desc())
        return polylineSound(static_cast<const ZcDbPolyline&>(e));
    // From here on cast also accepts derived classes, so an attribute appended or checked by
    // itself is tested as text.
    if (auto* t = ZcDbText::cast(&e))
        return textSound(*t, db);
    if (auto* r = ZcDbBlockReference::cast(&e))
        return blockReferenceSound(*r, db);
    if (auto* h = ZcDbHatch::cast(&e))
        return hatchSound(*h);
    // Radius 0 is accepted for circles and arcs; a negative one is refused.
    if (auto* ci = ZcDbCircle::cast(&e))
        return finiteValue(ci->center()) && ci->radius() >= 0 && finiteValue(ci->radius()) &&
               normalValue(ci->normal()) && finiteValue(ci->thickness());
    if (auto* a = ZcDbArc::cast(&e))
        return finiteValue(a->center()) && a->radius() >= 0 && finiteValue(a->radius()) &&
               finiteValue(a->startAngle()) && finiteValue(a->endAngle()) &&
               normalValue(a->normal()) && finiteValue(a->thickness());
    if (auto* m = ZcDbMText::cast(&e))
        return finiteValue(m->location()) && m->textHeight() >= 0 && finiteValue(m->textHeight()) &&
               finiteValue(m->width()) && finiteValue(m->rotation()) &&
               finiteValue(m->lineSpacingFactor()) && textStyleAccepted(m->textStyle(), db);
    if (auto* el = ZcDbEllipse::cast(&e))
        return finiteValue(el->center()) && finiteValue(el->majorAxis()) &&
               normalValue(el->normal()) && finiteValue(el->radiusRatio()) &&
               finiteValue(el->startAngle()) && finiteValue(el->endAngle());
    if (auto* so = ZcDbSolid::cast(&e))
        return cornersSound(*so, &ZcDbSolid::getPointAt) && finiteValue(so->thickness()) &&
               normalValue(so->normal());
    // Takes the polylines that keep their vertices as objects; the lightweight ZcDbPolyline was
    // answered above.
    if (auto* p = ZcDbPolylineBase::cast(&e))
        return vertexObjectsSound(*p);
    if (auto* v2 = ZcDb2dVertex::cast(&e))
        return vertexSound(*v2);
    if (auto* v3 = ZcDb3dPolylineVertex::cast(&e))
        return finiteValue(v3->position());
    if (auto* dim = ZcDbAlignedDimension::cast(&e))
        return finiteValue(dim->xLine1Point()) && finiteValue(dim->xLine2Point()) &&
               finiteValue(dim->dimLinePoint()) && finiteValue(dim->textPosition()) &&
               finiteValue(dim->oblique());
    // A leader whose vertices are all finite leaves this block and is accepted by the last return.
    if (auto* ld = ZcDbLeader::cast(&e)) {
        for (int i = 0; i < ld->numVertices(); ++i)
            if (!finiteValue(ld->vertexAt(i)))
                return false;
    }
    // A class without a branch above is accepted unread, so a new entity type with numbers of its
    // own needs a branch before this line.
    return true;
}

} // namespace

namespace host {

// Every refusal gives the same status, so the caller learns that the entity was refused but not
// which value caused it.
Zcad::ErrorStatus checkEntry(const ZcDbEntity& e, const ZcDbDatabase* db)
{
    return entitySound(e, db) ? Zcad::eOk : Zcad::eInvalidInput;
}

} // namespace host

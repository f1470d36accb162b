// EntryChecks.h - what the database refuses where values enter it: numbers
// that are not finite, normals without a direction, polylines of fewer than
// two vertices and references to objects that do not exist.
//
// A drawing holding one cannot be saved (the save's audit refuses it,
// HostDxf.h) or is saved as something else, and nothing later in the
// session could mend it, so the setters refuse them with eInvalidInput and
// leave the entity as it was, and an append refuses an entity whose
// constructor was given them. The checks sit at the top of setters that a
// million-point import calls a million times: a few comparisons each.
#ifndef HOST_DB_ENTRYCHECKS_H
#define HOST_DB_ENTRYCHECKS_H

#include <cmath>

#include "host_drawing/DbImpl.h"

namespace host {

inline bool finiteValue(double v)
{
    return std::isfinite(v);
}
inline bool finiteValue(const ZcGePoint2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}
inline bool finiteValue(const ZcGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
inline bool finiteValue(const ZcGeVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finiteValue(const ZcGeScale3d& s)
{
    return std::isfinite(s.sx) && std::isfinite(s.sy) && std::isfinite(s.sz);
}
inline bool finiteValue(const ZcGeMatrix3d& m)
{
    for (const auto& row : m.entry)
        for (double v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}
// A normal (extrusion direction) is finite and has a direction: one of
// zero length gives the entity no plane, and other programs no way to draw it.
inline bool normalValue(const ZcGeVector3d& n)
{
    return finiteValue(n) && !n.isZeroLength();
}
// Flags, modes and counts cannot be out of the number line.
template <class T> bool finiteValue(const T&)
{
    return true;
}

// Whether id names an object of class T that the drawing holds (not erased,
// not undone away).
template <class T> bool liveRecord(const ZcDbObjectId& id)
{
    const ObjectSlot* s = id.slot();
    return s && s->obj && !s->erased && !s->undoneCreation && T::cast(s->obj);
}

// What a text style reference may be in an entity of db (null for a free
// one): the null id (the standard style) or a live style, of db when given.
inline bool textStyleAccepted(const ZcDbObjectId& style, const ZcDbDatabase* db)
{
    return style.isNull() ||
           (liveRecord<ZcDbTextStyleTableRecord>(style) && (!db || style.database() == db));
}

// The entry check of an entity appended to db (of a vertex or attribute
// given to an owner, db null when the owner is free): eOk, or eInvalidInput
// when a number of the entity (or of its vertices and attributes) is not
// finite, a normal has no direction, a size is out of what the audit
// accepts (a negative radius or text height, a zero scale factor, a
// lightweight polyline of fewer than two vertices) or it names a block or
// text style that the drawing does not hold (of db, when given).
Zcad::ErrorStatus checkEntry(const ZcDbEntity& e, const ZcDbDatabase* db);

} // namespace host

#endif // HOST_DB_ENTRYCHECKS_H

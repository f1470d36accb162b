// EntityShape.h - an entity's plan outline as points, segments and arcs: how
// selection and the spatial index see it.
//
// Selection works on the plan (x, y): window and crossing rectangles,
// window and crossing polygons, fences and pick points. An entity is
// reduced once to its outline: curves exactly (segments and circular arcs;
// ellipses as 64 chords per turn), texts, block references, dimensions and
// unknown entities as their box. Texts, solids and solid-filled hatches also
// have an area: a crossing window inside it selects them, and so does a pick
// inside a text; a pick inside a fill takes it only where no outline lies
// within the aperture.
//
// Each entity type's outline is a column of its row in the registry of
// object types (ObjectTypes.h); the outline functions are here, the tests of
// the selection modes on an outline are the editor's. What the editor uses
// is exported for it (HOST_DRAWING_EXPORT) but belongs to no public header.
#ifndef HOST_DRAWING_ENTITYSHAPE_H
#define HOST_DRAWING_ENTITYSHAPE_H

#include <limits>
#include <vector>

#include "ZcDb.h"

namespace host {

struct Box2 {
    double minx = std::numeric_limits<double>::infinity();
    double miny = std::numeric_limits<double>::infinity();
    double maxx = -std::numeric_limits<double>::infinity();
    double maxy = -std::numeric_limits<double>::infinity();
    Box2() = default;
    Box2(double x0, double y0, double x1, double y1)
        : minx(x0 < x1 ? x0 : x1), miny(y0 < y1 ? y0 : y1), maxx(x0 < x1 ? x1 : x0),
          maxy(y0 < y1 ? y1 : y0)
    {
    }
    bool empty() const { return minx > maxx; }
    void add(double x, double y)
    {
        if (x < minx)
            minx = x;
        if (x > maxx)
            maxx = x;
        if (y < miny)
            miny = y;
        if (y > maxy)
            maxy = y;
    }
    void add(const Box2& b)
    {
        if (b.empty())
            return;
        add(b.minx, b.miny);
        add(b.maxx, b.maxy);
    }
    bool intersects(const Box2& b) const
    {
        return !empty() && !b.empty() && minx <= b.maxx && b.minx <= maxx && miny <= b.maxy &&
               b.miny <= maxy;
    }
    bool contains(const Box2& b) const
    {
        return !b.empty() && minx <= b.minx && b.maxx <= maxx && miny <= b.miny && b.maxy <= maxy;
    }
    bool contains(double x, double y) const
    {
        return minx <= x && x <= maxx && miny <= y && y <= maxy;
    }
};

struct HOST_DRAWING_EXPORT Prim {
    enum Kind { Point, Segment, Arc };
    Kind kind = Point;
    ZcGePoint2d a, b;   // Point: a; Segment and Arc: start a, end b
    ZcGePoint2d c;      // Arc: centre
    double r = 0.0;     // Arc: radius
    double start = 0.0; // Arc: start angle
    double sweep = 0.0; // Arc: counter-clockwise sweep in (0, 2*pi]

    // Arc: the direction theta (radians, any turn) from the centre meets the arc.
    bool coversAngle(double theta) const;
    // The smallest box around the primitive (an arc's extremes included).
    Box2 box() const;
};

struct HOST_DRAWING_EXPORT Shape {
    std::vector<Prim> prims;
    std::vector<std::vector<ZcGePoint2d>> areas; // filled outlines
    // The shape is a fill (a solid, a solid hatch): its areas are an inside
    // of colour, which no line bounds, rather than the marks of a text. A
    // pick takes a fill only where no outline is near (Selection.cpp).
    bool fills = false;
    Box2 box;
    void addPoint(const ZcGePoint2d& p);
    void addSegment(const ZcGePoint2d& a, const ZcGePoint2d& b);
    // Arc from a to b turning by bulge (tan of a quarter of the signed angle).
    void addBulged(const ZcGePoint2d& a, const ZcGePoint2d& b, double bulge);
    void addArc(const ZcGePoint2d& c, double r, double start, double sweep);
    void addBoxOutline(const Box2& b, bool filled);
    // The points as a chain of segments (closed: back to the first); a
    // single point as a point; filled with three points or more: an area.
    void addPolygon(const std::vector<ZcGePoint2d>& pts, bool closed, bool filled);
};

// The outline of an entity by its type's row (ObjectTypes.cpp); a type
// without an outline of its own, or without a row, is its extents' box.
// False when the entity has no geometry to select by.
HOST_DRAWING_EXPORT bool shapeOf(const ZcDbEntity& entity, Shape& shape);

// The outlines of the entity types: false when there is nothing to select
// by. Each adds to an empty shape.
bool pointShape(const ZcDbPoint& e, Shape& s);
bool lineShape(const ZcDbLine& e, Shape& s);
bool circleShape(const ZcDbCircle& e, Shape& s);
bool arcShape(const ZcDbArc& e, Shape& s);
bool ellipseShape(const ZcDbEllipse& e, Shape& s);
bool polylineShape(const ZcDbPolyline& e, Shape& s);
bool polyline2dShape(const ZcDb2dPolyline& e, Shape& s);
bool polyline3dShape(const ZcDb3dPolyline& e, Shape& s);
// Texts and attributes: their box as a filled area.
bool textShape(const ZcDbText& e, Shape& s);
bool faceShape(const ZcDbFace& e, Shape& s);
bool solidShape(const ZcDbSolid& e, Shape& s);
bool hatchShape(const ZcDbHatch& e, Shape& s);
bool leaderShape(const ZcDbLeader& e, Shape& s);
// Multi-line texts: their box as a filled area.
bool filledBoxShape(const ZcDbEntity& e, Shape& s);
// Block references, dimensions and entities the host does not know: the
// outline of their box.
bool boxShape(const ZcDbEntity& e, Shape& s);

} // namespace host

#endif // HOST_DRAWING_ENTITYSHAPE_H

// Shape.h - an entity's plan outline as points, segments and arcs, and the
// geometric tests of the selection modes on it.
//
// Selection works on the plan (x, y): window and crossing rectangles,
// window and crossing polygons, fences and pick points. An entity is
// reduced once to its outline: curves exactly (segments and circular arcs;
// ellipses as 64 chords per turn), texts, block references, dimensions and
// unknown entities as their box. Texts, solids and solid-filled hatches also
// have an area: a pick inside it, or a crossing window inside it, selects
// them as a person clicking on the filled shape would expect.
#ifndef HOST_SHAPE_H
#define HOST_SHAPE_H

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

struct Prim {
    enum Kind { Point, Segment, Arc };
    Kind kind = Point;
    ZcGePoint2d a, b;   // Point: a; Segment and Arc: start a, end b
    ZcGePoint2d c;      // Arc: centre
    double r = 0.0;     // Arc: radius
    double start = 0.0; // Arc: start angle
    double sweep = 0.0; // Arc: counter-clockwise sweep in (0, 2*pi]
};

struct Shape {
    std::vector<Prim> prims;
    std::vector<std::vector<ZcGePoint2d>> areas; // filled outlines
    Box2 box;
    void addPoint(const ZcGePoint2d& p);
    void addSegment(const ZcGePoint2d& a, const ZcGePoint2d& b);
    // Arc from a to b turning by bulge (tan of a quarter of the signed angle).
    void addBulged(const ZcGePoint2d& a, const ZcGePoint2d& b, double bulge);
    void addArc(const ZcGePoint2d& c, double r, double start, double sweep);
    void addBoxOutline(const Box2& b, bool filled);
};

// False when the entity has no geometry to select by.
bool shapeOf(const ZcDbEntity& entity, Shape& shape);

bool shapeInsideWindow(const Shape& s, const Box2& w);
bool shapeCrossesWindow(const Shape& s, const Box2& w);
bool shapeInsidePolygon(const Shape& s, const std::vector<ZcGePoint2d>& polygon);
bool shapeCrossesPolygon(const Shape& s, const std::vector<ZcGePoint2d>& polygon);
bool shapeCrossesFence(const Shape& s, const std::vector<ZcGePoint2d>& fence);
// Plan distance from p to the outline (0 inside a filled area).
double shapeDistance(const Shape& s, const ZcGePoint2d& p);

// Exposed for the tests of the geometry.
bool pointInPolygon(const std::vector<ZcGePoint2d>& polygon, const ZcGePoint2d& p);
bool primCrossesSegment(const Prim& prim, const ZcGePoint2d& p, const ZcGePoint2d& q);

} // namespace host

#endif // HOST_SHAPE_H

// ObjectPlane.h - the plane of a planar entity: its object coordinate system
// (OCS), by the drawing format's arbitrary-axis rule.
//
// Circles, arcs, lightweight and 2D polylines, texts, solids, hatches and
// block references keep their points as a file holds them: in the plane
// whose normal is the entity's extrusion, with the x axis the rule derives
// from that normal. Nearly all are plan, normal (0, 0, 1), where the OCS is
// the world. A shape other programs mirror, and every curve of a mirrored
// block they explode, has (0, 0, -1): its x axis is the world's -x and its
// z the world's -z, so its arcs turn clockwise seen from above.
//
// What is stored stays as read, so that a drawing saves as it was opened;
// whatever measures an entity (the curve kernel's value of it, extents,
// selection outlines, a block's transform, a transform of the entity) goes
// through this to world coordinates and back.
#ifndef HOST_DRAWING_OBJECTPLANE_H
#define HOST_DRAWING_OBJECTPLANE_H

#include "ZcGe.h"

class ZcDbExtents;

namespace host {

class ObjectPlane {
public:
    // A zero or non-finite normal is taken as the world's (0, 0, 1): the
    // entity checks refuse those at entry.
    explicit ObjectPlane(const ZcGeVector3d& normal);

    // The normal is (0, 0, 1): the OCS is the world, nothing to convert.
    bool isWorld() const { return mKind == Kind::World; }
    // The normal is parallel to z, up or down (within 1e-9 of it): a plan
    // shape, whose plan geometry is that of its OCS turned or mirrored.
    bool isLevel() const { return mKind != Kind::Tilted; }
    // A level plane seen from below: its angles turn clockwise in the plan.
    bool isFlipped() const { return mKind == Kind::Down || (mKind == Kind::Level && mZ.z < 0); }

    ZcGePoint3d toWorld(const ZcGePoint3d& p) const;
    ZcGeVector3d toWorld(const ZcGeVector3d& v) const;
    ZcGePoint3d toPlane(const ZcGePoint3d& w) const;
    ZcGeVector3d toPlane(const ZcGeVector3d& w) const;
    // OCS to world as a matrix (the identity for the world's plane).
    ZcGeMatrix3d toWorldMatrix() const;
    // The plan angle of the direction at angle a of the plane (level
    // planes; for a tilted one, of the direction's plan projection).
    double worldAngle(double a) const;
    // The angle in the plane of a world direction (its projection onto the
    // plane).
    double planeAngle(const ZcGeVector3d& world) const;

    const ZcGeVector3d& xAxis() const { return mX; }
    const ZcGeVector3d& yAxis() const { return mY; }
    const ZcGeVector3d& normal() const { return mZ; }

private:
    // World and Down are (0, 0, 1) and (0, 0, -1) exactly: converted
    // without arithmetic that could leave a -0 in a saved coordinate.
    enum class Kind { World, Down, Level, Tilted };
    Kind mKind = Kind::World;
    ZcGeVector3d mX{1, 0, 0}, mY{0, 1, 0}, mZ{0, 0, 1};
};

// How a transform carries an entity of a plane: the plane before, the
// plane after (the normal transformed as entities transform theirs), and
// whether the transform mirrors the plane, so that angles that turned
// counter-clockwise in the old plane turn clockwise in the new one (arcs
// then exchange their ends, bulges change sign).
struct PlaneTransform {
    PlaneTransform(const ZcGeVector3d& normal, const ZcGeMatrix3d& m);
    ObjectPlane from;
    ZcGeVector3d newNormal;
    ObjectPlane to;
    bool mirrored = false;
    const ZcGeMatrix3d& m;

    // A point of the old plane's OCS as a point of the new one's.
    ZcGePoint3d point(const ZcGePoint3d& ocs) const;
    // An angle of the old plane as an angle of the new one.
    double angle(double a) const;
};

// Adds to ext the points that bound the arc c + cos(t) u + sin(t) v, t from
// t0 over sweep (either sign): its ends and, for each coordinate, the
// extremes it passes. With u and v r times a plane's axes it is a circular
// arc of that plane; with the axes of an ellipse, an elliptical one.
void addPlaneArc(ZcDbExtents& ext, const ZcGePoint3d& c, const ZcGeVector3d& u,
                 const ZcGeVector3d& v, double t0, double sweep);

} // namespace host

#endif // HOST_DRAWING_OBJECTPLANE_H

// ZcDbEntities.h - the entity classes of the drawing database: curves,
// points, texts, faces, hatches, block references, dimensions and leaders.
//
// Every class can live outside a database (temporary polylines and faces are
// common in the suite) and answers the same geometric questions there. Curve
// questions are answered by the host's curve kernel on a value copy of the
// entity's geometry. Angles are radians counter-clockwise from the x axis;
// coordinates are world coordinates unless a member says OCS.
//
// OCS: the entity's own plane, whose normal is the entity's normal() and
// whose x axis the drawing format's arbitrary-axis rule derives from it.
// Circles, arcs, lightweight and 2D polylines, texts, solids, hatches and
// block references keep their points and angles in it, as a file holds
// them. For the plan drawings of the suite the normal is (0, 0, 1) and the
// OCS is the world; a shape mirrored by another program (or a curve of a
// mirrored block it exploded) has (0, 0, -1), whose OCS x runs along the
// world's -x. Whatever an entity answers about its geometry is world:
// curve questions (points, parameters' points, lengths, areas, closest
// points, intersections, offsets, splits), extents and transforms. A curve
// in a plane that is not level (normal not parallel to z) answers only
// when it is straight; with arcs its curve questions fail with
// eDegenerateGeometry (its extents are still given).
//
// A setter refuses with eInvalidInput, leaving the entity as it was, a
// number that is not finite and a normal of zero length (ZcGeTol's vector
// tolerance), as an append refuses an entity built with them.
#ifndef HOST_ZCDBENTITIES_H
#define HOST_ZCDBENTITIES_H

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ZcDbDatabase.h"

namespace host {
namespace curve {
struct Curve;
}
} // namespace host

// ---------------------------------------------------------------------------
// Parameterisation: line 0 to its length; arc and circle the angle; ellipse
// the angle parameter; polyline vertex index plus the fraction of the
// segment (0 to n-1 open, 0 to n closed). A point "on the curve" is within
// 1e-9 times its size (and at least 1e-10) of it; otherwise eNotOnCurve.
// A circle, arc or ellipse seen from below (normal (0, 0, -1)) is answered
// as the same curve seen from above: counter-clockwise in the plan, its
// parameter the plan angle, an arc's start point the point of its end
// angle. A polyline keeps its direction and parameters whatever its plane.
class HOST_DRAWING_EXPORT ZcDbCurve : public ZcDbEntity {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbCurve)
    virtual bool isClosed() const;
    virtual bool isPeriodic() const;
    virtual Zcad::ErrorStatus getStartParam(double& param) const;
    virtual Zcad::ErrorStatus getEndParam(double& param) const;
    virtual Zcad::ErrorStatus getStartPoint(ZcGePoint3d& point) const;
    virtual Zcad::ErrorStatus getEndPoint(ZcGePoint3d& point) const;
    // eInvalidInput for a parameter outside [start, end].
    virtual Zcad::ErrorStatus getPointAtParam(double param, ZcGePoint3d& point) const;
    virtual Zcad::ErrorStatus getParamAtPoint(const ZcGePoint3d& point, double& param) const;
    virtual Zcad::ErrorStatus getDistAtParam(double param, double& dist) const;
    virtual Zcad::ErrorStatus getParamAtDist(double dist, double& param) const;
    virtual Zcad::ErrorStatus getDistAtPoint(const ZcGePoint3d& point, double& dist) const;
    virtual Zcad::ErrorStatus getPointAtDist(double dist, ZcGePoint3d& point) const;
    // Tangent (not normalised) at a parameter or point on the curve.
    virtual Zcad::ErrorStatus getFirstDeriv(double param, ZcGeVector3d& deriv) const;
    virtual Zcad::ErrorStatus getFirstDeriv(const ZcGePoint3d& point, ZcGeVector3d& deriv) const;
    // Nearest point of the curve in 3D; with extend, of the curve extended
    // beyond its ends (lines and end segments as lines, arcs as circles).
    virtual Zcad::ErrorStatus getClosestPointTo(const ZcGePoint3d& given, ZcGePoint3d& closest,
                                                bool extend = false) const;
    // Plan area enclosed (an open curve is closed by its chord), always >= 0.
    virtual Zcad::ErrorStatus getArea(double& area) const;
    // Length of the whole curve.
    Zcad::ErrorStatus getLength(double& length) const;
    // Offset in the plan by a signed distance: positive to the right of the
    // direction of travel for open curves, outward for counter-clockwise
    // closed ones (for circles and arcs: positive grows the radius). The new
    // curves are free entities the caller deletes (void* of ZcDbCurve*).
    virtual Zcad::ErrorStatus getOffsetCurves(double offsetDist,
                                              ZcDbVoidPtrArray& offsetCurves) const;
    // Pieces between the given parameters or points (sorted along the curve;
    // a closed curve cut at k places gives k pieces). New free entities.
    virtual Zcad::ErrorStatus getSplitCurves(const ZcGeDoubleArray& params,
                                             ZcDbVoidPtrArray& curveSegments) const;
    virtual Zcad::ErrorStatus getSplitCurves(const ZcGePoint3dArray& points,
                                             ZcDbVoidPtrArray& curveSegments) const;
    // Runs the curve the other way (lines and polylines; arcs keep their
    // counter-clockwise sense and answer eNotApplicable).
    virtual Zcad::ErrorStatus reverseCurve();
    // Joins a curve that touches one of our ends (within 1e-6): for a
    // polyline the other curve's vertices are added (reversed when needed);
    // eCannotJoin when they do not touch or this class cannot grow.
    virtual Zcad::ErrorStatus joinEntity(ZcDbEntity* other);
    Zcad::ErrorStatus joinEntities(const ZcDbVoidPtrArray& others, ZcGeIntArray& joinedIndexes);

    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    Zcad::ErrorStatus intersectWith(const ZcDbEntity* other, ZcDb::Intersect type,
                                    ZcGePoint3dArray& points, std::intptr_t thisGsMarker = 0,
                                    std::intptr_t otherGsMarker = 0) const override;

    // Internal: the geometry as a kernel value, and back.
    virtual bool toKernel(host::curve::Curve& out) const = 0;

protected:
    ZcDbCurve() = default;
};

// Builds a free entity (line, arc, circle, ellipse or lightweight/3D
// polyline) from a kernel curve; null when it has no entity form.
HOST_DRAWING_EXPORT ZcDbCurve* zcdbCurveFromKernel(const host::curve::Curve& c);

// ---------------------------------------------------------------------------
class HOST_DRAWING_EXPORT ZcDbPoint : public ZcDbEntity {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbPoint)
    ZcDbPoint() = default;
    explicit ZcDbPoint(const ZcGePoint3d& position) : mPosition(position) {}
    ZcDbPoint(const ZcDbPoint& other);
    ZcDbPoint& operator=(const ZcDbPoint& other);
    ~ZcDbPoint() override;
    ZcGePoint3d position() const { return mPosition; }
    Zcad::ErrorStatus setPosition(const ZcGePoint3d& p);
    double thickness() const;
    Zcad::ErrorStatus setThickness(double t);
    ZcGeVector3d normal() const;
    Zcad::ErrorStatus setNormal(const ZcGeVector3d& n);
    // Angle of the x axis for point display modes.
    double ecsRotation() const;
    Zcad::ErrorStatus setEcsRotation(double a);
    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;

private:
    // Survey drawings hold millions of points that are all flat, without
    // thickness or rotation: those settings live apart, only when set.
    struct Plane;
    Plane& plane();
    // The normal as a file gives it, one of zero length included (the
    // reader's audit repairs it and tells).
    void setNormalAsRead(const ZcGeVector3d& n);
    ZcGePoint3d mPosition;
    Plane* mPlane = nullptr;
    friend class host::DxfReader;
};

class HOST_DRAWING_EXPORT ZcDbLine : public ZcDbCurve {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbLine)
    ZcDbLine() = default;
    ZcDbLine(const ZcGePoint3d& start, const ZcGePoint3d& end) : mStart(start), mEnd(end) {}
    ZcDbLine(const ZcDbLine& other);
    ZcDbLine& operator=(const ZcDbLine& other);
    ~ZcDbLine() override;
    ZcGePoint3d startPoint() const { return mStart; }
    ZcGePoint3d endPoint() const { return mEnd; }
    Zcad::ErrorStatus setStartPoint(const ZcGePoint3d& p);
    Zcad::ErrorStatus setEndPoint(const ZcGePoint3d& p);
    double thickness() const;
    Zcad::ErrorStatus setThickness(double t);
    ZcGeVector3d normal() const;
    Zcad::ErrorStatus setNormal(const ZcGeVector3d& n);
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;
    Zcad::ErrorStatus reverseCurve() override;
    bool toKernel(host::curve::Curve& out) const override;

private:
    // The TIN of a million points is drawn as millions of flat lines
    // without thickness: those settings live apart, only when set.
    struct Plane;
    Plane& plane();
    // As ZcDbPoint's.
    void setNormalAsRead(const ZcGeVector3d& n);
    ZcGePoint3d mStart, mEnd;
    Plane* mPlane = nullptr;
    friend class host::DxfReader;
};

class HOST_DRAWING_EXPORT ZcDbCircle : public ZcDbCurve {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbCircle)
    ZcDbCircle() = default;
    ZcDbCircle(const ZcGePoint3d& center, const ZcGeVector3d& normal, double radius)
        : mCenter(center), mNormal(normal), mRadius(radius)
    {
    }
    // OCS.
    ZcGePoint3d center() const { return mCenter; }
    Zcad::ErrorStatus setCenter(const ZcGePoint3d& c);
    // 0 for a point-sized circle read from a file (other programs write
    // those); never negative.
    double radius() const { return mRadius; }
    // eInvalidInput for a radius <= 0.
    Zcad::ErrorStatus setRadius(double r);
    ZcGeVector3d normal() const { return mNormal; }
    Zcad::ErrorStatus setNormal(const ZcGeVector3d& n);
    double thickness() const { return mThickness; }
    Zcad::ErrorStatus setThickness(double t);
    double circumference() const;
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;
    Zcad::ErrorStatus reverseCurve() override { return Zcad::eNotApplicable; }
    bool toKernel(host::curve::Curve& out) const override;

private:
    ZcGePoint3d mCenter;
    ZcGeVector3d mNormal{0, 0, 1};
    double mRadius = 0.0;
    double mThickness = 0.0;
    friend class host::DxfReader;
};

// Counter-clockwise from startAngle to endAngle (centre and angles in the
// OCS).
class HOST_DRAWING_EXPORT ZcDbArc : public ZcDbCurve {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbArc)
    ZcDbArc() = default;
    ZcDbArc(const ZcGePoint3d& center, double radius, double startAngle, double endAngle)
        : mCenter(center), mRadius(radius), mStartAngle(startAngle), mEndAngle(endAngle)
    {
    }
    ZcDbArc(const ZcGePoint3d& center, const ZcGeVector3d& normal, double radius, double startAngle,
            double endAngle)
        : mCenter(center), mNormal(normal), mRadius(radius), mStartAngle(startAngle),
          mEndAngle(endAngle)
    {
    }
    ZcGePoint3d center() const { return mCenter; }
    Zcad::ErrorStatus setCenter(const ZcGePoint3d& c);
    // 0 for a point-sized arc read from a file; never negative.
    double radius() const { return mRadius; }
    // eInvalidInput for a radius <= 0.
    Zcad::ErrorStatus setRadius(double r);
    double startAngle() const { return mStartAngle; }
    double endAngle() const { return mEndAngle; }
    Zcad::ErrorStatus setStartAngle(double a);
    Zcad::ErrorStatus setEndAngle(double a);
    // End angle minus start angle in (0, 2*pi].
    double totalAngle() const;
    ZcGeVector3d normal() const { return mNormal; }
    Zcad::ErrorStatus setNormal(const ZcGeVector3d& n);
    double thickness() const { return mThickness; }
    Zcad::ErrorStatus setThickness(double t);
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;
    Zcad::ErrorStatus reverseCurve() override { return Zcad::eNotApplicable; }
    bool toKernel(host::curve::Curve& out) const override;

private:
    ZcGePoint3d mCenter;
    ZcGeVector3d mNormal{0, 0, 1};
    double mRadius = 0.0;
    double mStartAngle = 0.0;
    double mEndAngle = 0.0;
    double mThickness = 0.0;
    friend class host::DxfReader;
};

// Ellipse or elliptical arc from startAngle to endAngle (angle parameters;
// 0 and 2*pi for a full ellipse).
class HOST_DRAWING_EXPORT ZcDbEllipse : public ZcDbCurve {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbEllipse)
    ZcDbEllipse() = default;
    ZcDbEllipse(const ZcGePoint3d& center, const ZcGeVector3d& unitNormal,
                const ZcGeVector3d& majorAxis, double radiusRatio, double startAngle = 0.0,
                double endAngle = 6.28318530717958647692);
    // eInvalidInput for a zero major axis, a ratio outside (0, 1] or a
    // normal not square to the major axis; the ellipse is then unchanged.
    Zcad::ErrorStatus set(const ZcGePoint3d& center, const ZcGeVector3d& unitNormal,
                          const ZcGeVector3d& majorAxis, double radiusRatio,
                          double startAngle = 0.0, double endAngle = 6.28318530717958647692);
    ZcGePoint3d center() const { return mCenter; }
    Zcad::ErrorStatus setCenter(const ZcGePoint3d& c);
    ZcGeVector3d normal() const { return mNormal; }
    ZcGeVector3d majorAxis() const { return mMajor; }
    ZcGeVector3d minorAxis() const;
    double radiusRatio() const { return mRatio; }
    Zcad::ErrorStatus setRadiusRatio(double r);
    double startAngle() const { return mStart; }
    double endAngle() const { return mEnd; }
    Zcad::ErrorStatus setStartParam(double p);
    Zcad::ErrorStatus setEndParam(double p);
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;
    Zcad::ErrorStatus reverseCurve() override { return Zcad::eNotApplicable; }
    bool toKernel(host::curve::Curve& out) const override;

private:
    ZcGePoint3d mCenter;
    ZcGeVector3d mNormal{0, 0, 1};
    ZcGeVector3d mMajor{1, 0, 0};
    double mRatio = 1.0;
    double mStart = 0.0;
    double mEnd = 6.28318530717958647692;
    friend class host::DxfReader;
};

// ---------------------------------------------------------------------------
// Lightweight polyline: 2D vertices in its plane (OCS) at one elevation (the
// OCS z), each with
// the bulge of the segment that starts there (tan of a quarter of the
// included angle, positive counter-clockwise) and start and end widths.
// A width of -1 given to addVertexAt means "the default" (0).
class HOST_DRAWING_EXPORT ZcDbPolyline : public ZcDbCurve {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbPolyline)
    ZcDbPolyline() = default;
    explicit ZcDbPolyline(unsigned int numVerts) { mVerts.reserve(numVerts); }
    // One vertex by value.
    struct Vertex {
        ZcGePoint2d pt;
        double bulge = 0.0;
        double startWidth = 0.0;
        double endWidth = 0.0;
        std::int32_t id = 0; // vertex identifier (DXF 91), kept as read
        bool operator==(const Vertex&) const = default;
    };
    unsigned int numVerts() const { return unsigned(mVerts.size()); }
    // Vertex i (i < numVerts()).
    Vertex vertexAt(unsigned int i) const { return mVerts.get(i); }
    // Every vertex, copied out in order.
    std::vector<Vertex> vertices() const;
    // Inserts before index (index == numVerts() appends); eInvalidIndex beyond.
    Zcad::ErrorStatus addVertexAt(unsigned int index, const ZcGePoint2d& pt, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0,
                                  std::int32_t vertexIdentifier = 0);
    // A polyline of a database keeps two vertices: a removal that would
    // leave fewer is refused with eInvalidInput. A free one may have any
    // number while it is built; it is appended with two at least.
    Zcad::ErrorStatus removeVertexAt(unsigned int index);
    // 3D form: the vertex at the polyline's elevation as a world point; 2D
    // form: the vertex as stored (OCS).
    Zcad::ErrorStatus getPointAt(unsigned int index, ZcGePoint3d& pt) const;
    Zcad::ErrorStatus getPointAt(unsigned int index, ZcGePoint2d& pt) const;
    Zcad::ErrorStatus setPointAt(unsigned int index, const ZcGePoint2d& pt);
    Zcad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    Zcad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    Zcad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    Zcad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
    double elevation() const { return mElevation; }
    Zcad::ErrorStatus setElevation(double e);
    bool isClosed() const override { return mClosed; }
    Zcad::ErrorStatus setClosed(bool closed);
    // Constant width (DXF 43); getConstantWidth fails when widths differ.
    Zcad::ErrorStatus getConstantWidth(double& w) const;
    Zcad::ErrorStatus setConstantWidth(double w);
    bool hasBulges() const;
    bool hasWidth() const;
    bool isOnlyLines() const { return !hasBulges(); }
    bool hasPlinegen() const { return mPlinegen; }
    Zcad::ErrorStatus setPlinegen(bool on);
    double thickness() const { return mThickness; }
    Zcad::ErrorStatus setThickness(double t);
    ZcGeVector3d normal() const { return mNormal; }
    Zcad::ErrorStatus setNormal(const ZcGeVector3d& n);
    // Keeps the first numVerts vertices (reuse) or empties it (no reuse).
    Zcad::ErrorStatus reset(bool reuse, unsigned int numVerts);
    // Internal: the vertex identifier (DXF 91) of vertex i, as a file gives
    // it; room for n vertices to come.
    void setVertexIdentifierAt(unsigned int i, std::int32_t id) { mVerts.setId(i, id); }
    void reserveVertices(unsigned int n) { mVerts.reserve(n); }

    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;
    Zcad::ErrorStatus reverseCurve() override;
    Zcad::ErrorStatus joinEntity(ZcDbEntity* other) override;
    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    bool toKernel(host::curve::Curve& out) const override;

private:
    // The vertices, kept compactly: contours and boundaries of survey
    // drawings run to millions of vertices that are points and nothing
    // else, so bulges, widths and identifiers are in arrays of their own
    // that exist only once one of them is not 0.
    class Vertices {
    public:
        std::size_t size() const { return mPts.size(); }
        bool empty() const { return mPts.empty(); }
        void reserve(std::size_t n) { mPts.reserve(n); }
        Vertex get(std::size_t i) const
        {
            return {mPts[i], at(mBulge, i), at(mStart, i), at(mEnd, i), at(mId, i)};
        }
        void set(std::size_t i, const Vertex& v)
        {
            mPts[i] = v.pt;
            setBulge(i, v.bulge);
            setWidths(i, v.startWidth, v.endWidth);
            setId(i, v.id);
        }
        void insert(std::size_t i, const Vertex& v);
        void erase(std::size_t i);
        void shrink(std::size_t n);
        void assign(const std::vector<Vertex>& all);
        const ZcGePoint2d& pt(std::size_t i) const { return mPts[i]; }
        void setPt(std::size_t i, const ZcGePoint2d& p) { mPts[i] = p; }
        double bulge(std::size_t i) const { return at(mBulge, i); }
        void setBulge(std::size_t i, double b) { put(mBulge, i, b); }
        double startWidth(std::size_t i) const { return at(mStart, i); }
        double endWidth(std::size_t i) const { return at(mEnd, i); }
        void setWidths(std::size_t i, double s, double e)
        {
            put(mStart, i, s);
            put(mEnd, i, e);
        }
        void setId(std::size_t i, std::int32_t id) { put(mId, i, id); }
        bool anyBulge() const;
        bool anyWidth() const;
        bool operator==(const Vertices&) const;

    private:
        template <class T> static T at(const std::vector<T>& v, std::size_t i)
        {
            return v.empty() ? T() : v[i];
        }
        // A 0 (not -0.0) in an array that does not exist yet needs none.
        template <class T> void put(std::vector<T>& v, std::size_t i, T x)
        {
            if (v.empty()) {
                if (isPlainZero(x))
                    return;
                v.assign(mPts.size(), T());
            }
            v[i] = x;
        }
        static bool isPlainZero(double x) { return x == 0.0 && !std::signbit(x); }
        static bool isPlainZero(std::int32_t x) { return x == 0; }
        std::vector<ZcGePoint2d> mPts;
        std::vector<double> mBulge, mStart, mEnd;
        std::vector<std::int32_t> mId;
    };
    Vertices mVerts;
    ZcGeVector3d mNormal{0, 0, 1};
    double mElevation = 0.0;
    double mThickness = 0.0;
    double mConstWidth = 0.0;
    bool mClosed = false;
    bool mPlinegen = false;
    friend class host::DxfReader;
};

// Iterator over owned sub-entities (polyline vertices, block attributes).
class HOST_DRAWING_EXPORT ZcDbObjectIterator {
public:
    explicit ZcDbObjectIterator(std::vector<ZcDbObject*> items) : mItems(std::move(items)) {}
    void start(bool atEnd = false) { mPos = atEnd ? int(mItems.size()) - 1 : 0; }
    bool done() const { return mPos < 0 || mPos >= int(mItems.size()); }
    void step(bool backwards = false, bool /*skipErased*/ = true) { mPos += backwards ? -1 : 1; }
    // Null id for the sub-entities of a free object; open those through entity().
    ZcDbObjectId objectId() const;
    ZcDbEntity* entity() const;

private:
    std::vector<ZcDbObject*> mItems;
    int mPos = 0;
};

// Vertex of a 2D polyline: position in the polyline's plane (z = elevation
// as stored), bulge and widths.
class HOST_DRAWING_EXPORT ZcDb2dVertex : public ZcDbEntity {
public:
    ZCDB_DECLARE_MEMBERS(ZcDb2dVertex)
    ZcDb2dVertex() = default;
    ZcDb2dVertex(const ZcGePoint3d& position, double bulge = 0.0, double startWidth = 0.0,
                 double endWidth = 0.0)
        : mPosition(position), mBulge(bulge), mStartWidth(startWidth), mEndWidth(endWidth)
    {
    }
    ZcGePoint3d position() const { return mPosition; }
    Zcad::ErrorStatus setPosition(const ZcGePoint3d& p);
    double bulge() const { return mBulge; }
    Zcad::ErrorStatus setBulge(double b);
    double startWidth() const { return mStartWidth; }
    double endWidth() const { return mEndWidth; }
    Zcad::ErrorStatus setStartWidth(double w);
    Zcad::ErrorStatus setEndWidth(double w);
    // What the vertex is to a fitted polyline (DXF 70): a frame point of a
    // spline fit (16), a point of the fitted spline (8), a point a curve fit
    // added (1), or a vertex of the polyline's own. The frame of a spline fit
    // is not on the curve the polyline shows.
    ZcDb::Vertex2dType vertexType() const;
    // The vertex flags as a file has them (DXF 70).
    std::int16_t vertexFlags() const { return mFlags; }
    Zcad::ErrorStatus setVertexFlags(std::int16_t flags);
    // Direction of the curve through the vertex of a curve fit (radians in
    // the polyline's plane), used when isTangentUsed() (flag 2).
    double tangent() const { return mTangent; }
    bool isTangentUsed() const { return (mFlags & 2) != 0; }
    Zcad::ErrorStatus setTangent(double angle);
    Zcad::ErrorStatus useTangent();
    Zcad::ErrorStatus ignoreTangent();

private:
    ZcGePoint3d mPosition;
    double mBulge = 0.0, mStartWidth = 0.0, mEndWidth = 0.0, mTangent = 0.0;
    std::int16_t mFlags = 0;
};

class HOST_DRAWING_EXPORT ZcDb3dPolylineVertex : public ZcDbEntity {
public:
    ZCDB_DECLARE_MEMBERS(ZcDb3dPolylineVertex)
    ZcDb3dPolylineVertex() = default;
    explicit ZcDb3dPolylineVertex(const ZcGePoint3d& p) : mPosition(p) {}
    ZcGePoint3d position() const { return mPosition; }
    Zcad::ErrorStatus setPosition(const ZcGePoint3d& p);
    // A frame point of a spline fit (DXF 70 16), a point of the fitted
    // spline (8) or a plain vertex.
    ZcDb::Vertex3dType vertexType() const;
    // The vertex flags as a file has them (DXF 70, with 32: a vertex of a 3D
    // polyline).
    std::int16_t vertexFlags() const { return mFlags; }
    Zcad::ErrorStatus setVertexFlags(std::int16_t flags);

private:
    ZcGePoint3d mPosition;
    std::int16_t mFlags = 32;
};

// Heavy polylines own their vertices (and an end-of-sequence marker); in a
// database each vertex has its own handle and id.
class HOST_DRAWING_EXPORT ZcDbPolylineBase : public ZcDbCurve {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbPolylineBase)
    ~ZcDbPolylineBase() override;
    // Iterator over the vertices, the frame of a spline fit included (see
    // the vertices' vertexType()); the caller deletes it.
    ZcDbObjectIterator* vertexIterator() const;
    int numVertices() const { return int(mVertices.size()); }
    bool isClosed() const override { return mClosed; }
    Zcad::ErrorStatus makeClosed();
    Zcad::ErrorStatus makeOpen();
    Zcad::ErrorStatus setClosed(bool closed) { return closed ? makeClosed() : makeOpen(); }
    // Internal.
    const std::vector<ZcDbEntity*>& vertexObjects() const { return mVertices; }
    std::uint64_t seqendHandle() const { return mSeqendHandle; }
    void setSeqendHandle(std::uint64_t h) { mSeqendHandle = h; }
    Zcad::ErrorStatus appendVertexObject(ZcDbEntity* v);
    // Internal: the live vertices of the curve the polyline shows, in order:
    // a spline fit's frame left out.
    std::vector<ZcDbEntity*> shownVertices() const;
    // Internal: whether the vertex is a frame point of a spline fit.
    static bool isFrameVertex(const ZcDbEntity* v);
    // The polyline flags beyond closed (DXF 70: 2 curve fit, 4 spline fit,
    // 128 linetype generation) and the kind of spline (DXF 75: 5 quadratic,
    // 6 cubic, 8 Bezier), as a file has them.
    std::int16_t polylineFlags() const { return mFlags; }
    std::int16_t smoothType() const { return mSmooth; }
    Zcad::ErrorStatus setPolylineFlags(std::int16_t flags, std::int16_t smoothType);

protected:
    ZcDbPolylineBase() = default;
    friend class host::DxfReader;
    // The vertices' positions, for a transformation: every one, frame too.
    std::vector<ZcDbEntity*> mVertices;
    std::uint64_t mSeqendHandle = 0;
    bool mClosed = false;
    std::int16_t mFlags = 0, mSmooth = 0;
};

class HOST_DRAWING_EXPORT ZcDb2dPolyline : public ZcDbPolylineBase {
public:
    ZCDB_DECLARE_MEMBERS(ZcDb2dPolyline)
    ZcDb2dPolyline() = default;
    // Vertices at the given elevation; bulges (one per vertex) optional.
    ZcDb2dPolyline(ZcDb::Poly2dType type, const ZcGePoint3dArray& vertices, double elevation = 0.0,
                   bool closed = false, double defStartWidth = 0.0, double defEndWidth = 0.0,
                   const ZcGeDoubleArray* bulges = nullptr);
    // Takes ownership of the vertex (appended to the database with the polyline).
    Zcad::ErrorStatus appendVertex(ZcDb2dVertex* vertex);
    Zcad::ErrorStatus appendVertex(ZcDbObjectId& id, ZcDb2dVertex* vertex);
    double elevation() const { return mElevation; }
    Zcad::ErrorStatus setElevation(double e);
    // Simple, fitted by curves (DXF 70 2) or by a quadratic or cubic spline
    // (70 4 with 75 5 or 6; any other kind of spline reads as cubic).
    ZcDb::Poly2dType polyType() const;
    double defaultStartWidth() const { return mDefStart; }
    double defaultEndWidth() const { return mDefEnd; }
    Zcad::ErrorStatus setDefaultStartWidth(double w);
    Zcad::ErrorStatus setDefaultEndWidth(double w);
    // The linetype's pattern runs on over the vertices (DXF 70 128).
    bool isLinetypeGenerationOn() const { return (mFlags & 128) != 0; }
    Zcad::ErrorStatus setLinetypeGenerationOn();
    Zcad::ErrorStatus setLinetypeGenerationOff();
    // The plane the vertices' positions and the elevation are in.
    ZcGeVector3d normal() const { return mNormal; }
    Zcad::ErrorStatus setNormal(const ZcGeVector3d& n);
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;
    Zcad::ErrorStatus reverseCurve() override;
    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    bool toKernel(host::curve::Curve& out) const override;

private:
    ZcGeVector3d mNormal{0, 0, 1};
    double mElevation = 0.0;
    double mDefStart = 0.0, mDefEnd = 0.0;
};

class HOST_DRAWING_EXPORT ZcDb3dPolyline : public ZcDbPolylineBase {
public:
    ZCDB_DECLARE_MEMBERS(ZcDb3dPolyline)
    ZcDb3dPolyline() = default;
    ZcDb3dPolyline(ZcDb::Poly3dType type, const ZcGePoint3dArray& vertices, bool closed = false);
    Zcad::ErrorStatus appendVertex(ZcDb3dPolylineVertex* vertex);
    Zcad::ErrorStatus appendVertex(ZcDbObjectId& id, ZcDb3dPolylineVertex* vertex);
    // Simple, or fitted by a quadratic or cubic spline (DXF 70 4 with 75 5
    // or 6; any other kind of spline reads as cubic).
    ZcDb::Poly3dType polyType() const;
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;
    Zcad::ErrorStatus reverseCurve() override;
    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    bool toKernel(host::curve::Curve& out) const override;
};

// ---------------------------------------------------------------------------
// Single-line text. Position, alignment point and rotation are in the OCS.
// The position is the start of the baseline; the
// alignment point is where the text is anchored for every alignment but
// left/baseline (both points for aligned and fit). Alignment changes keep
// the anchor: a caller sets the modes and then the point that anchors them
// (position for left/baseline, alignment point otherwise); the other point
// is recomputed with the fixed font model.
class HOST_DRAWING_EXPORT ZcDbText : public ZcDbEntity {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbText)
    ZcDbText() = default;
    // A null style is the database's current style (Standard for free texts);
    // a height of 0 the style's height or the database's TEXTSIZE.
    ZcDbText(const ZcGePoint3d& position, const wchar_t* text,
             ZcDbObjectId style = ZcDbObjectId::kNull, double height = 0.0, double rotation = 0.0);
    // A new string released with zcutDelString.
    wchar_t* textString() const;
    const wchar_t* textStringConst() const { return mText.c_str(); }
    Zcad::ErrorStatus setTextString(const wchar_t* text);
    ZcGePoint3d position() const { return mPosition; }
    Zcad::ErrorStatus setPosition(const ZcGePoint3d& p);
    ZcGePoint3d alignmentPoint() const { return mAlignment; }
    Zcad::ErrorStatus setAlignmentPoint(const ZcGePoint3d& p);
    bool isDefaultAlignment() const { return mHorz == ZcDb::kTextLeft && mVert == ZcDb::kTextBase; }
    double height() const { return mHeight; }
    Zcad::ErrorStatus setHeight(double h);
    double rotation() const { return mRotation; }
    Zcad::ErrorStatus setRotation(double a);
    double widthFactor() const { return mWidthFactor; }
    Zcad::ErrorStatus setWidthFactor(double w);
    double oblique() const { return mOblique; }
    Zcad::ErrorStatus setOblique(double a);
    ZcDb::TextHorzMode horizontalMode() const { return mHorz; }
    ZcDb::TextVertMode verticalMode() const { return mVert; }
    Zcad::ErrorStatus setHorizontalMode(ZcDb::TextHorzMode m);
    Zcad::ErrorStatus setVerticalMode(ZcDb::TextVertMode m);
    ZcDbObjectId textStyle() const { return mStyle; }
    Zcad::ErrorStatus setTextStyle(const ZcDbObjectId& style);
    double thickness() const { return mThickness; }
    Zcad::ErrorStatus setThickness(double t);
    ZcGeVector3d normal() const { return mNormal; }
    Zcad::ErrorStatus setNormal(const ZcGeVector3d& n);
    // Mirror flags (DXF 71: 2 backward, 4 upside down).
    std::int16_t generationFlags() const { return mGenFlags; }
    Zcad::ErrorStatus setGenerationFlags(std::int16_t f);
    // Box of the text in world coordinates (four corners, counter-clockwise
    // from the lower left of the unrotated text) from the fixed font model.
    void getBoundingPoints(ZcGePoint3dArray& corners) const;
    Zcad::ErrorStatus adjustAlignment(ZcDbDatabase* = nullptr) { return Zcad::eOk; }
    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;

protected:
    // The drawing's current text style and TEXTSIZE.
    void subSetDatabaseDefaults(ZcDbDatabase* db) override;

private:
    void reanchor(bool fromAlignment);
    std::wstring mText;
    ZcGePoint3d mPosition, mAlignment;
    ZcGeVector3d mNormal{0, 0, 1};
    ZcDbObjectId mStyle;
    double mHeight = 0.0, mRotation = 0.0, mWidthFactor = 1.0, mOblique = 0.0, mThickness = 0.0;
    ZcDb::TextHorzMode mHorz = ZcDb::kTextLeft;
    ZcDb::TextVertMode mVert = ZcDb::kTextBase;
    std::int16_t mGenFlags = 0;
    friend class host::DxfReader;
};

class HOST_DRAWING_EXPORT ZcDbAttributeDefinition : public ZcDbText {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbAttributeDefinition)
    ZcDbAttributeDefinition() = default;
    ZcDbAttributeDefinition(const ZcGePoint3d& position, const wchar_t* text, const wchar_t* tag,
                            const wchar_t* prompt, ZcDbObjectId style = ZcDbObjectId::kNull);
    const wchar_t* tagConst() const { return mTag.c_str(); }
    wchar_t* tag() const;
    Zcad::ErrorStatus setTag(const wchar_t* t);
    const wchar_t* promptConst() const { return mPrompt.c_str(); }
    Zcad::ErrorStatus setPrompt(const wchar_t* p);
    bool isInvisible() const { return mFlags & 1; }
    Zcad::ErrorStatus setInvisible(bool on);
    bool isConstant() const { return mFlags & 2; }
    std::int16_t attributeFlags() const { return mFlags; }
    Zcad::ErrorStatus setAttributeFlags(std::int16_t f);

private:
    std::wstring mTag, mPrompt;
    std::int16_t mFlags = 0;
};

class HOST_DRAWING_EXPORT ZcDbAttribute : public ZcDbText {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbAttribute)
    ZcDbAttribute() = default;
    ZcDbAttribute(const ZcGePoint3d& position, const wchar_t* text, const wchar_t* tag,
                  ZcDbObjectId style = ZcDbObjectId::kNull);
    const wchar_t* tagConst() const { return mTag.c_str(); }
    wchar_t* tag() const;
    Zcad::ErrorStatus setTag(const wchar_t* t);
    bool isInvisible() const { return mFlags & 1; }
    Zcad::ErrorStatus setInvisible(bool on);
    std::int16_t attributeFlags() const { return mFlags; }
    Zcad::ErrorStatus setAttributeFlags(std::int16_t f);
    // Takes text, placement, style and tag from a definition, moved by the block transform.
    Zcad::ErrorStatus setAttributeFromBlock(const ZcDbAttributeDefinition* def,
                                            const ZcGeMatrix3d& blockTransform);

private:
    std::wstring mTag;
    std::int16_t mFlags = 0;
};

// Multi-line text. contents() holds the formatting codes as stored; text()
// the plain text without them.
class HOST_DRAWING_EXPORT ZcDbMText : public ZcDbEntity {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbMText)
    ZcDbMText() = default;
    enum AttachmentPoint {
        kTopLeft = 1,
        kTopCenter,
        kTopRight,
        kMiddleLeft,
        kMiddleCenter,
        kMiddleRight,
        kBottomLeft,
        kBottomCenter,
        kBottomRight
    };
    wchar_t* contents() const;
    const wchar_t* contentsConst() const { return mContents.c_str(); }
    Zcad::ErrorStatus setContents(const wchar_t* text);
    // Plain text: formatting codes removed, "\P" as a line feed.
    std::wstring text() const;
    ZcGePoint3d location() const { return mLocation; }
    Zcad::ErrorStatus setLocation(const ZcGePoint3d& p);
    double textHeight() const { return mHeight; }
    Zcad::ErrorStatus setTextHeight(double h);
    // Reference column width (0: no wrapping).
    double width() const { return mWidth; }
    Zcad::ErrorStatus setWidth(double w);
    AttachmentPoint attachment() const { return mAttach; }
    Zcad::ErrorStatus setAttachment(AttachmentPoint a);
    double rotation() const { return mRotation; }
    Zcad::ErrorStatus setRotation(double a);
    ZcDbObjectId textStyle() const { return mStyle; }
    Zcad::ErrorStatus setTextStyle(const ZcDbObjectId& style);
    // The plane the rotation turns in (the location is a world point).
    ZcGeVector3d normal() const { return mNormal; }
    Zcad::ErrorStatus setNormal(const ZcGeVector3d& n);
    double lineSpacingFactor() const { return mSpacing; }
    Zcad::ErrorStatus setLineSpacingFactor(double f);
    // The direction the text runs in (DXF 72); the host lays text out left
    // to right whatever it says.
    enum FlowDirection { kLtoR = 1, kRtoL = 2, kTtoB = 3, kBtoT = 4, kByStyle = 5 };
    FlowDirection flowDirection() const { return mFlow; }
    // eInvalidInput for a value that names no direction.
    Zcad::ErrorStatus setFlowDirection(FlowDirection d);
    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;

protected:
    // The drawing's current text style and TEXTSIZE.
    void subSetDatabaseDefaults(ZcDbDatabase* db) override;

private:
    std::wstring mContents;
    ZcGePoint3d mLocation;
    ZcGeVector3d mNormal{0, 0, 1};
    ZcDbObjectId mStyle;
    double mHeight = 0.0, mWidth = 0.0, mRotation = 0.0, mSpacing = 1.0;
    AttachmentPoint mAttach = kTopLeft;
    FlowDirection mFlow = kLtoR;
};

// ---------------------------------------------------------------------------
// 3D face: four corners (the fourth equal to the third for a triangle) and
// the visibility of each edge (edge i runs from corner i to corner i+1).
class HOST_DRAWING_EXPORT ZcDbFace : public ZcDbEntity {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbFace)
    ZcDbFace() = default;
    ZcDbFace(const ZcGePoint3d& pt0, const ZcGePoint3d& pt1, const ZcGePoint3d& pt2,
             const ZcGePoint3d& pt3, bool e0vis = true, bool e1vis = true, bool e2vis = true,
             bool e3vis = true);
    ZcDbFace(const ZcGePoint3d& pt0, const ZcGePoint3d& pt1, const ZcGePoint3d& pt2,
             bool e0vis = true, bool e1vis = true, bool e2vis = true, bool e3vis = true);
    Zcad::ErrorStatus getVertexAt(std::uint16_t index, ZcGePoint3d& p) const;
    Zcad::ErrorStatus setVertexAt(std::uint16_t index, const ZcGePoint3d& p);
    Zcad::ErrorStatus isEdgeVisibleAt(std::uint16_t index, bool& visible) const;
    Zcad::ErrorStatus makeEdgeVisibleAt(std::uint16_t index);
    Zcad::ErrorStatus makeEdgeInvisibleAt(std::uint16_t index);
    // DXF 70: bit i set when edge i is invisible.
    std::int16_t invisibleEdgeFlags() const { return mInvisible; }
    Zcad::ErrorStatus setInvisibleEdgeFlags(std::int16_t f);
    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;

private:
    ZcGePoint3d mPt[4];
    std::int16_t mInvisible = 0;
};

// 2D solid: four corners in the order they are stored (the fourth equal to
// the third for a triangle; a quadrilateral's corners 2 and 3 cross over).
class HOST_DRAWING_EXPORT ZcDbSolid : public ZcDbEntity {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbSolid)
    ZcDbSolid() = default;
    ZcDbSolid(const ZcGePoint3d& pt0, const ZcGePoint3d& pt1, const ZcGePoint3d& pt2,
              const ZcGePoint3d& pt3);
    ZcDbSolid(const ZcGePoint3d& pt0, const ZcGePoint3d& pt1, const ZcGePoint3d& pt2);
    // Corners in the OCS.
    Zcad::ErrorStatus getPointAt(std::uint16_t index, ZcGePoint3d& p) const;
    Zcad::ErrorStatus setPointAt(std::uint16_t index, const ZcGePoint3d& p);
    double thickness() const { return mThickness; }
    Zcad::ErrorStatus setThickness(double t);
    ZcGeVector3d normal() const { return mNormal; }
    Zcad::ErrorStatus setNormal(const ZcGeVector3d& n);
    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;

private:
    ZcGePoint3d mPt[4];
    ZcGeVector3d mNormal{0, 0, 1};
    double mThickness = 0.0;
    friend class host::DxfReader;
};

// ---------------------------------------------------------------------------
// Hatch over polyline loops (straight and bulged segments) in its plane.
// Patterns: "SOLID" and the built-in predefined names of host::hatchPatternNames().
// Associativity is kept off (the host keeps no boundary links).
class HOST_DRAWING_EXPORT ZcDbHatch : public ZcDbEntity {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbHatch)
    ZcDbHatch() = default;
    enum HatchPatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
    enum HatchStyle { kNormal = 0, kOuter = 1, kIgnore = 2 };
    enum HatchLoopType {
        kDefault = 0,
        kExternal = 1,
        kPolyline = 2,
        kDerived = 4,
        kTextbox = 8,
        kOutermost = 0x10,
        kNotClosed = 0x20,
        kSelfIntersecting = 0x40
    };
    struct PatternLine {
        double angle = 0.0;
        ZcGePoint2d base;
        ZcGeVector2d offset;
        std::vector<double> dashes;
        bool operator==(const PatternLine&) const = default;
    };
    struct Loop {
        std::int32_t type = kExternal | kPolyline;
        std::vector<ZcGePoint2d> vertices;
        std::vector<double> bulges; // one per vertex, or empty for straight segments
        bool closed = true;
        // The objects that bound the loop, of an associative hatch.
        std::vector<ZcDbObjectId> sources;
        bool operator==(const Loop&) const = default;
    };

    ZcGeVector3d normal() const { return mNormal; }
    Zcad::ErrorStatus setNormal(const ZcGeVector3d& n);
    double elevation() const { return mElevation; }
    Zcad::ErrorStatus setElevation(double e);
    // Whether the hatch follows the objects that bound its loops (their ids
    // by getAssocObjIdsAt); the host keeps the link, it does not refill.
    bool associative() const { return mAssociative; }
    Zcad::ErrorStatus setAssociative(bool on);
    // The objects that bound loop index (eInvalidIndex for no such loop).
    Zcad::ErrorStatus getAssocObjIdsAt(int index, ZcDbObjectIdArray& ids) const;
    // The objects that bound every loop, in loop order.
    Zcad::ErrorStatus getAssocObjIds(ZcDbObjectIdArray& ids) const;
    // eInvalidInput for a predefined name the host does not know. A hatch
    // read from a drawing keeps any name with the pattern lines the drawing
    // gives it, scaled and turned with the hatch.
    Zcad::ErrorStatus setPattern(HatchPatternType type, const wchar_t* name);
    HatchPatternType patternType() const { return mPatternType; }
    const wchar_t* patternName() const { return mPatternName.c_str(); }
    bool isSolidFill() const;
    double patternAngle() const { return mPatternAngle; }
    Zcad::ErrorStatus setPatternAngle(double a);
    double patternScale() const { return mPatternScale; }
    Zcad::ErrorStatus setPatternScale(double s);
    double patternSpace() const { return mPatternSpace; }
    Zcad::ErrorStatus setPatternSpace(double s);
    bool patternDouble() const { return mPatternDouble; }
    Zcad::ErrorStatus setPatternDouble(bool on);
    HatchStyle hatchStyle() const { return mStyle; }
    Zcad::ErrorStatus setHatchStyle(HatchStyle s);
    // Appends a polyline loop; bulges empty or one per vertex. Fewer than 2
    // vertices, or a bulge count that differs, gives eInvalidInput.
    Zcad::ErrorStatus appendLoop(std::int32_t loopType, const ZcGePoint2dArray& vertices,
                                 const ZcGeDoubleArray& bulges);
    int numLoops() const { return int(mLoops.size()); }
    Zcad::ErrorStatus getLoopAt(int index, std::int32_t& loopType, ZcGePoint2dArray& vertices,
                                ZcGeDoubleArray& bulges) const;
    std::int32_t loopTypeAt(int index) const;
    Zcad::ErrorStatus removeLoopAt(int index);
    // Builds the pattern lines for the current pattern, scale and angle.
    Zcad::ErrorStatus evaluateHatch(bool underEstimateNumLines = false);
    // Seed points (DXF 98/10 20), kept as given.
    const std::vector<ZcGePoint2d>& seedPoints() const { return mSeeds; }
    Zcad::ErrorStatus appendSeedPoint(const ZcGePoint2d& p);
    const std::vector<Loop>& loops() const { return mLoops; }
    const std::vector<PatternLine>& patternLines() const { return mPatternLines; }
    // Internal: replaces loops and pattern lines as read from a file.
    void setLoopsRaw(std::vector<Loop> loops) { mLoops = std::move(loops); }
    void setPatternLinesRaw(std::vector<PatternLine> lines) { mPatternLines = std::move(lines); }
    // Internal: the pattern as a file names it, with its lines at the
    // hatch's scale and angle, a name the host does not know included.
    void setPatternAsRead(HatchPatternType type, const std::wstring& name,
                          std::vector<PatternLine> lines);
    // Plan area of the loops (outer loops minus the holes in them), >= 0.
    Zcad::ErrorStatus getArea(double& area) const;
    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;

private:
    std::vector<Loop> mLoops;
    std::vector<PatternLine> mPatternLines;
    // The lines at scale 1 and angle 0 of a pattern the host's own table
    // lacks, as a drawing gave them.
    std::vector<PatternLine> mOwnDefinition;
    std::vector<ZcGePoint2d> mSeeds;
    std::wstring mPatternName = L"SOLID";
    // Where the pattern's lines start, in the hatch's plane: the point
    // their base points are laid off from, which moves with the hatch.
    ZcGePoint2d mPatternOrigin;
    ZcGeVector3d mNormal{0, 0, 1};
    double mElevation = 0.0, mPatternAngle = 0.0, mPatternScale = 1.0, mPatternSpace = 1.0;
    HatchPatternType mPatternType = kPreDefined;
    HatchStyle mStyle = kNormal;
    bool mPatternDouble = false;
    bool mAssociative = false;
    friend class host::DxfReader;
};

namespace host {
// Names of the predefined hatch patterns the host knows ("SOLID" first).
HOST_DRAWING_EXPORT std::vector<std::wstring> hatchPatternNames();
} // namespace host

// ---------------------------------------------------------------------------
// Block reference. Its attributes (ZcDbAttribute) are owned by it and, in a
// database, each has its own id. Position and rotation are in the OCS. Its
// block may not lead back to the block holding it (directly or through
// other blocks): setBlockTableRecord, the append to a block, setOwnerId and
// unerasing refuse such a reference with eInvalidInput.
class HOST_DRAWING_EXPORT ZcDbBlockReference : public ZcDbEntity {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbBlockReference)
    ZcDbBlockReference() = default;
    ZcDbBlockReference(const ZcGePoint3d& position, const ZcDbObjectId& blockTableRecord)
        : mPosition(position), mBlock(blockTableRecord)
    {
    }
    ~ZcDbBlockReference() override;
    ZcDbObjectId blockTableRecord() const { return mBlock; }
    Zcad::ErrorStatus setBlockTableRecord(const ZcDbObjectId& id);
    ZcGePoint3d position() const { return mPosition; }
    Zcad::ErrorStatus setPosition(const ZcGePoint3d& p);
    ZcGeScale3d scaleFactors() const { return mScale; }
    // eInvalidInput for a zero factor.
    Zcad::ErrorStatus setScaleFactors(const ZcGeScale3d& s);
    double rotation() const { return mRotation; }
    Zcad::ErrorStatus setRotation(double a);
    ZcGeVector3d normal() const { return mNormal; }
    Zcad::ErrorStatus setNormal(const ZcGeVector3d& n);
    // Block coordinates to world: move the block's origin to the position,
    // scale, rotate (position and rotation in the OCS), then from the OCS to
    // the world. A mirror given to transformBy makes the y factor negative.
    ZcGeMatrix3d blockTransform() const;
    // Takes ownership of the attribute.
    Zcad::ErrorStatus appendAttribute(ZcDbAttribute* attr);
    Zcad::ErrorStatus appendAttribute(ZcDbObjectId& id, ZcDbAttribute* attr);
    ZcDbObjectIterator* attributeIterator() const;
    const std::vector<ZcDbAttribute*>& attributes() const { return mAttribs; }
    std::uint64_t seqendHandle() const { return mSeqendHandle; }
    void setSeqendHandle(std::uint64_t h) { mSeqendHandle = h; }
    // Extents of the block's entities under the block transform combined with m.
    Zcad::ErrorStatus geomExtentsBestFit(ZcDbExtents& extents,
                                         const ZcGeMatrix3d& m = ZcGeMatrix3d()) const;
    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;

protected:
    // The reference's own state (attributes copied) into a new object of
    // a derived class.
    void copyReferenceTo(ZcDbBlockReference& to) const;

private:
    ZcGePoint3d mPosition;
    ZcDbObjectId mBlock;
    ZcGeScale3d mScale;
    ZcGeVector3d mNormal{0, 0, 1};
    double mRotation = 0.0;
    std::vector<ZcDbAttribute*> mAttribs;
    std::uint64_t mSeqendHandle = 0;
    friend class host::DxfReader;
};

// An array of references to one block (a MINSERT): the block drawn columns
// times along the reference's rotated x axis and rows times along its y
// axis, the copies spaced in drawing units (not scaled by the reference's
// factors). The attributes belong to the reference once.
class HOST_DRAWING_EXPORT ZcDbMInsertBlock : public ZcDbBlockReference {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbMInsertBlock)
    ZcDbMInsertBlock() = default;
    std::uint16_t columns() const { return mColumns; }
    // eInvalidInput for 0 or more than 32767 (as rows).
    Zcad::ErrorStatus setColumns(std::uint16_t n);
    std::uint16_t rows() const { return mRows; }
    Zcad::ErrorStatus setRows(std::uint16_t n);
    double columnSpacing() const { return mColumnSpacing; }
    // eInvalidInput for a spacing that is not finite (as rows).
    Zcad::ErrorStatus setColumnSpacing(double d);
    double rowSpacing() const { return mRowSpacing; }
    Zcad::ErrorStatus setRowSpacing(double d);
    // The extents of every copy.
    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;

private:
    friend class host::DxfReader;
    std::uint16_t mColumns = 1, mRows = 1;
    double mColumnSpacing = 0.0, mRowSpacing = 0.0;
};

// ---------------------------------------------------------------------------
// Aligned dimension. Dimension variables set on the entity are overrides
// (kept as the "ACAD" DSTYLE extended data in files). The geometry block
// ("*D<n>") is rebuilt from the points when the dimension is saved.
class HOST_DRAWING_EXPORT ZcDbDimension : public ZcDbEntity {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbDimension)
    // Text override: "" the measurement, "<>" the measurement inside other text.
    wchar_t* dimensionText() const;
    const wchar_t* dimensionTextConst() const { return mText.c_str(); }
    Zcad::ErrorStatus setDimensionText(const wchar_t* t);
    ZcGePoint3d textPosition() const { return mTextPos; }
    Zcad::ErrorStatus setTextPosition(const ZcGePoint3d& p);
    ZcDbObjectId dimensionStyle() const { return mStyle; }
    Zcad::ErrorStatus setDimensionStyle(const ZcDbObjectId& style);
    ZcDbObjectId dimBlockId() const { return mBlock; }
    Zcad::ErrorStatus setDimBlockId(const ZcDbObjectId& id);
    ZcGeVector3d normal() const { return mNormal; }
    virtual double measurement() const = 0;
    // Overrides of real dimension variables by DXF group code of the
    // variable (40 DIMSCALE, 41 DIMASZ, 42 DIMEXO, 44 DIMEXE, 140 DIMTXT,
    // 147 DIMGAP, ...). Named setters for the usual ones.
    double dimvar(int code, double fallback) const;
    Zcad::ErrorStatus setDimvar(int code, double value);
    const std::vector<std::pair<int, double>>& dimvarOverrides() const { return mOverrides; }
    double dimscale() const { return dimvar(40, 1.0); }
    double dimasz() const { return dimvar(41, 2.5); }
    double dimexo() const { return dimvar(42, 0.625); }
    double dimexe() const { return dimvar(44, 1.25); }
    double dimtxt() const { return dimvar(140, 2.5); }
    double dimgap() const { return dimvar(147, 0.625); }
    Zcad::ErrorStatus setDimscale(double v) { return setDimvar(40, v); }
    Zcad::ErrorStatus setDimasz(double v) { return setDimvar(41, v); }
    Zcad::ErrorStatus setDimexo(double v) { return setDimvar(42, v); }
    Zcad::ErrorStatus setDimexe(double v) { return setDimvar(44, v); }
    Zcad::ErrorStatus setDimtxt(double v) { return setDimvar(140, v); }
    Zcad::ErrorStatus setDimgap(double v) { return setDimvar(147, v); }

protected:
    ZcDbDimension() = default;
    std::wstring mText;
    ZcGePoint3d mTextPos;
    ZcDbObjectId mStyle;
    ZcDbObjectId mBlock;
    ZcGeVector3d mNormal{0, 0, 1};
    std::vector<std::pair<int, double>> mOverrides;
};

class HOST_DRAWING_EXPORT ZcDbAlignedDimension : public ZcDbDimension {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbAlignedDimension)
    ZcDbAlignedDimension() = default;
    ZcDbAlignedDimension(const ZcGePoint3d& xLine1Point, const ZcGePoint3d& xLine2Point,
                         const ZcGePoint3d& dimLinePoint, const wchar_t* dimText = nullptr,
                         ZcDbObjectId dimStyle = ZcDbObjectId::kNull);
    ZcGePoint3d xLine1Point() const { return mX1; }
    ZcGePoint3d xLine2Point() const { return mX2; }
    ZcGePoint3d dimLinePoint() const { return mDimLine; }
    Zcad::ErrorStatus setXLine1Point(const ZcGePoint3d& p);
    Zcad::ErrorStatus setXLine2Point(const ZcGePoint3d& p);
    Zcad::ErrorStatus setDimLinePoint(const ZcGePoint3d& p);
    double oblique() const { return mOblique; }
    Zcad::ErrorStatus setOblique(double a);
    // Plan distance between the two extension-line points.
    double measurement() const override;
    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;

private:
    ZcGePoint3d mX1, mX2, mDimLine;
    double mOblique = 0.0;
};

// Leader: a polyline of vertices with an optional arrowhead at the first.
class HOST_DRAWING_EXPORT ZcDbLeader : public ZcDbCurve {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbLeader)
    ZcDbLeader() = default;
    bool appendVertex(const ZcGePoint3d& p);
    void removeLastVertex();
    int numVertices() const { return int(mVerts.size()); }
    ZcGePoint3d vertexAt(int index) const;
    bool setVertexAt(int index, const ZcGePoint3d& p);
    ZcGePoint3d firstVertex() const { return mVerts.empty() ? ZcGePoint3d() : mVerts.front(); }
    ZcGePoint3d lastVertex() const { return mVerts.empty() ? ZcGePoint3d() : mVerts.back(); }
    bool hasArrowHead() const { return mArrow; }
    void enableArrowHead()
    {
        assertWriteEnabled();
        mArrow = true;
    }
    void disableArrowHead()
    {
        assertWriteEnabled();
        mArrow = false;
    }
    bool isSplined() const { return false; }
    // The annotation the leader ends at: an MTEXT of the same drawing, by
    // id (null: none). DXF writes it as the leader's group 340 and marks the
    // leader as made with a text annotation (73 = 0).
    Zcad::ErrorStatus attachAnnotation(const ZcDbObjectId& annotation);
    Zcad::ErrorStatus detachAnnotation();
    ZcDbObjectId annotationObjId() const { return mAnnotation; }
    // Brings the leader up to date with its annotation. The host draws a
    // leader from its vertices alone, so there is nothing to recompute: eOk,
    // or eNotApplicable for an annotation that is not in the drawing.
    Zcad::ErrorStatus evaluateLeader();
    ZcDbObjectId dimensionStyle() const { return mStyle; }
    Zcad::ErrorStatus setDimensionStyle(const ZcDbObjectId& style);
    ZcGeVector3d normal() const { return mNormal; }
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;
    Zcad::ErrorStatus reverseCurve() override { return Zcad::eNotApplicable; }
    bool toKernel(host::curve::Curve& out) const override;

private:
    std::vector<ZcGePoint3d> mVerts;
    ZcDbObjectId mStyle;
    ZcDbObjectId mAnnotation;
    ZcGeVector3d mNormal{0, 0, 1};
    bool mArrow = true;
};

// ---------------------------------------------------------------------------
// An entity or object of a type the host does not know, read from a foreign
// drawing: its groups are kept as read and written back unchanged.
class HOST_DRAWING_EXPORT ZcDbProxyEntity : public ZcDbEntity {
public:
    ZCDB_DECLARE_MEMBERS(ZcDbProxyEntity)
    ZcDbProxyEntity() = default;
    const std::wstring& originalDxfName() const { return mDxfName; }
    // Internal: the kept groups (everything after the common entity part).
    struct Group {
        int code;
        std::string value; // the value line as read (UTF-8)
        bool operator==(const Group&) const = default;
    };
    std::vector<Group>& groups() { return mGroups; }
    const std::vector<Group>& groups() const { return mGroups; }
    void setOriginalDxfName(const std::wstring& n) { mDxfName = n; }
    // An image or a wipeout is the frame its insertion point and pixel
    // vectors span; a spline, ray, construction line, multiline, mesh or
    // dimension is bounded by its points (not its directions); a hatch
    // bounded by edges by its loops; another type by the point groups it
    // holds.
    Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
    // An image or a wipeout moves, turns and scales with its insertion point
    // and pixel vectors; a spline, ray, construction line, multiline or
    // mesh with its points, directions (of unchanged length) and, for a
    // multiline, its scale and distances along the miters; a hatch bounded
    // by edges with its loops and pattern; a dimension with its points,
    // angle and leader length, and the picture (the anonymous block it is
    // drawn from) with it; another type, whose groups the host does not
    // read, is left as it is (eNotApplicable), as are groups that hold no
    // number or a hatch's loops out of the format's order (eInvalidInput).
    Zcad::ErrorStatus subTransformBy(const ZcGeMatrix3d& m) override;

private:
    void movePicture(const ZcGeMatrix3d& m);
    std::wstring mDxfName;
    std::vector<Group> mGroups;
};

namespace host {
// The fixed font model of the host: every character is widthFactor x height
// wide (placeholder until the platform services provide metrics), the box
// runs from the baseline to one height above it. Returns the width.
HOST_DRAWING_EXPORT double textWidth(const std::wstring& text, double height, double widthFactor);
} // namespace host

#endif // HOST_ZCDBENTITIES_H

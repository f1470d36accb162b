// ZcGe.h - plane and space value types of the host: points, vectors,
// tolerances, scales and 3x4 affine matrices.
//
// These are the geometry values that cross every interface of the host and
// of the suite. They are plain values with inline arithmetic; nothing here
// allocates. Coordinates are in drawing units (metres for survey drawings),
// angles in radians counter-clockwise from the x axis.
#ifndef HOST_ZCGE_H
#define HOST_ZCGE_H

#include <cmath>

// Tolerance of equality tests: two points are equal when their distance is
// at most equalPoint(); two vectors when their difference's length is at most
// equalVector().
class ZcGeTol {
public:
    ZcGeTol() = default;
    // Both limits are compared with <=, so a tolerance of zero still accepts exact equality, while
    // a negative one would make even identical values differ.
    ZcGeTol(double point, double vector) : mPoint(point), mVector(vector) {}
    double equalPoint() const { return mPoint; }
    double equalVector() const { return mVector; }
    void setEqualPoint(double v) { mPoint = v; }
    void setEqualVector(double v) { mVector = v; }

private:
    // The two limits are independent: point tests read only this one, vector tests and
    // normalisation only the other, so changing one leaves the other kind of test as it was.
    double mPoint = 1e-10;
    double mVector = 1e-12;
};

// Shared default tolerance. Default arguments are evaluated at each call, so changing gTol through
// its setters at once alters later results of ==, normal() and isZeroLength() wherever no
// tolerance is passed.
struct ZcGeContext {
    static inline ZcGeTol gTol{};
};

// A displacement, kept apart from the point type so that the compiler checks the arithmetic: point
// minus point gives a vector, point plus vector gives a point, and two points cannot be added.
class ZcGeVector2d {
public:
    double x = 0.0, y = 0.0;
    ZcGeVector2d() = default;
    ZcGeVector2d(double xx, double yy) : x(xx), y(yy) {}
    // kIdentity is the neutral element of addition, the zero vector, not a unit vector. The
    // constants are defined after the class because its type is still incomplete here.
    static const ZcGeVector2d kXAxis, kYAxis, kIdentity;
    double length() const { return std::hypot(x, y); }
    double lengthSqrd() const { return x * x + y * y; }
    double dotProduct(const ZcGeVector2d& v) const { return x * v.x + y * v.y; }
    // z component of the cross product: positive when v is counter-clockwise of this.
    double crossProduct(const ZcGeVector2d& v) const { return x * v.y - y * v.x; }
    // Angle of the vector from the x axis in [0, 2*pi).
    double angle() const
    {
        // atan2 copes with x == 0 and yields 0 for the zero vector. Its negative half is shifted
        // by a full turn: (0, -1) gives -pi/2, returned as 3*pi/2.
        double a = std::atan2(y, x);
        return a < 0.0 ? a + 2.0 * M_PI : a;
    }
    // Unit vector of the same direction, not a perpendicular: (3, 4) gives (0.6, 0.8). A vector no
    // longer than the vector tolerance comes back unchanged, which avoids dividing by zero but
    // means the result is not of unit length; callers that depend on that must test isZeroLength()
    // first.
    ZcGeVector2d normal(const ZcGeTol& tol = ZcGeContext::gTol) const
    {
        double l = length();
        return l <= tol.equalVector() ? *this : ZcGeVector2d(x / l, y / l);
    }
    ZcGeVector2d& normalize(const ZcGeTol& tol = ZcGeContext::gTol) { return *this = normal(tol); }
    // Quarter turn counter-clockwise with the length kept: (1, 0) becomes (0, 1).
    ZcGeVector2d perpVector() const { return {-y, x}; }
    bool isZeroLength(const ZcGeTol& tol = ZcGeContext::gTol) const
    {
        return length() <= tol.equalVector();
    }
    // The tolerance is absolute and does not grow with the length of the vectors, so long vectors
    // that went through rounding may need a wider one passed in.
    bool isEqualTo(const ZcGeVector2d& v, const ZcGeTol& tol = ZcGeContext::gTol) const
    {
        return std::hypot(x - v.x, y - v.y) <= tol.equalVector();
    }
    ZcGeVector2d operator+(const ZcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    ZcGeVector2d operator-(const ZcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    ZcGeVector2d operator-() const { return {-x, -y}; }
    ZcGeVector2d operator*(double s) const { return {x * s, y * s}; }
    // The divisor is not checked; with IEEE arithmetic a zero s gives infinities or NaN instead of
    // an error.
    ZcGeVector2d operator/(double s) const { return {x / s, y / s}; }
    ZcGeVector2d& operator+=(const ZcGeVector2d& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    ZcGeVector2d& operator-=(const ZcGeVector2d& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    ZcGeVector2d& operator*=(double s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    // Equality within a tolerance is not transitive: a == b and b == c do not imply a == c, so it
    // must not serve as the key comparison of a hashed or sorted container.
    bool operator==(const ZcGeVector2d& v) const { return isEqualTo(v); }
    // Indices are not range-checked: 0 is x and any other value reads y.
    double operator[](int i) const { return i == 0 ? x : y; }
    double& operator[](int i) { return i == 0 ? x : y; }
};
// Defined inline so that the header can be included in many source files without duplicate
// definitions.
inline const ZcGeVector2d ZcGeVector2d::kXAxis{1.0, 0.0};
inline const ZcGeVector2d ZcGeVector2d::kYAxis{0.0, 1.0};
inline const ZcGeVector2d ZcGeVector2d::kIdentity{0.0, 0.0};
inline ZcGeVector2d operator*(double s, const ZcGeVector2d& v)
{
    return v * s;
}

class ZcGePoint2d {
public:
    double x = 0.0, y = 0.0;
    ZcGePoint2d() = default;
    ZcGePoint2d(double xx, double yy) : x(xx), y(yy) {}
    static const ZcGePoint2d kOrigin;
    ZcGePoint2d& set(double xx, double yy)
    {
        x = xx;
        y = yy;
        return *this;
    }
    double distanceTo(const ZcGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }
    // Uses the point tolerance, which is wider by default than the vector one. Two points 5e-11
    // apart are equal here, yet their asVector() results are not.
    bool isEqualTo(const ZcGePoint2d& p, const ZcGeTol& tol = ZcGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    ZcGeVector2d asVector() const { return {x, y}; }
    ZcGePoint2d operator+(const ZcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    ZcGePoint2d operator-(const ZcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    // The vector leads from p to this point, so a + (b - a) gives b up to rounding.
    ZcGeVector2d operator-(const ZcGePoint2d& p) const { return {x - p.x, y - p.y}; }
    ZcGePoint2d& operator+=(const ZcGeVector2d& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    ZcGePoint2d& operator-=(const ZcGeVector2d& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    bool operator==(const ZcGePoint2d& p) const { return isEqualTo(p); }
    bool operator!=(const ZcGePoint2d& p) const { return !isEqualTo(p); }
    double operator[](int i) const { return i == 0 ? x : y; }
    double& operator[](int i) { return i == 0 ? x : y; }
};
inline const ZcGePoint2d ZcGePoint2d::kOrigin{0.0, 0.0};

class ZcGeVector3d {
public:
    double x = 0.0, y = 0.0, z = 0.0;
    ZcGeVector3d() = default;
    ZcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    static const ZcGeVector3d kXAxis, kYAxis, kZAxis, kIdentity;
    ZcGeVector3d& set(double xx, double yy, double zz)
    {
        x = xx;
        y = yy;
        z = zz;
        return *this;
    }
    // Squares the components directly, so values beyond about 1e154 overflow to infinity; the 2D
    // length avoids this through hypot.
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double lengthSqrd() const { return x * x + y * y + z * z; }
    double dotProduct(const ZcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    ZcGeVector3d crossProduct(const ZcGeVector3d& v) const
    {
        // Right-handed: x cross y gives z. Swapping the operands flips the sign, so the operand
        // order in planeToWorld matters.
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    // As in 2D, a vector within the tolerance is returned as it is, not scaled to unit length.
    ZcGeVector3d normal(const ZcGeTol& tol = ZcGeContext::gTol) const
    {
        double l = length();
        return l <= tol.equalVector() ? *this : ZcGeVector3d(x / l, y / l, z / l);
    }
    ZcGeVector3d& normalize(const ZcGeTol& tol = ZcGeContext::gTol) { return *this = normal(tol); }
    bool isZeroLength(const ZcGeTol& tol = ZcGeContext::gTol) const
    {
        return length() <= tol.equalVector();
    }
    bool isEqualTo(const ZcGeVector3d& v, const ZcGeTol& tol = ZcGeContext::gTol) const
    {
        return (*this - v).length() <= tol.equalVector();
    }
    ZcGeVector2d convert2d() const { return {x, y}; }
    ZcGeVector3d operator+(const ZcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    ZcGeVector3d operator-(const ZcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    ZcGeVector3d operator-() const { return {-x, -y, -z}; }
    ZcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    ZcGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    ZcGeVector3d& operator+=(const ZcGeVector3d& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    ZcGeVector3d& operator-=(const ZcGeVector3d& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    ZcGeVector3d& operator*=(double s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    bool operator==(const ZcGeVector3d& v) const { return isEqualTo(v); }
    // 0 is x, 1 is y and any other index is z, without a range check.
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
};
inline const ZcGeVector3d ZcGeVector3d::kXAxis{1.0, 0.0, 0.0};
inline const ZcGeVector3d ZcGeVector3d::kYAxis{0.0, 1.0, 0.0};
inline const ZcGeVector3d ZcGeVector3d::kZAxis{0.0, 0.0, 1.0};
inline const ZcGeVector3d ZcGeVector3d::kIdentity{0.0, 0.0, 0.0};
inline ZcGeVector3d operator*(double s, const ZcGeVector3d& v)
{
    return v * s;
}

class ZcGePoint3d {
public:
    double x = 0.0, y = 0.0, z = 0.0;
    ZcGePoint3d() = default;
    ZcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    static const ZcGePoint3d kOrigin;
    ZcGePoint3d& set(double xx, double yy, double zz)
    {
        x = xx;
        y = yy;
        z = zz;
        return *this;
    }
    // Height counts: two points at the same x and y but different z are apart. For a comparison in
    // plan, convert both with convert2d() first.
    double distanceTo(const ZcGePoint3d& p) const
    {
        double dx = x - p.x, dy = y - p.y, dz = z - p.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    bool isEqualTo(const ZcGePoint3d& p, const ZcGeTol& tol = ZcGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    ZcGePoint2d convert2d() const { return {x, y}; }
    ZcGeVector3d asVector() const { return {x, y, z}; }
    ZcGePoint3d operator+(const ZcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    ZcGePoint3d operator-(const ZcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    ZcGeVector3d operator-(const ZcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    ZcGePoint3d& operator+=(const ZcGeVector3d& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    ZcGePoint3d& operator-=(const ZcGeVector3d& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    bool operator==(const ZcGePoint3d& p) const { return isEqualTo(p); }
    bool operator!=(const ZcGePoint3d& p) const { return !isEqualTo(p); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
};
inline const ZcGePoint3d ZcGePoint3d::kOrigin{0.0, 0.0, 0.0};

class ZcGeScale3d {
public:
    double sx = 1.0, sy = 1.0, sz = 1.0;
    ZcGeScale3d() = default;
    // Explicit, so that a plain number is not silently taken as a uniform scale.
    explicit ZcGeScale3d(double s) : sx(s), sy(s), sz(s) {}
    ZcGeScale3d(double a, double b, double c) : sx(a), sy(b), sz(c) {}
    double operator[](int i) const { return i == 0 ? sx : (i == 1 ? sy : sz); }
};

// Affine transformation of 3D points: the first three columns are the linear
// part, the fourth the translation. Rows are x, y, z; the implicit last row
// is (0 0 0 1).
class ZcGeMatrix3d {
public:
    // Starts as the identity. The functions below rely on this and write only the entries they
    // change.
    double entry[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    // Moves points only; the product with a vector ignores the fourth column.
    static ZcGeMatrix3d translation(const ZcGeVector3d& v)
    {
        ZcGeMatrix3d m;
        m.entry[0][3] = v.x;
        m.entry[1][3] = v.y;
        m.entry[2][3] = v.z;
        return m;
    }
    // Rotation by angle about an axis parallel to z through center (the only
    // rotation the suite needs: drawings are plan views).
    static ZcGeMatrix3d rotation(double angle, const ZcGeVector3d& axis = ZcGeVector3d::kZAxis,
                                 const ZcGePoint3d& center = ZcGePoint3d::kOrigin)
    {
        // General axis-angle rotation (Rodrigues) about the given axis.
        ZcGeVector3d u = axis.normal();
        // A positive angle turns counter-clockwise seen from the tip of the axis. For a quarter
        // turn about z, c = 0, s = 1 and t = 1, so the rows become (0 -1 0), (1 0 0), (0 0 1) and
        // the point (1, 0, 0) goes to (0, 1, 0).
        double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
        ZcGeMatrix3d m;
        m.entry[0][0] = t * u.x * u.x + c;
        m.entry[0][1] = t * u.x * u.y - s * u.z;
        m.entry[0][2] = t * u.x * u.z + s * u.y;
        m.entry[1][0] = t * u.x * u.y + s * u.z;
        m.entry[1][1] = t * u.y * u.y + c;
        m.entry[1][2] = t * u.y * u.z - s * u.x;
        m.entry[2][0] = t * u.x * u.z - s * u.y;
        m.entry[2][1] = t * u.y * u.z + s * u.x;
        m.entry[2][2] = t * u.z * u.z + c;
        // The translation is center minus the rotated center, which keeps center fixed, so the
        // linear part must be complete before this loop. For a quarter turn about z with center
        // (2, 0, 0), the rotated center is (0, 2, 0) and the translation (2, -2, 0).
        for (int r = 0; r < 3; ++r)
            m.entry[r][3] = center[r] - (m.entry[r][0] * center.x + m.entry[r][1] * center.y +
                                         m.entry[r][2] * center.z);
        return m;
    }
    static ZcGeMatrix3d scaling(double s, const ZcGePoint3d& center = ZcGePoint3d::kOrigin)
    {
        ZcGeMatrix3d m;
        for (int r = 0; r < 3; ++r) {
            m.entry[r][r] = s;
            // Keeps center in place: with s = 2 and center x = 10 the offset is -10, so x = 12
            // goes to 24 - 10 = 14, twice as far from the center.
            m.entry[r][3] = center[r] * (1.0 - s);
        }
        return m;
    }
    ZcGePoint3d operator*(const ZcGePoint3d& p) const
    {
        // The result is built in a separate point because each row needs all the original
        // coordinates.
        ZcGePoint3d q;
        for (int r = 0; r < 3; ++r)
            q[r] = entry[r][0] * p.x + entry[r][1] * p.y + entry[r][2] * p.z + entry[r][3];
        return q;
    }
    // Leaves out the translation column, since a direction or displacement does not change when
    // everything is moved.
    ZcGeVector3d operator*(const ZcGeVector3d& v) const
    {
        ZcGeVector3d q;
        for (int r = 0; r < 3; ++r)
            q[r] = entry[r][0] * v.x + entry[r][1] * v.y + entry[r][2] * v.z;
        return q;
    }
    // The right-hand matrix acts first: (a * b) * p equals a * (b * p). Scaling by 2 about the
    // origin times a translation by 1 in x moves the origin to x = 2; the reverse order moves it
    // to x = 1.
    ZcGeMatrix3d operator*(const ZcGeMatrix3d& b) const
    {
        ZcGeMatrix3d m;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                // Accounts for the implicit last row of b: its 1 carries this matrix's own
                // translation into the fourth column, and its zeros add nothing to the others.
                double s = (c == 3) ? entry[r][3] : 0.0;
                for (int k = 0; k < 3; ++k)
                    s += entry[r][k] * b.entry[k][c];
                m.entry[r][c] = s;
            }
        }
        return m;
    }
    // Uniform scale factor of the linear part (length of the transformed x axis).
    double scale() const { return (*this * ZcGeVector3d::kXAxis).length(); }
    // From the plane of an entity with this normal (its object coordinate
    // system, by the drawing format's arbitrary-axis rule: the x axis is
    // y x normal when the normal is within 1/64 of z in x and y, else
    // z x normal) to the world; a zero normal is taken as z. worldToPlane
    // is its inverse. Both are rotations (no translation).
    static ZcGeMatrix3d planeToWorld(const ZcGeVector3d& normal)
    {
        ZcGeMatrix3d m;
        const double len = normal.length();
        // Written as a negated comparison so that a NaN length also returns the identity.
        if (!(len > 0))
            return m;
        // Divides directly instead of calling normal(), which would leave a very short normal
        // unscaled.
        const ZcGeVector3d z = normal / len;
        // Close to z the product of z with the normal almost vanishes and gives no stable
        // direction, hence the switch to y. The normal (0, 0, -1) takes this branch and gets x
        // axis (-1, 0, 0) and y axis (0, 1, 0).
        const ZcGeVector3d base = std::abs(z.x) < 1.0 / 64 && std::abs(z.y) < 1.0 / 64
                                      ? ZcGeVector3d::kYAxis
                                      : ZcGeVector3d::kZAxis;
        // base and z are in general not perpendicular, so the product is shorter than 1 and has to
        // be normalised.
        const ZcGeVector3d x = base.crossProduct(z).normal();
        // z cross x, in this order, makes the three axes right-handed.
        const ZcGeVector3d y = z.crossProduct(x).normal();
        // The axes become the columns, so the plane's (1, 0, 0) maps to x in world coordinates.
        for (int r = 0; r < 3; ++r) {
            m.entry[r][0] = x[r];
            m.entry[r][1] = y[r];
            m.entry[r][2] = z[r];
        }
        return m;
    }
    static ZcGeMatrix3d worldToPlane(const ZcGeVector3d& normal)
    {
        const ZcGeMatrix3d p = planeToWorld(normal);
        ZcGeMatrix3d m;
        // The inverse is taken as the transpose, which holds only because the axes are
        // perpendicular unit vectors and there is no translation.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.entry[r][c] = p.entry[c][r];
        return m;
    }
};

// Changes p in place and returns it for chaining; the product is complete before the assignment
// overwrites p.
inline ZcGePoint3d& transformBy(ZcGePoint3d& p, const ZcGeMatrix3d& m)
{
    return p = m * p;
}

#endif // HOST_ZCGE_H

// Predicates.h - exact orientation and in-circle tests of the mesh generator.
//
// Survey coordinates are hundreds of thousands of metres with millimetre
// differences, where a plain floating-point determinant gets the sign wrong.
// Both tests use adaptive-precision expansion arithmetic: a plain evaluation
// with a proven error bound answers almost every call, and only a result too
// close to zero is refined, stage by stage, until its sign is certain.
#ifndef TERRAIN_MESH_PREDICATES_H
#define TERRAIN_MESH_PREDICATES_H

namespace qvmesh {

class Predicates {
public:
    // Computes the machine constants; plain selects the unchecked
    // floating-point determinants (the X switch).
    explicit Predicates(bool plain = false);

    // Twice the signed area of a, b, c: positive when counterclockwise,
    // negative when clockwise, zero when collinear; the sign is exact.
    double orient(double ax, double ay, double bx, double by, double cx, double cy) const
    {
        double detleft = (ax - cx) * (by - cy);
        double detright = (ay - cy) * (bx - cx);
        double det = detleft - detright;
        if (plain_)
            return det;
        // When the two products differ in sign the result is certain; the
        // bound below then always holds, so one test serves both cases.
        double detsum = abs(detleft) + abs(detright);
        if (abs(det) >= ccwA_ * detsum)
            return det;
        return orientAdapt(ax, ay, bx, by, cx, cy, detsum);
    }

    // Positive when d lies inside the circle through a, b, c (counterclockwise),
    // negative outside, zero on it; the sign is exact.
    double incircle(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                    double dy) const
    {
        double adx = ax - dx, ady = ay - dy;
        double bdx = bx - dx, bdy = by - dy;
        double cdx = cx - dx, cdy = cy - dy;
        double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
        double alift = adx * adx + ady * ady;
        double cdxady = cdx * ady, adxcdy = adx * cdy;
        double blift = bdx * bdx + bdy * bdy;
        double adxbdy = adx * bdy, bdxady = bdx * ady;
        double clift = cdx * cdx + cdy * cdy;
        double det =
            alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
        if (plain_)
            return det;
        double permanent = (abs(bdxcdy) + abs(cdxbdy)) * alift +
                           (abs(cdxady) + abs(adxcdy)) * blift +
                           (abs(adxbdy) + abs(bdxady)) * clift;
        if (abs(det) > iccA_ * permanent)
            return det;
        return incircleAdapt(ax, ay, bx, by, cx, cy, dx, dy, det, permanent);
    }

    // The box [x0, x1] x [y0, y1] that every point of the two tests below
    // lies in. A bound for the whole box answers most of those tests with a
    // single comparison, where the bound of each call would need the
    // permanent of its own determinant; the others take the full path.
    void setBox(double x0, double x1, double y0, double y1);

    // orient(a, b, c) > 0, for points in the box.
    bool leftTurn(double ax, double ay, double bx, double by, double cx, double cy) const
    {
        double det = (ax - cx) * (by - cy) - (ay - cy) * (bx - cx);
        if (det > boxOrient_)
            return true;
        if (det < -boxOrient_)
            return false;
        return orient(ax, ay, bx, by, cx, cy) > 0.0;
    }

    // incircle(a, b, c, d) > 0, for points in the box.
    bool inCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                  double dy) const
    {
        double adx = ax - dx, ady = ay - dy;
        double bdx = bx - dx, bdy = by - dy;
        double cdx = cx - dx, cdy = cy - dy;
        double alift = adx * adx + ady * ady;
        double blift = bdx * bdx + bdy * bdy;
        double clift = cdx * cdx + cdy * cdy;
        double det = alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) +
                     clift * (adx * bdy - bdx * ady);
        if (det > boxIncircle_)
            return true;
        if (det < -boxIncircle_)
            return false;
        return incircle(ax, ay, bx, by, cx, cy, dx, dy) > 0.0;
    }

    bool plain() const { return plain_; }
    double epsilon() const { return epsilon_; }
    double splitter() const { return splitter_; }

private:
    static double abs(double v) { return v >= 0.0 ? v : -v; }
    double orientAdapt(double ax, double ay, double bx, double by, double cx, double cy,
                       double detsum) const;
    double incircleAdapt(double ax, double ay, double bx, double by, double cx, double cy,
                         double dx, double dy, double det, double permanent) const;
    double incircleExact(double ax, double ay, double bx, double by, double cx, double cy,
                         double dx, double dy) const;

    bool plain_;
    double epsilon_;
    double splitter_;
    double resultErr_;
    double ccwA_, ccwB_, ccwC_;
    double iccA_, iccB_, iccC_;
    // Bounds of the box's tests, beyond which a plain determinant has its
    // exact sign: 0 with plain determinants, infinite before setBox.
    double boxOrient_, boxIncircle_;
};

} // namespace qvmesh

#endif // TERRAIN_MESH_PREDICATES_H

// DtmVolumes.cpp - cut and fill of the model against a level, or of one
// triangle against reference elevations at its corners.
//
// A triangle crossing the reference is split along the zero line into a
// triangle at the lone corner and a quadrilateral at the other two. The
// quadrilateral's volume is the whole triangle's prism less the lone
// corner's prism, which is the exact volume under the plane; so cut - fill
// of every triangle is its plan area times its mean height.
#include "CDtm.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "CatchReport.h"
#include "SiteUtil.h"
#include "TriangleWalk.h"

namespace {

// A corner of a cut or fill part: plan position, terrain elevation, the
// reference elevation there, and its height (terrain - reference).
struct Corner {
    double x = 0.0, y = 0.0, terrain = 0.0, reference = 0.0;
    bool onZeroLine = false; // made on an edge where the height is 0
    double height() const { return terrain - reference; }
};

// One part of a triangle on one side of the reference.
struct Part {
    bool cut = true;
    double volume = 0.0; // >= 0
    double area = 0.0;
    std::vector<Corner> corners;
};

double planArea(const Corner& a, const Corner& b, const Corner& c)
{
    return 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

double prism(const Corner& a, const Corner& b, const Corner& c)
{
    const double pa[3] = {a.x, a.y, a.height()};
    const double pb[3] = {b.x, b.y, b.height()};
    const double pc[3] = {c.x, c.y, c.height()};
    return CDtm::calcTriPrism(pa, pb, pc);
}

// The point at t from a towards b; on the zero line both elevations are
// interpolated at the same t.
Corner along(const Corner& a, const Corner& b, double t)
{
    Corner c;
    c.x = a.x + t * (b.x - a.x);
    c.y = a.y + t * (b.y - a.y);
    c.terrain = a.terrain + t * (b.terrain - a.terrain);
    c.reference = a.reference + t * (b.reference - a.reference);
    c.onZeroLine = true;
    return c;
}

// The parts of a triangle, by the cases in order: all at or above, all at
// or below, one corner on the reference with the others on opposite sides,
// one lone corner.
std::vector<Part> splitTriangle(const Corner v[3])
{
    const double h[3] = {v[0].height(), v[1].height(), v[2].height()};
    const double area = planArea(v[0], v[1], v[2]);
    std::vector<Part> parts;
    const bool anyNeg = h[0] < 0 || h[1] < 0 || h[2] < 0;
    const bool anyPos = h[0] > 0 || h[1] > 0 || h[2] > 0;
    if (!anyNeg || !anyPos) {
        Part p;
        p.cut = !anyNeg;
        p.volume = std::fabs(h[0] + h[1] + h[2]) * area / 3.0;
        p.area = area;
        p.corners = {v[0], v[1], v[2]};
        parts.push_back(p);
        return parts;
    }
    for (int z = 0; z < 3; ++z) {
        const int b = (z + 1) % 3, c = (z + 2) % 3;
        if (h[z] == 0.0 && h[b] * h[c] < 0.0) {
            const Corner p =
                along(v[b], v[c], std::fabs(h[b]) / (std::fabs(h[b]) + std::fabs(h[c])));
            for (int s : {b, c}) {
                Part part;
                part.cut = h[s] > 0.0;
                part.area = planArea(v[z], v[s], p);
                part.volume = std::fabs(h[s]) * part.area / 3.0;
                part.corners = {v[z], v[s], p};
                parts.push_back(part);
            }
            return parts;
        }
    }
    // The apex lies alone on its side.
    const bool side01 = (h[0] > 0) == (h[1] > 0) && h[0] != 0 && h[1] != 0;
    const bool side02 = (h[0] > 0) == (h[2] > 0) && h[0] != 0 && h[2] != 0;
    const int a = side01 ? 2 : side02 ? 1 : 0;
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    const Corner pb = along(v[a], v[b], std::fabs(h[a]) / (std::fabs(h[a]) + std::fabs(h[b])));
    const Corner pc = along(v[a], v[c], std::fabs(h[a]) / (std::fabs(h[a]) + std::fabs(h[c])));
    Part apex;
    apex.cut = h[a] > 0.0;
    apex.area = planArea(v[a], pb, pc);
    apex.volume = std::fabs(h[a]) * apex.area / 3.0;
    apex.corners = {v[a], pb, pc};
    Part quad;
    quad.cut = !apex.cut;
    quad.area = std::max(area - apex.area, 0.0);
    // The exact prism: the whole triangle's less the apex triangle's.
    quad.volume = std::fabs(prism(v[a], v[b], v[c]) - prism(v[a], pb, pc));
    quad.corners = {v[b], v[c], pc, pb};
    parts.push_back(apex);
    parts.push_back(quad);
    return parts;
}

void addUp(const std::vector<Part>& parts, double& cutVolume, double& fillVolume, double& cutArea,
           double& fillArea)
{
    for (const Part& p : parts) {
        if (p.cut) {
            cutVolume += p.volume;
            cutArea += p.area;
        } else {
            fillVolume += p.volume;
            fillArea += p.area;
        }
    }
}

// The outline of a part in 3D: triangle corners at the terrain (or at the
// reference with atReference), zero-line points at the reference (with
// zeroAtReference) or at the terrain interpolated along their edge.
std::vector<ZcGePoint3d> outline(const Part& part, bool atReference, bool zeroAtReference)
{
    std::vector<ZcGePoint3d> out;
    for (const Corner& c : part.corners) {
        const bool reference = c.onZeroLine ? zeroAtReference : atReference;
        out.emplace_back(c.x, c.y, reference ? c.reference : c.terrain);
    }
    return out;
}

void readCorners(const ZcGePoint3d tri[3], const double reference[3], Corner v[3])
{
    for (int i = 0; i < 3; ++i) {
        v[i].x = tri[i].x;
        v[i].y = tri[i].y;
        v[i].terrain = tri[i].z;
        v[i].reference = reference[i];
    }
}

} // namespace

double CDtm::calcTriPrism(const double a[3], const double b[3], const double c[3])
{
    const double twice = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
    return (a[2] + b[2] + c[2]) * std::fabs(0.5 * twice) / 3.0;
}

double CDtm::calcQuadPrism(const double p[3], const double q[3], const double r[3],
                           const double s[3], const double t[3])
{
    return calcTriPrism(p, q, r) - calcTriPrism(p, s, t);
}

int CDtm::calcATriVolume(const ZcGePoint3d tri[3], double level, double& cutVolume,
                         double& fillVolume, double& cutArea, double& fillArea,
                         const wchar_t* cutLayer, const wchar_t* fillLayer)
{
    cutVolume = fillVolume = cutArea = fillArea = 0.0;
    const double reference[3] = {level, level, level};
    Corner v[3];
    readCorners(tri, reference, v);
    const std::vector<Part> parts = splitTriangle(v);
    addUp(parts, cutVolume, fillVolume, cutArea, fillArea);
    for (const Part& p : parts) {
        const wchar_t* layer = p.cut ? cutLayer : fillLayer;
        if (!layer)
            continue;
        const std::vector<ZcGePoint3d> face = outline(p, false, true);
        // A face that cannot be made is left out; the quantities stand.
        (void)SiteUtil::createFace(int(face.size()), face.data(), 256, layer, srcDtmAnalysis);
    }
    return 0;
}

double CDtm::calcTriCutNFill(const ZcGePoint3d tri[3], const double reference[3], double& cutVolume,
                             double& fillVolume, double& cutArea, double& fillArea,
                             const wchar_t* cutLayer, const wchar_t* fillLayer,
                             const wchar_t* levelLayer, bool atReference, bool hatch, bool faces,
                             const wchar_t* cutPattern, const wchar_t* fillPattern)
{
    cutVolume = fillVolume = cutArea = fillArea = 0.0;
    Corner v[3];
    readCorners(tri, reference, v);
    const double area = planArea(v[0], v[1], v[2]);
    auto draw = [&](const std::vector<ZcGePoint3d>& shape, const wchar_t* layer,
                    const wchar_t* pattern) {
        if (faces)
            (void)SiteUtil::createFace(int(shape.size()), shape.data(), 256, layer, srcDtmAnalysis);
        if (hatch)
            (void)createHatch(shape.data(), int(shape.size()), layer, 256, pattern, srcDtmAnalysis,
                              nullptr);
    };
    if (v[0].height() == 0.0 && v[1].height() == 0.0 && v[2].height() == 0.0) {
        if (levelLayer) {
            const ZcGePoint3d shape[3] = {tri[0], tri[1], tri[2]};
            draw(std::vector<ZcGePoint3d>(shape, shape + 3), levelLayer, cutPattern);
        }
        return area;
    }
    const std::vector<Part> parts = splitTriangle(v);
    addUp(parts, cutVolume, fillVolume, cutArea, fillArea);
    for (const Part& p : parts) {
        const wchar_t* layer = p.cut ? cutLayer : fillLayer;
        if (layer)
            draw(outline(p, atReference, false), layer, p.cut ? cutPattern : fillPattern);
    }
    return area;
}

int CDtm::calcTriVolume(double level, double& cutVolume, double& fillVolume, double& cutArea,
                        double& fillArea, const wchar_t* cutLayer, const wchar_t* fillLayer,
                        ZcDbCurve* boundary)
{
    CDtm* current = GetQVDtm();
    if (!current || nTri < 1 || !triangles)
        return RTERROR;
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    try {
        const int rc = dtm::walkTriangles(*this, boundary, current, [&](const ZcGePoint3d tri[3]) {
            double cv = 0.0, fv = 0.0, ca = 0.0, fa = 0.0;
            calcATriVolume(tri, level, cv, fv, ca, fa, cutLayer, fillLayer);
            sums[0] += cv;
            sums[1] += fv;
            sums[2] += ca;
            sums[3] += fa;
        });
        if (rc != 0)
            return rc;
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CDtm::calcTriVolume");
        return RTERROR;
    }
    cutVolume = sums[0];
    fillVolume = sums[1];
    cutArea = sums[2];
    fillArea = sums[3];
    return 0;
}

// DtmTriangleDisplay.cpp - the model shown as temporary vectors and as 3D
// faces, and the faces erased again: drawTriangles, TriToFace and
// deleteFaces.
//
// Both display modes draw every used edge: the in-view mode is not kept
// apart.
#include "CDtm.h"
#include "CSiteWork.h"
#include "DtmPrivate.h"
#include "SiteUtil.h"
#include "ZcEd.h"

#include <algorithm>

namespace {

constexpr const wchar_t* kFaceLayer = L"TRIFACE";
constexpr const wchar_t* kFaceType = L"3DFace";

} // namespace

void CDtm::drawTriangles(int colour)
{
    if (nEdges <= 0 || edges == nullptr || edgeUse == nullptr)
        return;
    const int n = getNOfPts();
    // Every used edge, whatever the display mode: drawing an edge outside
    // the view costs nothing on this host.
    for (int e = 0; e < nEdges; ++e) {
        if (edgeUse[e] <= 0)
            continue;
        const int a = edges[e][0] - 1;
        const int b = edges[e][1] - 1;
        if (a < 0 || a >= n || b < 0 || b >= n)
            continue;
        const DtmPoint& p = points[static_cast<std::size_t>(a)];
        const DtmPoint& q = points[static_cast<std::size_t>(b)];
        const ads_point from = {p.x, p.y, 0.0};
        const ads_point to = {q.x, q.y, 0.0};
        zcedGrDraw(from, to, colour, 0);
    }
}

int CDtm::TriToFace()
{
    if (nTri <= 0 || triangles == nullptr)
        return 0;
    if (facesDrawn)
        deleteFaces();

    double zmax = contMax;
    double zmin = contMin;
    if (zmax == zmin && !points.empty()) {
        zmax = zmin = points.front().z;
        for (const DtmPoint& p : points) {
            zmax = std::max(zmax, p.z);
            zmin = std::min(zmin, p.z);
        }
    }
    ZcDbObjectId layer;
    // A layer that cannot be made here is made by the creators, which report their own failure.
    (void)SiteUtil::createLayer(kFaceLayer, 7, layer);

    const int n = getNOfPts();
    {
        ProgressMeterGuard meter;
        meter.start();
        dtm::DisplayPause pause;
        for (int i = 0; i < nTri; ++i) {
            meter.setProgress(i + 1, nTri);
            if (triDeleted != nullptr && triDeleted[i])
                continue;
            ZcGePoint3d corners[3];
            bool inside = true;
            double zsum = 0.0;
            for (int k = 0; k < 3; ++k) {
                const int v = triangles[3 * i + k] - 1;
                if (v < 0 || v >= n) {
                    inside = false;
                    break;
                }
                const DtmPoint& p = points[static_cast<std::size_t>(v)];
                corners[k] = ZcGePoint3d(p.x, p.y, p.z);
                zsum += p.z;
            }
            if (!inside)
                continue;
            // A model whose points all lie at one elevation has no ramp:
            // every face takes the first colour.
            int colour = faceColor;
            if (zmax != zmin)
                colour += static_cast<int>((zmax - zsum / 3.0) * nFaceColors / (zmax - zmin));
            // A face that cannot be made is left out; the others still are.
            (void)SiteUtil::createFace(3, corners, colour, kFaceLayer, srcDtmTin);
        }
    }
    facesDrawn = true;
    return 1;
}

void CDtm::deleteFaces()
{
    {
        dtm::DisplayPause pause;
        const wchar_t* const types[] = {kFaceType};
        SiteUtil::deleteEntBySource(types, 1, srcDtmTin);
    }
    facesDrawn = false;
}

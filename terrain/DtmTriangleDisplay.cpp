// DtmTriangleDisplay.cpp - the model shown as temporary vectors, as 3D faces
// and as edge lines, and the erasers of faces and lines.
//
// The faces and lines are entities of source 201 on their own layers, so
// that a second drawing replaces the first and the erasers find them by
// source alone. The analysis faces of the band and volume work carry source
// 200 and have an eraser of their own here.
#include "CDtm.h"
#include "COpenObject.h"
#include "CSiteWork.h"
#include "DtmPrivate.h"
#include "HostRbChain.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "TerrainMessages.h"
#include "WorkingDb.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"
#include "ZcEd.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const wchar_t* kFaceLayer = L"TRIFACE";
constexpr const wchar_t* kLineLayer = L"TRILINE";
constexpr const wchar_t* kFaceType = L"3DFace";
constexpr const wchar_t* kLineType = L"Line";

// The plan window of the current view, from its lower-left and upper-right
// screen corners; false when the view cannot be read.
bool viewWindow(double& xmin, double& ymin, double& xmax, double& ymax)
{
    double size[3] = {0.0, 0.0, 0.0};
    if (SiteUtil::getPointVar(L"SCREENSIZE", size) != 0)
        return false;
    const ads_point lowerLeftPx = {0.0, size[1], 0.0};
    const ads_point upperRightPx = {size[0], 0.0, 0.0};
    ads_point lowerLeft, upperRight;
    if (SiteUtil::ScreenToWCS(lowerLeftPx, lowerLeft) != 0 ||
        SiteUtil::ScreenToWCS(upperRightPx, upperRight) != 0)
        return false;
    xmin = lowerLeft[0];
    ymin = lowerLeft[1];
    xmax = upperRight[0];
    ymax = upperRight[1];
    return true;
}

} // namespace

// Drawn over the survey segments and break lines they were made from, and
// over a boundary drawn before them, faces would otherwise be what a pick
// takes wherever an edge of theirs runs along one of those. The faces stay
// as they are drawn when the order cannot be changed.
void dtm::facesToBack(const ZcDbObjectIdArray& faces)
{
    ZcDbDatabase* db = qv::db::workingDb();
    if (!db || faces.isEmpty())
        return;
    ZcDbSortentsTable* table = nullptr;
    {
        COpenObjectOf<ZcDbBlockTableRecord> space(db->modelSpaceId(), ZcDb::kForWrite);
        if (!space.isOpen() || space->getSortentsTable(table, ZcDb::kForWrite, true) != Zcad::eOk)
            return;
    }
    COpenObjectOf<ZcDbSortentsTable> order(table);
    (void)order->moveToBottom(faces);
}

// Whether the edge (x1, y1)-(x2, y2) may show in the window: the sides are
// taken left, right, bottom, top; a side the edge crosses into the window
// accepts it at once, one it lies wholly beyond rejects it.
bool dtm::edgeMayShow(double x1, double y1, double x2, double y2, double xmin, double ymin,
                      double xmax, double ymax)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double sides[4][2] = {
        {-dx, x1 - xmin}, {dx, xmax - x1}, {-dy, y1 - ymin}, {dy, ymax - y1}};
    for (const auto& side : sides) {
        const double p = side[0];
        const double q = side[1];
        if (p == 0.0) {
            if (q < 0.0)
                return false;
            continue;
        }
        const double r = q / p;
        if ((p < 0.0 && r > 1.0) || (p > 0.0 && r < 0.0))
            return false;
        if ((p < 0.0 && r > 0.0 && r <= 1.0) || (p > 0.0 && r >= 0.0 && r < 1.0))
            return true;
    }
    return true;
}

int dtm::faceColour(double zmean, double zmin, double zmax, int first, int count)
{
    // A model at one elevation has no ramp: every face takes the first colour.
    double colour = first;
    if (zmax != zmin)
        colour += std::trunc((zmax - zmean) * count / (zmax - zmin));
    // Outside the colour numbers a face would be drawn by layer or not at
    // all: a narrow contour range or a large first colour stays at the ends.
    if (!(colour >= 1.0))
        return 1;
    return colour > 255.0 ? 255 : static_cast<int>(colour);
}

void CDtm::drawTriangles(int colour)
{
    if (nEdges <= 0 || edges == nullptr || edgeUse == nullptr)
        return;
    double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
    const bool inView = drawMode == 1;
    if (inView && !viewWindow(xmin, ymin, xmax, ymax))
        return;
    const int n = getNOfPts();
    for (int e = 0; e < nEdges; ++e) {
        if (edgeUse[e] <= 0)
            continue;
        const int a = edges[e][0] - 1;
        const int b = edges[e][1] - 1;
        if (a < 0 || a >= n || b < 0 || b >= n)
            continue;
        const DtmPoint& p = points[static_cast<std::size_t>(a)];
        const DtmPoint& q = points[static_cast<std::size_t>(b)];
        if (!inView) {
            const ads_point from = {p.x, p.y, 0.0};
            const ads_point to = {q.x, q.y, 0.0};
            zcedGrDraw(from, to, colour, 0);
            continue;
        }
        if (!dtm::edgeMayShow(p.x, p.y, q.x, q.y, xmin, ymin, xmax, ymax))
            continue;
        // The list's own colour: this mode shows edges in view in colour 2.
        const ads_point from = {p.x, p.y, 0.0};
        const ads_point to = {q.x, q.y, 0.0};
        if (const host::RbChain list(zcutBuildList(RTSHORT, 2, RTPOINT, from, RTPOINT, to, 0));
            list)
            zcedGrVecs(list.get(), nullptr);
    }
}

int CDtm::TriToFace()
{
    if (nTri <= 0 || triangles == nullptr)
        return 0;
    // The faces already in the drawing go first, whatever the flag says: a
    // drawing read from a file, or faces brought back by an undo, have them
    // without the model having drawn them.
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
        DisplayPause pause;
        ZcDbObjectIdArray faces;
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
            const int colour = dtm::faceColour(zsum / 3.0, zmin, zmax, faceColor, nFaceColors);
            // A face that cannot be made is left out; the others still are.
            ZcDbObjectId face;
            if (SiteUtil::createFace(3, corners, colour, kFaceLayer, srcDtmTin, nullptr, nullptr,
                                     &face) == 0)
                faces.append(face);
        }
        dtm::facesToBack(faces);
    }
    facesDrawn = true;
    return 1;
}

int CDtm::TriToLine()
{
    if (nTri <= 0 || triangles == nullptr)
        return 0;
    if (nEdges <= 0 || edges == nullptr || edgeUse == nullptr) {
        zcutPrintf(dtm::kMsgNoTin);
        return 0;
    }
    // As the faces: the lines in the drawing, not those the flag knows of.
    deleteTriLines();
    ZcDbObjectId layer;
    // A layer that cannot be made here is made by the creators, which report their own failure.
    (void)SiteUtil::createLayer(kLineLayer, 2, layer);
    {
        DisplayPause pause;
        ProgressMeterGuard meter;
        meter.start();
        for (int e = 0; e < nEdges; ++e) {
            meter.setProgress(e + 1, nEdges);
            ZcGePoint3d p, q;
            if (!edgeLineEnds(e, p, q))
                continue;
            // A line that cannot be made is left out; the others still are.
            (void)SiteUtil::createLine(p, q, kLineLayer, srcDtmTin);
        }
    }
    linesDrawn = true;
    return 1;
}

bool CDtm::edgeLineEnds(int e, ZcGePoint3d& p, ZcGePoint3d& q) const
{
    if (e < 0 || e >= nEdges || !edges || !edgeUse || edgeUse[e] <= 0)
        return false;
    const int n = static_cast<int>(points.size());
    const int a = edges[e][0] - 1;
    const int b = edges[e][1] - 1;
    if (a < 0 || a >= n || b < 0 || b >= n)
        return false;
    const DtmPoint& pa = points[static_cast<std::size_t>(a)];
    const DtmPoint& pb = points[static_cast<std::size_t>(b)];
    p = ZcGePoint3d(pa.x, pa.y, pa.z);
    q = ZcGePoint3d(pb.x, pb.y, pb.z);
    return true;
}

void CDtm::deleteFaces()
{
    {
        DisplayPause pause;
        const wchar_t* const types[] = {kFaceType};
        SiteUtil::deleteEntBySource(types, 1, srcDtmTin);
    }
    facesDrawn = false;
}

void CDtm::deleteTriLines()
{
    {
        DisplayPause pause;
        const wchar_t* const types[] = {kLineType};
        SiteUtil::deleteEntBySource(types, 1, srcDtmTin);
    }
    linesDrawn = false;
}

void CDtm::deleteDtmFaces(ZcDbCurve* boundary)
{
    const wchar_t* const types[] = {kFaceType};
    if (boundary == nullptr) {
        SiteUtil::deleteEntBySource(types, 1, srcDtmAnalysis);
        return;
    }
    ads_name ss = {0, 0};
    const int count = SiteUtil::selectEntBySource(types, 1, srcDtmAnalysis, ss);
    if (count <= 0)
        return;
    HeldSelectionSet held;
    held.adopt(ss);
    DisplayPause pause;
    ProgressMeterGuard meter;
    meter.start();
    try {
        for (int i = count - 1; i >= 0; --i) {
            meter.setProgress(count - i, count);
            ads_name en;
            ZcDbObjectId id;
            if (zcedSSName(ss, i, en) != RTNORM || zcdbGetObjectId(id, en) != Zcad::eOk)
                return;
            ZcDbFace* face = nullptr;
            if (zcdbOpenObject(face, id, ZcDb::kForWrite) != Zcad::eOk)
                return;
            ZcGePoint3d v[3];
            bool read = true;
            for (std::uint16_t k = 0; k < 3; ++k)
                read = read && face->getVertexAt(k, v[k]) == Zcad::eOk;
            int where = 0;
            const double centroid[3] = {(v[0].x + v[1].x + v[2].x) / 3.0,
                                        (v[0].y + v[1].y + v[2].y) / 3.0, 0.0};
            if (read && SiteUtil::isPtInPolyline(boundary, centroid, where, 1e-8) == 0 &&
                where == 1)
                face->erase();
            face->close();
        }
    } catch (...) {
        // Any failure ends the visit quietly; the pause, the set and the
        // status bar are put back by their owners.
    }
}

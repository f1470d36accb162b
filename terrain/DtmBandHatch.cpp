// DtmBandHatch.cpp - the elevation-band map: each triangle cut along the
// class bounds into pieces that are hatched, drawn as 3D faces and summed
// by class, over the whole model or inside a boundary; and its eraser.
//
// A triangle is cut band by band: its outline clipped to the slab between
// two bounds. Every crossing of an edge is computed from the edge's lower
// end to its upper end, so that two triangles sharing the edge put the
// crossing at the same point and the hatches meet without gaps.
#include "CDtm.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "CIntVarSet.h"
#include "CatchReport.h"
#include "DtmPrivate.h"
#include "DisplayPause.h"
#include "HeldSelectionSet.h"
#include "CSiteWork.h"
#include "SiteUtil.h"
#include "TerrainMessages.h"
#include "TriangleWalk.h"
#include "ZcDbEntities.h"
#include "ZcEd.h"

namespace {

// The point of edge (p, q) at elevation level, which lies between their
// elevations; a level equal to the upper end gives that end exactly.
ZcGePoint3d crossing(const ZcGePoint3d& p, const ZcGePoint3d& q, double level)
{
    const ZcGePoint3d& lo = p.z <= q.z ? p : q;
    const ZcGePoint3d& up = p.z <= q.z ? q : p;
    const double k = (level - lo.z) / (up.z - lo.z);
    const double j = (up.z - level) / (up.z - lo.z);
    return ZcGePoint3d(k * up.x + j * lo.x, k * up.y + j * lo.y, level);
}

// Keeps the part of a polygon on one side of a level: above (z >= level)
// when keepAbove, else below (z <= level).
void clipAtLevel(std::vector<ZcGePoint3d>& poly, double level, bool keepAbove)
{
    std::vector<ZcGePoint3d> out;
    out.reserve(poly.size() + 2);
    auto in = [&](const ZcGePoint3d& p) { return keepAbove ? p.z >= level : p.z <= level; };
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ZcGePoint3d& p = poly[i];
        const ZcGePoint3d& q = poly[(i + 1) % n];
        if (in(p))
            out.push_back(p);
        if (in(p) != in(q) && p.z != level && q.z != level)
            out.push_back(crossing(p, q, level));
    }
    // A corner on the level may come twice (once kept, once as crossing).
    std::vector<ZcGePoint3d> clean;
    for (const ZcGePoint3d& p : out)
        if (clean.empty() || clean.back().x != p.x || clean.back().y != p.y)
            clean.push_back(p);
    while (clean.size() > 1 && clean.front().x == clean.back().x &&
           clean.front().y == clean.back().y)
        clean.pop_back();
    poly.swap(clean);
}

// The class of an elevation: 0 at or below b[0], n - 2 above b[n-1], else
// the i with b[i] < e <= b[i+1].
int classOf(double e, const double* b, int n)
{
    if (e <= b[0])
        return 0;
    for (int i = 0; i + 1 < n; ++i)
        if (e <= b[i + 1])
            return i;
    return n - 2;
}

// Memory ran out while a creator made a piece's hatch or face: says so,
// unless that creator has (a hatch's says so, a face's does not).
void tellOutOfMemory(unsigned long long notesBefore)
{
    if (qv::report::outOfMemoryNotes() != notesBefore)
        return;
    qv::report::noteOutOfMemory();
    zcutPrintf(L"\n%s", dtm::kMsgOutOfMemory);
}

// One piece: summed, hatched and drawn as faces (their ids appended to
// made, when given). False when memory ran out making its hatch or a face
// (said once): the pieces after it would only fail, and say it, again.
bool emitPiece(const std::vector<ZcGePoint3d>& piece, int cls, const ZcGePoint3d& normal,
               const wchar_t* layer, const int* colours, double* areas, bool hatch, bool faces,
               double* surfaces, ZcDbObjectIdArray* made)
{
    ZcArray<ZcGePoint3d> loop;
    for (const ZcGePoint3d& p : piece)
        loop.append(p);
    const int n = int(piece.size());
    const double area = CDtm::polygonArea(loop, n);
    if (areas)
        areas[cls] += area;
    if (surfaces)
        surfaces[cls] += CDtm::polygonArea3D(loop, n, normal);
    if (area <= 0.0)
        return true;
    const int colour = colours ? colours[cls] : 256;
    // A hatch or face that cannot be made otherwise is left out; the areas
    // count all the same.
    auto created = [](unsigned long long notesBefore, int rc) {
        if (rc != static_cast<int>(Zcad::eOutOfMemory))
            return true;
        tellOutOfMemory(notesBefore);
        return false;
    };
    if (hatch) {
        loop.append(piece.front());
        const unsigned long long notes = qv::report::outOfMemoryNotes();
        if (!created(notes, CDtm::createSolidHatch(loop, layer, colour, srcDtmTin, nullptr)))
            return false;
    }
    if (faces) {
        const unsigned long long notes = qv::report::outOfMemoryNotes();
        auto face = [&](int count, const ZcGePoint3d* corners) {
            ZcDbObjectId id;
            const int rc = SiteUtil::createFace(count, corners, colour, layer, srcDtmAnalysis,
                                                nullptr, nullptr, &id);
            if (rc == 0 && made)
                made->append(id);
            return rc;
        };
        if (n <= 4)
            return created(notes, face(n, piece.data()));
        if (n == 5) {
            const ZcGePoint3d a[3] = {piece[0], piece[1], piece[2]};
            const ZcGePoint3d b[4] = {piece[2], piece[3], piece[4], piece[0]};
            return created(notes, face(3, a)) && created(notes, face(4, b));
        }
    }
    return true;
}

// The band pieces of one triangle (CDtm::hatchTriangle); false when memory
// ran out making one, the pieces after it left out.
bool bandPieces(const ZcGePoint3d tri[3], const double* bounds, int n, const wchar_t* layer,
                const int* colours, double* areas, bool hatch, bool faces, double* surfaces,
                ZcDbObjectIdArray* made)
{
    ZcGePoint3d normal(0.0, 0.0, 0.0);
    CDtm::unitNormOfTri(tri, normal);
    const double zmin = std::min({tri[0].z, tri[1].z, tri[2].z});
    const double zmax = std::max({tri[0].z, tri[1].z, tri[2].z});
    const std::vector<ZcGePoint3d> whole{tri[0], tri[1], tri[2]};
    const int lowClass = classOf(zmin, bounds, n);
    const int highClass = classOf(zmax, bounds, n);
    if (lowClass == highClass)
        return emitPiece(whole, classOf((tri[0].z + tri[1].z + tri[2].z) / 3.0, bounds, n), normal,
                         layer, colours, areas, hatch, faces, surfaces, made);
    // Class i holds the slab above bound i (none for class 0) up to bound
    // i + 1 (none for the last class).
    for (int i = lowClass; i <= highClass; ++i) {
        std::vector<ZcGePoint3d> piece = whole;
        if (i > 0)
            clipAtLevel(piece, bounds[i], true);
        if (i < n - 2 && piece.size() >= 3)
            clipAtLevel(piece, bounds[i + 1], false);
        if (piece.size() >= 3 &&
            !emitPiece(piece, i, normal, layer, colours, areas, hatch, faces, surfaces, made))
            return false;
    }
    return true;
}

// Ends the walk of a band map once memory ran out: it has been said once,
// and what the map made so far is no map.
struct BandMemoryRanOut {};

} // namespace

int CDtm::hatchTriangle(const ZcGePoint3d tri[3], const double* bounds, int n, const wchar_t* layer,
                        const int* colours, double* areas, bool hatch, bool faces, double* surfaces)
{
    if (!bounds || n < 2)
        return 0;
    // Memory that ran out has been said; the caller asks the note.
    (void)bandPieces(tri, bounds, n, layer, colours, areas, hatch, faces, surfaces, nullptr);
    return 0;
}

int CDtm::hatchTriangles(const double* bounds, int n, const wchar_t* layer, const int* colours,
                         double* totalArea, double* areas, ZcGePoint3d& lowest,
                         ZcGePoint3d& highest, bool hatch, bool faces, ZcDbCurve* boundary,
                         double* totalSurface, double* surfaces)
{
    if (totalArea)
        *totalArea = 0.0;
    if (totalSurface)
        *totalSurface = 0.0;
    CDtm* current = GetQVDtm();
    if (!current || !bounds || n < 2)
        return RTERROR;
    lowest.z = 1e30;
    highest.z = -1e30;

    DisplayPause pause;
    int rc = 0;
    ZcDbObjectIdArray madeFaces;
    try {
        rc = dtm::walkTriangles(*this, boundary, current, [&](const ZcGePoint3d tri[3]) {
            if (!bandPieces(tri, bounds, n, layer, colours, areas, hatch, faces, surfaces,
                            &madeFaces))
                throw BandMemoryRanOut{};
            double plan = 0.0, surface = 0.0;
            triArea3D(tri, plan, surface);
            // Each part of the model reaches here once, so the plan total is
            // the sum of the class areas.
            if (totalArea)
                *totalArea += plan;
            if (totalSurface)
                *totalSurface += surface;
            for (int k = 0; k < 3; ++k) {
                if (tri[k].z < lowest.z)
                    lowest = tri[k];
                if (tri[k].z > highest.z)
                    highest = tri[k];
            }
        });
        if (rc == 0) {
            setHatchDrawOrderToBottom();
            dtm::facesToBack(madeFaces);
            if (faces && boundary) {
                // The boundary stays visible in front of the faces.
                CIntVarSet echo(L"CMDECHO", 0);
                ads_name ent;
                if (zcdbGetZdsName(ent, boundary->objectId()) == Zcad::eOk)
                    zcedCommand(RTSTR, L"DRAWORDER", RTENAME, ent, RTSTR, L"", RTSTR, L"f", RTNONE);
            }
        }
    } catch (const BandMemoryRanOut&) {
        rc = RTERROR;
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CDtm::hatchTriangles");
        rc = RTERROR;
    }
    return rc;
}

void CDtm::deleteTriHatch(ZcDbCurve* boundary)
{
    DisplayPause pause;
    static const wchar_t* const kTypes[] = {L"Hatch"};
    try {
        if (!boundary) {
            SiteUtil::deleteEntBySource(kTypes, 1, srcDtmTin);
        } else {
            ads_name ss;
            const int count = SiteUtil::selectEntBySource(kTypes, 1, srcDtmTin, ss);
            if (count > 0) {
                HeldSelectionSet held;
                held.adopt(ss);
                ProgressMeterGuard meter;
                meter.start();
                for (int i = count - 1; i >= 0; --i) {
                    meter.setProgress(count - i, count);
                    ads_name ent;
                    ZcDbObjectId id;
                    if (zcedSSName(ss, i, ent) != RTNORM || zcdbGetObjectId(id, ent) != Zcad::eOk)
                        break;
                    ZcDbHatch* h = nullptr;
                    if (zcdbOpenObject(h, id, ZcDb::kForWrite) != Zcad::eOk || !h)
                        continue;
                    if (h->numLoops() > 0) {
                        std::int32_t type = 0;
                        ZcGePoint2dArray vertices;
                        ZcGeDoubleArray bulges;
                        if (h->getLoopAt(0, type, vertices, bulges) == Zcad::eOk &&
                            vertices.length() > 0) {
                            double c[3] = {0.0, 0.0, 0.0};
                            for (const ZcGePoint2d& v : vertices) {
                                c[0] += v.x;
                                c[1] += v.y;
                            }
                            c[0] /= vertices.length();
                            c[1] /= vertices.length();
                            int where = -1;
                            if (SiteUtil::isPtInPolyline(boundary, c, where, 1e-8) == 0 &&
                                where == 1)
                                h->erase();
                        }
                    }
                    h->close();
                }
            }
        }
    } catch (...) {
        qv::report::caught(L"CDtm::deleteTriHatch");
    }
}

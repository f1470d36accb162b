// ContourBoundary.cpp - contours confined to an area: trimmed to the inside
// of a boundary (incBnd, and the preset boundary of contour generation) or
// cut out of it (omitBnd).
//
// A contour is cut by walking its crossings with the boundary and its
// vertices in order along the curve and gathering the pieces between two
// crossings that lie on the side that stays. The pieces replace the contour
// only when every one of them could be drawn: a half-done trim would leave
// the old contour lying over its own pieces.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "BoundaryArcs.h"
#include "CDtm.h"
#include "CIntVarSet.h"
#include "COpenObject.h"
#include "CSiteWork.h"
#include "ContourPrivate.h"
#include "HostRbChain.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "Trigo2W.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"
#include "ZcEd.h"

namespace {

// On-boundary tolerances of the tests of one kind of trimming.
struct TrimRule {
    int keep;           // the side that stays: 1 inside, -1 outside
    double noCrossing;  // deciding a contour without crossings (< 0: not done)
    double firstOff;    // the first vertex off the boundary (closed contours)
    double walk;        // the state of a vertex in the walk
    double chordInWalk; // samples of a two-vertex piece met in the walk
    double chordAtEnd;  // samples of the last two-vertex piece
    double longerPiece; // the first vertex off the boundary in a longer piece
};

constexpr TrimRule kKeepInside{1, 1e-4, 1e-4, 1e-4, 1e-5, 1e-4, 1e-4};
constexpr TrimRule kKeepOutside{-1, -1.0, 1e-5, 0.0, 0.0, 0.0, 1e-5};

// One entry of the position list: a crossing (elevation slot kNoValue) or a
// contour vertex.
struct Entry {
    double position;
    double elevation;
    double x;
    double y;
    bool crossing() const { return elevation == kNoValue; }
};

// Where a plan point lies against the boundary: 1 inside, -1 outside, 0 on
// it, 2 when the test fails.
int sideOf(const ZcDbCurve* boundary, double x, double y, double tolerance)
{
    const double pt[3] = {x, y, 0.0};
    int where = 0;
    if (SiteUtil::isPtInPolyline(boundary, pt, where, tolerance) != 0)
        return 2;
    return where;
}

// Makes one open (closed = 0) or closed (1) contour polyline; 0 or the
// maker's failure code.
using PieceMaker = std::function<int(std::vector<TPolyVertex>& vertices, int closed,
                                     const wchar_t* layer, ZcDbObjectId& id)>;

// The trimming of one contour.
class Trimmer {
public:
    Trimmer(PieceMaker maker, const TrimRule& rule) : make(std::move(maker)), r(rule) {}

    int run(ZcDbObjectId boundaryId, ZcDbObjectId contourId);

private:
    bool decide(const std::vector<TPolyVertex>& piece, double chordTolerance) const;
    bool draw(std::vector<TPolyVertex>& piece);

    PieceMaker make;
    const TrimRule& r;
    const ZcDbCurve* contour = nullptr;
    const ZcDbCurve* boundary = nullptr;
    std::wstring layer;
    double level = 0.0;
    std::vector<ZcDbObjectId> drawn;
    int failure = 0;
};

bool Trimmer::decide(const std::vector<TPolyVertex>& piece, double chordTolerance) const
{
    if (piece.size() == 2) {
        // A chord between two crossings may stand for an arc of the contour
        // or run outside between them: look along it.
        const TPolyVertex& a = piece[0];
        const TPolyVertex& b = piece[1];
        const double length = Dist2(a.x, a.y, b.x, b.y);
        const double azm = getAZM(a.x, a.y, b.x, b.y);
        for (int i = 1; i <= 9; ++i) {
            const double d = i * 0.1 * length;
            const double sx = a.x + d * std::sin(azm);
            const double sy = a.y + d * std::cos(azm);
            ZcGePoint3d closest;
            if (contour->getClosestPointTo(ZcGePoint3d(sx, sy, level), closest, false) ==
                    Zcad::eOk &&
                Dist2(sx, sy, closest.x, closest.y) > 0.01)
                return false;
            if (sideOf(boundary, sx, sy, chordTolerance) != r.keep)
                return false;
        }
        return true;
    }
    for (const TPolyVertex& v : piece) {
        const int side = sideOf(boundary, v.x, v.y, r.longerPiece);
        if (side == 0 || side == 2)
            continue;
        return side == r.keep;
    }
    return false;
}

bool Trimmer::draw(std::vector<TPolyVertex>& piece)
{
    // A piece of a contour lies at the contour's level, also at its ends
    // (the crossings) and when it is made of crossings only.
    for (TPolyVertex& v : piece)
        v.z = level;
    ZcDbObjectId id;
    const int rc = make(piece, 0, layer.c_str(), id);
    if (rc != 0) {
        failure = rc;
        return false;
    }
    drawn.push_back(id);
    return true;
}

int Trimmer::run(ZcDbObjectId boundaryId, ZcDbObjectId contourId)
{
    {
        // A contour that cannot be erased (on a locked layer) cannot give
        // way to its pieces: it stays whole and nothing is drawn.
        COpenObject writable(contourId, ZcDb::kForWrite);
        if (writable.error != Zcad::eOk)
            return RTERROR;
    }
    COpenObject contourObj(contourId, ZcDb::kForRead);
    contour = contourObj.as<ZcDbCurve>();
    if (!contour)
        return RTERROR;
    COpenObject boundaryObj(boundaryId, ZcDb::kForRead);
    boundary = boundaryObj.as<ZcDbCurve>();
    if (!boundary)
        return RTERROR;

    ZcGePoint3dArray crossings;
    const int rc =
        SiteUtil::intersectPts2D(contour, boundary, crossings, ZcDb::kOnBothOperands, true);
    if (rc != 0)
        return rc;
    std::vector<TPolyVertex> vertices;
    if (SiteUtil::getPolyVertices(contour, vertices) != 0)
        return RTERROR;
    layer = contourObj.pEnt->layerName();
    level = vertices.empty() ? 0.0 : vertices.front().z;
    dtm::readElevEntry(contour, level);

    // Positions along the contour: a crossing that the contour cannot place
    // would merge two pieces across it, so it leaves the contour as it is.
    std::vector<Entry> list;
    for (int i = 0; i < crossings.length(); ++i) {
        double param = 0.0;
        if (contour->getParamAtPoint(crossings[i], param) != Zcad::eOk)
            return RTERROR;
        list.push_back({param, kNoValue, crossings[i].x, crossings[i].y});
    }
    const bool anyCrossing = !list.empty();
    for (const TPolyVertex& v : vertices) {
        double param = 0.0;
        if (contour->getParamAtPoint(ZcGePoint3d(v.x, v.y, v.z), param) != Zcad::eOk)
            continue;
        list.push_back({param, v.z, v.x, v.y});
    }
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        return a.position < b.position || (a.position == b.position && a.elevation < b.elevation);
    });

    const bool closed = contour->isClosed();
    if (!anyCrossing && r.noCrossing >= 0.0) {
        for (const Entry& e : list) {
            const int side = sideOf(boundary, e.x, e.y, r.noCrossing);
            if (side == 1 || side == -1) {
                if (side == r.keep)
                    return 0;
                contourObj.close();
                boundaryObj.close();
                return SiteUtil::deleteEntity(contourId);
            }
        }
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Entry& e) {
                                      return sideOf(boundary, e.x, e.y, r.noCrossing) == 0;
                                  }),
                   list.end());
    }

    if (closed) {
        for (const Entry& e : list) {
            if (e.crossing())
                continue;
            const int side = sideOf(boundary, e.x, e.y, r.firstOff);
            if (side == 0 || side == 2)
                continue;
            if (side == r.keep && !list.empty()) {
                // The contour starts on the side that stays: the piece round
                // its start runs from the last crossing to the first one.
                auto firstCrossing = std::find_if(list.begin(), list.end(),
                                                  [](const Entry& x) { return x.crossing(); });
                const auto pivot =
                    firstCrossing == list.end() ? list.begin() + 1 : firstCrossing + 1;
                std::rotate(list.begin(), pivot, list.end());
            }
            break;
        }
    }

    // A closed contour that nothing cuts stays a closed line.
    const bool wholeRing = closed && !anyCrossing;
    DisplayPause pause;
    enum { Undecided, Collecting, Skipping } state = Undecided;
    std::vector<TPolyVertex> piece;
    for (const Entry& e : list) {
        if (!e.crossing()) {
            if (state == Undecided) {
                const int side = sideOf(boundary, e.x, e.y, r.walk);
                if (side == r.keep)
                    state = Collecting;
                else if (side == -r.keep)
                    state = Skipping;
            }
            if (state == Collecting)
                piece.emplace_back(e.x, e.y, e.elevation);
            continue;
        }
        piece.emplace_back(e.x, e.y, 0.0);
        if (piece.size() >= 2 && decide(piece, r.chordInWalk) && !draw(piece))
            break;
        piece.assign(1, TPolyVertex(e.x, e.y, 0.0));
        state = Undecided;
    }
    if (failure == 0 && piece.size() >= 2 && decide(piece, r.chordAtEnd)) {
        if (wholeRing) {
            for (TPolyVertex& v : piece)
                v.z = level;
            ZcDbObjectId id;
            const int made = make(piece, 1, layer.c_str(), id);
            if (made != 0)
                failure = made;
            else
                drawn.push_back(id);
        } else {
            draw(piece);
        }
    }
    contourObj.close();
    boundaryObj.close();
    if (failure != 0) {
        for (const ZcDbObjectId& id : drawn)
            // Taking back what was drawn erases what it can; the failure reported is the one that
            // stopped the work.
            (void)SiteUtil::deleteEntity(id);
        return failure;
    }
    return SiteUtil::deleteEntity(contourId);
}

// The contour candidates of the drawing: every polyline and text with
// QUARVELO data, by the selection mode given.
host::RbChain contourFilter()
{
    return host::RbChain(zcutBuildList(-4, L"<OR", RTDXF0, L"POLYLINE", RTDXF0, L"LWPOLYLINE",
                                       RTDXF0, L"TEXT", -4, L"OR>", 1001, QV_APP_NAME, 0));
}

// Calls trim(boundary, entity) for every contour of the set, with the
// progress meter, after one undo mark.
template <class Trim> void trimSelected(const ads_name ss, Trim trim)
{
    // A failed undo mark costs only the undo step; the command goes on.
    (void)SiteUtil::setUndoMark();
    ProgressMeterGuard meter;
    meter.start();
    qv::select::forEachMember(ss, &meter, [&](const ZcDbObjectId& id) {
        if (SiteUtil::getEntSource(id) == srcDtmContour)
            trim(id);
    });
}

} // namespace

int CDtm::trimOutsideBnd(ZcDbObjectId boundary, ZcDbObjectId contour)
{
    Trimmer t([this](std::vector<TPolyVertex>& v, int closed, const wchar_t* layer,
                     ZcDbObjectId& id) { return CreateContPoly(v, closed, layer, id); },
              kKeepInside);
    return t.run(boundary, contour);
}

int CDtm::trimInsideBnd(ZcDbObjectId boundary, ZcDbObjectId contour)
{
    Trimmer t([this](std::vector<TPolyVertex>& v, int closed, const wchar_t* layer,
                     ZcDbObjectId& id) { return CreateContPoly(v, closed, layer, id); },
              kKeepOutside);
    return t.run(boundary, contour);
}

void CDtm::incBnd(ZcDbObjectId boundary)
{
    CIntVarSet echo(L"CMDECHO", 0);
    HeldSelectionSet ss;
    if (ss.select(L"X", nullptr, nullptr, contourFilter().get()) != RTNORM)
        return;
    trimSelected(ss.name(), [&](const ZcDbObjectId& id) { trimOutsideBnd(boundary, id); });
}

void CDtm::omitBnd(ZcDbObjectId boundary)
{
    CIntVarSet echo(L"CMDECHO", 0);
    std::vector<TPolyVertex> vertices;
    if (SiteUtil::getPolyVertices(boundary, vertices) != 0 || vertices.empty())
        return;
    int rc = RTERROR;
    HeldSelectionSet ss;
    {
        // The boundary is brought into view for a selection by polygon.
        ZcDbViewTableRecord view;
        const bool haveView = SiteUtil::GetCurView(view) == 0;
        DisplayPause pause;
        // Selection does not depend on the view: the zoom is only for the eye.
        (void)SiteUtil::ArxZoomObj(boundary);
        host::RbChain polygon;
        resbuf* tail = nullptr;
        // The polygon follows the boundary's arcs: a contour inside a
        // bulged side but outside its chord is inside the boundary too.
        for (const ZcGePoint3d& v :
             qv::geom::flattenArcs(vertices, (SiteUtil::getPolylineFlag(boundary) & 1) != 0,
                                   qv::geom::kBoundarySagitta)) {
            const double pt[3] = {v.x, v.y, 0.0};
            resbuf* node = zcutBuildList(RT3DPOINT, pt, 0);
            if (!node)
                break;
            if (tail)
                tail->rbnext = node;
            else
                polygon.reset(node);
            tail = node;
        }
        if (polygon)
            rc = ss.select(L"CP", polygon.get(), nullptr, contourFilter().get());
        if (haveView)
            zcedSetCurrentView(&view, nullptr);
    }
    if (rc != RTNORM)
        return;
    trimSelected(ss.name(), [&](const ZcDbObjectId& id) { trimInsideBnd(boundary, id); });
}

// ContourObjects.cpp - contour lines and labels as drawing objects: the
// contour polyline with its tag, the switch between 2D and 3D contours,
// joining and deleting contours, labels along a contour, the level table
// and the contouring of a single triangle.
//
// A contour polyline carries its level in its tag ("ELEV=") also when it is
// drawn at elevation 0, so that a 2D drawing can be made 3D again and a
// label can still name the level.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <new>
#include <vector>

#include "CDtm.h"
#include "CatchReport.h"
#include "CIntVarSet.h"
#include "COpenObject.h"
#include "CSiteWork.h"
#include "ContourPrivate.h"
#include "HostCrt.h"
#include "HostFormat.h"
#include "HostRbChain.h"
#include "HostText.h"
#include "HeldSelectionSet.h"
#include "QVTypes.h"
#include "SiteUtil.h"
#include "SourceTag.h"
#include "Trigo2W.h"
#include "ZcDbEntities.h"
#include "ZcEd.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The level of a contour curve: its tag's ELEV entry, else the elevation of
// its start point. False when neither can be read.
bool curveLevel(const ZcDbCurve* curve, double& level)
{
    if (dtm::readElevEntry(curve, level))
        return true;
    ZcGePoint3d start;
    if (curve->getStartPoint(start) != Zcad::eOk)
        return false;
    level = start.z;
    return true;
}

// Every lightweight polyline of the drawing that carries QUARVELO data, as a
// selection set; false when there is none.
bool selectTaggedPolylines(HeldSelectionSet& ss)
{
    const host::RbChain filter(zcutBuildList(RTDXF0, L"LWPOLYLINE", 1001, QV_APP_NAME, 0));
    return ss.select(L"X", nullptr, nullptr, filter.get()) == RTNORM;
}

// Where a triangle side (a to b) meets a level: lower bound excluded, upper
// bound included; false when the side is level or does not reach it.
bool sideCrossing(const double a[3], const double b[3], double level, double& x, double& y)
{
    if (a[2] == b[2])
        return false;
    const double* lo = a[2] < b[2] ? a : b;
    const double* hi = lo == a ? b : a;
    if (!(lo[2] < level && level <= hi[2]))
        return false;
    const double f = (level - lo[2]) / (hi[2] - lo[2]);
    x = lo[0] + f * (hi[0] - lo[0]);
    y = lo[1] + f * (hi[1] - lo[1]);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared rules.

long long dtm::contourLevelCount(double min, double max, double interval)
{
    if (!(interval > 0.0) || !std::isfinite(interval) || !std::isfinite(min) || !std::isfinite(max))
        return 0;
    if (max < min)
        return 0;
    // The sum min + k * interval carries rounding of the order of the
    // range's magnitude; a level that exceeds max by no more than that
    // belongs to the range.
    const double span = (max - min) / interval;
    if (span > 2147483000.0)
        return -1;
    long long n = static_cast<long long>(std::floor(span)) + 1;
    const double slack = 1e-9 * std::max({1.0, std::fabs(min), std::fabs(max), interval});
    while (contourLevel(min, interval, n) <= max + slack)
        ++n;
    while (n > 0 && contourLevel(min, interval, n - 1) > max + slack)
        --n;
    return n;
}

int dtm::indexRatio(double indexInterval, double interval)
{
    const double r = indexInterval / interval + 1e-7;
    if (!(r >= 1.0))
        return 1;
    if (r > 2147483647.0)
        return 2147483647;
    return static_cast<int>(r);
}

std::wstring dtm::levelLabel(double level)
{
    std::wstring text = SiteUtil::nFormat(level, 3);
    const std::size_t dot = text.find(L'.');
    if (dot != std::wstring::npos) {
        while (!text.empty() && text.back() == L'0')
            text.pop_back();
        if (!text.empty() && text.back() == L'.')
            text.pop_back();
    }
    if (text == L"-0")
        text = L"0";
    return text;
}

bool dtm::readElevEntry(const ZcDbObject* obj, double& level)
{
    bool found = false;
    qv::tag::visitTagStrings(obj, nullptr, [&](std::string_view stored) {
        // The key is ASCII: the entries before it (SOURCE=...) are passed
        // over where they are kept, and only the ELEV entry is converted.
        if (!qv::text::startsWithNoCase(stored, "ELEV"))
            return true;
        const std::wstring s = hostUtf8ToWideLossy(stored);
        level = s.size() >= 5 ? _wtof(s.c_str() + 5) : 0.0;
        found = true;
        return false;
    });
    return found;
}

bool dtm::readElevEntry(const ZcDbObjectId& id, double& level)
{
    COpenObject obj(id, ZcDb::kForRead);
    return obj.isOpen() && readElevEntry(obj.pObj, level);
}

resbuf* dtm::contourXData(double level)
{
    return qv::tag::buildTag(QV_APP_NAME, srcDtmContour, nullptr, nullptr,
                             {hostFormat(L"ELEV=%0.3f", level)})
        .release();
}

// ---------------------------------------------------------------------------
// The contour polyline.

int CDtm::CreateContPoly(std::vector<TPolyVertex>& vertices, int closed, const wchar_t* layer,
                         ZcDbObjectId& newId)
{
    if (vertices.size() < 2)
        return RTERROR;
    auto* pl = new (std::nothrow) ZcDbPolyline(static_cast<unsigned>(vertices.size()));
    if (!pl)
        return Zcad::eOutOfMemory;
    try {
        if (layer && pl->setLayer(layer, true) == Zcad::eKeyNotFound) {
            ZcDbObjectId layerId;
            // A layer that cannot be made leaves the contour on the layer it has.
            (void)SiteUtil::createLayer(layer, 7, layerId);
            pl->setLayer(layer, true);
        }
        pl->setClosed((closed & 1) != 0);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const auto at = static_cast<unsigned>(i);
            pl->addVertexAt(at, ZcGePoint2d(vertices[i].x, vertices[i].y), 0.0, -1.0, -1.0);
            pl->setBulgeAt(at, vertices[i].bulge);
        }
        pl->setElevation(cont3D ? vertices[0].z : 0.0);
        const host::RbChain xd(dtm::contourXData(vertices[0].z));
        if (!xd) {
            delete pl;
            return Zcad::eOutOfMemory;
        }
        if (pl->setXData(xd.get()) != Zcad::eOk || SiteUtil::appendEntity(newId, pl, true) != 0) {
            delete pl;
            return RTERROR;
        }
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CDtm::CreateContPoly");
        delete pl;
        return Zcad::eOutOfMemory;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// 2D and 3D contours.

void CDtm::setCont3D(bool on)
{
    if (on == cont3D)
        return;
    cont3D = on;
    if (on)
        Cont3D();
    else
        Cont2D();
}

namespace {

// Puts every contour polyline of the drawing at the elevation that level()
// gives for it, with the progress meter.
template <class LevelOf> void setContourElevations(LevelOf level)
{
    HeldSelectionSet ss;
    if (!selectTaggedPolylines(ss))
        return;
    ProgressMeterGuard meter;
    meter.start();
    qv::select::forEachMember(ss.name(), &meter, [&](const ZcDbObjectId& id) {
        // A contour that cannot be opened for write (a locked layer) keeps its elevation.
        if (SiteUtil::getEntSource(id) == srcDtmContour)
            (void)SiteUtil::setEntZ(id, level(id));
    });
}

} // namespace

void CDtm::Cont2D()
{
    setContourElevations([](const ZcDbObjectId&) { return 0.0; });
}

void CDtm::Cont3D()
{
    setContourElevations([this](const ZcDbObjectId& id) { return getContEle(id); });
}

double CDtm::getContEle(ZcDbObjectId id)
{
    double level = 0.0;
    if (!dtm::readElevEntry(id, level))
        level = 0.0;
    return level;
}

// ---------------------------------------------------------------------------
// Joining and deleting.

void CDtm::ContLinesToPoly()
{
    CIntVarSet echo(L"CMDECHO", 0);
    HeldSelectionSet all;
    if (!selectTaggedPolylines(all))
        return;
    // Only contours are joined: other tagged polylines (segments turned
    // into polylines, slope boundaries) must keep their shape.
    ads_name contours = {0, 0};
    HeldSelectionSet joined;
    qv::select::forEachMember(all.name(), nullptr, [&](const ZcDbObjectId& id) {
        ads_name ent;
        // The first member makes the set, which is held from then on.
        if (SiteUtil::getEntSource(id) == srcDtmContour && zcdbGetZdsName(ent, id) == Zcad::eOk &&
            zcedSSAdd(ent, joined.valid() ? contours : nullptr, contours) == RTNORM &&
            !joined.valid())
            joined.adopt(contours);
    });
    all.release();
    if (!joined.valid())
        return;
    zcedCommand(RTSTR, L"_pedit", RTSTR, L"M", RTPICKS, contours, RTSTR, L"", RTSTR, L"J", RTSTR,
                L"", RTSTR, L"", RTNONE);
}

void CDtm::DeleteAllContObj()
{
    static const wchar_t* const types[] = {L"POLYLINE", L"LWPOLYLINE", L"TEXT"};
    SiteUtil::deleteEntBySource(types, 3, srcDtmContour, true, nullptr);
    labelSpacing = 0.0;
    labelHeight = 0.0;
}

// ---------------------------------------------------------------------------
// Labels.

int CDtm::labelContPoly(ZcDbCurve* curve, const wchar_t* layer, double spacing, int decimals,
                        double height)
{
    if (!curve)
        return 0;
    std::vector<TPolyVertex> v;
    if (SiteUtil::getPolyVertices(curve, v) != 0 || v.size() < 2)
        return 0;
    double level = v[0].z;
    curveLevel(curve, level);
    const double textLength =
        static_cast<double>(SiteUtil::nFormat(level, decimals).size()) * height;
    int used = 0;
    double lastX = 0.0, lastY = 0.0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (Dist2(v[i - 1].x, v[i - 1].y, v[i].x, v[i].y) < textLength)
            continue;
        double mid[3] = {(v[i - 1].x + v[i].x) / 2.0, (v[i - 1].y + v[i].y) / 2.0, 0.0};
        if (used > 0 && Dist2(mid[0], mid[1], lastX, lastY) < spacing)
            continue;
        labelContPoly(curve, layer, mid, decimals, height);
        lastX = mid[0];
        lastY = mid[1];
        ++used;
    }
    return used;
}

void CDtm::labelContPoly(ZcDbCurve* curve, const wchar_t* layer, double point[3], int decimals,
                         double height)
{
    if (!curve || !point)
        return;
    double z = 0.0;
    if (!curveLevel(curve, z))
        return;
    double rotation = 0.0, probe = 0.0;
    if (SiteUtil::getCurveDirection(curve, point, rotation, probe) != 0)
        return;
    bool turn = false;
    const double e1 = getElev(point[0] + height * std::cos(probe),
                              point[1] + height * std::sin(probe), nullptr, 0);
    if (e1 != kNoValue) {
        turn = e1 > z;
    } else {
        const double e2 = getElev(point[0] + height * std::cos(probe + kPi),
                                  point[1] + height * std::sin(probe + kPi), nullptr, 0);
        if (e2 == kNoValue) {
            zcutPrintf(dtm::kMsgNoElevationHere);
            return;
        }
        turn = e2 < z;
    }
    if (turn) {
        rotation += kPi;
        if (rotation >= 2.0 * kPi)
            rotation -= 2.0 * kPi;
    }
    const std::wstring text = SiteUtil::nFormat(z, decimals);
    // A label that cannot be placed is left out; the contour stays.
    (void)SiteUtil::createGenText(point, text.c_str(), height, rotation, 1, 2, layer, nullptr, 256,
                                  srcDtmContour);
}

// ---------------------------------------------------------------------------
// The level table.

bool CDtm::AllocContLevels(int count)
{
    FreeContLevels();
    if (count < 0)
        return false;
    contLevels = dtm::allocArray<double>(count);
    if (!contLevels)
        return false;
    // The table is never written past its size, whatever the range holds.
    long long n = dtm::contourLevelCount(contMin, contMax, contInterval);
    if (n < 0 || n > count)
        n = count;
    for (long long k = 0; k < n; ++k)
        contLevels[k] = dtm::contourLevel(contMin, contInterval, k);
    nLevels = static_cast<int>(n);
    return true;
}

void CDtm::FreeContLevels()
{
    dtm::freeArray(contLevels);
    nLevels = 0;
}

// ---------------------------------------------------------------------------
// One triangle.

namespace {

// Contours the triangle at the given levels; layerOf(k) names the layer of
// level k. Stops at the first polyline that cannot be made.
template <class LayerOf, class Make>
void contourTriangle(const double* p[3], const double* levels, int count, LayerOf layerOf,
                     Make make)
{
    int total = 0;
    for (int k = 0; k < count; ++k)
        for (int s = 0; s < 3; ++s) {
            double x, y;
            if (sideCrossing(p[s], p[(s + 1) % 3], levels[k], x, y))
                ++total;
        }
    if (total <= 1)
        return;
    for (int k = 0; k < count; ++k) {
        double cx[3], cy[3];
        bool crossed[3];
        for (int s = 0; s < 3; ++s)
            crossed[s] = sideCrossing(p[s], p[(s + 1) % 3], levels[k], cx[s], cy[s]);
        int a = -1, b = -1;
        if (crossed[0] && crossed[1]) {
            a = 0;
            b = 1;
        } else if (crossed[1] && crossed[2]) {
            a = 1;
            b = 2;
        } else if (crossed[2] && crossed[0]) {
            a = 2;
            b = 0;
        } else {
            continue;
        }
        std::vector<TPolyVertex> seg(2);
        seg[0] = {cx[a], cy[a], levels[k], 0.0};
        seg[1] = {cx[b], cy[b], levels[k], 0.0};
        if (make(seg, layerOf(k)) != 0)
            return;
    }
}

} // namespace

void CDtm::ContTriangle(double p1[3], double p2[3], double p3[3])
{
    if (!p1 || !p2 || !p3 || !contLevels || nLevels <= 0)
        return;
    const double* p[3] = {p1, p2, p3};
    const int ratio = dtm::indexRatio(indexInterval, contInterval);
    contourTriangle(
        p, contLevels, nLevels,
        [&](int k) { return (k % ratio == 0 ? indexLayer : mainLayer).GetString(); },
        [&](std::vector<TPolyVertex>& seg, const wchar_t* layer) {
            ZcDbObjectId id;
            return CreateContPoly(seg, 0, layer, id);
        });
}

void CDtm::ContTriangle(double p1[3], double p2[3], double p3[3], double level,
                        const wchar_t* layer)
{
    if (!p1 || !p2 || !p3)
        return;
    const double* p[3] = {p1, p2, p3};
    contourTriangle(
        p, &level, 1, [&](int) { return layer; },
        [&](std::vector<TPolyVertex>& seg, const wchar_t* l) {
            ZcDbObjectId id;
            CreateContPoly(seg, 0, l, id);
            return 0;
        });
}

void CDtm::ContTriangle(int vertices[3])
{
    if (!vertices)
        return;
    double q[3][3];
    for (int i = 0; i < 3; ++i) {
        const int v = vertices[i];
        if (v < 0 || v >= getNOfPts())
            return;
        const DtmPoint& pt = points[static_cast<std::size_t>(v)];
        q[i][0] = pt.x;
        q[i][1] = pt.y;
        q[i][2] = pt.z;
    }
    ContTriangle(q[0], q[1], q[2]);
}

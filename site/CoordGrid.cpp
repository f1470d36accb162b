// CoordGrid.cpp - a coordinate grid on a plan: two families of parallel
// lines at chosen spacings clipped to a boundary, and labels that write the
// coordinate of each grid line where a label line drawn by the user crosses
// it.
//
// Grid lines and labels carry the entity source 2; the labels find the
// grid lines by it.
#include "CSiteWork.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "COpenObject.h"
#include "CatchReport.h"
#include "HostRbChain.h"
#include "HeldSelectionSet.h"
#include "SitePrivate.h"
#include "SiteUtil.h"
#include "ZcDbEntities.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Two grid lines closer than this are one line (drawing units).
constexpr double kSameLine = 1e-6;

// An angle brought into [0, 2 pi).
double fullCircle(double a)
{
    a = std::fmod(a, kTwoPi);
    if (a < 0.0)
        a += kTwoPi;
    return a >= kTwoPi ? 0.0 : a;
}

// The layer the grid goes on: the named one, else the current layer.
std::wstring layerOrCurrent(const wchar_t* layer)
{
    if (layer != nullptr && layer[0] != L'\0')
        return layer;
    std::wstring name;
    if (wchar_t* current = SiteUtil::getCLayer()) {
        name = current;
        zcutDelBuffer(current);
    }
    return name;
}

double planDistance(const ZcGePoint3d& a, const ZcGePoint3d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// One family of grid lines parallel to from -> to at the spacing: the line
// through the two points, then its shifts to the left of the direction as
// long as they can be drawn, then the shifts to the right.
class Family {
public:
    Family(const double from[3], const double to[3], double spacing)
        : mFrom(from[0], from[1], 0.0), mTo(to[0], to[1], 0.0)
    {
        const double theta = std::atan2(to[1] - from[1], to[0] - from[0]);
        const double normal = theta + kPi / 2.0;
        mShift = ZcGeVector3d(spacing * std::cos(normal), spacing * std::sin(normal), 0.0);
    }

    // Whether a shift moves the line to another one: by more than the
    // micrometre within which two grid lines are the same line. A spacing
    // of 0, or one lost in the rounding of large coordinates, would draw
    // the same line for ever.
    bool moves() const
    {
        const ZcGePoint3d a = mFrom + mShift, b = mTo + mShift;
        return planDistance(a, mFrom) > kSameLine && planDistance(b, mTo) > kSameLine;
    }

    // Draws the line at k shifts with draw(a, b); false when it could not be.
    template <class Draw> bool at(int k, Draw& draw)
    {
        mLastA = mFrom + mShift * double(k);
        mLastB = mTo + mShift * double(k);
        return draw(mLastA, mLastB);
    }
    // The first line and the shifts to the left; lastA and lastB then hold
    // the last position tried.
    template <class Draw> void forward(Draw& draw)
    {
        if (at(0, draw))
            for (int k = 1; at(k, draw); ++k) {
            }
    }
    template <class Draw> void backward(Draw& draw)
    {
        for (int k = -1; at(k, draw); --k) {
        }
    }
    ZcGePoint3d lastA() const { return mLastA; }
    ZcGePoint3d lastB() const { return mLastB; }

private:
    ZcGePoint3d mFrom, mTo, mLastA, mLastB;
    ZcGeVector3d mShift;
};

} // namespace

int CSiteWork::DrawLineInBnd(ZcDbCurve* boundary, ZcGePoint3d a, ZcGePoint3d b,
                             const wchar_t* layer, CadSrc source)
{
    try {
        if (boundary == nullptr)
            return RTERROR;
        auto line = std::make_unique<ZcDbLine>(a, b);
        ZcGePoint3dArray crossings;
        const int rc =
            SiteUtil::intersectPts2D(line.get(), boundary, crossings, ZcDb::kExtendThis, false);
        if (rc != 0)
            return rc;
        if (crossings.length() < 2)
            return RTERROR;
        // Ordered along the line. (The distance from a far corner of the
        // plane does not order the points of a line running across that
        // corner's diagonal, and then pieces outside a concave boundary were
        // drawn and inside ones lost.)
        const ZcGeVector3d dir(b.x - a.x, b.y - a.y, 0.0);
        std::vector<ZcGePoint3d> pts(crossings.begin(), crossings.end());
        std::stable_sort(pts.begin(), pts.end(), [&](const ZcGePoint3d& p, const ZcGePoint3d& q) {
            const double tp = (p.x - a.x) * dir.x + (p.y - a.y) * dir.y;
            const double tq = (q.x - a.x) * dir.x + (q.y - a.y) * dir.y;
            return tp < tq || (tp == tq && p.z < q.z);
        });
        const std::wstring layerName = layerOrCurrent(layer);
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const ZcGePoint3d m((pts[i].x + pts[i + 1].x) / 2.0, (pts[i].y + pts[i + 1].y) / 2.0,
                                0.0);
            // Asked of the boundary's world geometry, which a circle's
            // stored centre is not when the circle is seen from below.
            int side = -1;
            if (SiteUtil::isPtInPolyline(boundary, m, side, 1e-4) != 0 || side < 0)
                continue;
            const ZcGePoint3d s(pts[i].x, pts[i].y, 0.0), e(pts[i + 1].x, pts[i + 1].y, 0.0);
            // A piece too short to be a line is no loss to the grid.
            (void)SiteUtil::createLine(s, e, layerName.empty() ? nullptr : layerName.c_str(),
                                       source);
        }
        return 0;
    } catch (...) {
        qv::report::caught(L"CSiteWork::DrawLineInBnd");
        return RTERROR;
    }
}

bool CSiteWork::DrawGridLines(const double p1[3], const double p2[3], double spacing1,
                              const double q1[3], const double q2[3], double spacing2,
                              ZcDbObjectId boundary, const wchar_t* layer)
{
    try {
        Family first(p1, p2, spacing1), second(q1, q2, spacing2);
        if (!first.moves() || !second.moves())
            return false;

        const ZcGeVector3d D(q2[0] - q1[0], q2[1] - q1[1], 0.0);
        const ZcGePoint3d p1Far(p1[0] + D.x, p1[1] + D.y, 0.0),
            p2Far(p2[0] + D.x, p2[1] + D.y, 0.0);
        const ZcGePoint3d p2Near(p2[0], p2[1], 0.0);
        std::unique_ptr<ZcDbPolyline> frame;
        COpenObject opened(boundary, ZcDb::kForRead);
        ZcDbCurve* bnd = nullptr;
        if (boundary.isNull()) {
            frame = std::make_unique<ZcDbPolyline>(4u);
            const ZcGePoint2d corners[4] = {
                {p1[0], p1[1]}, {p2[0], p2[1]}, {p2Far.x, p2Far.y}, {p1Far.x, p1Far.y}};
            for (unsigned int i = 0; i < 4; ++i)
                (void)frame->addVertexAt(i, corners[i]);
            (void)frame->setClosed(true);
            bnd = frame.get();
        } else {
            bnd = opened.as<ZcDbCurve>();
            if (bnd == nullptr)
                return false;
        }

        const std::wstring layerName = layerOrCurrent(layer);
        // A spacing that divides the frame's side exactly puts a grid line on
        // the far side, which is then drawn once more as the side: a line
        // already drawn is not drawn again, and a step of the grid stops
        // there as at the boundary's edge.
        std::vector<std::pair<ZcGePoint3d, ZcGePoint3d>> drawn;
        auto sameLine = [](const std::pair<ZcGePoint3d, ZcGePoint3d>& l, const ZcGePoint3d& a,
                           const ZcGePoint3d& b) {
            const double dx = l.second.x - l.first.x, dy = l.second.y - l.first.y;
            const double len = std::hypot(dx, dy);
            if (!(len > 0.0))
                return false;
            auto off = [&](const ZcGePoint3d& p) {
                return std::fabs((p.x - l.first.x) * dy - (p.y - l.first.y) * dx) / len;
            };
            return off(a) <= kSameLine && off(b) <= kSameLine;
        };
        auto draw = [&](const ZcGePoint3d& a, const ZcGePoint3d& b) {
            for (const auto& l : drawn)
                if (sameLine(l, a, b))
                    return false;
            if (DrawLineInBnd(bnd, a, b, layerName.c_str(), srcGrid) != 0)
                return false;
            drawn.emplace_back(a, b);
            return true;
        };

        first.forward(draw);
        if (frame && planDistance(first.lastA(), p1Far) > 0.1 &&
            planDistance(first.lastB(), p2Far) > 0.1)
            (void)draw(p1Far, p2Far);
        first.backward(draw);

        second.forward(draw);
        if (frame && planDistance(second.lastA(), p2Near) > 0.1 &&
            planDistance(second.lastB(), p2Far) > 0.1)
            (void)draw(p2Near, p2Far);
        second.backward(draw);
        return true;
    } catch (...) {
        qv::report::caught(L"CSiteWork::DrawGridLines");
        return false;
    }
}

bool CSiteWork::GridLabel(const double p1[3], const double p2[3], int decimals, double height,
                          int hMode, int vMode, int coordinate, const wchar_t* layer, double dx,
                          double dy)
{
    try {
        const host::RbChain filter(zcutBuildList(RTDXF0, L"LINE", 1001, QV_APP_NAME, 0));
        HeldSelectionSet ss;
        if (!filter || ss.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
            return false;
        const long count = ss.length();
        if (count <= 0)
            return false;

        const ZcGePoint3d from(p1[0], p1[1], 0.0), to(p2[0], p2[1], 0.0);
        ZcDbLine probe(from, to);
        const double g = fullCircle(std::atan2(to.y - from.y, to.x - from.x));
        const double reference = fullCircle(g - kPi / 2.0);
        const std::wstring layerName = layerOrCurrent(layer);
        for (long i = 0; i < count; ++i) {
            ads_name ent;
            if (!ss.entity(i, ent) || SiteUtil::getEntSource(ent) != srcGrid)
                continue;
            COpenObject grid(ent);
            const ZcDbLine* line = grid.as<ZcDbLine>();
            if (line == nullptr)
                continue;
            ZcGePoint3dArray crossing;
            if (SiteUtil::intersectPts2D(&probe, line, crossing, ZcDb::kOnBothOperands, false) !=
                    0 ||
                crossing.length() != 1)
                continue;
            const ZcGePoint3d P = crossing[0];
            const double value = coordinate == 0 ? P.x : coordinate == 1 ? P.y : P.z;
            const std::wstring text = SiteUtil::nFormat(value, decimals);

            // Along the grid line, turned where it would read against the
            // label line's left-hand normal.
            const ZcGePoint3d s = line->startPoint(), e = line->endPoint();
            double t = fullCircle(std::atan2(e.y - s.y, e.x - s.x));
            double apart = std::fabs(t - reference);
            apart = std::min(apart, kTwoPi - apart);
            if (apart > kPi / 2.0)
                t = fullCircle(t + kPi);
            const double ox = hMode == 2 ? -dx : dx, oy = vMode == 3 ? -dy : dy;
            const double at[3] = {P.x + ox * std::cos(t) - oy * std::sin(t),
                                  P.y + ox * std::sin(t) + oy * std::cos(t), P.z};
            grid.close();
            // A label the host refuses leaves the others to be written.
            (void)SiteUtil::createGenText(at, text.c_str(), height, t, hMode, vMode,
                                          layerName.empty() ? nullptr : layerName.c_str(), nullptr,
                                          256, srcGrid);
        }
        return true;
    } catch (...) {
        qv::report::caught(L"CSiteWork::GridLabel");
        return false;
    }
}

// Rectangles.cpp - outlines of buildings and similar features completed
// from the sides that were surveyed: a parallelogram from two adjacent or
// two opposite sides, one with the corner between the sides cut off, an
// L-shaped one with that corner notched out, and a rectangle from one side
// and a width.
//
// The missing corners become survey points where the given sides are
// surveyed, and a new side between two survey points is a segment, so the
// completed outline takes part in the terrain model like the surveyed one.
// Every refusal comes before anything is made; once corners and sides are
// being made, the result is the status of the last side.
#include "CSiteWork.h"

#include <cmath>
#include <string>
#include <utility>

#include "CatchReport.h"
#include "SitePrivate.h"
#include "SiteUtil.h"
#include "TrigoAngle.h"
#include "TrigoLine.h"
#include "TrigoOrient.h"

namespace {

// A corner of the outline: its position, and the survey point on it.
struct Corner {
    double p[3] = {0.0, 0.0, 0.0};
    bool survey = false;
    SurvPoint pt;
};

double plan(const Corner& a, const Corner& b)
{
    return Dist2(a.p[0], a.p[1], b.p[0], b.p[1]);
}

int ccw(const Corner& a, const Corner& b, const Corner& c)
{
    return CCW(a.p[0], a.p[1], b.p[0], b.p[1], c.p[0], c.p[1]);
}

// The point at azimuth az and plan distance d from c, at elevation z.
Corner along(const Corner& c, double az, double d, double z)
{
    Corner out;
    out.p[0] = c.p[0] + d * std::sin(az);
    out.p[1] = c.p[1] + d * std::cos(az);
    out.p[2] = z;
    return out;
}

// The layer of an entity; empty when it cannot be read.
std::wstring layerOf(const ZcDbObjectId& id)
{
    std::wstring name;
    if (wchar_t* layer = SiteUtil::getEntLayer(id)) {
        name = layer;
        zcutDelBuffer(layer);
    }
    return name;
}

class Outline {
public:
    Outline(CSiteWork& site, std::wstring layer) : mSite(site), mLayer(std::move(layer)) {}

    // The ends of a LINE; an end on a survey point takes its elevation.
    bool readEnds(const ZcDbObjectId& line, Corner& start, Corner& end)
    {
        if (SiteUtil::getLinePts(line, start.p, end.p) != 0)
            return false;
        onSurvey(start);
        onSurvey(end);
        return true;
    }
    void onSurvey(Corner& c)
    {
        c.survey = mSite.pickPoint(c.p, c.pt) == 0;
        if (c.survey)
            c.p[2] = c.pt.z;
    }

    // The number that follows the last listed point's. False when the list
    // is not empty and its last point cannot be read, unless countInstead,
    // which then (and for an empty list) gives the count of points.
    bool numberAfterLast(bool countInstead, std::wstring& number)
    {
        wchar_t next[16] = {};
        SurvPoint last;
        const bool empty = mSite.pointHandles.empty();
        if (!empty && mSite.getPointData(mSite.pointHandles.back(), last) == 0) {
            mSite.NextEigen(last.pointNo, next);
        } else if (countInstead) {
            number = std::to_wstring(mSite.pointHandles.size());
            return true;
        } else if (empty) {
            mSite.NextEigen(L"", next);
        } else {
            return false;
        }
        number = next;
        return true;
    }

    // Makes c a listed survey point. 0, or the status of the creation.
    int makePoint(Corner& c, const wchar_t* code, const std::wstring& number,
                  const std::wstring& layer)
    {
        ZcDbObjectId id;
        int attrib = 0;
        wchar_t handle[17] = {};
        const int rc = mSite.createQVPoint(c.p[0], c.p[1], c.p[2], layer.c_str(), id, attrib, code,
                                           number.c_str(), handle, nullptr);
        if (rc != 0)
            return rc;
        c.pt.set(c.p[0], c.p[1], c.p[2], number.c_str(), code, attrib, handle);
        mSite.enlistPt(c.pt);
        c.survey = true;
        return 0;
    }
    int makePoint(Corner& c, const wchar_t* code, const std::wstring& number)
    {
        return makePoint(c, code, number, mLayer);
    }

    // A side: a segment between two survey points, else a plain LINE.
    int side(Corner& a, Corner& b)
    {
        const wchar_t* layer = mLayer.empty() ? nullptr : mLayer.c_str();
        if (a.survey && b.survey)
            return mSite.addSegment(a.pt, b.pt, layer, false, false);
        return SiteUtil::createLine(a.p, b.p, layer, srcPlain);
    }

private:
    CSiteWork& mSite;
    std::wstring mLayer;
};

// What the cut and notched outlines share: the two lines' ends arranged
// about the point X where their carrying lines meet, A1 and B1 the ends
// nearer X, and the direction and length of X -> B2.
struct Corners {
    Corner a1, a2, b1, b2, x;
    double az = 0.0, d = 0.0;
    std::wstring code; // of the last given end that is a survey point
};

bool arrangeAboutMeeting(Corners& c)
{
    const Corner* given[4] = {&c.a1, &c.a2, &c.b1, &c.b2};
    for (const Corner* end : given)
        if (end->survey)
            c.code = end->pt.code;
    if (Is2LineCross(c.a1.p[0], c.a1.p[1], c.a2.p[0], c.a2.p[1], c.b1.p[0], c.b1.p[1], c.b2.p[0],
                     c.b2.p[1]) != 0)
        return false;
    if (LineCross(c.a1.p[0], c.a1.p[1], c.a2.p[0], c.a2.p[1], c.b1.p[0], c.b1.p[1], c.b2.p[0],
                  c.b2.p[1], c.x.p[0], c.x.p[1]) == 0)
        return false;
    if (PtInLine(c.b1.p[0], c.b1.p[1], c.b2.p[0], c.b2.p[1], c.x.p[0], c.x.p[1], 1e-6) != 0) {
        std::swap(c.a1, c.b1);
        std::swap(c.a2, c.b2);
    }
    const double a1 = plan(c.x, c.a1), a2 = plan(c.x, c.a2), a = plan(c.a1, c.a2);
    if (a1 == 0.0 || a2 == 0.0 || a1 > 100000.0 * a || a2 > 100000.0 * a)
        return false;
    if (a1 > a2)
        std::swap(c.a1, c.a2);
    const double b1 = plan(c.x, c.b1), b2 = plan(c.x, c.b2);
    if (b1 == 0.0 || b2 == 0.0 || b1 > 100000.0 * plan(c.a1, c.b1) ||
        b2 > 100000.0 * plan(c.a1, c.b2))
        return false;
    if (b1 > b2)
        std::swap(c.b1, c.b2);
    c.az = getAZM(c.x.p[0], c.x.p[1], c.b2.p[0], c.b2.p[1]);
    c.d = plan(c.x, c.b2);
    return c.d != 0.0;
}

} // namespace

int CSiteWork::rectBy2Lines(ZcDbObjectId line1, ZcDbObjectId line2)
{
    try {
        Outline outline(*this, layerOf(line1));
        Corner a1, a2, b1, b2;
        if (!outline.readEnds(line1, a1, a2) || !outline.readEnds(line2, b1, b2))
            return RTERROR;

        // Two sides sharing a corner.
        std::pair<Corner*, Corner*> pairs[4] = {{&a1, &b1}, {&a1, &b2}, {&a2, &b1}, {&a2, &b2}};
        for (auto& [a, b] : pairs) {
            if (plan(*a, *b) > 1e-8)
                continue;
            Corner& aFar = a == &a1 ? a2 : a1;
            Corner& bFar = b == &b1 ? b2 : b1;
            const double az = getAZM(b->p[0], b->p[1], bFar.p[0], bFar.p[1]);
            const double d = plan(b1, b2);
            if (d == 0.0)
                return RTERROR;
            Corner fourth = along(aFar, az, d, (aFar.p[2] + bFar.p[2]) / 2.0);
            if (b2.survey) {
                std::wstring number;
                if (!outline.numberAfterLast(false, number))
                    return RTERROR;
                // A point that cannot be made leaves a plain corner.
                (void)outline.makePoint(fourth, b2.pt.code, number);
            }
            (void)outline.side(aFar, fourth);
            return outline.side(fourth, bFar);
        }

        // Two opposite sides: joined end to end without crossing.
        if (Is2LineCross(a1.p[0], a1.p[1], a2.p[0], a2.p[1], b1.p[0], b1.p[1], b2.p[0], b2.p[1]) !=
                0 ||
            ccw(a1, a2, b2) * ccw(a1, a2, b1) == -1 || ccw(b1, b2, a2) * ccw(b1, b2, a1) == -1)
            return RTERROR;
        if (ccw(a1, a2, b1) == ccw(a2, b1, b2)) {
            (void)outline.side(a1, b2);
            return outline.side(a2, b1);
        }
        (void)outline.side(a1, b1);
        return outline.side(a2, b2);
    } catch (...) {
        qv::report::caught(L"CSiteWork::rectBy2Lines");
        return RTERROR;
    }
}

int CSiteWork::cRectBy2Lines(ZcDbObjectId line1, ZcDbObjectId line2)
{
    try {
        Outline outline(*this, layerOf(line1));
        Corners c;
        if (!outline.readEnds(line1, c.a1, c.a2) || !outline.readEnds(line2, c.b1, c.b2) ||
            !arrangeAboutMeeting(c))
            return RTERROR;
        Corner d = along(c.a2, c.az, c.d, (c.b2.p[2] + c.a2.p[2]) / 2.0);
        std::wstring number;
        (void)outline.numberAfterLast(true, number);
        (void)outline.makePoint(d, c.code.c_str(), number);
        (void)outline.side(c.a1, c.b1);
        (void)outline.side(c.a2, d);
        return outline.side(c.b2, d);
    } catch (...) {
        qv::report::caught(L"CSiteWork::cRectBy2Lines");
        return RTERROR;
    }
}

int CSiteWork::lRectBy2Lines(ZcDbObjectId line1, ZcDbObjectId line2)
{
    try {
        Outline outline(*this, layerOf(line1));
        Corners c;
        if (!outline.readEnds(line1, c.a1, c.a2) || !outline.readEnds(line2, c.b1, c.b2) ||
            !arrangeAboutMeeting(c))
            return RTERROR;
        const double e = plan(c.x, c.b1);
        if (e == 0.0)
            return RTERROR;
        Corner d1 = along(c.a2, c.az, c.d, (c.b2.p[2] + c.a2.p[2]) / 2.0);
        Corner d2 = along(c.a1, c.az, e, (c.b1.p[2] + c.a1.p[2]) / 2.0);
        for (Corner* corner : {&d1, &d2}) {
            std::wstring number;
            (void)outline.numberAfterLast(true, number);
            (void)outline.makePoint(*corner, c.code.c_str(), number);
        }
        (void)outline.side(c.a2, d1);
        (void)outline.side(c.b2, d1);
        (void)outline.side(c.a1, d2);
        return outline.side(c.b1, d2);
    } catch (...) {
        qv::report::caught(L"CSiteWork::lRectBy2Lines");
        return RTERROR;
    }
}

int CSiteWork::quickRect(ZcDbObjectId line, double width, const double side[3])
{
    try {
        const std::wstring lineLayer = layerOf(line);
        Outline outline(*this, lineLayer);
        Corner p1, p2;
        ads_name ent;
        ConnectData seg;
        const bool segment =
            zcdbGetZdsName(ent, line) == Zcad::eOk && getSegmentData(ent, seg) == 0;
        if (segment) {
            for (auto [corner, handle] : {std::pair{&p1, seg.pt1Handle}, {&p2, seg.pt2Handle}}) {
                ZcDbObjectId id;
                if (getPtIndex(handle) < 0 || getPointData(CString(handle), corner->pt) != 0 ||
                    SiteUtil::handleStrToObjId(handle, id) != 0)
                    return RTERROR;
                corner->survey = true;
                corner->p[0] = corner->pt.x;
                corner->p[1] = corner->pt.y;
                corner->p[2] = corner->pt.z;
            }
        } else if (!outline.readEnds(line, p1, p2)) {
            return RTERROR;
        }
        // A rectangle of no width, or on a side of no length, would put its
        // new corners on the given ones; for survey points that is a
        // duplicate point, so both kinds of side are refused alike.
        if (plan(p1, p2) < 1e-6 || !(width >= 1e-6))
            return RTERROR;

        double az = getAZM(p1.p[0], p1.p[1], p2.p[0], p2.p[1]);
        constexpr double kQuarter = 1.5707963267948966;
        az += CCW(p1.p[0], p1.p[1], p2.p[0], p2.p[1], side[0], side[1]) == 1 ? -kQuarter : kQuarter;
        Corner q1 = along(p1, az, width, p1.p[2]);
        Corner q2 = along(p2, az, width, p2.p[2]);

        if (!segment) {
            Corner a = p1, b = p2;
            a.survey = b.survey = false;
            (void)outline.side(a, q1);
            (void)outline.side(b, q2);
            return outline.side(q1, q2);
        }
        std::wstring number;
        if (!outline.numberAfterLast(false, number))
            return RTERROR;
        ZcDbObjectId id1, id2;
        (void)SiteUtil::handleStrToObjId(p1.pt.handle, id1);
        (void)SiteUtil::handleStrToObjId(p2.pt.handle, id2);
        (void)outline.makePoint(q1, p1.pt.code, number, layerOf(id1));
        wchar_t next[16] = {};
        NextEigen(number.c_str(), next);
        (void)outline.makePoint(q2, p2.pt.code, next, layerOf(id2));
        (void)outline.side(p1, q1);
        (void)outline.side(p2, q2);
        return outline.side(q1, q2);
    } catch (...) {
        qv::report::caught(L"CSiteWork::quickRect");
        return RTERROR;
    }
}

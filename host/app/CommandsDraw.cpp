// CommandsDraw.cpp - POINT, LINE, PLINE, CIRCLE, TEXT, ERASE and LAYER,
// with the prompt sequences of the command-line versions common CAD
// programs use in their script files.
#include <algorithm>
#include <cmath>

#include "HostFormat.h"
#include "Commands.h"
#include "host/Filter.h"
#include "host/SysVars.h"

namespace host {

namespace {

// Runs interactive drawing and layer commands: a handler prompts step by step, turns the answers
// into geometry or record changes and applies them to the current drawing. LINE adds each segment
// as soon as it is given, while PLINE collects vertices in a PlineState and builds one entity when
// its loop ends. New entities are handed to addEntity, which takes them over even when appending
// fails. The layer options share helpers that split a typed list, match it against the layer table
// and create missing records. Angles are in radians and measured in the XY plane.
double normAngle(double a)
{
    // fmod keeps the sign of its first argument, so a negative remainder is moved up by one turn:
    // -90 degrees becomes 270, and 450 becomes 90.
    a = std::fmod(a, 2 * M_PI);
    return a < 0 ? a + 2 * M_PI : a;
}

// Angle to (-pi, pi].
double signedAngle(double a)
{
    // Normalising first means one subtraction is enough, however many turns a holds. 270 degrees
    // becomes -90, while exactly 180 stays positive.
    a = normAngle(a);
    return a > M_PI ? a - 2 * M_PI : a;
}

// Direction from a to b seen from above; z plays no part. Coincident points give 0, so callers
// that need a real direction must test the distance themselves.
double angleOf(const ZcGePoint3d& a, const ZcGePoint3d& b)
{
    return std::atan2(b.y - a.y, b.x - a.x);
}

// The fallback is also used when the variable exists but does not hold a real, so v.r is read only
// when it is the member that was set.
double sysReal(const wchar_t* name, double fallback)
{
    SysValue v;
    return getSysVar(editor(), name, v) && v.type == RTREAL ? v.r : fallback;
}

} // namespace

// ---------------------------------------------------------------------------
void cmdPoint()
{
    ZcGePoint3d p;
    int rc = askPoint(L"\nSpecify a point: ", p, nullptr, RSG_NONULL);
    if (rc == RTCAN)
        printCancel();
    if (rc == RTNORM)
        addEntity(new ZcDbPoint(p));
}

void cmdLine()
{
    ZcGePoint3d first;
    int rc = askPoint(L"\nSpecify first point: ", first, nullptr, RSG_NONULL);
    if (rc != RTNORM) {
        if (rc == RTCAN)
            printCancel();
        return;
    }
    // pts holds one point more than lines has segments, and pts.back() is where the next segment
    // starts. Both lists must grow and shrink together for Undo to work.
    std::vector<ZcGePoint3d> pts{first};
    std::vector<ZcDbObjectId> lines;
    for (;;) {
        ZcGePoint3d p;
        std::wstring kw;
        // With a single segment, closing would only draw a line back over it. Close is left out of
        // the keyword list until two segments exist, so the branch below needs no count of its
        // own.
        bool canClose = lines.size() >= 2;
        rc = askPoint(canClose ? L"\nSpecify next point or [Close/Undo]: "
                               : L"\nSpecify next point or [Undo]: ",
                      p, &pts.back(), 0, canClose ? L"Close Undo" : L"Undo", &kw);
        if (rc == RTNORM) {
            ZcDbObjectId id = addEntity(new ZcDbLine(pts.back(), p));
            // A line that could not be appended is not recorded, so the next prompt starts from
            // the same point as before.
            if (!id.isNull()) {
                lines.push_back(id);
                pts.push_back(p);
            }
        } else if (rc == RTKWORD && kw == L"Undo") {
            if (lines.empty()) {
                app().ui().print(L"\nAll segments already undone.");
                continue;
            }
            Opened<ZcDbEntity> e(lines.back(), ZcDb::kForWrite);
            if (e)
                e->erase();
            // Dropping the end point as well makes the rubber band and the next segment start from
            // the previous point.
            lines.pop_back();
            pts.pop_back();
        } else if (rc == RTKWORD && kw == L"Close") {
            addEntity(new ZcDbLine(pts.back(), first));
            return;
        } else {
            // Enter and cancel both finish here. The segments are already in the drawing, so
            // cancelling keeps them.
            if (rc == RTCAN)
                printCancel();
            return;
        }
    }
}

// ---------------------------------------------------------------------------
namespace {

// The bulge and widths describe the segment that leaves this vertex, not the one that arrives. The
// bulge is the tangent of a quarter of the arc's included angle: 0 is straight, 1 a half circle,
// and a positive value runs counterclockwise.
struct PlineVertex {
    ZcGePoint3d pt;
    double bulge = 0.0;
    double startWidth = 0.0, endWidth = 0.0;
};

// The polyline as entered so far. directions has one entry fewer than verts, since the start point
// is reached by no segment. The widths here belong to the segment still to be drawn; add() copies
// them to the vertex it leaves.
struct PlineState {
    std::vector<PlineVertex> verts;
    std::vector<double> directions; // end tangent after each vertex was reached
    double startWidth = 0.0, endWidth = 0.0;
    bool closed = false;

    // Before the first segment the direction is 0, the positive X axis, so an arc or a Length
    // given first starts that way.
    double direction() const { return directions.empty() ? 0.0 : directions.back(); }
    // The segment from the last vertex to p with the given bulge.
    void add(const ZcGePoint3d& p, double bulge, double endTangent)
    {
        // This reference is valid only until the push_back below, which may move the vertices in
        // memory. The old vertex must therefore be completed first.
        PlineVertex& last = verts.back();
        last.bulge = bulge;
        last.startWidth = startWidth;
        last.endWidth = endWidth;
        // The next segment starts as wide as this one ended: after a taper from 2 to 5, the
        // following segment runs from 5 to 5 unless the widths are changed.
        startWidth = endWidth;
        PlineVertex v;
        v.pt = p;
        verts.push_back(v);
        directions.push_back(endTangent);
    }
    void undo()
    {
        // The start point is never removed, so verts.back() stays valid for add() and for the
        // prompts.
        if (verts.size() < 2)
            return;
        verts.pop_back();
        directions.pop_back();
        // No segment leaves this vertex any more. A bulge left over from an undone arc would bend
        // a straight closing segment.
        verts.back().bulge = 0.0;
    }
};

// Whether p lies on the line of the direction through from, behind it:
// the arc that leaves from along the direction never comes back to that
// line, and the one that would reach p has an infinite radius (its bulge
// the tangent of a right angle: 1.6e16 and a length of 1e18).
bool behindOnTangent(const ZcGePoint3d& from, double direction, const ZcGePoint3d& p)
{
    // The offset to p is split into a part across the direction and a part along it. With from at
    // the origin and direction 0, (-5,0) gives across 0 and along -5 and is refused. (5,0) gives
    // along 5 and is accepted as a straight continuation.
    const double dx = p.x - from.x, dy = p.y - from.y;
    const double across = dy * std::cos(direction) - dx * std::sin(direction);
    const double along = dx * std::cos(direction) + dy * std::sin(direction);
    return along < 0.0 && std::fabs(across) <= ZcGeContext::gTol.equalPoint();
}

constexpr const wchar_t* kNoArcBehind =
    L"\nThe end point lies straight back along the arc's start direction; no arc goes there.";

// Arc leaving the last vertex along the current direction and ending at p;
// where no arc does (p straight behind), said, and nothing added.
void addTangentArc(PlineState& s, const ZcGePoint3d& p)
{
    const ZcGePoint3d& from = s.verts.back().pt;
    if (behindOnTangent(from, s.direction(), p)) {
        app().ui().print(kNoArcBehind);
        return;
    }
    // The angle between the start tangent and the chord is half the arc's sweep, so the bulge,
    // tan(sweep / 4), is tan(half / 2), and the arc ends in the direction chord + half. From (0,0)
    // with direction 0 to (0,2), the chord is at 90 degrees and half is 90: the bulge is 1, a half
    // circle, and the end direction is 180 degrees.
    double chord = angleOf(from, p);
    double half = signedAngle(chord - s.direction());
    s.add(p, std::tan(half / 2), chord + half);
}

// Asks for both widths and stores them only after the second answer, so a cancel, reported as
// false, leaves the state unchanged. PlineState always holds full widths. Halves exist only in the
// prompts and answers: a half-width of 1.5 followed by Enter stores 3 and 3.
bool askWidths(PlineState& s, bool half)
{
    double w = s.endWidth * (half ? 0.5 : 1.0);
    const wchar_t* first =
        half ? L"\nSpecify starting half-width <%s>: " : L"\nSpecify starting width <%s>: ";
    const wchar_t* second =
        half ? L"\nSpecify ending half-width <%s>: " : L"\nSpecify ending width <%s>: ";
    double a = w;
    int rc = askDist(hostFormat(first, formatLinear(w)).c_str(), a, &s.verts.back().pt, RSG_NONEG);
    if (rc == RTCAN)
        return false;
    if (rc == RTNONE)
        a = w;
    // The start width just entered is the default for the end width, so Enter gives a segment of
    // constant width.
    double b = a;
    rc = askDist(hostFormat(second, formatLinear(a)).c_str(), b, &s.verts.back().pt, RSG_NONEG);
    if (rc == RTCAN)
        return false;
    if (rc == RTNONE)
        b = a;
    s.startWidth = half ? 2 * a : a;
    s.endWidth = half ? 2 * b : b;
    return true;
}

void makePolyline(const PlineState& s)
{
    // A start point alone makes no polyline, so leaving PLINE right after it draws nothing.
    if (s.verts.size() < 2)
        return;
    auto* pl = new ZcDbPolyline(unsigned(s.verts.size()));
    for (std::size_t i = 0; i < s.verts.size(); ++i) {
        const PlineVertex& v = s.verts[i];
        // The last vertex of an open polyline has no outgoing segment and gets bulge 0. In a
        // closed one its bulge shapes the segment back to the start and must be kept.
        bool lastOpen = i + 1 == s.verts.size() && !s.closed;
        pl->addVertexAt(unsigned(i), ZcGePoint2d(v.pt.x, v.pt.y), lastOpen ? 0.0 : v.bulge,
                        v.startWidth, v.endWidth);
    }
    // The vertices are stored in two dimensions, so the start point's z becomes the height of the
    // whole polyline and the z of later points is dropped.
    pl->setElevation(s.verts.front().pt.z);
    pl->setClosed(s.closed);
    addEntity(pl);
}

} // namespace

void cmdPline()
{
    PlineState s;
    // PLINEWID supplies the first widths only. Changes made during the command stay in s and are
    // not written back to the variable.
    s.startWidth = s.endWidth = sysReal(L"PLINEWID", 0.0);
    ZcGePoint3d start;
    int rc = askPoint(L"\nSpecify start point: ", start, nullptr, RSG_NONULL);
    if (rc != RTNORM) {
        if (rc == RTCAN)
            printCancel();
        return;
    }
    s.verts.push_back({start});
    app().ui().print(hostFormat(L"\nCurrent line-width is %s", formatLinear(s.endWidth)));
    bool arcMode = false;
    for (;;) {
        ZcGePoint3d p;
        std::wstring kw;
        // Taken afresh on each pass, because add() and undo() change the vertex list and a
        // reference kept from an earlier pass could dangle.
        const ZcGePoint3d& last = s.verts.back().pt;
        if (!arcMode) {
            rc = askPoint(L"\nSpecify next point or [Arc/Close/Halfwidth/Length/Undo/Width]: ", p,
                          &last, 0, L"Arc Close Halfwidth Length Undo Width", &kw);
            if (rc == RTNORM) {
                s.add(p, 0.0, angleOf(last, p));
                continue;
            }
            // Enter and cancel both leave the loop, and the polyline is still built from the
            // segments entered so far.
            if (rc != RTKWORD)
                break;
            if (kw == L"Arc")
                arcMode = true;
            else if (kw == L"Close") {
                // Three vertices make two segments, the fewest for which a straight closing
                // segment does not retrace the first one.
                if (s.verts.size() < 3) {
                    app().ui().print(L"\nA polyline needs at least two segments to close.");
                    continue;
                }
                // The closing segment adds no vertex and so does not pass through add(). Its
                // widths have to be set here; its bulge is already 0.
                s.verts.back().startWidth = s.startWidth;
                s.verts.back().endWidth = s.endWidth;
                s.closed = true;
                break;
            } else if (kw == L"Length") {
                double len = 0;
                int r2 = askDist(L"\nSpecify length of line: ", len, &last, RSG_NONULL);
                if (r2 == RTCAN)
                    break;
                // The new segment continues in the direction in which the last one ended, which
                // after an arc is its end tangent. After a line from (0,0) to (3,4), a length of 5
                // ends at (6,8).
                double a = s.direction();
                s.add(ZcGePoint3d(last.x + len * std::cos(a), last.y + len * std::sin(a), last.z),
                      0.0, a);
            } else if (kw == L"Undo") {
                s.undo();
            } else if (kw == L"Width" || kw == L"Halfwidth") {
                if (!askWidths(s, kw == L"Halfwidth"))
                    break;
            }
            continue;
        }
        // Capitals mark the part of a keyword that must be typed. CEnter and CLose need two
        // letters because C alone would fit both.
        rc = askPoint(L"\nSpecify endpoint of arc or [Angle/CEnter/CLose/Halfwidth/Line/Second "
                      L"pt/Undo/Width]: ",
                      p, &last, 0, L"Angle CEnter CLose Halfwidth Line Second Undo Width", &kw);
        if (rc == RTNORM) {
            // An end point equal to the last vertex has no chord and hence no direction, so it is
            // ignored and the prompt repeats.
            if (p.distanceTo(last) > 0)
                addTangentArc(s, p); // refused: the same prompt again
            continue;
        }
        if (rc != RTKWORD)
            break;
        if (kw == L"Line") {
            arcMode = false;
        } else if (kw == L"CLose") {
            // One segment is enough here, as an arc can return by another way: a half circle from
            // (0,0) to (0,2) is closed by a second one into a full circle. After a single straight
            // segment the start lies directly behind, and the test below refuses it.
            if (s.verts.size() < 2)
                continue;
            const ZcGePoint3d& first = s.verts.front().pt;
            if (behindOnTangent(last, s.direction(), first)) {
                app().ui().print(kNoArcBehind);
                continue;
            }
            // The same tangent rule as in addTangentArc, but only the bulge of the last vertex is
            // set, since the closed flag leads back to the first vertex and a new one would double
            // it. If the last point already lies on the first there is no chord, and the bulge is
            // 0.
            double chord = angleOf(last, first);
            double half = last.distanceTo(first) > 0 ? signedAngle(chord - s.direction()) : 0.0;
            s.verts.back().bulge = std::tan(half / 2);
            s.verts.back().startWidth = s.startWidth;
            s.verts.back().endWidth = s.endWidth;
            s.closed = true;
            break;
        } else if (kw == L"Second") {
            ZcGePoint3d m, q;
            if (askPoint(L"\nSpecify second point on arc: ", m, &last, RSG_NONULL) != RTNORM)
                break;
            if (askPoint(L"\nSpecify end point of arc: ", q, &m, RSG_NONULL) != RTNORM)
                break;
            // Cross product of the vectors from the last vertex to m and to q. It is positive when
            // the points turn counterclockwise, which later gives the sweep its sign. Divided by
            // the length of one of these vectors, it is the distance of the other point from that
            // line, hence the scaled tolerance in the test.
            double d = (m.x - last.x) * (q.y - last.y) - (m.y - last.y) * (q.x - last.x);
            // Points on one line within the drawing's tolerance: the arc
            // through them would go round a circle of all but infinite radius.
            if (std::fabs(d) <=
                ZcGeContext::gTol.equalPoint() * std::max(q.distanceTo(last), m.distanceTo(last))) {
                app().ui().print(L"\nThe three points lie on a line; no arc goes through them.");
                continue;
            }
            // The sweep is twice the angle between the chords at the middle point.
            double a1 = angleOf(m, last), a2 = angleOf(m, q);
            // Folding the difference avoids a wrong angle where atan2 jumps from 180 to -180
            // degrees. For (1,0), (0,1), (-1,0) the angle at the middle point is 90 degrees, so
            // the sweep is 2 * (180 - 90) = 180, the bulge 1 and the end direction 270 degrees.
            double inscribed = std::fabs(signedAngle(a2 - a1));
            double sweep = 2 * (M_PI - inscribed) * (d > 0 ? 1 : -1);
            double chord = angleOf(last, q);
            s.add(q, std::tan(sweep / 4), chord + sweep / 2);
        } else if (kw == L"Angle") {
            double a = 0;
            // The flags set by zcedInitGet hold only for the next input call, so this has to stand
            // directly before zcedGetAngle.
            zcedInitGet(RSG_NONULL | RSG_NOZERO, nullptr);
            if (zcedGetAngle(nullptr, L"\nSpecify included angle: ", &a) != RTNORM)
                break;
            a = signedAngle(a);
            // A full turn folds to 0 as well. No arc between two different points has that angle,
            // so the arc prompt is shown again.
            if (std::fabs(a) < 1e-12)
                continue;
            if (askPoint(L"\nSpecify endpoint of arc: ", p, &last, RSG_NONULL) != RTNORM)
                break;
            // The end tangent is turned from the chord by half the included angle. With 90 degrees
            // and a chord along X, the bulge is tan(22.5 degrees), about 0.414, and the arc ends
            // heading at 45 degrees.
            s.add(p, std::tan(a / 4), angleOf(last, p) + a / 2);
        } else if (kw == L"CEnter") {
            ZcGePoint3d c, e;
            if (askPoint(L"\nSpecify center point of arc: ", c, &last, RSG_NONULL) != RTNORM)
                break;
            if (askPoint(L"\nSpecify end point of arc: ", e, &c, RSG_NONULL) != RTNORM)
                break;
            double r = c.distanceTo(last);
            double a0 = angleOf(c, last), a1 = angleOf(c, e);
            // The sweep lies between 0 and one turn, so an arc given by its centre runs
            // counterclockwise whatever the previous direction was.
            double sweep = normAngle(a1 - a0);
            if (r == 0 || sweep == 0)
                continue;
            // The picked end point gives only an angle; the arc ends where that ray meets the
            // circle. With centre (0,0), last vertex (2,0) and a pick at (0,5), the radius is 2
            // and the arc ends at (0,2).
            ZcGePoint3d q(c.x + r * std::cos(a1), c.y + r * std::sin(a1), last.z);
            // On a counterclockwise arc the tangent is the radius direction plus a right angle,
            // here 90 + 90 = 180 degrees for the example above.
            s.add(q, std::tan(sweep / 4), a1 + M_PI / 2);
        } else if (kw == L"Undo") {
            s.undo();
        } else if (kw == L"Width" || kw == L"Halfwidth") {
            if (!askWidths(s, kw == L"Halfwidth"))
                break;
        }
    }
    if (rc == RTCAN)
        printCancel();
    // Reached from each way out of the loop, cancel included, so segments already entered are not
    // lost.
    makePolyline(s);
}

// ---------------------------------------------------------------------------
void cmdCircle()
{
    // Kept between calls for as long as the program runs and shared by all drawings. Only a circle
    // drawn by centre and radius or diameter changes it; 2P and 3P do not.
    static double lastRadius = 1.0;
    ZcGePoint3d c;
    std::wstring kw;
    int rc = askPoint(L"\nSpecify center point for circle or [3P/2P]: ", c, nullptr, RSG_NONULL,
                      L"3P 2P", &kw);
    if (rc == RTCAN)
        printCancel();
    if (rc == RTKWORD) {
        // Both keywords need two points first, so they share these prompts; 3P then asks for one
        // more.
        ZcGePoint3d a, b, d;
        if (askPoint(L"\nSpecify first end point of circle's diameter: ", a, nullptr, RSG_NONULL) !=
                RTNORM ||
            askPoint(L"\nSpecify second end point of circle's diameter: ", b, &a, RSG_NONULL) !=
                RTNORM) {
            printCancel();
            return;
        }
        if (kw == L"2P") {
            double r = a.distanceTo(b) / 2;
            // Two equal points would give a radius of 0, and no circle is added.
            if (r > 0)
                addEntity(new ZcDbCircle(ZcGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, a.z),
                                         ZcGeVector3d(0, 0, 1), r));
            return;
        }
        if (askPoint(L"\nSpecify third point on circle: ", d, &b, RSG_NONULL) != RTNORM) {
            printCancel();
            return;
        }
        // The circle through three points: the centre where the two
        // perpendicular bisectors meet.
        double bx = b.x - a.x, by = b.y - a.y, cx = d.x - a.x, cy = d.y - a.y;
        // Four times the signed area of the triangle, taken relative to a. It is 0 when the points
        // lie on a line or two of them coincide, and the divisions below need it to be nonzero.
        double den = 2 * (bx * cy - by * cx);
        if (den == 0) {
            app().ui().print(L"\nThe three points lie on a line; no circle goes through them.");
            return;
        }
        // ux and uy are the centre relative to a, so their length is also the radius. For (0,0),
        // (4,0), (0,2) den is 16, ux is 32 / 16 = 2 and uy is 16 / 16 = 1: centre (2,1), radius
        // about 2.24.
        double ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / den;
        double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / den;
        ZcGePoint3d center(a.x + ux, a.y + uy, a.z);
        addEntity(new ZcDbCircle(center, ZcGeVector3d(0, 0, 1), std::hypot(ux, uy)));
        return;
    }
    if (rc != RTNORM)
        return;
    double r = lastRadius;
    rc = askDist(
        hostFormat(L"\nSpecify radius of circle or [Diameter] <%s>: ", formatLinear(lastRadius))
            .c_str(),
        r, &c, RSG_NOZERO | RSG_NONEG, L"Diameter", &kw);
    // The diameter prompt offers twice the last radius, and its answer is halved, so from here on
    // r is a radius in both cases.
    if (rc == RTKWORD) {
        double dia = 2 * lastRadius;
        rc = askDist(hostFormat(L"\nSpecify diameter of circle <%s>: ", formatLinear(dia)).c_str(),
                     dia, &c, RSG_NOZERO | RSG_NONEG);
        r = dia / 2;
        // Enter accepts the value shown in the prompt and is treated like a typed number. Only the
        // remaining codes stop the command below.
        if (rc == RTNONE)
            rc = RTNORM;
    } else if (rc == RTNONE) {
        rc = RTNORM;
    }
    if (rc != RTNORM) {
        if (rc == RTCAN)
            printCancel();
        return;
    }
    // Stored only after the cancel check, so an abandoned prompt does not change the next default.
    lastRadius = r;
    addEntity(new ZcDbCircle(c, ZcGeVector3d(0, 0, 1), r));
}

// ---------------------------------------------------------------------------
namespace {

// One way of placing text. A null prompt marks the modes defined by two baseline points, and
// cmdText tests for exactly that.
struct Justify {
    const wchar_t* key;
    ZcDb::TextHorzMode h;
    ZcDb::TextVertMode v;
    const wchar_t* prompt;
};

// The first entry is the default used when no justification is chosen. The keys are compared
// letter for letter with the keyword returned in cmdText, so a new entry must also be added to the
// keyword list there.
const Justify kJustify[] = {
    {L"Left", ZcDb::kTextLeft, ZcDb::kTextBase, L"\nSpecify start point of text: "},
    {L"Center", ZcDb::kTextCenter, ZcDb::kTextBase, L"\nSpecify center point of text baseline: "},
    {L"Right", ZcDb::kTextRight, ZcDb::kTextBase, L"\nSpecify right endpoint of text baseline: "},
    {L"Align", ZcDb::kTextAlign, ZcDb::kTextBase, nullptr},
    {L"Middle", ZcDb::kTextMid, ZcDb::kTextBase, L"\nSpecify middle point of text: "},
    {L"Fit", ZcDb::kTextFit, ZcDb::kTextBase, nullptr},
    {L"TL", ZcDb::kTextLeft, ZcDb::kTextTop, L"\nSpecify top-left point of text: "},
    {L"TC", ZcDb::kTextCenter, ZcDb::kTextTop, L"\nSpecify top-center point of text: "},
    {L"TR", ZcDb::kTextRight, ZcDb::kTextTop, L"\nSpecify top-right point of text: "},
    {L"ML", ZcDb::kTextLeft, ZcDb::kTextVertMid, L"\nSpecify middle-left point of text: "},
    {L"MC", ZcDb::kTextCenter, ZcDb::kTextVertMid, L"\nSpecify middle point of text: "},
    {L"MR", ZcDb::kTextRight, ZcDb::kTextVertMid, L"\nSpecify middle-right point of text: "},
    {L"BL", ZcDb::kTextLeft, ZcDb::kTextBottom, L"\nSpecify bottom-left point of text: "},
    {L"BC", ZcDb::kTextCenter, ZcDb::kTextBottom, L"\nSpecify bottom-center point of text: "},
    {L"BR", ZcDb::kTextRight, ZcDb::kTextBottom, L"\nSpecify bottom-right point of text: "},
};

} // namespace

void cmdText()
{
    ZcDbDatabase* db = curDb();
    ZcDbObjectId style = db->textstyle();
    // A height of 0 means that the style fixes none. The drawing's text size is then the default,
    // and the height is asked for later.
    double styleHeight = 0;
    {
        Opened<ZcDbTextStyleTableRecord> rec(style, ZcDb::kForRead);
        if (rec)
            styleHeight = rec->textSize();
    }
    app().ui().print(hostFormat(L"\nCurrent text style: \"%s\"  Text height: %s", recordName(style),
                                formatLinear(styleHeight > 0 ? styleHeight : db->textsize())));
    const Justify* just = &kJustify[0];
    ZcGePoint3d p1, p2;
    // Choosing a style leads back to this prompt, so a start point or a justification can still
    // follow. The loop is left only with p1 set.
    for (;;) {
        std::wstring kw;
        int rc = askPoint(L"\nSpecify start point of text or [Justify/Style]: ", p1, nullptr,
                          RSG_NONULL, L"Justify Style", &kw);
        if (rc == RTNORM)
            break;
        if (rc != RTKWORD) {
            printCancel();
            return;
        }
        if (kw == L"Style") {
            std::wstring name;
            if (askString(hostFormat(L"\nEnter style name <%s>: ", recordName(style)).c_str(),
                          name) != RTNORM) {
                printCancel();
                return;
            }
            name = trimmed(name);
            // Enter keeps the style chosen so far.
            if (name.empty())
                continue;
            ZcDbObjectId id = findRecord(db, L"STYLE", name);
            if (id.isNull()) {
                app().ui().print(hostFormat(L"\nCannot find text style \"%s\".", name));
                continue;
            }
            style = id;
            Opened<ZcDbTextStyleTableRecord> rec(style, ZcDb::kForRead);
            // The new style may fix its own height or leave it open, so the old style's value must
            // not be carried over.
            styleHeight = rec ? rec->textSize() : 0;
            continue;
        }
        std::wstring option;
        rc = askKeyword(
            L"\nEnter an option [Left/Center/Right/Align/Middle/Fit/TL/TC/TR/ML/MC/MR/BL/BC/BR]: ",
            L"Left Center Right Align Middle Fit TL TC TR ML MC MR BL BC BR", option, RSG_NONULL);
        if (rc != RTNORM) {
            printCancel();
            return;
        }
        for (const Justify& j : kJustify)
            if (option == j.key)
                just = &j;
        if (just->prompt) {
            if (askPoint(just->prompt, p1, nullptr, RSG_NONULL) != RTNORM) {
                printCancel();
                return;
            }
        } else {
            if (askPoint(L"\nSpecify first endpoint of text baseline: ", p1, nullptr, RSG_NONULL) !=
                    RTNORM ||
                askPoint(L"\nSpecify second endpoint of text baseline: ", p2, &p1, RSG_NONULL) !=
                    RTNORM) {
                printCancel();
                return;
            }
        }
        break;
    }
    bool twoPoints = !just->prompt;
    double height = styleHeight > 0 ? styleHeight : db->textsize();
    // A style with a fixed height leaves nothing to ask. Align is skipped too, because its height
    // follows from fitting the text between the two points; Fit keeps the given height and changes
    // the width.
    if (styleHeight <= 0 && just->h != ZcDb::kTextAlign) {
        double h = height;
        int rc = askDist(hostFormat(L"\nSpecify height <%s>: ", formatLinear(height)).c_str(), h,
                         &p1, RSG_NOZERO | RSG_NONEG);
        if (rc == RTCAN) {
            printCancel();
            return;
        }
        if (rc == RTNORM) {
            height = h;
            // A height that was entered becomes the drawing's default for the next TEXT. Accepting
            // the default writes nothing.
            db->setTextsize(h);
        }
    }
    // For Align and Fit the two baseline points already give the direction, so the rotation prompt
    // is skipped.
    double rotation = twoPoints ? angleOf(p1, p2) : 0.0;
    if (!twoPoints) {
        // With a base point the angle can also be shown by picking a second point.
        ads_point b{p1.x, p1.y, p1.z};
        int rc = zcedGetAngle(b, L"\nSpecify rotation angle of text <0>: ", &rotation);
        if (rc == RTCAN) {
            printCancel();
            return;
        }
        // Enter means the 0 shown in the prompt, whatever the call may have left in rotation.
        if (rc != RTNORM)
            rotation = 0.0;
    }
    std::wstring text;
    if (askString(L"\nEnter text: ", text) != RTNORM) {
        printCancel();
        return;
    }
    // Empty text ends the command before an entity is created, so nothing has to be freed.
    if (text.empty())
        return;
    auto* t = new ZcDbText(p1, text.c_str(), style, height, rotation);
    // Left on the baseline is placed by its position alone. The other modes are placed by the
    // alignment point: the single point asked for, or the second baseline point for Align and Fit.
    if (just->h != ZcDb::kTextLeft || just->v != ZcDb::kTextBase) {
        t->setHorizontalMode(just->h);
        t->setVerticalMode(just->v);
        if (twoPoints) {
            t->setPosition(p1);
            t->setAlignmentPoint(p2);
        } else {
            t->setAlignmentPoint(p1);
        }
    }
    addEntity(t);
}

// ---------------------------------------------------------------------------
void cmdErase()
{
    std::vector<ZcDbObjectId> ids;
    if (!selectObjects(ids))
        return;
    int locked = 0;
    for (const ZcDbObjectId& id : ids) {
        Opened<ZcDbEntity> e(id, ZcDb::kForWrite);
        if (!e) {
            // An entity on a locked layer cannot be opened for writing. It is counted for the
            // message at the end, and the rest of the selection is still erased.
            if (e.status() == Zcad::eOnLockedLayer)
                ++locked;
            continue;
        }
        e->erase();
    }
    if (locked)
        app().ui().print(hostFormat(L"\n%d were on a locked layer.", locked));
}

// ---------------------------------------------------------------------------
namespace {

// Splits a typed list at commas. The comma added at the end flushes the last name, so no extra
// step is needed after the loop. "A, B,,C" gives A, B and C; empty text gives an empty list, for
// which matchingLayers finds nothing.
std::vector<std::wstring> splitNames(const std::wstring& text)
{
    std::vector<std::wstring> out;
    std::wstring cur;
    for (wchar_t c : text + L",") {
        if (c == L',') {
            std::wstring t = trimmed(cur);
            if (!t.empty())
                out.push_back(t);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return out;
}

// Layer records whose names match any of the patterns.
std::vector<ZcDbObjectId> matchingLayers(const std::vector<std::wstring>& patterns)
{
    std::vector<ZcDbObjectId> out;
    Opened<ZcDbLayerTable> table(curDb()->layerTableId(), ZcDb::kForRead);
    if (!table)
        return out;
    for (const ZcDbObjectId& id : table->recordIds()) {
        if (id.isErased())
            continue;
        std::wstring name = recordName(id);
        for (const std::wstring& p : patterns)
            if (wildcardMatch(name, p, true)) {
                out.push_back(id);
                // One match is enough. Without the break, a layer fitting two patterns, as in
                // "W*,WALL", would be listed and changed twice.
                break;
            }
    }
    return out;
}

// Makes a layer (colour 7, linetype CONTINUOUS); its id, or null after a message.
ZcDbObjectId createLayer(const std::wstring& name)
{
    ZcDbDatabase* db = curDb();
    ZcDbObjectId existing = findRecord(db, L"LAYER", name);
    // An existing layer is returned unchanged, so Make can be used on it to make it current, and
    // New passes over it without a message.
    if (!existing.isNull())
        return existing;
    Opened<ZcDbLayerTable> table(db->layerTableId(), ZcDb::kForWrite);
    auto* rec = new ZcDbLayerTableRecord();
    Zcad::ErrorStatus es = rec->setName(name.c_str());
    ZcDbObjectId id;
    // The name is set and checked before the record enters the table. Once added, the record
    // belongs to the drawing and must be closed, not deleted.
    if (es == Zcad::eOk && table)
        es = table->add(id, rec);
    // The table is tested again because es is still eOk when only opening the table failed. In
    // either case the record was never added and is still ours to delete.
    if (es != Zcad::eOk || !table) {
        delete rec;
        app().ui().print(hostFormat(L"\nInvalid layer name \"%s\".", name));
        return {};
    }
    rec->setLinetypeObjectId(db->continuousLinetype());
    rec->close();
    return id;
}

// Enter gives the default, but a cancel gives an empty string even when there is a default. The
// options that change layers then find no names and do nothing.
std::wstring askNames(const wchar_t* prompt, const std::wstring& def)
{
    std::wstring text;
    std::wstring p =
        def.empty() ? std::wstring(prompt) + L": " : hostFormat(L"%s <%s>: ", prompt, def);
    if (askString(p.c_str(), text) != RTNORM)
        return {};
    text = trimmed(text);
    return text.empty() ? def : text;
}

void listLayers(const std::wstring& pattern)
{
    UserInterface& ui = app().ui();
    ui.print(L"\nLayer name                       State           Color  Linetype");
    // An empty pattern stands for all layers; splitNames would otherwise return no pattern and the
    // list would be empty.
    for (const ZcDbObjectId& id : matchingLayers(splitNames(pattern.empty() ? L"*" : pattern))) {
        Opened<ZcDbLayerTableRecord> rec(id, ZcDb::kForRead);
        if (!rec)
            continue;
        std::wstring state = std::wstring(rec->isOff() ? L"Off" : L"On") +
                             (rec->isFrozen() ? L" Frozen" : L"") +
                             (rec->isLocked() ? L" Locked" : L"");
        ui.print(hostFormat(L"\n%-32s %-15s %5d  %s", rec->name(), state,
                            (int)rec->color().colorIndex(), recordName(rec->linetypeObjectId())));
    }
    ui.print(hostFormat(L"\nCurrent layer: %s", recordName(curDb()->clayer())));
}

} // namespace

// Repeats the option prompt until Enter or cancel. Each option takes effect at once, so a later
// cancel does not take back earlier changes. An unusable answer only leads back to the option
// prompt.
void cmdLayer()
{
    UserInterface& ui = app().ui();
    ZcDbDatabase* db = curDb();
    for (;;) {
        ui.print(hostFormat(L"\nCurrent layer:  \"%s\"", recordName(db->clayer())));
        std::wstring kw;
        int rc = askKeyword(
            L"\nEnter an option [?/Make/Set/New/ON/OFF/Color/Ltype/Freeze/Thaw/LOck/Unlock]: ",
            L"? Make Set New ON OFF Color Ltype Freeze Thaw LOck Unlock", kw);
        if (rc == RTCAN)
            printCancel();
        if (rc != RTNORM)
            return;
        if (kw == L"?") {
            listLayers(askNames(L"\nEnter layer name(s) to list", L"*"));
        } else if (kw == L"Make" || kw == L"Set") {
            std::wstring name =
                askNames(kw == L"Make" ? L"\nEnter name for new layer (becomes the current layer)"
                                       : L"\nEnter layer name to make current",
                         recordName(db->clayer()));
            if (name.empty())
                continue;
            // Make creates the layer if needed, while Set accepts only an existing one.
            // createLayer reports its own failure, which is why only Set prints a message below.
            ZcDbObjectId id = kw == L"Make" ? createLayer(name) : findRecord(db, L"LAYER", name);
            if (id.isNull()) {
                if (kw == L"Set")
                    ui.print(hostFormat(L"\nCannot find layer \"%s\".", name));
                continue;
            }
            // The current layer must not be frozen. This is checked here for Make and Set alike,
            // as Make may have found an existing frozen layer, and the Freeze option guards the
            // other direction.
            bool frozen;
            {
                Opened<ZcDbLayerTableRecord> rec(id, ZcDb::kForRead);
                frozen = rec && rec->isFrozen();
            }
            if (frozen)
                ui.print(hostFormat(L"\nCannot set frozen layer \"%s\" current.", name));
            else
                db->setClayer(id);
        } else if (kw == L"New") {
            // Creates the layers without changing the current one. A name that is refused does not
            // stop those after it.
            for (const std::wstring& name :
                 splitNames(askNames(L"\nEnter name list for new layer(s)", {})))
                createLayer(name);
        } else if (kw == L"Color" || kw == L"Ltype") {
            ZcCmColor color;
            ZcDbObjectId ltype;
            if (kw == L"Color") {
                std::wstring c = askNames(L"\nEnter color number (1-255)", {});
                std::optional<long long> n = parseInteger(c);
                // Checked before the layer names are asked for, so a bad number changes nothing.
                // Empty or cancelled input has no number and ends here as well. The range also
                // makes the narrowing to 16 bits lossless.
                if (!n || *n < 1 || *n > 255) {
                    ui.print(L"\nA colour number from 1 to 255 is needed.");
                    continue;
                }
                color.setColorIndex(std::uint16_t(*n));
            } else {
                std::wstring name = askNames(L"\nEnter a loaded linetype name", L"CONTINUOUS");
                ltype = findRecord(db, L"LTYPE", name);
                if (ltype.isNull()) {
                    ui.print(hostFormat(L"\nLinetype \"%s\" is not loaded.", name));
                    continue;
                }
            }
            std::wstring names =
                askNames(L"\nEnter name list of layer(s)", recordName(db->clayer()));
            // The names are patterns, so "WALL*,DOOR" reaches each layer that fits either one.
            // With Enter only the current layer is changed.
            for (const ZcDbObjectId& id : matchingLayers(splitNames(names))) {
                Opened<ZcDbLayerTableRecord> rec(id, ZcDb::kForWrite);
                if (!rec)
                    continue;
                if (kw == L"Color")
                    rec->setColor(color);
                else
                    rec->setLinetypeObjectId(ltype);
            }
        } else {
            // The six remaining options form three pairs, each switching one flag of the record.
            // They share the name prompt, and the keyword picks both the wording and the new
            // value.
            std::wstring names = askNames(
                hostFormat(L"\nEnter name list of layer(s) to %s", kw == L"ON"       ? L"turn on"
                                                                   : kw == L"OFF"    ? L"turn off"
                                                                   : kw == L"Freeze" ? L"freeze"
                                                                   : kw == L"Thaw"   ? L"thaw"
                                                                   : kw == L"LOck"   ? L"lock"
                                                                                     : L"unlock")
                    .c_str(),
                {});
            std::vector<ZcDbObjectId> ids = matchingLayers(splitNames(names));
            // Said only when something was typed; Enter or cancel returns to the option prompt
            // silently.
            if (ids.empty() && !names.empty())
                ui.print(hostFormat(L"\nNo matching layer names found for \"%s\".", names));
            for (const ZcDbObjectId& id : ids) {
                // Only the current layer is left out: freezing "*" freezes the others and names
                // the one that stayed. Turning the current layer off is allowed.
                if (kw == L"Freeze" && id == db->clayer()) {
                    ui.print(hostFormat(L"\nCannot freeze layer \"%s\".  It is the CURRENT layer.",
                                        recordName(id)));
                    continue;
                }
                Opened<ZcDbLayerTableRecord> rec(id, ZcDb::kForWrite);
                if (!rec)
                    continue;
                // The comparison itself is the new value: OFF gives true and ON false. The last
                // branch covers LOck and Unlock.
                if (kw == L"ON" || kw == L"OFF")
                    rec->setIsOff(kw == L"OFF");
                else if (kw == L"Freeze" || kw == L"Thaw")
                    rec->setIsFrozen(kw == L"Freeze");
                else
                    rec->setIsLocked(kw == L"LOck");
            }
        }
    }
}

} // namespace host

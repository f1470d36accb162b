// XSect.cpp - the cross-section set, its stations and points: construction,
// copying and clearing, the station look-up, and the computations on one
// station (centre points, extents, elevations, cut and fill).
//
// The set owns its stations and its quantity table, a station its points;
// copies are deep so that a copied set can be changed or freed on its own.
#include "CCrossSectE.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>
#include <memory>
#include <new>

#include "CatchReport.h"
#include "DNXUtil.h"
#include "DraftingMessages.h"
#include "HostFormat.h"
#include "QVTypes.h"
#include "SectionFile.h"
#include "SiteUtil.h"
#include "XSectPrivate.h"
#include "ZcEd.h"

using sections::kNoValue;

namespace xsect {

// The comparison is exact, so a number merely close to the marker still counts as a real value.
bool valid(double v)
{
    return v != kNoValue;
}

// Size must be at least 1, because the terminator is written even when nothing else fits. A longer
// text is cut: with size 4, three characters and the terminator are stored. A null text gives an
// empty string.
void copyText(wchar_t* out, std::size_t size, const wchar_t* text)
{
    std::size_t n = 0;
    if (text)
        for (; n + 1 < size && text[n]; ++n)
            out[n] = text[n];
    out[n] = 0;
}

} // namespace xsect

using xsect::copyText;
using xsect::valid;

namespace {

// Holds for a station made on its own; AddStation replaces these options with those of the set.
CXDispOptE stationDefaults()
{
    CXDispOptE o;
    copyText(o.TblAlign, 4, L"TL");
    return o;
}

// The constructor passes 5.0 as the text size, while XSectClear sets 10.0 afterwards, so a cleared
// set differs from a new one in this value.
CXDispOptE setDefaults(double tblTextSize)
{
    CXDispOptE o;
    o.TblTextSize = tblTextSize;
    o.RodEnd = 1.0;
    return o;
}

// Widens [lo, hi] to whole multiples of the spacing. floor and ceil rather
// than a walk in steps of the spacing: a fine grid over a wide section would
// otherwise take billions of steps.
void snap(double& lo, double& hi, double spacing)
{
    // Written as a negation so that a NaN spacing is turned away as well. An empty range keeps its
    // markers, which must not be rounded into ordinary numbers.
    if (!(spacing > 0.001) || !valid(lo) || !valid(hi))
        return;
    // With a spacing of 5, the range -7.3 to 12.1 becomes -10 to 15: floor(-1.46) is -2 and
    // ceil(2.42) is 3.
    const double down = std::floor(lo / spacing) * spacing;
    const double up = std::ceil(hi / spacing) * spacing;
    // A bound is taken over only when it widens the range. Rounding in the division and product
    // could otherwise move it slightly inwards and cut off the outermost point, and an overflow
    // would make it infinite.
    if (std::isfinite(down) && down < lo)
        lo = down;
    if (std::isfinite(up) && up > hi)
        hi = up;
}

// The marker stands for an empty range, so the first value sets both ends: 4 gives 4 to 4, and a
// following 1 gives 1 to 4. Callers must keep the marker itself out of v.
void widen(double& lo, double& hi, double v)
{
    if (!valid(lo) || v < lo)
        lo = v;
    if (!valid(hi) || v > hi)
        hi = v;
}

// Offsets become x and elevations y. Flags are not looked at, so every point of the line is passed
// on.
std::vector<TPolyVertex> vertices(const std::vector<CXPointE*>& line)
{
    std::vector<TPolyVertex> out;
    out.reserve(line.size());
    for (const CXPointE* p : line)
        out.emplace_back(p->X, p->Z, 0.0, 0.0);
    return out;
}

// A design line without the stretches between its gap markers.
std::vector<TPolyVertex> designVertices(const std::vector<CXPointE*>& line)
{
    std::vector<TPolyVertex> out;
    bool on = true;
    for (const CXPointE* p : line) {
        // Each marker flips the switch and is itself left out. The points A, marker, B, marker, C
        // give A and C, which are then neighbours joined by a straight segment. After a marker
        // without a partner, the rest of the line is dropped.
        if (p->Flag == -2)
            on = !on;
        else if (on)
            out.emplace_back(p->X, p->Z, 0.0, 0.0);
    }
    return out;
}

} // namespace

// ---- Display options ---------------------------------------------------------

void CXDispOptE::SetValue(const wchar_t* align, int drawRod, int rodTwoCols, int rodOpt,
                          int rodLabelsFar, int userInt1, int userInt2, int gridSnap)
{
    copyText(TblAlign, 4, align);
    DrawRod = drawRod;
    RodTwoCols = rodTwoCols;
    RodOpt = rodOpt;
    RodLabelsFar = rodLabelsFar;
    UserInt1 = userInt1;
    UserInt2 = userInt2;
    GridSnap = gridSnap;
}

// The buffer for align must hold four characters, the size of the field it is filled from; null
// skips the text and still returns the numbers.
void CXDispOptE::GetValue(wchar_t* align, int& drawRod, int& rodTwoCols, int& rodOpt,
                          int& rodLabelsFar, int& userInt1, int& userInt2, int& gridSnap) const
{
    if (align)
        copyText(align, 4, TblAlign);
    drawRod = DrawRod;
    rodTwoCols = RodTwoCols;
    rodOpt = RodOpt;
    rodLabelsFar = RodLabelsFar;
    userInt1 = UserInt1;
    userInt2 = UserInt2;
    gridSnap = GridSnap;
}

// ---- Station -----------------------------------------------------------------

CXStaE::CXStaE() : Opt(stationDefaults()) {}

CXStaE::~CXStaE()
{
    freePoints();
}

CXStaE::CXStaE(const CXStaE& other)
{
    copyFrom(other);
}

CXStaE& CXStaE::operator=(const CXStaE& other)
{
    if (this != &other) {
        CXStaE copy(other); // may throw; this is untouched then
        freePoints();
        copyFrom(copy);
    }
    return *this;
}

// Overwrites the two point lists without deleting what they held, so the station must own no
// points when this is called. Assignment and staclear call freePoints first, and the copy
// constructor starts with empty lists.
void CXStaE::copyFrom(const CXStaE& other)
{
    // All point copies, and the room for their pointers, are obtained before the first member
    // changes. If memory runs out here, the smart pointers free the copies already made.
    std::vector<std::unique_ptr<CXPointE>> ground, design;
    for (const CXPointE* p : other.Ground)
        ground.push_back(std::make_unique<CXPointE>(*p));
    for (const CXPointE* p : other.Design)
        design.push_back(std::make_unique<CXPointE>(*p));
    std::vector<CXPointE*> g, d;
    g.reserve(ground.size());
    d.reserve(design.size());
    Sta = other.Sta;
    Info = other.Info;
    Opt = other.Opt;
    DesignClX = other.DesignClX;
    DesignClZ = other.DesignClZ;
    GroundClX = other.GroundClX;
    GroundClZ = other.GroundClZ;
    DataMinX = other.DataMinX;
    DataMaxX = other.DataMaxX;
    DataMinZ = other.DataMinZ;
    DataMaxZ = other.DataMaxZ;
    TblMinX = other.TblMinX;
    TblMinY = other.TblMinY;
    TblMaxX = other.TblMaxX;
    TblMaxY = other.TblMaxY;
    BoxMinX = other.BoxMinX;
    BoxMinY = other.BoxMinY;
    BoxMaxX = other.BoxMaxX;
    BoxMaxY = other.BoxMaxY;
    CellX = other.CellX;
    CellY = other.CellY;
    OrgX = other.OrgX;
    OrgY = other.OrgY;
    OffBase = other.OffBase;
    ZBase = other.ZBase;
    TblX = other.TblX;
    TblY = other.TblY;
    RodX = other.RodX;
    RodY = other.RodY;
    RodStart = other.RodStart;
    RodEnd = other.RodEnd;
    // The room was reserved above, so push_back cannot throw between giving up ownership and
    // storing the pointer.
    for (auto& p : ground)
        g.push_back(p.release());
    for (auto& p : design)
        d.push_back(p.release());
    Ground = std::move(g);
    Design = std::move(d);
    NGround = static_cast<int>(Ground.size());
    NDesign = static_cast<int>(Design.size());
}

// NGround and NDesign repeat the sizes of the lists and must be changed together with them, here
// and wherever points are added or removed.
void CXStaE::freePoints()
{
    for (CXPointE* p : Ground)
        delete p;
    for (CXPointE* p : Design)
        delete p;
    Ground.clear();
    Design.clear();
    NGround = NDesign = 0;
}

// Only the chainage survives. The points, centre values, extents, table record and display options
// all return to those of a new station.
void CXStaE::staclear()
{
    const double sta = Sta;
    freePoints();
    CXStaE fresh;
    fresh.Sta = sta;
    copyFrom(fresh);
}

// Kind 0 is the ground line and kind 1 the design line, the same numbering as in AddXPoint,
// GetElev and delESCByFlag. Any other kind changes nothing.
void CXStaE::EscClear(int kind)
{
    std::vector<CXPointE*>* line = kind == 0 ? &Ground : kind == 1 ? &Design : nullptr;
    if (!line)
        return;
    for (CXPointE* p : *line)
        delete p;
    line->clear();
    (kind == 0 ? NGround : NDesign) = 0;
}

// Returns 0 only for a duplicate. An unknown kind stores nothing and still returns 1, so 1 alone
// does not prove that the point was added.
int CXStaE::AddXPoint(const CXPointE& point, int kind)
{
    if (kind != 0 && kind != 1)
        return 1;
    std::vector<CXPointE*>& line = kind == 0 ? Ground : Design;
    // The whole line is searched, and both X and Z must agree within 1e-5. Two points at one
    // offset with different elevations, as at a vertical step, are therefore both kept. Flags are
    // not compared.
    for (const CXPointE* p : line)
        if (std::fabs(p->X - point.X) < 1e-5 && std::fabs(p->Z - point.Z) < 1e-5)
            return 0;
    // Growing the list first means that push_back cannot fail once the new point exists, which
    // would leave it without an owner.
    line.reserve(line.size() + 1);
    line.push_back(new CXPointE(point));
    (kind == 0 ? NGround : NDesign) = static_cast<int>(line.size());
    return 1;
}

// Unlike the other overload, this one does not look for duplicates, and it places the point by
// index.
int CXStaE::AddXPoint(double sta, double x, double z, double v3, double v4, int flag, int aux,
                      int position, int kind)
{
    if (kind != 0 && kind != 1)
        return 1;
    std::vector<CXPointE*>& line = kind == 0 ? Ground : Design;
    auto p = std::make_unique<CXPointE>();
    p->Sta = sta;
    p->X = x;
    p->Z = z;
    p->V3 = v3;
    p->V4 = v4;
    p->Flag = flag;
    p->Aux = aux;
    // In a line of three points, position 1 makes the new point the second one, while -1 or 3
    // appends it.
    if (position < 0 || static_cast<std::size_t>(position) >= line.size())
        line.push_back(p.get());
    else
        line.insert(line.begin() + position, p.get());
    // Ownership is given up only after the list holds the pointer; had the insertion thrown, the
    // point would have been freed.
    p.release();
    (kind == 0 ? NGround : NDesign) = static_cast<int>(line.size());
    return 1;
}

// The lines must be filled beforehand, because the centre points are taken from them. With a
// positive interval the table record is replaced by a new one, which drops its Values, so
// FillTableValues has to run after this. Without one, the record keeps its text and chain fields,
// and the centre points are still worked out.
void CXStaE::setStaInfo(double chainage, double interval)
{
    const double chains = interval > 0 ? std::trunc(chainage / interval) : 0.0;
    // Converting a number outside the range of int is undefined, so this test must come before the
    // cast. Being negated, it also catches a NaN.
    if (interval > 0 && !(std::fabs(chains) < 2147483647.0)) {
        // Too many chains to count in the record: the chainage is written
        // whole, as the section files write such a station.
        Info = CTblInfo();
        copyText(Info.StaText, 80, hostFormat(L"%.3f", chainage).c_str());
        Info.Sta = chainage;
        Info.ChainRest = chainage;
    } else if (interval > 0) {
        // The division truncates towards zero, so the rest has the sign of the chainage: 65.5 at
        // 20 gives chain 3 and rest 5.5, written "3+5.500", and -25 gives chain -1 and rest -5,
        // written "-1+5.000".
        const int n = static_cast<int>(chains);
        const double r = chainage - n * interval;
        // A chainage before the start is written with its sign in front of
        // the chain and a positive rest: -5 reads "-0+5.000", not "0".
        const wchar_t* sign = chainage < 0 && (n != 0 || r < -1e-7) ? L"-" : L"";
        // A rest that prints as the whole interval is the next chain's
        // start: 59.9996 at 20 reads "3+0.000", as 60.0004 does, not
        // "2+20.000".
        int shown = std::abs(n);
        double rest = std::fabs(r);
        // Both numbers go through the print format and back, so that the comparison is made on the
        // rounded values that will be read. The limit on shown keeps the increment from
        // overflowing.
        if (std::wcstod(hostFormat(L"%.3f", rest).c_str(), nullptr) >=
                std::wcstod(hostFormat(L"%.3f", interval).c_str(), nullptr) &&
            shown < std::numeric_limits<int>::max()) {
            ++shown;
            rest = 0.0;
        }
        // A rest of no more than 1e-7 is left out, so 60 at 20 reads just "3".
        const std::wstring text = std::fabs(r) > 1e-7 ? hostFormat(L"%s%d+%.3f", sign, shown, rest)
                                                      : hostFormat(L"%s%d", sign, shown);
        Info = CTblInfo();
        copyText(Info.StaText, 80, text.c_str());
        // The record keeps the chain and rest as computed, not as printed: for 59.9996 at 20 it
        // holds 2 and 19.9996 although the text reads "3+0.000".
        Info.ChainNo = n;
        Info.Sta = chainage;
        Info.ChainRest = r;
    }

    // Looks for a point on the centre line first, or a step from negative to positive X, whichever
    // comes earlier in the line; a line lying wholly to one side falls back to an end point. An
    // empty line leaves the centre values as they were.
    const auto centre = [this](const std::vector<CXPointE*>& line, double& clX, double& clZ,
                               double& tableZ, bool ground) {
        if (line.empty())
            return;
        if (line.size() == 1) {
            tableZ = 0.0;
            (ground ? clX : clZ) = 0.0;
            return;
        }
        for (std::size_t i = 0; i < line.size(); ++i) {
            const CXPointE& p = *line[i];
            if (std::fabs(p.X) < 1e-7) {
                clX = 0.0;
                clZ = tableZ = p.Z;
                return;
            }
            if (i > 0 && line[i - 1]->X < 0 && p.X > 0) {
                clX = 0.0;
                // Between (-4, 10) and (6, 15) the slope is 0.5, which gives an elevation of 12 at
                // offset 0.
                clZ = tableZ = PtOnLine(line[i - 1]->X, line[i - 1]->Z, p.X, p.Z, 0.0, true);
                return;
            }
        }
        const CXPointE& first = *line.front();
        const CXPointE& last = *line.back();
        // With ends at -12 and -3, the last point stands in for the centre, and clX becomes -3
        // rather than 0.
        if (first.X < 0 && last.X < 0) {
            clX = last.X;
            clZ = tableZ = last.Z;
        } else if (first.X > 0 && last.X > 0) {
            clX = first.X;
            clZ = tableZ = first.Z;
        }
    };
    centre(Ground, GroundClX, GroundClZ, Info.GroundZ, true);
    centre(Design, DesignClX, DesignClZ, Info.DesignZ, false);
}

// A line with fewer than two points does not count towards the extents. When neither line
// contributes, all four stay at the marker, and the result is still true, so callers must test the
// values themselves.
bool CXStaE::SetMinMax()
{
    DataMinX = DataMaxX = DataMinZ = DataMaxZ = kNoValue;
    for (const std::vector<CXPointE*>* line : {&Ground, &Design}) {
        if (line->size() < 2)
            continue;
        for (const CXPointE* p : *line) {
            // A point missing either coordinate is dropped whole, so that its other coordinate
            // does not stretch the range.
            if (!valid(p->X) || !valid(p->Z))
                continue;
            widen(DataMinX, DataMaxX, p->X);
            widen(DataMinZ, DataMaxZ, p->Z);
        }
    }
    // Snapping needs both the switch and grid mode 1; GridX rounds the offsets and GridY the
    // elevations.
    if (Opt.GridSnap != 0 && Opt.GridMode == 1) {
        snap(DataMinX, DataMaxX, Opt.GridX);
        snap(DataMinZ, DataMaxZ, Opt.GridY);
    }
    return true;
}

// The offsets must be in ascending order. Beyond either end, the elevation of that end is held
// rather than extended along the slope.
double CXStaE::GetElev(double x, const std::vector<double>& xs, const std::vector<double>& zs)
{
    // Fewer elevations than offsets would read past the list.
    if (xs.size() < 2 || zs.size() < xs.size()) {
        zcutPrintf(dnxmsg::kMsgWrongData);
        return kNoValue;
    }
    const std::size_t last = xs.size() - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        if (i == 0 && xs[0] >= x)
            return zs[0];
        if (i == last && x >= xs[last])
            return zs[last];
        // The interval is open at its right end, so the divisor cannot be zero, and at a vertical
        // step the later point counts. With offsets 0, 10, 10, 20 and elevations 5, 6, 8, 9, the
        // result at 10 is 8.
        if (i > 0 && xs[i - 1] <= x && x < xs[i])
            return zs[i - 1] + (zs[i] - zs[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
    }
    // Reached when no comparison held, as with a NaN offset.
    return kNoValue;
}

// An empty line gives the marker without a message, and a single point gives its elevation at
// every offset. Both are settled here because the list overload reports fewer than two points as
// wrong data.
double CXStaE::GetElev(double x, int kind)
{
    if (kind != 0 && kind != 1) {
        zcutPrintf(dnxmsg::kMsgWrongData);
        return kNoValue;
    }
    const std::vector<CXPointE*>& line = kind == 0 ? Ground : Design;
    if (line.empty())
        return kNoValue;
    if (line.size() == 1)
        return line[0]->Z;
    std::vector<double> xs, zs;
    xs.reserve(line.size());
    zs.reserve(line.size());
    for (const CXPointE* p : line) {
        xs.push_back(p->X);
        zs.push_back(p->Z);
    }
    return GetElev(x, xs, zs);
}

// The arguments a and b choose the lines and must be 0 and 1 in either order. The results are set
// to zero first, so each failing return leaves zeros behind.
bool CXStaE::CalcCutFill2(int a, int b, double& first, double& second)
{
    first = second = 0.0;
    if (a == b || (a != 0 && a != 1) || (b != 0 && b != 1)) {
        zcutPrintf(dnxmsg::kMsgWrongData);
        return false;
    }
    // This counts stored points, gap markers included. The design list can become shorter once its
    // gaps are taken out, so the result of the area call is tested as well.
    if (Ground.size() < 2 || Design.size() < 2) {
        zcutPrintf(dnxmsg::kMsgTooFewPoints, Sta);
        return false;
    }
    const auto lineOf = [this](int kind) {
        return kind == 0 ? vertices(Ground) : designVertices(Design);
    };
    const std::vector<TPolyVertex> listA = lineOf(a);
    const std::vector<TPolyVertex> listB = lineOf(b);
    // Line b goes in first, in the place where CalcGLArea passes its reference line; exchanging a
    // and b exchanges the lines.
    if (!DNXUtil::CalcAreaCAD(listB, listA, first, second)) {
        zcutPrintf(dnxmsg::kMsgAreaFailed, Sta);
        first = second = 0.0;
        return false;
    }
    return true;
}

// Kind 0 uses GroundClZ, so setStaInfo must have run on the present ground points; the joining
// line depends on the points alone.
bool CXStaE::CalcGLArea(int kind, double& above, double& below)
{
    above = below = 0.0;
    if (Ground.size() < 2) {
        zcutPrintf(dnxmsg::kMsgTooFewPoints, Sta);
        return false;
    }
    const std::vector<TPolyVertex> ground = vertices(Ground);
    std::vector<TPolyVertex> reference;
    // Kind 0 is the level line through the ground's centre point; the
    // others join the ground line's ends.
    if (kind == 0) {
        // The level line spans exactly from the first to the last ground point, so both lines
        // cover the same offsets.
        reference.emplace_back(ground.front().x, GroundClZ, 0.0, 0.0);
        reference.emplace_back(ground.back().x, GroundClZ, 0.0, 0.0);
    } else {
        reference.push_back(ground.front());
        reference.push_back(ground.back());
    }
    if (!DNXUtil::CalcAreaCAD(reference, ground, above, below)) {
        zcutPrintf(dnxmsg::kMsgAreaFailed, Sta);
        above = below = 0.0;
        return false;
    }
    return true;
}

// With wantZ, v is an offset and the result an elevation; without it, the reverse. The line is not
// limited to its two points. Between (0, 0) and (10, 5), offset 4 gives 2 and elevation 2 gives 4.
double CXStaE::PtOnLine(double x1, double z1, double x2, double z2, double v, bool wantZ)
{
    const bool sameX = std::fabs(x1 - x2) < 1e-7;
    const bool sameZ = std::fabs(z1 - z2) < 1e-7;
    if (sameX && sameZ)
        return kNoValue;
    // Handled apart because the slope would be infinite or zero, and the formula below divides by
    // both the difference in X and the slope. The first point's coordinate is returned.
    if (sameX || sameZ)
        return wantZ ? z1 : x1;
    const double m = (z1 - z2) / (x1 - x2);
    const double b = z1 - m * x1;
    return wantZ ? m * v + b : (v - b) / m;
}

bool CXStaE::delESCByFlag(int flag, int kind)
{
    if (kind != 0 && kind != 1)
        return true;
    std::vector<CXPointE*>& line = kind == 0 ? Ground : Design;
    // A partition keeps every pointer in the list, with the unwanted ones gathered at the end
    // where they can be deleted. std::remove_if would leave unspecified pointers there. The stable
    // form preserves the order of the points along the line.
    const auto gone = std::stable_partition(line.begin(), line.end(),
                                            [flag](const CXPointE* p) { return p->Flag != flag; });
    for (auto it = gone; it != line.end(); ++it)
        delete *it;
    line.erase(gone, line.end());
    (kind == 0 ? NGround : NDesign) = static_cast<int>(line.size());
    return true;
}

// Takes out the points flagged -1; the gap markers, flagged -2, stay in the line.
bool CXStaE::ResetPtsOri(int kind)
{
    return delESCByFlag(-1, kind);
}

// The edges of the box belong to it, so a pick exactly on the border selects the station.
bool CXStaE::Selected(double x, double y) const
{
    return BoxMinX <= x && x <= BoxMaxX && BoxMinY <= y && y <= BoxMaxY;
}

// ---- Set -----------------------------------------------------------------------

CCrossSectE::CCrossSectE() : Tbl(new CTbl()), Opt(setDefaults(5.0)) {}

CCrossSectE::~CCrossSectE()
{
    freeStations();
    delete Tbl;
}

CCrossSectE::CCrossSectE(const CCrossSectE& other) : Tbl(new CTbl(*other.Tbl))
{
    // The destructor does not run for an object whose constructor throws, so the table made in the
    // initialiser must be freed here.
    try {
        copyFrom(other);
    } catch (...) {
        delete Tbl;
        throw;
    }
}

CCrossSectE& CCrossSectE::operator=(const CCrossSectE& other)
{
    if (this != &other) {
        CCrossSectE copy(other); // may throw; this is untouched then
        // The old table passes to the temporary, which frees it when it goes out of scope.
        std::swap(Tbl, copy.Tbl);
        std::vector<CXStaE*> stations;
        // The copied stations are taken out so that the temporary does not delete them; copyFrom
        // then sees an empty set, deletes the old stations and carries over the plain fields.
        std::swap(stations, copy.Stations);
        copy.NStations = 0;
        copyFrom(copy); // copy has no station left: nothing is allocated
        Stations = std::move(stations);
        NStations = static_cast<int>(Stations.size());
    }
    return *this;
}

// The quantity table is not copied here; each caller puts the right one in place itself.
void CCrossSectE::copyFrom(const CCrossSectE& other)
{
    std::vector<std::unique_ptr<CXStaE>> copies;
    copies.reserve(other.Stations.size());
    for (const CXStaE* s : other.Stations)
        copies.push_back(std::make_unique<CXStaE>(*s));
    std::vector<CXStaE*> stations;
    stations.reserve(copies.size());
    std::copy(std::begin(other.TblPath), std::end(other.TblPath), std::begin(TblPath));
    RefX = other.RefX;
    RefY = other.RefY;
    HScale = other.HScale;
    VScale = other.VScale;
    StaInterval = other.StaInterval;
    StaForm = other.StaForm;
    MaxOff = other.MaxOff;
    MaxZ = other.MaxZ;
    MinOff = other.MinOff;
    MinZ = other.MinZ;
    SheetMaxX = other.SheetMaxX;
    SheetMaxY = other.SheetMaxY;
    SheetMinX = other.SheetMinX;
    SheetMinY = other.SheetMinY;
    Cols = other.Cols;
    Rows = other.Rows;
    Reserved4 = other.Reserved4;
    Reserved5 = other.Reserved5;
    Reserved6 = other.Reserved6;
    Opt = other.Opt;
    ZRefMode = other.ZRefMode;
    std::copy(std::begin(other.EscLayer), std::end(other.EscLayer), std::begin(EscLayer));
    std::copy(std::begin(other.TscLayer), std::end(other.TscLayer), std::begin(TscLayer));
    std::copy(std::begin(other.ClLayer), std::end(other.ClLayer), std::begin(ClLayer));
    std::copy(std::begin(other.PoleLayer), std::end(other.PoleLayer), std::begin(PoleLayer));
    DrawCl = other.DrawCl;
    ClTick = other.ClTick;
    ByColumns = other.ByColumns;
    Reserved7 = other.Reserved7;
    for (auto& s : copies)
        stations.push_back(s.release());
    // The old stations are freed only once every copy exists, so running out of memory while
    // copying leaves them in place.
    freeStations();
    Stations = std::move(stations);
    NStations = static_cast<int>(Stations.size());
}

void CCrossSectE::freeStations()
{
    for (CXStaE* s : Stations)
        delete s;
    Stations.clear();
    NStations = 0;
}

void CCrossSectE::XSectClear()
{
    CCrossSectE fresh; // may throw; the set is untouched then
    // These three settings outlive a clearing. They are saved first because copyFrom overwrites
    // them with the values of the new set.
    const int zRefMode = ZRefMode, byColumns = ByColumns, reserved7 = Reserved7;
    freeStations();
    std::swap(Tbl, fresh.Tbl); // fresh frees the old table
    copyFrom(fresh);
    Opt.TblTextSize = 10.0;
    ZRefMode = zRefMode;
    ByColumns = byColumns;
    Reserved7 = reserved7;
}

// Keeps the stations in ascending chainage and returns the index of the new or already present
// one. With 0, 20 and 40 in the set, adding 30 returns 2 and moves 40 to index 3, so an index kept
// from earlier may no longer fit.
int CCrossSectE::AddStation(double chainage, const wchar_t*)
{
    std::size_t at = Stations.size();
    for (std::size_t i = 0; i < Stations.size(); ++i) {
        // Tested before the order, so that a stored chainage a hair above the one asked for is
        // found instead of getting a twin in front of it.
        if (std::fabs(Stations[i]->Sta - chainage) < 1e-5)
            return static_cast<int>(i);
        if (Stations[i]->Sta > chainage) {
            at = i;
            break;
        }
    }
    auto station = std::make_unique<CXStaE>();
    station->Sta = chainage;
    station->Opt = Opt;
    // The smart pointer owns the station until the list has taken it, so a failed insertion does
    // not leak it.
    Stations.insert(Stations.begin() + static_cast<std::ptrdiff_t>(at), station.get());
    station.release();
    NStations = static_cast<int>(Stations.size());
    return static_cast<int>(at);
}

// Hands out the stored reference point and sheet extents; nothing is worked out from the stations.
int CCrossSectE::getXSectMinMax(double& refX, double& refY, double& minX, double& minY,
                                double& maxX, double& maxY) const
{
    refX = RefX;
    refY = RefY;
    minX = SheetMinX;
    minY = SheetMinY;
    maxX = SheetMaxX;
    maxY = SheetMaxY;
    return 1;
}

int CCrossSectE::SetLayer()
{
    try {
        copyText(EscLayer, 256, L"_ESC");
        copyText(TscLayer, 256, L"_TSC");
        copyText(ClLayer, 256, L"_CL");
        copyText(PoleLayer, 256, L"_POLE");
        const std::pair<const wchar_t*, int> layers[] = {
            {EscLayer, 1}, {TscLayer, 3}, {ClLayer, 7}, {PoleLayer, 1}};
        for (const auto& [name, colour] : layers) {
            ZcDbObjectId id;
            // A layer that cannot be made shows when the lines go to layer 0.
            (void)SiteUtil::createLayer(name, colour, id, nullptr, nullptr);
        }
    } catch (...) {
        qv::report::caught(L"CCrossSectE::SetLayer");
        return 0;
    }
    return 1;
}

void CCrossSectE::R2S(double sheetOriginX, double sheetOriginY, double realOriginX,
                      double realOriginY, double factorX, double factorY, double realX,
                      double realY, double& sheetX, double& sheetY) const
{
    sheetX = (realX - realOriginX) * factorX + sheetOriginX;
    sheetY = (realY - realOriginY) * factorY + sheetOriginY;
}

// Run setStaInfo on the station first: it supplies the ground centre used here, and with a
// positive interval it replaces the record that holds these values.
void CCrossSectE::FillTableValues(int i)
{
    if (i < 0 || i >= NStations)
        return;
    CXStaE& s = *Stations[static_cast<std::size_t>(i)];
    // GetNoByFlag gives the position of an item, and a negative one is passed over, so values can
    // be put without asking first whether the table has the item.
    const auto put = [&s](int position, double value) {
        if (position >= 0 && position < 50)
            s.Info.Values[position] = value;
    };
    try {
        const auto at = [this](int code) { return Tbl->GetNoByFlag(code); };
        if (at(1) >= 0 || at(2) >= 0) {
            double cut = 0.0, fill = 0.0;
            // The result can be ignored because a failed computation leaves both areas at zero,
            // which are then entered.
            s.CalcCutFill2(0, 1, cut, fill);
            put(at(1), cut);
            put(at(2), fill);
        }
        if (s.Ground.size() >= 2) {
            put(at(1005), s.Ground.front()->Z);
            put(at(1006), s.Ground.back()->Z);
        }
        if (s.Design.size() >= 2) {
            put(at(1007), s.Design.front()->Z);
            put(at(1008), s.Design.back()->Z);
        }
        // Codes 3, 4, 1001, 1003 measure against the level line through the
        // ground centre, 5, 6, 1002, 1004 against the line joining the
        // ground's ends.
        const struct {
            int kind, above, below, height, rise;
        } references[] = {{0, 3, 4, 1001, 1003}, {1, 5, 6, 1002, 1004}};
        for (const auto& r : references) {
            // The areas are computed only when the table has at least one of them; otherwise the
            // height and rise of that reference are passed over too.
            if (at(r.above) < 0 && at(r.below) < 0)
                continue;
            double above = 0.0, below = 0.0;
            s.CalcGLArea(r.kind, above, below);
            put(at(r.above), above);
            put(at(r.below), below);
            if (s.Ground.size() >= 2) {
                const CXPointE& a = *s.Ground.front();
                const CXPointE& b = *s.Ground.back();
                // For the level line the height is the ground centre's own elevation, so the rise
                // is 0. For the joining line it is taken at the centre's offset: ends (-10, 4) and
                // (10, 8) with a centre at (0, 9) give a height of 6 and a rise of 3.
                const double h =
                    r.kind == 0 ? s.GroundClZ : s.PtOnLine(a.X, a.Z, b.X, b.Z, s.GroundClX, true);
                put(at(r.height), h);
                put(at(r.rise), std::fabs(h - s.GroundClZ));
            }
        }
    } catch (...) {
        qv::report::caught(L"CCrossSectE::FillTableValues");
        // An exception may come after some values were entered; zeroing the whole row avoids a
        // mixture of new and old figures.
        std::fill(std::begin(s.Info.Values), std::end(s.Info.Values), 0.0);
    }
}

// Only a lack of memory becomes a null result; any other exception goes on to the caller.
CCrossSectE* CreateCCrossSectE()
{
    try {
        return new CCrossSectE();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Frees the stations, their points and the quantity table through the destructors; null is
// accepted.
void DeleteCCrossSectE(CCrossSectE* set)
{
    delete set;
}

// XSectDraw.cpp - the sheet of cross sections: the display options, the
// layout of every station in a grid of cells, and the drawing of each
// station's ground and design lines, centre-line marks, scale rod and
// quantity table at its cell.
//
// The layout runs twice: the first pass measures every station's box to
// find the cell size, the second places the stations in cells of that
// size. Drawing only reads the stored layout, so one layout can be drawn at
// several sheet points.
#include "CCrossSectE.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "CatchReport.h"
#include "DNXUtil.h"
#include "DraftingMessages.h"
#include "ProgressMeterGuard.h"
#include "QVTypes.h"
#include "SectionFile.h"
#include "SiteUtil.h"
#include "XSectPrivate.h"
#include "ZcEd.h"

using sections::kNoValue;
using xsect::valid;

namespace {

// Drawing units per unit of offset or elevation. A scale of 0 would divide
// by zero: it draws at full size.
double perUnit(double scale)
{
    return scale != 0.0 && std::isfinite(scale) ? 1.0 / scale : 1.0;
}

struct Box {
    double minX = kNoValue, minY = kNoValue, maxX = kNoValue, maxY = kNoValue;
};

void take(double& minX, double& minY, double& maxX, double& maxY, double x, double y)
{
    if (!valid(x) || !valid(y))
        return;
    if (!valid(minX) || x < minX)
        minX = x;
    if (!valid(maxX) || x > maxX)
        maxX = x;
    if (!valid(minY) || y < minY)
        minY = y;
    if (!valid(maxY) || y > maxY)
        maxY = y;
}

void takeBox(CXStaE& s, double minX, double minY, double maxX, double maxY)
{
    take(s.BoxMinX, s.BoxMinY, s.BoxMaxX, s.BoxMaxY, minX, minY);
    take(s.BoxMinX, s.BoxMinY, s.BoxMaxX, s.BoxMaxY, maxX, maxY);
}

void clearBox(CXStaE& s)
{
    s.BoxMinX = s.BoxMinY = s.BoxMaxX = s.BoxMaxY = kNoValue;
}

// The grid side for n stations: the nearer of the two squares around n.
int gridSide(int n)
{
    int k = 2;
    while (k * k <= n)
        ++k;
    const int side = k * k - n < n - (k - 1) * (k - 1) ? k : k - 1;
    return std::max(side, 1);
}

bool drawable(const CXStaE& s)
{
    return s.Ground.size() >= 2 || s.Design.size() >= 2;
}

// Whether every place the layout stored for a drawable station, moved by
// (dx, dy), lies in the plane: offsets or elevations near the limit of a
// double put cells, rods and tables at infinity, where nothing can be drawn.
bool placedInThePlane(const std::vector<CXStaE*>& stations, double dx, double dy)
{
    const auto finite = [](std::initializer_list<double> vs) {
        return std::all_of(vs.begin(), vs.end(), [](double v) { return std::isfinite(v); });
    };
    if (!finite({dx, dy}))
        return false;
    return std::all_of(stations.begin(), stations.end(), [&](const CXStaE* s) {
        return !drawable(*s) || finite({s->OrgX + dx, s->OrgY + dy, s->RodX + dx, s->RodY + dy,
                                        s->TblX + dx, s->TblY + dy, s->BoxMinX + dx,
                                        s->BoxMinY + dy, s->BoxMaxX + dx, s->BoxMaxY + dy});
    });
}

} // namespace

void CCrossSectE::SetDispOption(int index, CXDispOptE option)
{
    const auto hand = [&option](CXDispOptE& to) {
        const int reserved3 = to.Reserved3;
        to = option;
        to.Reserved3 = reserved3;
    };
    if (index < 0) {
        Opt = option;
        for (CXStaE* s : Stations)
            hand(s->Opt);
    } else if (index < NStations) {
        hand(Stations[static_cast<std::size_t>(index)]->Opt);
    }
}

void CCrossSectE::setXSectDispOption(double hScale, double vScale, CXDispOptE option)
{
    SetDispOption(-1, option);
    HScale = hScale;
    VScale = vScale;
}

void CCrossSectE::DrawXLine(int kind, int i, double x0, double y0, double offBase, double zBase,
                            int draw)
{
    if ((kind != 0 && kind != 1) || i < 0 || i >= NStations)
        return;
    CXStaE& s = *Stations[static_cast<std::size_t>(i)];
    const std::vector<CXPointE*>& line = kind == 0 ? s.Ground : s.Design;
    const wchar_t* layer = kind == 0 ? EscLayer : TscLayer;
    const CadSrc src = kind == 0 ? srcXSectGround : srcXSectDesign;
    const double sx = perUnit(HScale), sy = perUnit(VScale);
    const auto sheet = [&](double x, double z) {
        return std::pair((x - offBase) * sx + x0, (z - zBase) * sy + y0);
    };

    std::vector<TPolyVertex> run;
    const auto flush = [&] {
        if (run.size() >= 2 && draw == 1)
            (void)SiteUtil::createPolyline(run, 0, layer, src);
        run.clear();
    };
    // A negative flag ends a run; the points after it are a gap up to the
    // next negative flag, which starts the next run.
    bool gap = false;
    for (const CXPointE* p : line) {
        if (!valid(p->X) || !valid(p->Z))
            continue;
        if (gap && p->Flag >= 0)
            continue;
        const auto [px, py] = sheet(p->X, p->Z);
        take(s.BoxMinX, s.BoxMinY, s.BoxMaxX, s.BoxMaxY, px, py);
        run.emplace_back(px, py, 0.0, 0.0);
        if (gap) {
            gap = false;
        } else if (p->Flag < 0) {
            flush();
            gap = true;
        }
    }
    flush();

    if (DrawCl == 0)
        return;
    const double clX = kind == 0 ? s.GroundClX : s.DesignClX;
    const double clZ = kind == 0 ? s.GroundClZ : s.DesignClZ;
    if (!valid(clX) || !valid(clZ))
        return;
    const auto [cx, cy] = sheet(clX, clZ);
    take(s.BoxMinX, s.BoxMinY, s.BoxMaxX, s.BoxMaxY, cx, cy);
    if (draw != 0) {
        const double h = ClTick * sy * 0.5;
        const double a[3] = {cx, cy - h, 0.0}, b[3] = {cx, cy + h, 0.0};
        (void)SiteUtil::createLine(a, b, ClLayer, src);
    }
}

void CCrossSectE::prepareTable(const CXStaE& s)
{
    const double sx = perUnit(HScale);
    const double defW = Tbl->MaxX - Tbl->MinX;
    const double defH = Tbl->MaxY - Tbl->MinY;
    xsect::copyText(Tbl->Align, std::size(Tbl->Align), s.Opt.TblAlign);
    // A table of no size, or asked to be of none, keeps the scale it has:
    // dividing by it would fill the drawing with infinities.
    if (defW > 0.0 && s.Opt.TblWidth > 0.0) {
        Tbl->Scale = s.Opt.TblWidth / defW * sx;
        Tbl->TextScale = Tbl->Scale;
    }
    Tbl->TextSize = s.Opt.TblTextSize;
    if (defH > 0.0 && Tbl->Scale != 0.0)
        Tbl->YFactor = s.Opt.TblHeight / defH / Tbl->Scale * sx;
}

int CCrossSectE::GroupingTiny()
{
    try {
        const double sx = perUnit(HScale), sy = perUnit(VScale);
        double minX, minY, maxX, maxY;
        DNXUtil::DrawAPole(PoleLayer, 0.0, 0.0, MinZ, MaxZ, Opt.RodWidth, 1.0, 1, 0, sx, sy,
                           Opt.RodOpt, Opt.RodLabelsFar, Opt.RodTextFactor, Opt.RodLabelStep,
                           srcXSectPole, nullptr, 0, minX, minY, maxX, maxY);
        const double rodW = maxX - minX;
        const double x0 = Opt.RodMargin + rodW + 0.5;
        const double y0 = Opt.TblHeight + Opt.TblGap;
        double w = (MaxOff - MinOff) * sx + Opt.RodMargin + rodW + Opt.GapX;
        double h = (MaxZ - MinZ) * sy + Opt.TblGap + Opt.TblHeight + Opt.GapY;
        Cols = Rows = gridSide(NStations);

        ProgressMeterGuard meter;
        for (int pass = 0; pass < 2; ++pass) {
            // Each pass starts the sheet afresh: the measuring pass stands
            // its stations in cells of a guessed size, which are not where
            // they end up.
            SheetMinX = SheetMinY = SheetMaxX = SheetMaxY = kNoValue;
            meter.start();
            double widest = 0.0, tallest = 0.0;
            double x = x0, y = y0;
            int col = 0, row = 0;
            for (int i = 0; i < NStations; ++i) {
                meter.setProgress(i, NStations);
                CXStaE& s = *Stations[static_cast<std::size_t>(i)];
                if (!drawable(s))
                    continue;
                const bool design = s.Design.size() >= 2, ground = s.Ground.size() >= 2;
                double zb = MinZ;
                if (ZRefMode == 1)
                    zb = design ? s.DesignClZ : s.GroundClZ;
                else if (ZRefMode == 2)
                    zb = ground ? s.GroundClZ : s.DesignClZ;
                s.CellX = s.OrgX = x;
                s.CellY = s.OrgY = y;
                s.OffBase = MinOff;
                s.ZBase = zb;
                clearBox(s);
                if (ground)
                    DrawXLine(0, i, x, y, s.OffBase, s.ZBase, 0);
                if (design)
                    DrawXLine(1, i, x, y, s.OffBase, s.ZBase, 0);

                const double tx = (s.GroundClX - MinOff) * sx + x;
                double rx = x - s.Opt.RodMargin * sx;
                if (s.Opt.RodLabelsFar == 0)
                    rx -= rodW - s.Opt.RodWidth * sx;
                const double ry = (MinZ - zb) * sy + y;
                s.Opt.RodStart = s.RodStart = MinZ;
                s.Opt.RodEnd = s.RodEnd = MaxZ;
                s.RodX = rx;
                s.RodY = ry;
                DNXUtil::DrawAPole(PoleLayer, rx, ry, MinZ, MaxZ, s.Opt.RodWidth, 1.0, 1,
                                   s.Opt.RodTwoCols, sx, sy, s.Opt.RodOpt, s.Opt.RodLabelsFar,
                                   s.Opt.RodTextFactor, s.Opt.RodLabelStep, srcXSectPole, nullptr,
                                   0, minX, minY, maxX, maxY);
                takeBox(s, minX, minY, maxX, maxY);

                s.TblX = tx;
                s.TblY = ry - 0.5;
                prepareTable(s);
                Tbl->DrawATblLine(s.TblX, s.TblY, nullptr, 0);
                s.TblMinX = Tbl->DrawMinX;
                s.TblMinY = Tbl->DrawMinY;
                s.TblMaxX = Tbl->DrawMaxX;
                s.TblMaxY = Tbl->DrawMaxY;
                takeBox(s, s.TblMinX, s.TblMinY, s.TblMaxX, s.TblMaxY);
                take(SheetMinX, SheetMinY, SheetMaxX, SheetMaxY, s.BoxMinX, s.BoxMinY);
                take(SheetMinX, SheetMinY, SheetMaxX, SheetMaxY, s.BoxMaxX, s.BoxMaxY);
                if (valid(s.BoxMinX)) {
                    widest = std::max(widest, s.BoxMaxX - s.BoxMinX);
                    tallest = std::max(tallest, s.BoxMaxY - s.BoxMinY);
                }

                if (ByColumns == 0) {
                    x += w;
                    if (++col >= Cols) {
                        col = 0;
                        y -= h;
                        x = x0;
                    }
                } else {
                    y += h;
                    if (++row >= Rows) {
                        row = 0;
                        x += w;
                        y = y0;
                    }
                }
            }
            if (pass == 0) {
                w = widest + Opt.GapX;
                h = tallest + Opt.GapY;
            }
            meter.end();
        }
        if (!placedInThePlane(Stations, 0.0, 0.0) || !std::isfinite(SheetMaxX - SheetMinX) ||
            !std::isfinite(SheetMaxY - SheetMinY)) {
            zcutPrintf(dnxmsg::kMsgSetTooLarge, MinOff, MaxOff, MinZ, MaxZ);
            return 0;
        }
    } catch (...) {
        qv::report::caught(L"CCrossSectE::GroupingTiny");
        return 0;
    }
    return 1;
}

int CCrossSectE::drawXSectTiny(const double* sheetPoint)
{
    if (!sheetPoint)
        return 0;
    try {
        const double px = sheetPoint[0], py = sheetPoint[1];
        const double sx = perUnit(HScale), sy = perUnit(VScale);
        // Refused before anything is drawn: a sheet that cannot be placed
        // must not come out as a success with nothing on it.
        if (!placedInThePlane(Stations, px, py)) {
            zcutPrintf(dnxmsg::kMsgSetTooLarge, MinOff, MaxOff, MinZ, MaxZ);
            return 0;
        }
        ProgressMeterGuard meter;
        meter.start();
        for (int i = 0; i < NStations; ++i) {
            meter.setProgress(i, NStations);
            CXStaE& s = *Stations[static_cast<std::size_t>(i)];
            if (!drawable(s))
                continue;
            const double x = s.OrgX + px, y = s.OrgY + py;
            MinOff = s.OffBase;
            clearBox(s);
            if (s.Ground.size() >= 2)
                DrawXLine(0, i, x, y, s.OffBase, s.ZBase, 1);
            if (s.Design.size() >= 2)
                DrawXLine(1, i, x, y, s.OffBase, s.ZBase, 1);
            FillTableValues(i);
            if (Opt.DrawRod != 0 && s.Opt.DrawRod != 0) {
                double minX, minY, maxX, maxY;
                DNXUtil::DrawAPole(PoleLayer, s.RodX + px, s.RodY + py, s.RodStart, s.RodEnd,
                                   s.Opt.RodWidth, 1.0, 1, s.Opt.RodTwoCols, sx, sy, s.Opt.RodOpt,
                                   s.Opt.RodLabelsFar, s.Opt.RodTextFactor, s.Opt.RodLabelStep,
                                   srcXSectPole, nullptr, 1, minX, minY, maxX, maxY);
                takeBox(s, minX, minY, maxX, maxY);
            }
            // Each station's table at the scale and alignment of its own
            // options, not those the last station of the layout left.
            prepareTable(s);
            Tbl->DrawATblLine(s.TblX + px, s.TblY + py, nullptr, 1);
            Tbl->DrawATblText(s.TblX + px, s.TblY + py, nullptr, s.Info, 1);
            s.TblMinX = Tbl->DrawMinX;
            s.TblMinY = Tbl->DrawMinY;
            s.TblMaxX = Tbl->DrawMaxX;
            s.TblMaxY = Tbl->DrawMaxY;
            takeBox(s, s.TblMinX, s.TblMinY, s.TblMaxX, s.TblMaxY);
        }
        meter.end();
    } catch (...) {
        qv::report::caught(L"CCrossSectE::drawXSectTiny");
        return 0;
    }
    return 1;
}

// Pole.cpp - the scale rod of the cross sections: alternating boxes, ticks
// and numbers, drawn or only measured.
//
// A rod is laid from its graduations, which are multiples of the step below
// or at the start value (also for values below zero), counted rather than
// summed so that a long rod does not drift off its graduations. Its labels
// and ticks are placed at world points, as its boxes are.
#include "CPole.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "CatchReport.h"
#include "DNXUtil.h"
#include "DnxPrivate.h"
#include "DraftingMessages.h"
#include "HostFormat.h"
#include "QVTypes.h"
#include "ZcEd.h"

namespace {

// A value closer than this to a graduation counts as on it.
constexpr double kOnGraduation = 1e-5;
// Three quarters of a turn: horizontal rods write their numbers downward.
constexpr double kLabelTurn = 4.71238898038469;
// The most boxes or labels a rod is drawn with. A real section spans tens
// of steps; a wild value in a section file would otherwise have the rod
// draw (and the layout wait for) millions of entities.
constexpr double kMostMarks = 100000.0;

// The number of steps of a rod's span, or 0 when the step does not count.
double marksOf(double span, double step)
{
    return std::isfinite(step) && step > 0.0 ? span / step : 0.0;
}

// The first graduation of a step at or after a value: the multiple of the
// step below the value, or the value itself when it lies on one.
double firstGraduation(double value, double step)
{
    const double g = std::floor(value / step) * step;
    return std::fabs(value - g) >= kOnGraduation ? g + step : value;
}

// How far past the end value a graduation or a label still counts as at
// the end: the k-th multiple of a step like 0.1 is formed with rounding
// (3 x 0.1 is 0.30000000000000004), which must not lose the last label.
double endSlack(double step, double end)
{
    return std::max(1e-9 * step, 1e-13 * std::fabs(end));
}

// The decimals a step's multiples need (a whole step: none).
int decimalsOf(double step)
{
    double scale = 1.0;
    for (int k = 0; k < 6; ++k, scale *= 10.0) {
        const double v = step * scale;
        if (std::fabs(v - std::round(v)) < 1e-9 * scale)
            return k;
    }
    return 6;
}

// The extents as they grow.
struct Extents {
    bool set = false;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    void add(double x, double y)
    {
        if (!set) {
            minX = maxX = x;
            minY = maxY = y;
            set = true;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
};

} // namespace

CPole::CPole(const wchar_t* layer, double baseX, double baseY, double startVal, double endVal,
             double width, double step, int vertical, int twoCols, double sx, double sy, int rodOpt,
             int labelsFar, double textFactor, double labelStep, CadSrc src, const wchar_t* id)
{
    setParameters(layer, baseX, baseY, startVal, endVal, width, step, vertical, twoCols, sx, sy,
                  rodOpt, labelsFar, textFactor, labelStep, src, id);
}

void CPole::setParameters(const wchar_t* layer, double baseX, double baseY, double startVal,
                          double endVal, double width, double step, int vertical, int twoCols,
                          double sx, double sy, int rodOpt, int labelsFar, double textFactor,
                          double labelStep, CadSrc src, const wchar_t* id)
{
    qv::text::copyText(Layer, layer);
    BaseX = baseX;
    BaseY = baseY;
    // Values never measured count as 0 before they are compared, so that a
    // rod without either still runs one unit.
    StartVal = startVal == kNoValue ? 0.0 : startVal;
    EndVal = endVal == kNoValue ? 0.0 : endVal;
    if (!(StartVal < EndVal))
        EndVal = StartVal + 1.0;
    Width = width;
    Step = step;
    Vertical = vertical;
    TwoCols = twoCols;
    SX = sx;
    SY = sy;
    RodOpt = rodOpt;
    LabelsFar = labelsFar;
    TextFactor = textFactor;
    LabelStep = labelStep;
    Src = src == srcNone ? srcPlain : src;
    qv::text::copyText(Id, id);
}

void CPole::Draw(const wchar_t* layer, double baseX, double baseY, double startVal, double endVal,
                 double width, double step, int vertical, int twoCols, double sx, double sy,
                 int rodOpt, int labelsFar, double textFactor, double labelStep, CadSrc src,
                 const wchar_t* id, int draw)
{
    setParameters(layer, baseX, baseY, startVal, endVal, width, step, vertical, twoCols, sx, sy,
                  rodOpt, labelsFar, textFactor, labelStep, src, id);
    Draw(draw);
}

void CPole::Draw(int draw)
{
    ZcDbDatabase* db = qv::db::workingDb();
    const bool up = Vertical != 0, two = TwoCols != 0, far = LabelsFar != 0;
    const double along = up ? SY : SX, across = up ? SX : SY;
    const double k = across * Width, box = along * Step, th = along * TextFactor,
                 spacing = along * LabelStep;
    // Unit vectors along the rod and across it (to the second column).
    const double ax = up ? 0.0 : 1.0, ay = up ? 1.0 : 0.0;
    const double cx = up ? 1.0 : 0.0, cy = up ? 0.0 : 1.0;
    Extents ext;
    try {
        const double span = EndVal - StartVal;
        if (!std::isfinite(span) || marksOf(span, Step) > kMostMarks ||
            marksOf(span, LabelStep) > kMostMarks) {
            zcutPrintf(dnxmsg::kRodTooLong, StartVal, EndVal);
            ExtMinX = ExtMinY = ExtMaxX = ExtMaxY = 0.0;
            return;
        }
        // The first column's centre line.
        double x = up ? BaseX - k / 2.0 - (two ? k : 0.0) : BaseX;
        double y = up ? BaseY : BaseY + k / 2.0;
        bool filled = true;
        auto drawBox = [&](double length) {
            double p1[3] = {x, y, 0.0}, p2[3] = {x + ax * length, y + ay * length, 0.0};
            double q1[3] = {p1[0] + cx * k, p1[1] + cy * k, 0.0};
            double q2[3] = {p2[0] + cx * k, p2[1] + cy * k, 0.0};
            if (draw) {
                // A box that fails is left out; the rod goes on.
                if (filled)
                    (void)DNXUtil::DrawFillRect(Layer, p1, p2, k, Src, nullptr, db);
                else
                    (void)DNXUtil::DrawRect(Layer, p1, p2, k, Src, nullptr, db);
                if (two && filled)
                    (void)DNXUtil::DrawRect(Layer, q1, q2, k, Src, nullptr, db);
                else if (two)
                    (void)DNXUtil::DrawFillRect(Layer, q1, q2, k, Src, nullptr, db);
            }
            ext.add(p1[0], p1[1]);
            ext.add(p2[0], p2[1]);
            if (two) {
                ext.add(q1[0], q1[1]);
                ext.add(q2[0], q2[1]);
            }
            x = p2[0];
            y = p2[1];
        };
        if (std::isfinite(Step) && Step > 0.0) {
            const double g0 = firstGraduation(StartVal, Step);
            const double slack = endSlack(Step, EndVal);
            if (StartVal < g0) {
                drawBox((g0 - StartVal) * along);
                filled = false;
            }
            double g = g0;
            for (long long i = 1; g0 + static_cast<double>(i) * Step <= EndVal + slack; ++i) {
                drawBox(box);
                filled = !filled;
                g = g0 + static_cast<double>(i) * Step;
            }
            if (EndVal - g > slack && EndVal < g + Step)
                drawBox((EndVal - g) * along);
        }
        if (ext.set) {
            if (up) {
                ext.minX -= k / 2.0;
                ext.maxX += k / 2.0 + k;
            } else {
                ext.maxY += k / 2.0;
                ext.minY -= k / 2.0 + k;
            }
        }

        if (std::isfinite(LabelStep) && LabelStep > 0.0) {
            const double l0 = firstGraduation(StartVal, LabelStep);
            double lx = BaseX, ly = BaseY;
            if (far && up)
                lx = BaseX - k - (two ? k : 0.0);
            else if (far)
                ly = BaseY + k + (two ? k : 0.0);
            if (StartVal < l0) {
                lx += ax * (l0 - StartVal) * along;
                ly += ay * (l0 - StartVal) * along;
            }
            const int decimals = decimalsOf(LabelStep);
            const double slack = endSlack(LabelStep, EndVal);
            for (long long i = 0;; ++i) {
                const double value = l0 + static_cast<double>(i) * LabelStep;
                if (!(value <= EndVal + slack))
                    break;
                const double px = lx + ax * static_cast<double>(i) * spacing;
                const double py = ly + ay * static_cast<double>(i) * spacing;
                // A whole step writes whole numbers; a fractional one its
                // decimals, so that no two labels read the same.
                std::wstring number;
                if (decimals == 0) {
                    const double whole = std::fabs(value - std::round(value)) < 1e-9
                                             ? std::round(value)
                                             : std::trunc(value);
                    // Written as a whole number of any size (a value beyond
                    // the range of int has no int to go through); + 0.0
                    // makes -0 read 0.
                    number = hostFormat(L"%.0f", whole + 0.0);
                } else {
                    number = hostFormat(L"%.*f", decimals, value);
                }
                const std::wstring label = far ? number + L" " : L" " + number;
                const std::wstring sample = number + L"9";
                double boxHeight = 0.0;
                double w = DNXUtil::GetTextWid(sample.c_str(), th, boxHeight, Layer, nullptr);
                if (w == 0.0) {
                    zcutPrintf(dnxmsg::kTextWidthFailed);
                    w = static_cast<double>(sample.size()) * th;
                }
                w = std::fabs(w);
                double tx = px, ty = py;
                if (up)
                    tx = far ? px - w : px + w;
                else
                    ty = far ? py + w : py - w;
                if (draw) {
                    const double at[3] = {px, py, 0.0};
                    (void)dnx::createTextAt(at, label.c_str(), th, up ? 0.0 : kLabelTurn,
                                            far ? 2 : 0, 1, Layer, nullptr, 256, Src, nullptr,
                                            nullptr, nullptr, nullptr, db);
                    (void)DNXUtil::createLine(px, py, 0.0, tx, ty, 0.0, Layer, Src, nullptr,
                                              nullptr, nullptr, db);
                }
                ext.add(px, py);
                ext.add(tx, ty);
                if (up)
                    ext.maxY = std::max(ext.maxY, py + th);
                else
                    ext.maxX = std::max(ext.maxX, px + th);
            }
        }
    } catch (...) {
        qv::report::caught(L"CPole::Draw");
    }
    ExtMinX = ext.set ? ext.minX : 0.0;
    ExtMinY = ext.set ? ext.minY : 0.0;
    ExtMaxX = ext.set ? ext.maxX : 0.0;
    ExtMaxY = ext.set ? ext.maxY : 0.0;
}

CPole* CreateCPole(const wchar_t* layer, double baseX, double baseY, double startVal, double endVal,
                   double width, double step, int vertical, int twoCols, double sx, double sy,
                   int rodOpt, int labelsFar, double textFactor, double labelStep, CadSrc src,
                   const wchar_t* id)
{
    return new (std::nothrow)
        CPole(layer, baseX, baseY, startVal, endVal, width, step, vertical, twoCols, sx, sy, rodOpt,
              labelsFar, textFactor, labelStep, src, id);
}

CPole* CreateCPole()
{
    return new (std::nothrow) CPole;
}

void DeleteCPole(CPole* pole)
{
    delete pole;
}

void DNXUtil::DrawAPole(const wchar_t* layer, double baseX, double baseY, double startVal,
                        double endVal, double width, double step, int vertical, int twoCols,
                        double sx, double sy, int rodOpt, int labelsFar, double textFactor,
                        double labelStep, CadSrc src, const wchar_t* id, int draw, double& minX,
                        double& minY, double& maxX, double& maxY)
{
    CPole pole;
    pole.Draw(layer, baseX, baseY, startVal, endVal, width, step, vertical, twoCols, sx, sy, rodOpt,
              labelsFar, textFactor, labelStep, src, id, draw);
    minX = pole.ExtMinX;
    minY = pole.ExtMinY;
    maxX = pole.ExtMaxX;
    maxY = pole.ExtMaxY;
}

// CPole.h - the scale rod: the graduated staff beside a cross section, a row
// of boxes one step of value long, alternately filled and outlined
// (optionally in two columns with the pattern swapped), with a tick and a
// number at every label step.
//
// Values run along the rod: up a vertical rod, to the right along a
// horizontal one; SX and SY are drawing units per value unit along x and y,
// so a rod drawn at the section's scales lines its numbers up with the
// section. A rod can also be measured without drawing. Other modules make
// and free rods through CreateCPole and DeleteCPole (or draw one at once
// with DNXUtil::DrawAPole); the members are public and in this order.
#ifndef DRAFTING_CPOLE_H
#define DRAFTING_CPOLE_H

#include "CadSrc.h"
#include "ZWDNXUtilW_export.h"

class ZWDNXUTILW_EXPORT CPole {
public:
    double ExtMinX = 0.0; // extents after the last Draw (drawn or measured)
    double ExtMinY = 0.0;
    double ExtMaxX = 0.0;
    double ExtMaxY = 0.0;
    wchar_t Layer[256] = {}; // layer of every entity of the rod
    double BaseX = 0.0;      // where the start value sits on the rod's near edge
    double BaseY = 0.0;
    double StartVal = 0.0;
    double EndVal = 1.0;
    double Width = 1.0; // rod width in value units of the across direction
    double Step = 1.0;  // value length of one box
    int Vertical = 1;   // non-zero: along y, values upward; 0: along x
    int TwoCols = 0;    // non-zero: a second column with the pattern swapped
    double SX = 1.0;
    double SY = 1.0;
    int RodOpt = 0;          // kept
    int LabelsFar = 0;       // non-zero: labels left of a vertical rod, above a horizontal one
    double TextFactor = 1.0; // label height in value units of the along direction
    double LabelStep = 1.0;  // value step between labels
    wchar_t Id[1024] = {};   // kept
    CadSrc Src = srcXSectPole;

    // A rod of one unit from 0 on a vertical single column at scale 1.
    CPole() = default;
    // A rod of the parameters (see Draw).
    CPole(const wchar_t* layer, double baseX, double baseY, double startVal, double endVal,
          double width, double step, int vertical, int twoCols, double sx, double sy, int rodOpt,
          int labelsFar, double textFactor, double labelStep, CadSrc src, const wchar_t* id);
    ~CPole() = default;
    CPole(const CPole&) = default;
    CPole& operator=(const CPole&) = default;

    // Takes the parameters, then draws. An end not above the start becomes
    // start + 1; a start or end without a value (the no-elevation value)
    // becomes 0; the code 0 is kept as 1; a null id is empty.
    void Draw(const wchar_t* layer, double baseX, double baseY, double startVal, double endVal,
              double width, double step, int vertical, int twoCols, double sx, double sy,
              int rodOpt, int labelsFar, double textFactor, double labelStep, CadSrc src,
              const wchar_t* id, int draw);
    // Draws the rod (draw non-zero) into the working drawing, or only
    // measures it, and sets the extents: the rod's centre lines widened by
    // half a rod width on the far side and one and a half on the near side,
    // and the ticks with a text height beyond their ends. Boxes need a
    // positive Step and labels a positive LabelStep; without one that part
    // is left out. Numbers are whole for a whole label step, else written
    // with the step's decimals.
    void Draw(int draw);

private:
    void setParameters(const wchar_t* layer, double baseX, double baseY, double startVal,
                       double endVal, double width, double step, int vertical, int twoCols,
                       double sx, double sy, int rodOpt, int labelsFar, double textFactor,
                       double labelStep, CadSrc src, const wchar_t* id);
};

// Null when memory runs out; the delete function takes null.
ZWDNXUTILW_EXPORT CPole* CreateCPole(const wchar_t* layer, double baseX, double baseY,
                                     double startVal, double endVal, double width, double step,
                                     int vertical, int twoCols, double sx, double sy, int rodOpt,
                                     int labelsFar, double textFactor, double labelStep, CadSrc src,
                                     const wchar_t* id);
ZWDNXUTILW_EXPORT CPole* CreateCPole();
ZWDNXUTILW_EXPORT void DeleteCPole(CPole* pole);

#endif // DRAFTING_CPOLE_H

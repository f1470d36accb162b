// DtmPending.cpp - weak stand-ins for members of the terrain model that
// other parts of the library define: the contour driver, its smoothing
// setting and the digital-map conversion. Their own definitions replace
// these at link time; until they exist a rebuild draws no contours and takes
// no contour as a break line.
#include "CDtm.h"

__attribute__((weak)) int CDtm::Contour()
{
    return 0;
}

__attribute__((weak)) int CDtm::setAllContToBrkline()
{
    nContBrkSegs = 0;
    return 0;
}

// Settings only: redrawing drawn contours with the new smoothing belongs to
// the contour driver, whose definition replaces this one.
__attribute__((weak)) void CDtm::setSmoothingFactor(int factor, double spacing, double height)
{
    smoothing = factor / 10.0;
    labelSpacing = spacing;
    labelHeight = height;
}

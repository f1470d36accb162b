// DtmPending.cpp - a stand-in for the digital-map conversion of the terrain
// model, whose own definition replaces this weak one at link time; until it
// exists a rebuild takes no contour as a break line.
#include "CDtm.h"

__attribute__((weak)) int CDtm::setAllContToBrkline()
{
    nContBrkSegs = 0;
    return 0;
}

// DtmPending.cpp - weak stand-ins for members of the terrain model that
// other parts of the library define: the contour driver and the digital-map
// conversion. Their own definitions replace these at link time; until they
// exist a rebuild draws no contours and takes no contour as a break line.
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

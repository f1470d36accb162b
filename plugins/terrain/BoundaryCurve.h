// BoundaryCurve.h - how the terrain commands ask for a boundary.
//
// SlpRun, DelTriB and the band commands (HatchTri, EdtHatchTri, DelTriHatch)
// work inside or outside a picked boundary. A pick takes only what can be
// one, a curve enclosing an area that no analysis drew (SiteUtil's Boundary
// kind): the points, numbers, cells, hatches and faces drawn on and over a
// parcel's sides do not take a pick typed on a side, and of equally near
// curves the user's own (drawn by the user, or joining the points of one
// code) go before those the suite drew (a closed contour along a side).
// Where two of the user's own are equally near, the sides of two parcels
// meeting there, the pick is refused in words: taking either one silently
// would analyse, hatch or delete over a parcel the user did not mean. Two
// whose outlines coincide whole (a boundary traced over the client's
// parcel) are one boundary, the one on top taken.
#ifndef PLUGINS_TERRAIN_BOUNDARYCURVE_H
#define PLUGINS_TERRAIN_BOUNDARYCURVE_H

#include "ZcDbCore.h"

namespace dtmplugin {

// Asks for a boundary with the prompt. 0 with its id; RTREJ when the pick
// was refused and the refusal said (two boundaries meet there, or nothing
// there encloses an area: notClosed) and counted as a refused answer, so
// the caller asks again; RTERROR
// when nothing lies there; RTCAN when cancelled; RTNONE on an empty answer.
int pickBoundary(const wchar_t* prompt, const wchar_t* notClosed, ZcDbObjectId& id);

} // namespace dtmplugin

#endif // PLUGINS_TERRAIN_BOUNDARYCURVE_H

// BoundaryCurve.h - what the terrain commands take as a boundary: a curve
// that encloses an area.
//
// DelTriB and the band commands (HatchTri, EdtHatchTri, DelTriHatch) work
// inside or outside a picked boundary. An open curve, a contour taken where
// the user meant the boundary beside it, has no inside: measured as if its
// ends were joined it would give a region nobody drew, so the commands
// refuse it and ask again.
#ifndef PLUGINS_TERRAIN_BOUNDARYCURVE_H
#define PLUGINS_TERRAIN_BOUNDARYCURVE_H

class ZcDbCurve;

namespace dtmplugin {

// A closed curve, or one whose ends meet (a line never does).
bool enclosesArea(const ZcDbCurve& curve);

} // namespace dtmplugin

#endif // PLUGINS_TERRAIN_BOUNDARYCURVE_H

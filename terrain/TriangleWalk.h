// TriangleWalk.h - the walk over the model's live triangles, whole or cut
// to the inside of a boundary curve, that the band hatching, the volumes
// against a level and the surface area share.
//
// Every triangle reaches the caller's action counter-clockwise, with an
// elevation at each corner. Inside a boundary the action receives the plane
// triangles that make up the triangle's intersection with the boundary;
// each part of the model inside the boundary reaches it exactly once.
#ifndef TERRAIN_TRIANGLEWALK_H
#define TERRAIN_TRIANGLEWALK_H

#include <functional>

#include "TerrainMessages.h"
#include "ZWQVDtm_export.h"
#include "ZcGe.h"

#ifndef ZWQVDTM_FOR_TEST
#define ZWQVDTM_FOR_TEST ZWQVDTM_EXPORT
#endif

class CDtm;
class ZcDbCurve;

namespace dtm {

using TriangleAction = std::function<void(const ZcGePoint3d tri[3])>;

// Walks model's triangles in index order, deleted ones left out, with the
// host's progress meter. boundary null: every live triangle as stored.
// Otherwise the triangles cut to the boundary's plan region (its arcs
// followed within a millimetre, by an outline that encloses each arc's own
// area; either direction); elevationModel supplies
// the elevations of the boundary's outline (null: the model itself). 0; RTERROR
// when the boundary cannot be read or encloses no area, after printing
// "\n경계선 오류." (the action has then not been called).
ZWQVDTM_FOR_TEST int walkTriangles(CDtm& model, const ZcDbCurve* boundary, CDtm* elevationModel,
                                   const TriangleAction& action);

} // namespace dtm

#endif // TERRAIN_TRIANGLEWALK_H

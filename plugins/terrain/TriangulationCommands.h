// TriangulationCommands.h - the commands that build and remove the terrain
// model: Triangulate (the model from the survey points and break lines,
// shown as temporary vectors), TriToFace (the model as 3D faces), DelFace
// (the faces erased) and delDtmData (the model emptied and its records
// removed from the drawing).
//
// Each handler takes the module's terrain model (null when the module has
// none); the module's command table runs it behind the guard both plug-ins
// share.
#ifndef PLUGINS_TERRAIN_TRIANGULATIONCOMMANDS_H
#define PLUGINS_TERRAIN_TRIANGULATIONCOMMANDS_H

class CDtm;

// The colour index of every temporary drawing of the model.
inline constexpr int kTempTriangleColour = 51;

// Needs the survey database and at least three survey points (each refusal
// in an error box, the model untouched). Purges the points an earlier run
// added or marked as duplicates, loads the model from the survey points and
// the break list (an empty list is not handed over), triangulates and
// draws the used edges in colour kTempTriangleColour. A failed
// triangulation is shown in an error box.
void cmdTriangulate(CDtm* model);
// Ends silently when the model has no triangles; then needs the survey
// database. Sets an undo mark and makes the faces on layer "TRIFACE"
// (colours from 80, eight of them; source 201), replacing earlier ones.
void cmdTriToFace(CDtm* model);
// Needs the survey database. Sets an undo mark and erases the faces of
// source 201.
void cmdDelFace(CDtm* model);
// Ends silently without a model. Empties the model and removes its stored
// deletion list and records from the working drawing; prints the store's
// result.
void cmdDelDtmData(CDtm* model);

#endif // PLUGINS_TERRAIN_TRIANGULATIONCOMMANDS_H

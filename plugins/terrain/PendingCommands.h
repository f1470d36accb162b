// PendingCommands.h - the commands of the module's table whose work this
// build does not have yet. Each says on the command line that it cannot be
// used, so that the whole table is registered and a script that names one
// goes on. As each area arrives, its handlers move to a header of their own.
#ifndef PLUGINS_TERRAIN_PENDINGCOMMANDS_H
#define PLUGINS_TERRAIN_PENDINGCOMMANDS_H

class CDtm;

// Break lines, triangle deletion and the triangulation settings.
void runBrkline(CDtm* model);
void runDelTri(CDtm* model);
void runDelTriB(CDtm* model);
void runSetTri(CDtm* model);

// Duplicate points.
void runDelDupPts(CDtm* model);

// Elevation bands.
void runHatchTri(CDtm* model);
void runEdtHatchTri(CDtm* model);
void runDelTriHatch(CDtm* model);

#endif // PLUGINS_TERRAIN_PENDINGCOMMANDS_H

// ContourCommands.h - the contour commands of the terrain plug-in:
// Contour (settings dialog, then the model draws the contours), DelAllCont
// (erases every contour and label) and ContD (contours and survey segments
// between 2D and 3D).
//
// The module shell owns the terrain model and names each handler here in
// its command table, which runs it behind the guard both plug-ins share
// with the module's model (null when it has none).
#ifndef PLUGINS_TERRAIN_CONTOURCOMMANDS_H
#define PLUGINS_TERRAIN_CONTOURCOMMANDS_H

class CDtm;

void cmdContour(CDtm* model);
void cmdDelAllCont(CDtm* model);
void cmdContD(CDtm* model);

// The contour range proposed for survey points from lowest to highest:
// the minimum is floor(lowest) lowered to a multiple of 5 (17.2 gives 15,
// -0.5 gives -5), the maximum ceil(highest).
void presetContourRange(double lowest, double highest, double& minimum, double& maximum);

#endif // PLUGINS_TERRAIN_CONTOURCOMMANDS_H

// ContourRecognition.h - SetCont: a drawing of contour lines without survey
// points (a digitised map) made input of the terrain model.
//
// The user shows a main and an index contour; every polyline on their two
// layers is tagged as a contour with its elevation, the model is put in
// digital-map mode (the contours become its break lines), the contour
// vertices become survey points "ExtPts" and the model is built from them.
// A second run tags again but makes no points and no new model.
//
// The handler takes the module's terrain model (null when it has none), as
// the module's command table gives it, behind the guard both plug-ins
// share.
#ifndef PLUGINS_TERRAIN_CONTOURRECOGNITION_H
#define PLUGINS_TERRAIN_CONTOURRECOGNITION_H

class CDtm;

void cmdSetCont(CDtm* model);

#endif // PLUGINS_TERRAIN_CONTOURRECOGNITION_H

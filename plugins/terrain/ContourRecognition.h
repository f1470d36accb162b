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

#include <string>

class CDtm;

void cmdSetCont(CDtm* model);

// A layer name as a selection filter pattern that matches that name only:
// the pattern characters of the host's filters (# @ . * ? ~ [ ] ` ,) are
// escaped, so that a layer "A.B" does not also select "A-B".
std::wstring literalLayerPattern(const wchar_t* name);

#endif // PLUGINS_TERRAIN_CONTOURRECOGNITION_H

// TriangleEditCommands.h - the commands that edit the terrain model: DelTri
// (the triangles met by lines drawn with two picks), DelTriB (the triangles
// inside or outside a boundary) and Brkline (the break lines the
// triangulation respects, with the model rebuilt at once).
//
// While DelTri and the point option of Brkline wait for picks, a window
// filter of the module keeps the temporary triangles on screen: a zoom or a
// pan regenerates the display, which erases them, and the filter draws them
// again at the next paint or mouse move once the view's size (in whole
// drawing units) or centre changed.
//
// Each handler takes the module's terrain model (null when the module has
// none); the module's command table runs it behind the guard both plug-ins
// share.
#ifndef PLUGINS_TERRAIN_TRIANGLEEDITCOMMANDS_H
#define PLUGINS_TERRAIN_TRIANGLEEDITCOMMANDS_H

#include "ZcEd.h"

class CDtm;

// Needs the survey database and a model with points ("데이타가 없습니다" in
// a plain box otherwise). Asks for pairs of points until one is not given;
// each pair deletes the triangles at its ends and those between, recorded
// in the drawing's deletion list. Prints the total deleted.
void cmdDelTri(CDtm* model);
// As DelTri for its refusals; asks for a boundary curve (a curve that is not
// closed is refused with "\n닫힌 경계선을 선택하세요." and asked again) and
// "I" or "O", deletes the triangles whose centroid lies inside or outside
// it (recorded) and prints their number.
void cmdDelTriB(CDtm* model);
// Options A (every segment), C (a picked segment and its chain), S (picked
// segments), P (break lines between picked survey points, kept by the
// model and stored in the drawing), D (picked break lines removed), E (all
// removed). A change loads the model again and, when it was triangulated,
// rebuilds it.
void cmdBrkline(CDtm* model);

namespace dtmplugin {

// The view filter: redraws the model's temporary triangles after the view
// changed. It acts while a model is set (setViewFilterModel) and never
// consumes a message.
BOOL triangleViewFilter(MSG* msg);
void setViewFilterModel(CDtm* model);

// Registers the view filter for the model for its lifetime, so that every
// way out of a command, an error included, takes it out again.
class ViewFilterScope {
public:
    explicit ViewFilterScope(CDtm* model)
    {
        setViewFilterModel(model);
        zcedRegisterFilterWinMsg(&triangleViewFilter);
    }
    ~ViewFilterScope()
    {
        zcedRemoveFilterWinMsg(&triangleViewFilter);
        setViewFilterModel(nullptr);
    }
    ViewFilterScope(const ViewFilterScope&) = delete;
    ViewFilterScope& operator=(const ViewFilterScope&) = delete;
};

} // namespace dtmplugin

#endif // PLUGINS_TERRAIN_TRIANGLEEDITCOMMANDS_H

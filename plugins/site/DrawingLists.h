// DrawingLists.h - whether the survey database's lists describe a given
// drawing.
//
// One survey database serves every open drawing in turn, while its lists
// hold handle texts, which mean something only in the drawing they came
// from: two drawings routinely share handle values for different entities.
// The drawing-load hook rebuilds the lists when they are not the loaded
// drawing's, and the save hook writes them only into the drawing they
// describe.
#ifndef PLUGINS_SITE_DRAWINGLISTS_H
#define PLUGINS_SITE_DRAWINGLISTS_H

class CSiteWork;
class ZcDbDatabase;

namespace siteplugin {

// True when the point list names exactly the survey points of db's model
// space (POINT entities with data of the site's application, in any order)
// and every listed segment names a LINE with that data there. False for a
// null database.
bool listsMatchDrawing(const CSiteWork& site, ZcDbDatabase* db);

} // namespace siteplugin

#endif // PLUGINS_SITE_DRAWINGLISTS_H

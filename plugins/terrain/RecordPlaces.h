// RecordPlaces.h - the terrain records a drawing is saved with name the
// points of the survey list saved beside them.
//
// TRIANGLES and EDGES name their points by place in the model's point list
// (from 1), PTBRKLINE by place from 0; whoever reads the drawing finds the
// point at a place in the stored survey list (TOPO_DICTIONARY "POINTS").
// The model's list is the survey list as it was when the model was built,
// and the survey list moves on: points are deleted, the list is rebuilt
// from the drawing in another order, and a drawing opened and saved without
// a new triangulation keeps the records it was opened with. So at each save
// of the drawing bound to the survey database the records are set against
// the store just written: each place is followed through its point's
// handle to that point's place in the store. A triangulation that names a
// point the store no longer holds is not stored (the drawing lost points it
// was built from; the next Triangulate builds it again); a point break line
// of such a point is left out. Nor is a triangulation stored that was built
// on other break lines than the drawing now has (Brkline, GetTopo or
// ImportTopo changed them since, without a new Triangulate), nor a record
// that cannot be read (the terrain library says which), which cannot be set
// against the store.
//
// What the records of a drawing named when they were not written from the
// model (the drawing opened with them, or saved since), and the break lines
// its triangulation was built on, is kept per drawing, and goes back and
// forth with U and REDO like the records themselves.
#ifndef PLUGINS_TERRAIN_RECORDPLACES_H
#define PLUGINS_TERRAIN_RECORDPLACES_H

#include <memory>

#include "ZcDbDatabase.h"

class CDtm;

namespace dtmplugin {

// The drawing of db was loaded: when it holds terrain records, the points
// they name are those of its stored survey list, and its break lines (the
// survey database's break list, its point break lines) those its
// triangulation was built on.
void noteRecordPlaces(ZcDbDatabase* db);

// The drawing of db was closed.
void forgetRecordPlaces(const ZcDbDatabase* db);

// During the save of db, after the survey store was written: makes the
// terrain records name the store's points. fromModel: the records were just
// written from model, whose points give their handles; otherwise they are
// what db held, named as noteRecordPlaces or the last save found. Records
// without a known basis stay as they are. 0, or the store's status of a
// record that could not be rewritten.
int fitRecordsToStore(const CDtm& model, ZcDbDatabase* db, bool fromModel);

// What the records of each drawing name, as undo records it
// (ZcDbDatabase::recordMemory).
class RecordPlacesMemory : public ZcDbUndoMemory {
public:
    std::shared_ptr<void> capture() override;
    bool matches(const void* state) override;
    void exchange(void* state) noexcept override;
};

// The one record of the places that fitRecordsToStore makes; the module has
// the drawings forget it when it is unloaded.
RecordPlacesMemory& recordPlacesMemory();

} // namespace dtmplugin

#endif // PLUGINS_TERRAIN_RECORDPLACES_H

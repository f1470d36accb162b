// DtmChangeLog.h - the changes made to a terrain model, logged as they are
// made, so that undo and redo can give the model back without a copy of it.
//
// A command that deletes a few triangles of a model of a million points
// changes a few flags and use counts: its undo keeps those, not the model.
// A change that empties the model (loading new points, clearing it) leaves
// the whole triangulation to the log, which keeps it instead of freeing it;
// any other change of a kind the log has no entry for makes it keep a copy
// of the triangulation as it was before (CDtm::copyTinFrom). After such a
// change nothing more is logged: giving the triangulation back gives back
// everything the model held before.
//
// Once the log stops, a kept triangulation that the model still mostly
// shares (a rebuild around one more break line moves few triangles) is held
// as its differences from the model, made against the model as the log
// leaves it. The logs of a model whose changes are in it are such a chain:
// each one's base is the model with the newer ones taken back. A change of
// the model that no log records first makes them whole; one that cannot be
// made whole then (memory ran out) is refused by ready().
#ifndef TERRAIN_DTMCHANGELOG_H
#define TERRAIN_DTMCHANGELOG_H

#include <cstddef>
#include <memory>

#include "ZWQVDtm_export.h"
#include "ZcDbCore.h"

class CDtm;

class ZWQVDTM_EXPORT DtmChangeLog {
public:
    // Starts logging the changes of model (nothing when null); a log that was
    // logging the changes of a model stops. Throws std::bad_alloc.
    explicit DtmChangeLog(CDtm* model);
    ~DtmChangeLog();
    DtmChangeLog(const DtmChangeLog&) = delete;
    DtmChangeLog& operator=(const DtmChangeLog&) = delete;

    // The model whose changes the log holds (null when none).
    CDtm* model() const;
    // Stops logging; what was logged stays.
    void stop() noexcept;
    // Whether nothing was logged.
    bool empty() const;
    // Whether exchange() can be done: eOk, or eOutOfMemory when memory to
    // make the kept triangulation whole ran out, or eInvalidInput when the
    // model is no longer the one it was kept against. Nothing changes
    // when it fails.
    Zcad::ErrorStatus ready() noexcept;
    // Takes the model back to where it was when the log began; called
    // again, brings it to where the logged changes left it, and so on.
    // The model must be where the last call left it. Does nothing when
    // ready() fails.
    void exchange() noexcept;
    // The memory the log holds, in bytes.
    std::size_t bytes() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

#endif // TERRAIN_DTMCHANGELOG_H

// DrawingFiles.h - what the host's own save asks of a drawing's file beyond
// HostDxf.h: whether someone else changed the file since the drawing was
// read or last saved, and the write that refuses such a change.
//
// Only the running host can ask the user about a changed file; the database
// keeps what it read or wrote and refuses to overwrite a change, and the
// save command asks first (app/CommandsFile.cpp).
#ifndef HOST_DRAWING_DRAWINGFILES_H
#define HOST_DRAWING_DRAWINGFILES_H

#include <string>
#include <string_view>

#include "HostDxf.h"
#include "host_base/FileReplacement.h"

namespace host {

// True when path is the file db was read from or last saved to and the
// file there is now another one, or the same one with other content (as
// its stamp tells). A file gone since is no change: a save loses nothing.
HOST_DRAWING_EXPORT bool drawingFileChangedOnDisk(const ZcDbDatabase& db, const std::wstring& path);
// The user chose to replace the changed file: the file as it now is
// becomes the one db's next save replaces.
HOST_DRAWING_EXPORT void acceptDrawingFileOnDisk(ZcDbDatabase& db);

// The first lines of the new text of a drawing with other names, kept
// beside it as "<name>.saved" while it is copied in (FileReplacement.h): a
// comment, which readers of drawings pass over, so that the text a cut save
// leaves there opens as the drawing it holds, and by which the host tells it
// from a file of that name someone else put there. Drawings themselves do
// not begin with it.
inline constexpr std::string_view kKeptDrawingMark =
    "999\ncadhost kept this drawing whole while it was copied into the drawing beside it\n";

// writeDxfFile (HostDxf.h) with the stamp the file to be replaced must
// still have when the new one takes its place (null: any), and the stamp of
// the file written. Running out of memory is eOutOfMemory; a file changed
// meanwhile eFileWriteError; a drawing refused as read-only, or whose
// folder takes no new file, eFileAccessErr.
Zcad::ErrorStatus writeDxfFile(const ZcDbDatabase& db, const std::wstring& path, DxfError& err,
                               const hostplatform::FileStamp* expected,
                               hostplatform::FileStamp* written);

} // namespace host

#endif // HOST_DRAWING_DRAWINGFILES_H

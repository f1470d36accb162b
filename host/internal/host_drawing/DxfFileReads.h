// DxfFileReads.h - the reads of a drawing file, for tests.
//
// The reader reads a file in windows of ordinary reads, some of them on
// threads beside the caller's. A test that changes the file under the
// reader (cuts it short, writes it again) at a chosen point of the reading
// does so from the hook: called before each read with the read's place, it
// makes the change exactly where the test wants it, without timing. And a
// test makes the windows small to read a small file as a large one is.
#ifndef HOST_DRAWING_DXFFILEREADS_H
#define HOST_DRAWING_DXFFILEREADS_H

#include <cstddef>
#include <functional>

#include "ZcDb.h"

namespace host {

// Called before each read of a drawing file with the offset and the
// length of the read, on the thread that reads (several may read at once).
using DxfFileReadHook = std::function<void(std::size_t offset, std::size_t bytes)>;

// Sets the hook (an empty one: none, as it starts) while no file is being
// read; the previous hook is returned.
HOST_DRAWING_EXPORT DxfFileReadHook setDxfFileReadHook(DxfFileReadHook hook);

// Reads the files opened from now on through windows of this many bytes (at
// least 16; 0: the reader's own size, as it starts), so that a small file
// meets every way the end of a window can cut its text. The previous size
// is returned.
HOST_DRAWING_EXPORT std::size_t setDxfFileWindowBytes(std::size_t bytes);

} // namespace host

#endif // HOST_DRAWING_DXFFILEREADS_H

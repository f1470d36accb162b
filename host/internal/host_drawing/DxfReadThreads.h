// DxfReadThreads.h - whether reading a large text drawing may use threads
// beside the caller's.
//
// A large text file is read with other threads working for the caller (the
// first pass in parts side by side, the groups split ahead of the objects
// being made). Turned off, every file is read as a small one is, on the
// calling thread alone: the drawing read and every fault told are the
// same, so a test can hold one way against the other.
#ifndef HOST_DRAWING_DXFREADTHREADS_H
#define HOST_DRAWING_DXFREADTHREADS_H

#include "ZcDb.h"

namespace host {

// Allows (true, as it starts) or forbids the threads; the previous setting
// is returned.
HOST_DRAWING_EXPORT bool setDxfReadThreads(bool allowed);

} // namespace host

#endif // HOST_DRAWING_DXFREADTHREADS_H

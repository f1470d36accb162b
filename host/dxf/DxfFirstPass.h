// DxfFirstPass.h - the first reading of a drawing's text: its group
// structure, its size and its largest handle.
//
// The first pass checks the group structure (every code a number in range,
// every code followed by its value, at most kMaxGroups groups) and finds
// the largest handle, so that whatever the reader has to make itself
// (records a foreign file names but lacks, handles an old file left out)
// takes handles no object of the file has. Over a large text file it runs
// in parts side by side.
#ifndef HOST_DXF_DXFFIRSTPASS_H
#define HOST_DXF_DXFFIRSTPASS_H

#include "DxfGroupCursor.h"

#include <cstddef>
#include <cstdint>

namespace host::dxfread {

struct Scan {
    std::uint64_t topHandle = 0;
    // The most groups between two 0 groups: room for the largest object's
    // groups is made once, rather than grown (and its pages touched) again
    // and again for an object of a million groups.
    std::size_t largestRun = 0;
    std::size_t objects = 0; // about
    bool utf8 = true;        // every value is UTF-8 (when asked)
};

// First pass: structure, size and the largest handle, and, with checkText
// (a file before AC1021), whether all its values are UTF-8. A large text
// file is read in parts side by side; a part that finds a fault, or parts
// that hold too many groups, send the file through the one-thread pass,
// which finds the first fault and tells it at its own line, as it does for
// a file too small to part.
Scan scanHandles(const Source& s, bool checkText);

} // namespace host::dxfread

#endif // HOST_DXF_DXFFIRSTPASS_H

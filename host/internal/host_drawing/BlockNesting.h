// BlockNesting.h - which blocks a block holds through its references, so
// that no block comes to hold itself.
//
// A block that holds a reference to itself, directly or through other
// blocks, has no extents, no copy and no drawing: every walk into it would
// go on for ever. The database refuses such a reference where it enters
// (appended to a block, given a block, given an owner, brought back from
// erasure), the auditor finds those a file holds and the reader's repair
// erases them, and the walks over nested blocks keep a list of where they
// are rather than recursing, so that no nesting, however deep, and no loop
// that got past all of that, ends the host.
#ifndef HOST_DRAWING_BLOCKNESTING_H
#define HOST_DRAWING_BLOCKNESTING_H

#include <vector>

#include "DbImpl.h"

namespace host {

// Whether block outer is block inner or holds a live reference (not erased,
// not undone away) that leads to it, through any number of blocks. Each
// block is looked at once; the cost is the entities of the blocks outer
// leads to.
bool blockNests(const ZcDbObjectId& outer, const ZcDbObjectId& inner);

// The picture of a dimension of d, the anonymous block that draws it (its
// block of a dimension the host draws, the block its group 2 names of one
// kept as read); null for another entity, or a dimension naming a block
// that is no picture.
const ObjectSlot* dimensionPicture(const DatabaseImpl& d, const ZcDbEntity& e);

// The live references of d that close a loop of blocks: walking the blocks
// in the order of the block table, depth first, each reference that leads
// back to a block the walk came through, with the block holding it and the
// block it leads to. A dimension leads to its picture as a reference to its
// block: a picture that holds a dimension it draws would be drawn, moved
// and copied without end. Without them, no block of d holds itself. In the
// order found.
struct LoopingReference {
    ObjectSlot* reference;
    const ObjectSlot* block;
    const ObjectSlot* to;
};
std::vector<LoopingReference> loopingReferences(const DatabaseImpl& d);

} // namespace host

#endif // HOST_DRAWING_BLOCKNESTING_H

// SpareBlock.h - the megabyte blocks a read of a point file holds while it
// runs: the block a file read in blocks is read into (PointFileLines) and
// the room a read holds back for its last words when memory runs out
// (PointFileRead). A read takes them from the blocks the reads before it
// gave back, so that one read after another costs no fresh allocation of
// them (a sanitizer build maps and poisons a fresh block at each one, and
// ran the point readers' fuzz target twenty times slower); what a read
// does with a block is as with a new one.
#ifndef SITE_SPAREBLOCK_H
#define SITE_SPAREBLOCK_H

#include <cstddef>
#include <memory>

namespace site {

inline constexpr std::size_t kSpareBlockBytes = std::size_t(1) << 20;

// A block of kSpareBlockBytes bytes of no given content: one given back
// earlier, or a new one; null when memory ran out.
std::unique_ptr<char[]> takeSpareBlock();
// Gives a block of kSpareBlockBytes bytes back for the next read to take;
// kept for it up to a few, freed beyond them.
void giveSpareBlock(std::unique_ptr<char[]> block);

} // namespace site

#endif // SITE_SPAREBLOCK_H

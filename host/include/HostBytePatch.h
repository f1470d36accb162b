// HostBytePatch.h - one block of bytes described by another that is mostly
// the same, for undo records that keep what an edit changed instead of a
// copy of the whole.
//
// An edit that rewrites a long record or array (a deletion list that grows
// by a few points, a triangulation rebuilt around one more break line)
// leaves most of it where it was: the same bytes at the start, at the end,
// or at the same place in between. The patch keeps the target's length, the
// bytes it shares with the base at its start and end, and the runs of bytes
// in between that differ from the base's at the same place; applied to the
// base it gives the target back. It also keeps the base's length and a hash
// of it, so that a base that is not the one it was made from is refused
// rather than patched into something that was never there.
#ifndef HOST_HOSTBYTEPATCH_H
#define HOST_HOSTBYTEPATCH_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host_base_export.h"

namespace host {

class HOST_BASE_EXPORT BytePatch {
public:
    BytePatch() = default;

    // The patch that gives target from base. Throws std::bad_alloc.
    static BytePatch make(std::string_view base, std::string_view target);

    // Whether base is the block the patch was made from (its length and
    // hash).
    bool fits(std::string_view base) const;
    // Writes the target into out (base.size() bytes of out may be base's
    // own storage only when the patch leaves them in place: pass another
    // buffer). False, with out untouched, when base does not fit. Throws
    // std::bad_alloc.
    bool apply(std::string_view base, std::string& out) const;

    std::size_t targetSize() const { return mTargetSize; }
    // The memory the patch holds, in bytes.
    std::size_t bytes() const;

private:
    struct Run {
        std::size_t at; // from the start of the target
        std::string bytes;
    };
    std::size_t mBaseSize = 0;
    std::uint64_t mBaseHash = 0;
    std::size_t mTargetSize = 0;
    std::size_t mPrefix = 0; // the target's first bytes, the base's first
    std::size_t mSuffix = 0; // the target's last bytes, the base's last
    std::vector<Run> mRuns;
};

// Whether a patch of patchBytes is worth keeping in place of a whole of
// wholeBytes: a patch holds its runs apart and costs a copy to apply, so it
// replaces the whole only when it is much smaller.
inline bool worthPatching(std::size_t patchBytes, std::size_t wholeBytes) noexcept
{
    return patchBytes <= wholeBytes / 4;
}

// A hash of the bytes, quick over millions of them.
HOST_BASE_EXPORT std::uint64_t hashBytes(std::string_view bytes) noexcept;

} // namespace host

#endif // HOST_HOSTBYTEPATCH_H

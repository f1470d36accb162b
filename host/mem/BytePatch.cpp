// BytePatch.cpp - a block of bytes kept as its differences from another.
#include "HostBytePatch.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// Equal bytes shorter than this between two differing stretches are kept
// in one run: a run of its own costs more than a few bytes.
constexpr std::size_t kJoin = 32;
constexpr std::size_t kBlock = 64;

// The first position from `from` below end where a and b differ, or end.
std::size_t firstDifference(const char* a, const char* b, std::size_t from, std::size_t end)
{
    std::size_t i = from;
    while (i + kBlock <= end && std::memcmp(a + i, b + i, kBlock) == 0)
        i += kBlock;
    while (i < end && a[i] == b[i])
        ++i;
    return i;
}

// The first position from `from` below end where a and b hold kJoin equal
// bytes in a row (or end): the end of a differing stretch.
std::size_t endOfDifference(const char* a, const char* b, std::size_t from, std::size_t end)
{
    std::size_t equal = 0;
    for (std::size_t i = from; i < end; ++i) {
        if (a[i] != b[i]) {
            equal = 0;
            continue;
        }
        if (++equal == kJoin)
            return i + 1 - kJoin;
    }
    return end - std::min(equal, end - from);
}

} // namespace

std::uint64_t hashBytes(std::string_view bytes) noexcept
{
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = 0xCBF29CE484222325ull ^ bytes.size();
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    }
    for (; n > 0; ++p, --n)
        h = (h ^ static_cast<unsigned char>(*p)) * kMul;
    return h ^ (h >> 32);
}

BytePatch BytePatch::make(std::string_view base, std::string_view target)
{
    BytePatch patch;
    patch.mBaseSize = base.size();
    patch.mBaseHash = hashBytes(base);
    patch.mTargetSize = target.size();
    const std::size_t common = std::min(base.size(), target.size());
    const char* b = base.data();
    const char* t = target.data();
    patch.mPrefix = firstDifference(b, t, 0, common);
    std::size_t suffix = 0;
    while (patch.mPrefix + suffix < common &&
           b[base.size() - 1 - suffix] == t[target.size() - 1 - suffix])
        ++suffix;
    patch.mSuffix = suffix;
    // The middle: the target's bytes from the prefix to the suffix, compared
    // with the base's at the same place while the base's middle lasts.
    const std::size_t targetEnd = target.size() - suffix;
    const std::size_t sameUpTo = std::min(targetEnd, base.size() - suffix);
    std::size_t i = patch.mPrefix;
    while (i < targetEnd) {
        const std::size_t from = i < sameUpTo ? firstDifference(b, t, i, sameUpTo) : i;
        if (from >= targetEnd)
            break;
        const std::size_t to = from < sameUpTo ? endOfDifference(b, t, from, sameUpTo) : targetEnd;
        // A difference that reaches the end of the base's middle runs on to
        // the end of the target's.
        const std::size_t end = to >= sameUpTo ? targetEnd : to;
        patch.mRuns.push_back({from, std::string(t + from, end - from)});
        i = end;
    }
    return patch;
}

bool BytePatch::fits(std::string_view base) const
{
    return base.size() == mBaseSize && hashBytes(base) == mBaseHash;
}

bool BytePatch::apply(std::string_view base, std::string& out) const
{
    if (!fits(base))
        return false;
    std::string target(mTargetSize, '\0');
    // An empty block may have no storage at all.
    auto copy = [&](std::size_t to, const char* from, std::size_t n) {
        if (n > 0)
            std::memcpy(target.data() + to, from, n);
    };
    copy(0, base.data(), mPrefix);
    const std::size_t sameUpTo = std::min(mTargetSize - mSuffix, mBaseSize - mSuffix);
    if (sameUpTo > mPrefix)
        copy(mPrefix, base.data() + mPrefix, sameUpTo - mPrefix);
    for (const Run& r : mRuns)
        copy(r.at, r.bytes.data(), r.bytes.size());
    copy(mTargetSize - mSuffix, base.data() + mBaseSize - mSuffix, mSuffix);
    out = std::move(target);
    return true;
}

std::size_t BytePatch::bytes() const
{
    std::size_t n = sizeof(BytePatch) + mRuns.capacity() * sizeof(Run);
    for (const Run& r : mRuns)
        n += r.bytes.capacity() > 15 ? r.bytes.capacity() + 1 : 0;
    return n;
}

} // namespace host

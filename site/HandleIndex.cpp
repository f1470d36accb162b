// HandleIndex.cpp - handle texts to indexes, kept as handle numbers in an
// open-addressed table.
#include "HandleIndex.h"

#include <new>

#include "CatchReport.h"

namespace {

// The number of a drawing's handle text: 1 to 16 upper-case hexadecimal
// digits, the first not 0. 0 for any other text, which then is kept as text
// (so that "0A" or "a" never meet the handle A).
unsigned long long handleNumber(const wchar_t* text)
{
    if (!text || text[0] == L'\0' || text[0] == L'0')
        return 0;
    unsigned long long value = 0;
    int digits = 0;
    for (const wchar_t* c = text; *c; ++c) {
        int d;
        if (*c >= L'0' && *c <= L'9')
            d = *c - L'0';
        else if (*c >= L'A' && *c <= L'F')
            d = *c - L'A' + 10;
        else
            return 0;
        if (++digits > 16)
            return 0;
        value = value << 4 | static_cast<unsigned long long>(d);
    }
    return value;
}

} // namespace

void HandleIndex::format(unsigned long long key, wchar_t text[17])
{
    wchar_t digits[16];
    int n = 0;
    for (; key != 0; key >>= 4)
        digits[n++] = L"0123456789ABCDEF"[key & 0xF];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = L'\0';
}

std::size_t HandleIndex::homeOf(unsigned long long key) const
{
    // Handles of one drawing are close numbers: a multiplicative hash
    // spreads them over the table.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & (mKeys.size() - 1);
}

std::size_t HandleIndex::slotOf(unsigned long long key) const
{
    const std::size_t mask = mKeys.size() - 1;
    std::size_t slot = homeOf(key);
    while (mKeys[slot] != 0 && mKeys[slot] != key)
        slot = (slot + 1) & mask;
    return slot;
}

void HandleIndex::grow(std::size_t slots)
{
    std::size_t size = 16;
    while (size < slots)
        size *= 2;
    if (size <= mKeys.size())
        return;
    std::vector<unsigned long long> keys(size, 0);
    std::vector<int> values(size, 0);
    keys.swap(mKeys);
    values.swap(mValues);
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] != 0) {
            const std::size_t slot = slotOf(keys[i]);
            mKeys[slot] = keys[i];
            mValues[slot] = values[i];
        }
}

void HandleIndex::clear()
{
    std::vector<unsigned long long>().swap(mKeys);
    std::vector<int>().swap(mValues);
    mCount = 0;
    mOther.clear();
}

bool HandleIndex::reserve(std::size_t n)
{
    try {
        grow(2 * n);
        return true;
    } catch (const std::bad_alloc&) {
        qvReportCaught(L"HandleIndex::reserve");
        return false;
    }
}

std::pair<int, bool> HandleIndex::emplace(const wchar_t* handle, int index)
{
    const unsigned long long key = handleNumber(handle);
    if (key == 0) {
        if (!handle)
            return {-1, false};
        const auto [it, entered] = mOther.emplace(handle, index);
        return {it->second, entered};
    }
    // At most half full, so that probes stay short.
    if (2 * (mCount + 1) > mKeys.size())
        grow(2 * (mCount + 1));
    const std::size_t slot = slotOf(key);
    if (mKeys[slot] == key)
        return {mValues[slot], false};
    mKeys[slot] = key;
    mValues[slot] = index;
    ++mCount;
    return {index, true};
}

void HandleIndex::set(const wchar_t* handle, int index)
{
    const unsigned long long key = handleNumber(handle);
    if (key == 0) {
        if (handle)
            mOther[handle] = index;
        return;
    }
    if (2 * (mCount + 1) > mKeys.size())
        grow(2 * (mCount + 1));
    const std::size_t slot = slotOf(key);
    if (mKeys[slot] != key) {
        mKeys[slot] = key;
        ++mCount;
    }
    mValues[slot] = index;
}

bool HandleIndex::erase(const wchar_t* handle)
{
    const unsigned long long key = handleNumber(handle);
    if (key == 0)
        return handle && mOther.erase(handle) > 0;
    if (mKeys.empty())
        return false;
    std::size_t hole = slotOf(key);
    if (mKeys[hole] != key)
        return false;
    // The entries after the hole in its run move up when the hole lies
    // between their home slot and where they stand, so that every probe
    // still reaches them.
    const std::size_t mask = mKeys.size() - 1;
    for (std::size_t at = (hole + 1) & mask; mKeys[at] != 0; at = (at + 1) & mask) {
        const std::size_t home = homeOf(mKeys[at]);
        const bool reachable =
            hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
        if (reachable)
            continue;
        mKeys[hole] = mKeys[at];
        mValues[hole] = mValues[at];
        hole = at;
    }
    mKeys[hole] = 0;
    --mCount;
    return true;
}

int HandleIndex::find(const wchar_t* handle) const
{
    const unsigned long long key = handleNumber(handle);
    if (key == 0) {
        if (!handle)
            return -1;
        auto it = mOther.find(handle);
        return it == mOther.end() ? -1 : it->second;
    }
    if (mKeys.empty())
        return -1;
    const std::size_t slot = slotOf(key);
    return mKeys[slot] == key ? mValues[slot] : -1;
}

void HandleIndex::prefetch(const wchar_t* handle) const
{
    const unsigned long long key = handleNumber(handle);
    if (key == 0 || mKeys.empty())
        return;
    const std::size_t slot = homeOf(key);
    __builtin_prefetch(&mKeys[slot]);
    __builtin_prefetch(&mValues[slot]);
}

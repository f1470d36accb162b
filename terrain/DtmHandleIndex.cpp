// DtmHandleIndex.cpp - handle texts to indexes, kept as handle numbers in an
// open-addressed table.
#include "DtmHandleIndex.h"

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

void DtmHandleIndex::format(unsigned long long key, wchar_t text[17])
{
    wchar_t digits[16];
    int n = 0;
    for (; key != 0; key >>= 4)
        digits[n++] = L"0123456789ABCDEF"[key & 0xF];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = L'\0';
}

std::size_t DtmHandleIndex::homeOf(const Slots& s, unsigned long long key)
{
    // Handles of one drawing are close numbers: a multiplicative hash
    // spreads them over the table.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & (s.keys.size() - 1);
}

std::size_t DtmHandleIndex::slotOf(const Slots& s, unsigned long long key)
{
    const std::size_t mask = s.keys.size() - 1;
    std::size_t slot = homeOf(s, key);
    while (s.keys[slot] != 0 && s.keys[slot] != key)
        slot = (slot + 1) & mask;
    return slot;
}

DtmHandleIndex::Slots& DtmHandleIndex::own()
{
    if (!mSlots)
        mSlots = std::make_shared<Slots>();
    else if (mSlots.use_count() > 1)
        mSlots = std::make_shared<Slots>(*mSlots);
    return *mSlots;
}

void DtmHandleIndex::grow(std::size_t slots)
{
    std::size_t size = 16;
    while (size < slots)
        size *= 2;
    if (size <= slotCount())
        return;
    auto grown = std::make_shared<Slots>();
    grown->keys.assign(size, 0);
    grown->values.assign(size, 0);
    if (mSlots)
        for (std::size_t i = 0; i < mSlots->keys.size(); ++i)
            if (mSlots->keys[i] != 0) {
                const std::size_t slot = slotOf(*grown, mSlots->keys[i]);
                grown->keys[slot] = mSlots->keys[i];
                grown->values[slot] = mSlots->values[i];
            }
    mSlots = std::move(grown);
}

void DtmHandleIndex::clear()
{
    mSlots.reset();
    mCount = 0;
    mOther.clear();
}

bool DtmHandleIndex::reserve(std::size_t n)
{
    try {
        grow(2 * n);
        return true;
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"DtmHandleIndex::reserve");
        return false;
    }
}

std::pair<int, bool> DtmHandleIndex::emplace(const wchar_t* handle, int index)
{
    const unsigned long long key = handleNumber(handle);
    if (key == 0) {
        if (!handle)
            return {-1, false};
        const auto [it, entered] = mOther.emplace(handle, index);
        return {it->second, entered};
    }
    // At most half full, so that probes stay short.
    if (2 * (mCount + 1) > slotCount())
        grow(2 * (mCount + 1));
    const std::size_t slot = slotOf(*mSlots, key);
    if (mSlots->keys[slot] == key)
        return {mSlots->values[slot], false};
    Slots& s = own();
    s.keys[slot] = key;
    s.values[slot] = index;
    ++mCount;
    return {index, true};
}

void DtmHandleIndex::set(const wchar_t* handle, int index)
{
    const unsigned long long key = handleNumber(handle);
    if (key == 0) {
        if (handle)
            mOther[handle] = index;
        return;
    }
    if (2 * (mCount + 1) > slotCount())
        grow(2 * (mCount + 1));
    Slots& s = own();
    const std::size_t slot = slotOf(s, key);
    if (s.keys[slot] != key) {
        s.keys[slot] = key;
        ++mCount;
    }
    s.values[slot] = index;
}

bool DtmHandleIndex::erase(const wchar_t* handle)
{
    const unsigned long long key = handleNumber(handle);
    if (key == 0)
        return handle && mOther.erase(handle) > 0;
    if (slotCount() == 0)
        return false;
    std::size_t hole = slotOf(*mSlots, key);
    if (mSlots->keys[hole] != key)
        return false;
    Slots& s = own();
    // The entries after the hole in its run move up when the hole lies
    // between their home slot and where they stand, so that every probe
    // still reaches them.
    const std::size_t mask = s.keys.size() - 1;
    for (std::size_t at = (hole + 1) & mask; s.keys[at] != 0; at = (at + 1) & mask) {
        const std::size_t home = homeOf(s, s.keys[at]);
        const bool reachable =
            hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
        if (reachable)
            continue;
        s.keys[hole] = s.keys[at];
        s.values[hole] = s.values[at];
        hole = at;
    }
    s.keys[hole] = 0;
    --mCount;
    return true;
}

int DtmHandleIndex::find(const wchar_t* handle) const
{
    const unsigned long long key = handleNumber(handle);
    if (key == 0) {
        if (!handle)
            return -1;
        auto it = mOther.find(handle);
        return it == mOther.end() ? -1 : it->second;
    }
    if (slotCount() == 0)
        return -1;
    const std::size_t slot = slotOf(*mSlots, key);
    return mSlots->keys[slot] == key ? mSlots->values[slot] : -1;
}

// DtmHandleIndex.h - the terrain model's map from survey-point handle texts
// to model indexes.
//
// A drawing's handle texts (upper-case hexadecimal, no leading zero, at most
// 16 digits) are kept as their numbers in one open-addressed table, so that
// loading a million points allocates nothing per point and a look-up
// compares no text; any other text is kept as it is in a map of its own.
// Look-ups compare the exact text either way ("0A" or "a" never meet the
// handle A). A null text is never entered and never found. A copy shares the
// table with its original until one of them changes.
#ifndef TERRAIN_DTMHANDLEINDEX_H
#define TERRAIN_DTMHANDLEINDEX_H

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ZWQVDtm_export.h"

class ZWQVDTM_EXPORT DtmHandleIndex {
public:
    bool empty() const { return mCount == 0 && mOther.empty(); }
    std::size_t size() const { return mCount + mOther.size(); }
    void clear();
    // Room for n entries without growing; false when memory runs out.
    bool reserve(std::size_t n);
    // Enters the handle with the index unless it is there already (the
    // first index stays). Gives the index the handle now has and whether it
    // was entered. Throws std::bad_alloc when memory runs out.
    std::pair<int, bool> emplace(const wchar_t* handle, int index);
    // Enters the handle with the index, or gives it that index.
    void set(const wchar_t* handle, int index);
    // Takes the handle out; false when it was not there.
    bool erase(const wchar_t* handle);
    // The index of the handle; -1 when absent.
    int find(const wchar_t* handle) const;
    // Whether the two share one table (a copy of the other, neither
    // changed since): the same entries, known without looking at them.
    bool sharesTableWith(const DtmHandleIndex& other) const
    {
        return mSlots == other.mSlots && mCount == other.mCount && mOther == other.mOther;
    }
    // Calls f(handle text, index) for every entry, in no particular order.
    template <class F> void forEach(F&& f) const
    {
        wchar_t text[17];
        for (std::size_t i = 0; mSlots && i < mSlots->keys.size(); ++i)
            if (mSlots->keys[i] != 0) {
                format(mSlots->keys[i], text);
                f(static_cast<const wchar_t*>(text), mSlots->values[i]);
            }
        for (const auto& [handle, index] : mOther)
            f(handle.c_str(), index);
    }

private:
    struct Slots {
        std::vector<unsigned long long> keys; // 0: free slot
        std::vector<int> values;
    };
    static void format(unsigned long long key, wchar_t text[17]);
    static std::size_t homeOf(const Slots& s, unsigned long long key);
    static std::size_t slotOf(const Slots& s, unsigned long long key);
    std::size_t slotCount() const { return mSlots ? mSlots->keys.size() : 0; }
    // The table for a change, copied first while another index shares it.
    Slots& own();
    void grow(std::size_t slots);

    std::shared_ptr<Slots> mSlots; // none until the first number is entered
    std::size_t mCount = 0;
    std::unordered_map<std::wstring, int> mOther;
};

#endif // TERRAIN_DTMHANDLEINDEX_H

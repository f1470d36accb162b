// HeldSelectionSet.h - host selection sets held for the length of a scope, and
// names written into a selection filter as literal values.
//
// A set the host gives out stays allocated until it is freed, and the host
// has few of them: every library that selects holds its sets here, so that
// an early return or an exception frees them too. A name put into a filter
// is a pattern to the host; a name of the drawing (a layer, an application)
// must select only itself.
#ifndef UTIL_HELDSELECTIONSET_H
#define UTIL_HELDSELECTIONSET_H

#include <string>

#include "ProgressMeterGuard.h"
#include "ZWQVUtil_export.h"
#include "ZcDbDatabase.h"
#include "ZcEd.h"

// A host selection set, freed on every way out unless handed over.
class ZWQVUTIL_EXPORT HeldSelectionSet {
public:
    HeldSelectionSet() = default;
    ~HeldSelectionSet();
    HeldSelectionSet(const HeldSelectionSet&) = delete;
    HeldSelectionSet& operator=(const HeldSelectionSet&) = delete;

    // zcedSSGet with the mode, its two arguments and the filter (the chain
    // stays the caller's), freeing a set held before. Returns the host's
    // result; the set is held only when that is RTNORM.
    [[nodiscard]] int select(const wchar_t* mode, const void* pt1, const void* pt2,
                             const resbuf* filter);
    // Holds a set the host gave out elsewhere, to be freed here.
    void adopt(const ads_name ss);
    // Walks a set the caller keeps and frees.
    void borrow(const ads_name ss);
    // Hands the set to the caller, who frees it; this holder is empty after.
    void handOver(ads_name out);
    // Frees the set now (when this holder owns it).
    void release();

    bool valid() const { return mValid; }
    // The number of entities; 0 for no set.
    long length() const;
    // The entity at i; false for no set or an index out of range.
    bool entity(long i, ads_name ent) const;
    const std::int64_t* name() const { return mName; }

private:
    ads_name mName = {0, 0};
    bool mValid = false;
    bool mOwned = true;
};

namespace qv::select {

// Calls f(id) with each member of the set ss, in the set's order, moving
// the meter (when given; started by the caller) to k of n before the k-th;
// members that name no object are passed over.
template <class F> void forEachMember(const ads_name ss, ProgressMeterGuard* meter, F f)
{
    long n = 0;
    if (zcedSSLength(ss, &n) != RTNORM)
        return;
    for (long i = 0; i < n; ++i) {
        if (meter)
            meter->setProgress(i + 1, n);
        ads_name ent;
        ZcDbObjectId id;
        if (zcedSSName(ss, i, ent) == RTNORM && zcdbGetObjectId(id, ent) == Zcad::eOk)
            f(id);
    }
}

// name as a literal value of a selection filter: each of the filter's
// wildcard characters (# @ . * ? ~ [ ] - , and the quote `) is quoted with
// a "`", so that "A.1" or "W#3" selects only itself. Null gives "".
ZWQVUTIL_EXPORT std::wstring filterLiteral(const wchar_t* name);

} // namespace qv::select

#endif // UTIL_HELDSELECTIONSET_H

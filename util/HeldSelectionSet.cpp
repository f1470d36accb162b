// HeldSelectionSet.cpp - the selection-set holder and literal filter values.
#include "HeldSelectionSet.h"

#include <cwchar>

// Holds one selection set and frees it when the holder goes, unless the set is borrowed or was
// handed over. mValid says that there is a set and mOwned that it must be freed here. select,
// adopt and borrow each release the previous set first.
HeldSelectionSet::~HeldSelectionSet()
{
    release();
}

int HeldSelectionSet::select(const wchar_t* mode, const void* pt1, const void* pt2,
                             const resbuf* filter)
{
    release();
    const int rc = zcedSSGet(mode, pt1, pt2, filter, mName);
    mValid = rc == RTNORM;
    return rc;
}

void HeldSelectionSet::adopt(const ads_name ss)
{
    release();
    ads_name_set(ss, mName);
    mValid = !ads_name_nil(mName);
}

void HeldSelectionSet::borrow(const ads_name ss)
{
    release();
    ads_name_set(ss, mName);
    mValid = true;
    mOwned = false;
}

// The caller now has to free the set; clearing mValid keeps release from doing it too.
void HeldSelectionSet::handOver(ads_name out)
{
    ads_name_set(mName, out);
    mValid = false;
    mOwned = true;
}

void HeldSelectionSet::release()
{
    if (mValid && mOwned)
        zcedSSFree(mName);
    mValid = false;
    mOwned = true;
}

long HeldSelectionSet::length() const
{
    long n = 0;
    if (!mValid || zcedSSLength(mName, &n) != RTNORM)
        return 0;
    return n;
}

bool HeldSelectionSet::entity(long i, ads_name ent) const
{
    return mValid && zcedSSName(mName, i, ent) == RTNORM;
}

// Puts a backquote before each wildcard character, so A-1 becomes A`-1 and matches only itself. A
// null name gives an empty text.
std::wstring qv::select::filterLiteral(const wchar_t* name)
{
    std::wstring out;
    for (const wchar_t* c = name ? name : L""; *c; ++c) {
        if (std::wcschr(L"#@.*?~[]-,`", *c))
            out += L'`';
        out += *c;
    }
    return out;
}

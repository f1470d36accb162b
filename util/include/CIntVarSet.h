// CIntVarSet.h - an integer system variable set for the length of a scope.
//
// The suite switches host variables (CMDECHO, OSMODE, INSUNITS) only while an
// operation runs; the holder restores the earlier value in its destructor, so
// that early returns and exceptions restore it too.
#ifndef UTIL_CINTVARSET_H
#define UTIL_CINTVARSET_H

#include "ZWQVUtil_export.h"

class ZWQVUTIL_EXPORT CIntVarSet {
public:
    // Reads the variable's value and sets it to value. When the variable
    // cannot be read or set (an unknown or read-only name), nothing changes
    // and nothing is restored later (isSet() is false).
    CIntVarSet(const wchar_t* name, int value);
    // Sets the earlier value again when the constructor changed it. Holders
    // of one variable nest: each restores what it found.
    ~CIntVarSet();
    CIntVarSet(const CIntVarSet&) = delete;
    CIntVarSet& operator=(const CIntVarSet&) = delete;

    bool isSet() const { return mSet; }
    // The value the variable had before (meaningful when isSet()).
    int oldValue() const { return mOld; }

private:
    wchar_t mName[64] = {};
    int mOld = 0;
    int mType = 0; // the host's value type of the variable
    bool mSet = false;
};

#endif // UTIL_CINTVARSET_H

// SystemVariables.cpp - the host's system variables read and set for a scope
// (CIntVarSet), and the undo mark and back-to-mark of the running command.
#include "CIntVarSet.h"
#include "SiteUtil.h"

#include <cwchar>

#include "UtilPrivate.h"
#include "ZcEd.h"

using namespace qv::detail;

// ---- System variables and undo ---------------------------------------------

int SiteUtil::getIntVar(const wchar_t* name)
{
    resbuf value;
    value.rbnext = nullptr;
    if (!name || zcedGetVar(name, &value) != RTNORM)
        return RTERROR;
    if (value.restype == RTSHORT)
        return value.resval.rint;
    if (value.restype == RTLONG)
        return value.resval.rlong;
    // The host allocates the text of a string variable, so it has to be released even though it is
    // of no use here.
    if (value.restype == RTSTR)
        zcutDelString(value.resval.rstring);
    return RTERROR;
}

double SiteUtil::getRealVar(const wchar_t* name)
{
    resbuf value;
    value.rbnext = nullptr;
    if (!name || zcedGetVar(name, &value) != RTNORM)
        return RTERROR;
    // Integer variables are not converted: asking for one here gives RTERROR.
    if (value.restype == RTREAL)
        return value.resval.rreal;
    if (value.restype == RTSTR)
        zcutDelString(value.resval.rstring);
    return RTERROR;
}

int SiteUtil::getPointVar(const wchar_t* name, double pt[3])
{
    if (!pt)
        return RTERROR;
    // Zeroed before the host is asked, so that after a failure pt holds the origin and not stale
    // numbers.
    pt[0] = pt[1] = pt[2] = 0.0;
    resbuf value;
    value.rbnext = nullptr;
    if (!name || zcedGetVar(name, &value) != RTNORM)
        return RTERROR;
    if (value.restype == RTPOINT || value.restype == RT3DPOINT) {
        pt[0] = value.resval.rpoint[0];
        pt[1] = value.resval.rpoint[1];
        // A 2D point need not carry a third number, so z is taken only from a 3D one.
        pt[2] = value.restype == RT3DPOINT ? value.resval.rpoint[2] : 0.0;
        return 0;
    }
    if (value.restype == RTSTR)
        zcutDelString(value.resval.rstring);
    return RTERROR;
}

int SiteUtil::setUndoMark()
{
    // Silences the command's echo; the destructor puts the old value back on every return below.
    CIntVarSet echo(L"CMDECHO", 0);
    if (zcedCommand(RTSTR, L"_.UNDO", RTSTR, L"_M", RTNONE) == RTNORM)
        return 0;
    // Without the editor's command, the mark goes straight into the drawing;
    // the group the running command records in goes on after it.
    ZcDbDatabase* db = targetDb(nullptr);
    if (!db)
        return RTERROR;
    // Asked before the mark is set, so that a group is begun again only where one was open and
    // none is started for a caller without one.
    const bool recording = db->isUndoGroupOpen();
    if (db->setUndoMark() != Zcad::eOk)
        return RTERROR;
    if (recording)
        db->beginUndoGroup();
    return 0;
}

int SiteUtil::undoCmd()
{
    CIntVarSet echo(L"CMDECHO", 0);
    if (zcedCommand(RTSTR, L"_.UNDO", RTSTR, L"_B", RTNONE) == RTNORM)
        return 0;
    ZcDbDatabase* db = targetDb(nullptr);
    if (!db)
        return RTERROR;
    const bool recording = db->isUndoGroupOpen();
    // The open group is ended before going back to the mark. It is begun again even when the undo
    // failed, so that the command's later changes are still grouped, and es keeps the undo's own
    // result.
    if (recording)
        db->endUndoGroup();
    const Zcad::ErrorStatus es = db->undoBackToMark();
    if (recording)
        db->beginUndoGroup();
    return es == Zcad::eOk ? 0 : RTERROR;
}

// ---- CIntVarSet ---------------------------------------------------------------

CIntVarSet::CIntVarSet(const wchar_t* name, int value)
{
    // The name must fit mName with its terminator, as it is copied there below. This and the other
    // early returns come before mSet is raised, so the destructor then restores nothing.
    if (!name || std::wcslen(name) >= sizeof(mName) / sizeof(mName[0]))
        return;
    resbuf old;
    old.rbnext = nullptr;
    if (zcedGetVar(name, &old) != RTNORM)
        return;
    if (old.restype != RTSHORT && old.restype != RTLONG) {
        if (old.restype == RTSTR)
            zcutDelString(old.resval.rstring);
        return;
    }
    // Starting from the old value keeps the variable's own type, which also decides the union
    // member to fill.
    resbuf set = old;
    if (set.restype == RTSHORT)
        set.resval.rint = static_cast<short>(value);
    else
        set.resval.rlong = value;
    if (zcedSetVar(name, &set) != RTNORM)
        return;
    // Recorded only after the host took the new value, so that only a variable really changed is
    // restored.
    std::wcscpy(mName, name);
    mType = old.restype;
    mOld = old.restype == RTSHORT ? old.resval.rint : old.resval.rlong;
    mSet = true;
}

// Nested objects for one variable unwind in reverse: with 1 at first, an inner object restores the
// outer one's value and the outer one then restores 1.
CIntVarSet::~CIntVarSet()
{
    if (!mSet)
        return;
    resbuf set;
    set.rbnext = nullptr;
    set.restype = static_cast<short>(mType);
    if (mType == RTSHORT)
        set.resval.rint = static_cast<short>(mOld);
    else
        set.resval.rlong = mOld;
    // An exception leaving a destructor would end the program, so it is stopped here.
    try {
        zcedSetVar(mName, &set);
    } catch (...) {
        // Memory ran out telling the host: the variable keeps the value set.
    }
}

// DnxSysVars.cpp - system variables by type, the undo mark and the test for
// the LT edition of the host.
//
// The LT edition refuses to let a plug-in set some variables that it lets a
// user type; there an integer or real variable the host refuses is sent as a
// command, as the user would type it. Everywhere else a refusal is a warning
// on the command line and an error result.
#include "DNXUtil.h"

#include <cwchar>

#include "DnxPrivate.h"
#include "DraftingMessages.h"
#include "HostRbChain.h"
#include "HostPath.h"
#include "SiteUtil.h"
#include "ZcEd.h"

namespace {

int setVar(const wchar_t* name, const resbuf& value)
{
    return name && zcedSetVar(name, &value) == RTNORM;
}

} // namespace

int DNXUtil::setIntVar(const wchar_t* name, short value)
{
    resbuf rb;
    rb.rbnext = nullptr;
    rb.restype = RTSHORT;
    rb.resval.rint = value;
    if (setVar(name, rb))
        return 0;
    if (name && isLT()) {
        zcedCommand(RTSTR, name, RTSHORT, static_cast<int>(value), RTNONE);
        return 0;
    }
    zcutPrintf(dnxmsg::kIntVarRefused, name ? name : L"", static_cast<int>(value));
    return RTERROR;
}

short DNXUtil::getIntVar(const wchar_t* name)
{
    const int value = SiteUtil::getIntVar(name);
    return value < -32768 || value > 32767 ? static_cast<short>(RTERROR)
                                           : static_cast<short>(value);
}

wchar_t* DNXUtil::getStringVar(const wchar_t* name)
{
    resbuf rb;
    rb.rbnext = nullptr;
    if (!name || zcedGetVar(name, &rb) != RTNORM || rb.restype != RTSTR)
        return nullptr;
    // The host hands out a new string; it is the caller's now.
    return rb.resval.rstring;
}

int DNXUtil::setStringVar(const wchar_t* name, const wchar_t* text)
{
    const host::RbChain value(zcutBuildList(RTSTR, text ? text : L"", 0));
    if (!value)
        return RTERROR;
    if (setVar(name, *value.get()))
        return 0;
    zcutPrintf(dnxmsg::kStringVarRefused, name ? name : L"", text ? text : L"");
    return RTERROR;
}

int DNXUtil::setRealVar(const wchar_t* name, double value)
{
    resbuf rb;
    rb.rbnext = nullptr;
    rb.restype = RTREAL;
    rb.resval.rreal = value;
    if (setVar(name, rb))
        return 0;
    if (name && isLT()) {
        zcedCommand(RTSTR, name, RTREAL, value, RTNONE);
        return 0;
    }
    zcutPrintf(dnxmsg::kRealVarRefused, name ? name : L"", value);
    return RTERROR;
}

double DNXUtil::getRealVar(const wchar_t* name)
{
    return SiteUtil::getRealVar(name);
}

int DNXUtil::setPointVar(const wchar_t* name, double x, double y, double z)
{
    resbuf rb;
    rb.rbnext = nullptr;
    rb.restype = RT3DPOINT;
    rb.resval.rpoint[0] = x;
    rb.resval.rpoint[1] = y;
    rb.resval.rpoint[2] = z;
    if (setVar(name, rb))
        return 0;
    zcutPrintf(dnxmsg::kPointVarRefused, name ? name : L"");
    return RTERROR;
}

int DNXUtil::getPointVar(const wchar_t* name, double& x, double& y, double& z)
{
    double p[3] = {0.0, 0.0, 0.0};
    const int status = SiteUtil::getPointVar(name, p);
    x = p[0];
    y = p[1];
    z = p[2];
    if (status == 0)
        return 0;
    zcutPrintf(dnxmsg::kPointVarUnread, name ? name : L"");
    return RTERROR;
}

void DNXUtil::setUndoMark()
{
    (void)SiteUtil::setUndoMark(); // a mark that cannot be set leaves nothing to report
}

bool DNXUtil::isLT()
{
    wchar_t path[260] = L"";
    if (GetModuleFileNameW(nullptr, path, 260) == 0)
        return false;
    wchar_t title[_MAX_FNAME] = L"";
    if (_wsplitpath_s(path, nullptr, 0, nullptr, 0, title, _MAX_FNAME, nullptr, 0) != 0)
        return false;
    return qv::text::sameTextNoCase(title, L"aclt");
}

// SiteMain.cpp - the survey database of the plug-in, kept with the command
// library so that the commands and their tests reach it without the module
// shell.
#include "SiteModule.h"

namespace siteplugin {

CSiteWork*& siteMainSlot()
{
    static CSiteWork* site = nullptr;
    return site;
}

CSiteWork* siteMain()
{
    return siteMainSlot();
}

} // namespace siteplugin

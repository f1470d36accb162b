// DtmModule.cpp - the module's instance handle, the resource override and the survey database.
#include "DtmModule.h"

#include "CSiteWork.h"
#include "DtmMessages.h"
#include "ErrorBox.h"
#include "ZcApDocManager.h"

namespace dtmplugin {

namespace {

HINSTANCE gInstance = nullptr;

} // namespace

void setModuleInstance(HINSTANCE instance)
{
    gInstance = instance;
}

HINSTANCE moduleInstance()
{
    return gInstance;
}

ModuleResourceGuard::ModuleResourceGuard()
{
    zcDocManagerPtr()->pushResourceHandle(gInstance);
}

ModuleResourceGuard::~ModuleResourceGuard()
{
    zcDocManagerPtr()->popResourceHandle();
}

CSiteWork* surveyDatabase()
{
    CSiteWork* site = GetQVMain();
    if (site == nullptr)
        plugincommon::errorBox(dtmmsg::kNoMainDb);
    return site;
}

} // namespace dtmplugin

// DtmModule.cpp - the module's instance handle and the resource override.
#include "DtmModule.h"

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

} // namespace dtmplugin

// SlopeLink.cpp - the slope manager's life, with or without the slope
// library in the build.
#include "SlopeLink.h"

#if TUVLDTM_WITH_SLOPE
#include "CatchReport.h"
#include "CSlopeManager.h"
#endif

namespace dtmplugin {

#if TUVLDTM_WITH_SLOPE

CSlopeManager* createSlopeManager()
{
    try {
        return new CSlopeManager();
    } catch (...) {
        qv::report::caught(L"createSlopeManager");
        return nullptr;
    }
}

void publishSlopeManager(CSlopeManager* manager)
{
    SetQVSlope(manager);
}

void freeSlopeManager(CSlopeManager* manager)
{
    delete manager;
}

#else

// ---- Without the slope library: filled in when it joins the build. ----------

CSlopeManager* createSlopeManager()
{
    return nullptr;
}

void publishSlopeManager(CSlopeManager*) {}

void freeSlopeManager(CSlopeManager*) {}

#endif

} // namespace dtmplugin

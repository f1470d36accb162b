// ZWQVUtil.h - everything the utility library exports, for callers that use
// several parts of it.
#ifndef UTIL_ZWQVUTIL_H
#define UTIL_ZWQVUTIL_H

#include "CIntVarSet.h"
#include "CatchReport.h"
#include "COpenObject.h"
#include "CProgressBar.h"
#include "DisplayPause.h"
#include "CadSrc.h"
#include "ConvexHull.h"
#include "ProgressMeterGuard.h"
#include "SiteUtil.h"

#endif // UTIL_ZWQVUTIL_H

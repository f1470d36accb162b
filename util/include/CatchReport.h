// CatchReport.h - the one way a catch block of the suite's libraries and
// plug-ins tells the user what it caught.
//
// A member that turns an exception into its failure result would otherwise
// leave the user with a wrong or missing outcome and no word why: each
// such catch prints the failure on the host's command line first.
#ifndef UTIL_CATCHREPORT_H
#define UTIL_CATCHREPORT_H

#include "ZWQVUtil_export.h"

// Prints the exception being handled on the host's command line: exhausted
// memory as "\n메모리가 부족합니다", an exception with a text as
// "\n<where> 오류: <text>", any other as "\n<where> 오류". where names the
// member that caught it (null: "?"). Outside a catch block it prints
// nothing. Never throws.
ZWQVUTIL_EXPORT void qvReportCaught(const wchar_t* where) noexcept;

#endif // UTIL_CATCHREPORT_H

// CatchReport.h - the one way a catch block of the suite's libraries and
// plug-ins tells the user what it caught, and the note every library keeps
// of memory that ran out.
//
// A member that turns an exception into its failure result would otherwise
// leave the user with a wrong or missing outcome and no word why: each
// such catch prints the failure on the host's command line first.
//
// A member that meets exhausted memory says so and returns its failure
// result, as the suite's conventions want; the command that called it may
// not look at that result, or may not tell memory from another failure.
// So that running out of memory inside a command is never taken for
// success, every place that reports exhausted memory also notes it here,
// and the commands' boundary asks whether a note was made while the
// command ran.
#ifndef UTIL_CATCHREPORT_H
#define UTIL_CATCHREPORT_H

#include "ZWQVUtil_export.h"

namespace qv::report {

// Prints the exception being handled on the host's command line: exhausted
// memory as "\n메모리가 부족합니다", an exception with a text as
// "\n<where> 오류: <text>", any other as "\n<where> 오류". where names the
// member that caught it (null: "?"). Outside a catch block it prints
// nothing. Never throws.
ZWQVUTIL_EXPORT void caught(const wchar_t* where) noexcept;

// Notes that memory ran out and that the user was told (qv::report::caught
// notes exhausted memory itself).
ZWQVUTIL_EXPORT void noteOutOfMemory() noexcept;
// The number of notes made since the process started: two readings that
// differ mean that memory ran out in between.
ZWQVUTIL_EXPORT unsigned long long outOfMemoryNotes() noexcept;

} // namespace qv::report

#endif // UTIL_CATCHREPORT_H

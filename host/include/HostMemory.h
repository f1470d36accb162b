// HostMemory.h - the ceiling the host keeps its memory under, and the room
// left below it.
//
// A command that asks for more memory than the machine has would otherwise
// be ended by the system, and the host with it, unsaved drawings and all.
// Held under a ceiling below the machine's memory, the host's allocations
// fail first, and the command that made them fails as a command does (the
// guard of the plug-ins' commands reports it and takes it back). A command
// that can tell beforehand what a typed value will cost asks for the room
// left and refuses a value that cannot fit.
//
// The ceiling is the setting TUVEL_MEMORY_LIMIT: a number of bytes, with K,
// M or G (1024-based) after it, or "off" for none. Without it, or with a
// value that is none of these, the ceiling is four fifths of the memory of
// the machine, or of the process's control group when that has less.
#ifndef HOST_HOSTMEMORY_H
#define HOST_HOSTMEMORY_H

#include <cstddef>
#include <string>

#include "host_base_export.h"

// The ceiling in bytes; 0 for none.
HOST_BASE_EXPORT std::size_t hostMemoryCeiling();

// A setting that is neither a size nor "off", for the program to tell its
// user once: the value as set and the ceiling used instead. Empty when the
// setting is absent or says a ceiling.
HOST_BASE_EXPORT std::string hostMemorySettingProblem();

// Holds this process to the ceiling from now on: its data may not grow past
// it. A lower limit already set stays; a sanitizer's build, whose shadow
// memory alone is beyond any ceiling, is not held (its room is still
// measured). False when nothing was set.
HOST_BASE_EXPORT bool hostHoldToMemoryCeiling();

// The bytes the process may still take: the least of the ceiling less what
// it holds resident and of the limits the system holds it to (its data,
// its address space) less what they count; SIZE_MAX without any, 0 when it
// holds more already.
HOST_BASE_EXPORT std::size_t hostMemoryRoom();

// For tests: the ceiling as if the setting said bytes (0: as the setting
// says). What a process is held to does not change.
HOST_BASE_EXPORT void hostSetMemoryCeiling(std::size_t bytes);

#endif // HOST_HOSTMEMORY_H

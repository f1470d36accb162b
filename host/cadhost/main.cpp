// main.cpp - the cadhost program: a thin shell over host::cadhostRun.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostOle.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

// A survey of a million points is built in heap memory the C allocator
// takes fresh from the system, each first touch of a page a fault: on
// transparent huge pages one fault per 2 MB instead of one per 4 kB. The
// allocator takes that choice only from its environment as a program
// starts, so the program starts itself again, once, with it added; an
// environment that names it already (the user's own choice, or the second
// start) is left as it is, and should the new start fail this one goes on
// without it.
void restartWithHugePages(char** argv)
{
    if (kOwnAllocator)
        return;
    constexpr const char* kName = "GLIBC_TUNABLES";
    constexpr const char* kSetting = "glibc.malloc.hugetlb";
    const char* was = std::getenv(kName);
    const std::string before = was ? was : "";
    if (before.find(kSetting) != std::string::npos)
        return;
    const std::string with = before + (before.empty() ? "" : ":") + kSetting + "=1";
    if (::setenv(kName, with.c_str(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    if (was)
        ::setenv(kName, before.c_str(), 1);
    else
        ::unsetenv(kName);
}

} // namespace

int main(int argc, char** argv)
{
    restartWithHugePages(argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    // The host comes with its spreadsheet application registered, as a
    // desktop with the spreadsheet installed has it; an entry already there
    // is left alone, and a registry that refuses the write leaves automation
    // without the class.
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(host::kSpreadsheetProgId, &clsid)))
        host::registerSpreadsheetApplication();
    return host::cadhostRun(args, std::cin, std::cout);
}

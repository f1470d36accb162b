// main.cpp - the cadhost program: a thin shell over host::cadhostRun.
#include <iostream>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostMemory.h"
#include "HostOle.h"
#include "ZcMem.h"

int main(int argc, char** argv)
{
    hostRestartWithHugePageHeap(argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    // A command that would take more memory than the machine has fails in
    // the host, as any failure of a command does, before the system ends
    // the host for it.
    (void)hostHoldToMemoryCeiling();
    // The host comes with its spreadsheet application registered, as a
    // desktop with the spreadsheet installed has it; an entry already there
    // is left alone, and a registry that refuses the write leaves automation
    // without the class.
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(host::kSpreadsheetProgId, &clsid)))
        host::registerSpreadsheetApplication();
    return host::cadhostRun(args, std::cin, std::cout);
}

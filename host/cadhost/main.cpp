// main.cpp - the cadhost program: a thin shell over host::cadhostRun.
#include <iostream>
#include <string>
#include <vector>

#include "HostApp.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return host::cadhostRun(args, std::cin, std::cout);
}

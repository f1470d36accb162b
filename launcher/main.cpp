// main.cpp - the launcher program of one edition (TUVEL_EDITION names it).
#include "Launcher.h"
#include "Screen.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    try {
        return launcher::run(launcher::TUVEL_EDITION, {argv, argv + argc}, std::cin, std::cout);
    } catch (...) {
        launcher::showUnexpected(std::cout, launcher::TUVEL_EDITION.name, std::current_exception());
        return 1;
    }
}

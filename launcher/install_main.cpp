// install_main.cpp - the install-host program.
#include "InstallHost.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    try {
        // The program name is left out of the arguments; the result of installHost becomes the
        // exit status.
        return launcher::installHost({argv + 1, argv + argc}, std::cin, std::cout);
    } catch (const std::exception& e) {
        std::cout << "install-host: " << e.what() << '\n';
    } catch (...) {
        std::cout << "install-host: unexpected failure\n";
    }
    // Reached only after an exception was reported.
    return 1;
}

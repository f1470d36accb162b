// main.cpp - OmderaTV. An unexpected failure is shown and the program still
// ends with code 0, as it does when the page could not be opened.
#include "RemoteSupport.h"

#include <exception>
#include <iostream>
#include <new>

int main(int argc, char** argv)
{
    try {
        return support::run({argv, argv + argc}, std::cin, std::cout);
    } catch (const std::bad_alloc&) {
        std::cout << "[MessageBox \"OmderaTV\" error] 메모리가 부족합니다\n";
    } catch (const std::exception& e) {
        std::cout << "[MessageBox \"OmderaTV\" error] " << e.what() << '\n';
    } catch (...) {
        std::cout << "[MessageBox \"OmderaTV\" error]\n";
    }
    return 0;
}

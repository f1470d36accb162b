// DialogResources.cpp - the stack of module resources made current for
// dialogs.
#include "host/DialogResources.h"

#include <vector>

namespace host {

namespace {
std::vector<HINSTANCE>& stack()
{
    static std::vector<HINSTANCE> handles;
    return handles;
}
} // namespace

void pushResourceHandle(HINSTANCE handle)
{
    stack().push_back(handle);
}

void popResourceHandle()
{
    if (!stack().empty())
        stack().pop_back();
}

HINSTANCE currentResourceHandle()
{
    return stack().empty() ? nullptr : stack().back();
}

void clearResourceHandles()
{
    stack().clear();
}

} // namespace host

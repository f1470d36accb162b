// RemoteSupport.cpp - opening the support page.
#include "RemoteSupport.h"

#include "HostShell.h"

namespace support {

const wchar_t* supportAddress()
{
    return OMDERATV_SUPPORT_ADDRESS;
}

int run(const std::vector<std::string>&, std::istream&, std::ostream&)
{
    // Whether a browser opened the page is not known here, and the user sees
    // the page or nothing; the outcome is left alone.
    ShellExecuteW(nullptr, L"open", supportAddress(), nullptr, nullptr, SW_SHOW);
    return 0;
}

} // namespace support

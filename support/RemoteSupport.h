// RemoteSupport.h - the remote-support launcher: opens the maker's
// remote-support page once and ends.
#ifndef SUPPORT_REMOTESUPPORT_H
#define SUPPORT_REMOTESUPPORT_H

#include <iosfwd>
#include <string>
#include <vector>

namespace support {

// The remote-support address: http, the host set in the build, and the
// support page's path.
const wchar_t* supportAddress();

// Asks the desktop to open the support address, once, and returns 0. The
// command line and the input are not read; nothing is written to output,
// not even when the desktop has no browser to open it with.
int run(const std::vector<std::string>& args, std::istream& input, std::ostream& output);

} // namespace support

#endif // SUPPORT_REMOTESUPPORT_H

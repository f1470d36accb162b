// FileProblems.h - where the platform services tell of a file they could
// not read and went on without: a registry hive or a settings file that is
// a named pipe, a device or a folder. The registry and profile functions
// answer only with Windows status codes, which their callers rarely show;
// the user still needs the line that says which file and why.
#ifndef HOST_BASE_FILEPROBLEMS_H
#define HOST_BASE_FILEPROBLEMS_H

#include <functional>
#include <string>

#include "host_base_export.h"

namespace hostplatform {

// Receives each line (no line end). The running host prints it in its
// transcript; without a sink a line goes to the standard error.
using FileProblemSink = std::function<void(const std::string& line)>;
// Installs sink (empty: back to the standard error) and returns the one
// before; what was told before is told again.
HOST_BASE_EXPORT FileProblemSink setFileProblemSink(FileProblemSink sink);
// Tells line, once however often the file is met again.
HOST_BASE_EXPORT void tellFileProblem(const std::string& line);

} // namespace hostplatform

#endif // HOST_BASE_FILEPROBLEMS_H

// ScratchDir.h - a folder of its own for each test, and the folders of this
// build, for every test of the suite.
//
// Tests of one program run one at a time but several programs run at once,
// so a scratch folder carries the process id and the test's name; it is
// made empty at the start and removed with the object.
#ifndef TESTSUPPORT_SCRATCHDIR_H
#define TESTSUPPORT_SCRATCHDIR_H

#include <filesystem>
#include <string>

namespace testsupport {

// The folder of this build's programs and plug-in modules.
std::string buildBin();
// The path of a program or plug-in module of this build, as the host takes
// paths.
std::wstring modulePath(const std::string& name);

// The bytes of a file; empty when it cannot be read.
std::string readBytes(const std::filesystem::path& p);
// Writes bytes as given, making the folders above the file.
void writeBytes(const std::filesystem::path& p, const std::string& bytes);

// A folder under the temporary folder named <tag>-<pid>-<suite>-<test>
// ('/' of parameterised names made '_'), removed with the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return mPath; }
    // A file of raw bytes (folders made as needed); its path as the suite
    // passes paths.
    std::wstring write(const std::string& name, const std::string& bytes) const;
    // The path of a file in the folder as the suite passes paths.
    std::wstring file(const std::string& name) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path mPath;
};

} // namespace testsupport

#endif // TESTSUPPORT_SCRATCHDIR_H

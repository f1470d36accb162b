// ScratchDir.cpp - scratch folders and the build's folders for the tests.
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <unistd.h>

#include "HostUi.h"

namespace testsupport {

// Names a scratch folder for the test, and moves raw bytes to and from files in it. File access
// uses std::filesystem paths, while paths handed to callers go through host::utf8ToWide.
std::string buildBin()
{
    return std::string(SUITE_BINARY_DIR) + "/bin";
}

std::wstring modulePath(const std::string& name)
{
    return host::utf8ToWide(buildBin() + "/" + name);
}

std::string readBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::filesystem::path& p, const std::string& bytes)
{
    // A bare file name has an empty parent path, which names no folder to create.
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

ScratchDir::ScratchDir(const std::string& tag)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = tag + "-" + std::to_string(::getpid());
    // Outside a running test the info is null and the name stops at the process id, as in
    // tag-4711.
    if (info)
        name += std::string("-") + info->test_suite_name() + "-" + info->name();
    // A slash left in would nest folders, and the destructor would remove only the innermost.
    for (char& c : name)
        if (c == '/')
            c = '_';
    mPath = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(mPath);
    std::filesystem::create_directories(mPath);
}

ScratchDir::~ScratchDir()
{
    // With an error code, a failed removal cannot throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

std::wstring ScratchDir::write(const std::string& name, const std::string& bytes) const
{
    writeBytes(mPath / name, bytes);
    return file(name);
}

std::wstring ScratchDir::file(const std::string& name) const
{
    return host::utf8ToWide((mPath / name).string());
}

std::string ScratchDir::read(const std::string& name) const
{
    return readBytes(mPath / name);
}

} // namespace testsupport

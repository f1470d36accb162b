// RegistryReader.h - the small registry helper with which the launcher finds
// the installed host.
//
// The reader remembers one key path under one root and reads text values
// from it, opening and closing the key for every call, so nothing stays open
// between the steps of the look-up. Every key is opened for reading only:
// the launcher never writes the registry, and the machine-wide key must be
// readable by a user without administrator rights.
#ifndef LAUNCHER_REGISTRYREADER_H
#define LAUNCHER_REGISTRYREADER_H

#include "HostRegistry.h"

#include <string>

namespace launcher {

class CRegistryReader {
public:
    CRegistryReader() = default;
    ~CRegistryReader() { Close(); }
    CRegistryReader(const CRegistryReader&) = delete;
    CRegistryReader& operator=(const CRegistryReader&) = delete;

    // With a path: whether root\path exists and can be read; on success the
    // path is remembered for the reads that follow. An empty path forgets
    // the remembered one and succeeds.
    BOOL Open(const std::wstring& path);
    // The type of the named value of the remembered key, or 0 when the key or
    // the value cannot be read.
    DWORD QueryValueType(const std::wstring& name);
    // The named text value (REG_SZ or REG_EXPAND_SZ, returned unexpanded) of
    // the remembered key. Any other type, a missing key or value, or a text
    // longer than 255 characters gives defaultValue.
    std::wstring ReadString(const std::wstring& name, const std::wstring& defaultValue);
    // Forgets the key path and goes back to the current user's root.
    void Close();

    void setRoot(HKEY root) { mRoot = root; }
    HKEY root() const { return mRoot; }
    void setFlush(BOOL flush) { mFlush = flush; }
    LSTATUS lastError() const { return mLastError; }
    const std::wstring& keyPath() const { return mKeyPath; }

    // Longest text value read, in characters: the reading buffer holds 256
    // characters with the terminator.
    static constexpr std::size_t kMaxText = 255;

private:
    LSTATUS mLastError = ERROR_SUCCESS;
    HKEY mRoot = HKEY_CURRENT_USER;
    BOOL mFlush = 1; // 0: flush the key when Open closes it
    std::wstring mKeyPath;
};

} // namespace launcher

#endif // LAUNCHER_REGISTRYREADER_H

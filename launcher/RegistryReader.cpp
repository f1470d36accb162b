// RegistryReader.cpp - reading the host's installation keys.
#include "RegistryReader.h"

namespace launcher {

BOOL CRegistryReader::Open(const std::wstring& path)
{
    if (path.empty()) {
        mKeyPath.clear();
        return TRUE;
    }
    HKEY key = nullptr;
    // Reading rights are all the launcher needs; asking for full access
    // would refuse the machine-wide key to every user who is not an
    // administrator.
    mLastError = RegOpenKeyExW(mRoot, path.c_str(), 0, KEY_READ, &key);
    if (mLastError != ERROR_SUCCESS)
        return FALSE;
    mKeyPath = path;
    if (mFlush == 0)
        RegFlushKey(key);
    RegCloseKey(key);
    return TRUE;
}

DWORD CRegistryReader::QueryValueType(const std::wstring& name)
{
    HKEY key = nullptr;
    mLastError = RegOpenKeyExW(mRoot, mKeyPath.c_str(), 0, KEY_QUERY_VALUE, &key);
    if (mLastError != ERROR_SUCCESS)
        return 0;
    DWORD type = 0;
    mLastError = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, nullptr);
    RegCloseKey(key);
    return mLastError == ERROR_SUCCESS ? type : 0;
}

std::wstring CRegistryReader::ReadString(const std::wstring& name, const std::wstring& defaultValue)
{
    DWORD type = QueryValueType(name);
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return defaultValue;
    HKEY key = nullptr;
    mLastError = RegOpenKeyExW(mRoot, mKeyPath.c_str(), 0, KEY_READ, &key);
    if (mLastError != ERROR_SUCCESS)
        return defaultValue;
    wchar_t buf[kMaxText + 1] = {};
    DWORD size = sizeof(buf);
    mLastError =
        RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(buf), &size);
    RegCloseKey(key);
    if (mLastError != ERROR_SUCCESS)
        return defaultValue;
    // The value may or may not carry its terminator; the text is what the
    // bytes returned hold, up to the first terminator.
    std::wstring text(buf, size / sizeof(wchar_t));
    if (std::size_t end = text.find(L'\0'); end != std::wstring::npos)
        text.resize(end);
    if (text.size() > kMaxText)
        return defaultValue;
    return text;
}

void CRegistryReader::Close()
{
    mKeyPath.clear();
    mRoot = HKEY_CURRENT_USER;
    mFlush = 1;
}

} // namespace launcher

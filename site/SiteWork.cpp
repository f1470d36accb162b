// SiteWork.cpp - the survey database object: its life, the current-object
// reference, the bound document, the settings kept in the registry and the
// progress-meter guard of the library's long loops.
//
// The object is process-wide and not per drawing; the plug-in creates it
// once and every library reaches it through GetQVMain().
#include "CSiteWork.h"

#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "HostRegistry.h"
#include "HostWindow.h"
#include "SitePrivate.h"
#include "ZcEd.h"

namespace {

CSiteWork* gCurrent = nullptr;

constexpr const wchar_t* kSettingsKey = L"Software\\QUARVELO\\QVSettings";
constexpr const wchar_t* kModulesKey = L"Software\\QUARVELO\\Modules";

} // namespace

CSiteWork* GetQVMain()
{
    return gCurrent;
}

// ---------------------------------------------------------------------------
// The object.

CSiteWork::CSiteWork()
{
    GetDistPrec();
    gCurrent = this;
}

CSiteWork::~CSiteWork()
{
    if (gCurrent == this)
        gCurrent = nullptr;
}

void CSiteWork::SetPDoc(ZcApDocument* doc)
{
    pDoc = doc;
}

ZcApDocument* CSiteWork::GetPDoc()
{
    return pDoc;
}

void CSiteWork::SetPointFName(CString name)
{
    pointFileName = std::move(name);
}

void CSiteWork::SetDistPrec(int prec)
{
    distPrec = prec;
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return;
    const DWORD value = static_cast<DWORD>(prec);
    RegSetValueExW(key, L"DistPrec", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
    RegCloseKey(key);
}

int CSiteWork::GetDistPrec()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return distPrec;
    DWORD value = 0;
    DWORD size = sizeof(value);
    DWORD type = 0;
    if (RegQueryValueExW(key, L"DistPrec", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) == ERROR_SUCCESS &&
        size == sizeof(value))
        distPrec = static_cast<int>(value);
    RegCloseKey(key);
    return distPrec;
}

bool CSiteWork::RegSetPointer(const wchar_t* name, void* ptr)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kModulesKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return false;
    const std::wstring text =
        hostFormat(L"%I64d", static_cast<long long>(reinterpret_cast<std::intptr_t>(ptr)));
    const LSTATUS status =
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool CSiteWork::RegGetPointer(const wchar_t* name, void*& ptr)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kModulesKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    // 160 bytes hold 40 characters here (four bytes a character); a longer
    // value is no pointer and fails the read.
    wchar_t buffer[160 / sizeof(wchar_t)] = {};
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    const LSTATUS status =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return false;
    buffer[sizeof(buffer) / sizeof(wchar_t) - 1] = L'\0';
    const unsigned long long value = std::wcstoull(buffer, nullptr, 10);
    if (value == 0 || value == ~0ULL)
        return false;
    ptr = reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
    return true;
}

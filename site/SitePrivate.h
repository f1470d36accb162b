// SitePrivate.h - helpers shared by the sources of the site-work library and
// the messages it shows, kept in one place so that their wording stays
// byte-exact.
#ifndef SITE_SITEPRIVATE_H
#define SITE_SITEPRIVATE_H

#include <cwchar>
#include <string>
#include <string_view>

#include "QVTypes.h"
#include "ZcDbDatabase.h"

namespace site {

// ---- Messages -------------------------------------------------------------
inline constexpr const wchar_t* kMsgOutOfMemory = L"메모리가 부족합니다";
inline constexpr const wchar_t* kMsgOutOfMemoryStop = L"메모리가 부족하여 중지합니다.";
inline constexpr const wchar_t* kMsgCannotOpenFile = L"파일을 열 수 없습니다";
inline constexpr const wchar_t* kMsgNoFile = L"파일이 없습니다";
inline constexpr const wchar_t* kMsgBadFormat = L"파일 형식이 틀립니다";
inline constexpr const wchar_t* kCaptionError = L"오류";
inline constexpr const wchar_t* kCaptionConfirm = L"확인";

// ---- Text -----------------------------------------------------------------

// True when db is the host's working database.
inline bool isWorkingDatabase(const ZcDbDatabase* db)
{
    return db != nullptr && db == zcdbHostApplicationServices()->workingDatabase();
}

// Equality ignoring the case of ASCII letters (Hangul compares exactly).
inline bool equalNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    auto fold = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

inline const wchar_t* orEmpty(const wchar_t* s)
{
    return s ? s : L"";
}

} // namespace site

#endif // SITE_SITEPRIVATE_H

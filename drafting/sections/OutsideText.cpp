// OutsideText.cpp - reading text files that come from outside the suite,
// in the ANSI code page or in UTF-8.
#include "OutsideText.h"

#include <array>
#include <cstdio>

#include "HostPath.h"
#include "HostText.h"
#include "HostTextFile.h"
#include "Utf8Text.h"

namespace sections {

bool readFileBytes(std::wstring_view path, std::string& raw)
{
    std::FILE* f = hostOpenFile(path, "rb");
    if (!f)
        return false;
    std::array<char, 65536> buf;
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        raw.append(buf.data(), n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed;
}

std::string_view withoutByteOrderMark(std::string_view raw)
{
    return raw.substr(0, util::kUtf8ByteOrderMark.size()) == util::kUtf8ByteOrderMark
               ? raw.substr(util::kUtf8ByteOrderMark.size())
               : raw;
}

bool WideTextLines::open(std::wstring_view path)
{
    std::string raw;
    if (!readFileBytes(path, raw))
        return false;
    openBytes(raw);
    return true;
}

void WideTextLines::openBytes(std::string_view raw)
{
    const std::string_view body = withoutByteOrderMark(raw);
    mText = hostTextModeDecode(body);
    mPos = 0;
    mLine = 0;
    // Text in code page 949 is almost never UTF-8 throughout (its lead
    // bytes stand where UTF-8 has continuation bytes), and text of ASCII
    // alone reads the same either way.
    const bool utf8 = body.size() != raw.size() || util::isValidUtf8(mText);
    mCodePage = utf8 ? kCodePageUtf8 : hostAnsiCodePage();
}

WideTextLines::Status WideTextLines::next(std::wstring& line)
{
    if (mPos >= mText.size())
        return Status::End;
    std::size_t end = mText.find('\n', mPos);
    if (end == std::string::npos)
        end = mText.size();
    const std::string_view bytes(mText.data() + mPos, end - mPos);
    mPos = end + 1;
    ++mLine;
    line.clear();
    return hostBytesToWide(mCodePage, bytes, line) ? Status::Line : Status::BadText;
}

} // namespace sections

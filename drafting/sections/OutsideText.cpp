// OutsideText.cpp - reading text files that come from outside the suite,
// in the ANSI code page or in UTF-8.
#include "OutsideText.h"

#include <algorithm>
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
    return raw.substr(0, qv::text::kUtf8ByteOrderMark.size()) == qv::text::kUtf8ByteOrderMark
               ? raw.substr(qv::text::kUtf8ByteOrderMark.size())
               : raw;
}

OutsideText decodeOutsideText(std::string_view raw)
{
    OutsideText out;
    out.utf16 = hostUtf16Form(raw);
    if (out.utf16 != nullptr)
        return out;
    const std::string_view body = withoutByteOrderMark(raw);
    out.byteOrderMark = body.size() != raw.size();
    out.text = hostTextModeDecode(body);
    // Text mode ends the file at a Ctrl-Z; text after it is told, not read.
    const std::size_t mark = body.find('\x1a');
    if (mark != std::string_view::npos &&
        body.find_first_not_of(std::string_view(" \t\r\n\0\x1a", 6), mark) !=
            std::string_view::npos)
        out.endMarkLine = static_cast<int>(std::count(out.text.begin(), out.text.end(), '\n')) + 1;
    return out;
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
    OutsideText decoded = decodeOutsideText(raw);
    mText = std::move(decoded.text);
    mUtf16 = decoded.utf16;
    mPos = 0;
    mLine = 0;
    // Text in code page 949 is almost never UTF-8 throughout (its lead
    // bytes stand where UTF-8 has continuation bytes), and text of ASCII
    // alone reads the same either way.
    const bool utf8 = decoded.byteOrderMark || qv::text::isValidUtf8(mText);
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

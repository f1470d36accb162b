// OutsideText.h - text files that come from outside the suite (section
// files, instrument exports, survey logs, table definition and area-name
// files), as other programs save them.
//
// They are 8-bit text read as Windows text mode reads it. Most are in the
// ANSI code page (949), but an editor may save them as UTF-8, with or
// without a byte-order mark; both are read as written.
#ifndef DRAFTING_SECTIONS_OUTSIDETEXT_H
#define DRAFTING_SECTIONS_OUTSIDETEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace sections {

// The whole file's bytes, appended to raw; false when it cannot be read.
bool readFileBytes(std::wstring_view path, std::string& raw);

// raw without a leading UTF-8 byte-order mark: the mark is no part of the
// first line.
std::string_view withoutByteOrderMark(std::string_view raw);

// A text file's lines as wide text, of any length. The file is UTF-8 when
// it begins with a byte-order mark or when the whole of it is UTF-8;
// otherwise it is in the ANSI code page.
class WideTextLines {
public:
    enum class Status { Line, BadText, End };

    // False when the file cannot be read.
    bool open(std::wstring_view path);
    void openBytes(std::string_view raw);
    // The next line without its line end; BadText (line empty) for a line
    // that is not text in the file's encoding; End after the last line.
    Status next(std::wstring& line);
    // 1-based number of the line last handed out.
    int lineNumber() const { return mLine; }

private:
    std::string mText;
    std::size_t mPos = 0;
    int mLine = 0;
    int mCodePage = 0;
};

} // namespace sections

#endif // DRAFTING_SECTIONS_OUTSIDETEXT_H

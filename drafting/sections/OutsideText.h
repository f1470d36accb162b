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

// A file's bytes as the readers of 8-bit text take them.
struct OutsideText {
    // As text mode reads the file (CR LF and a lone CR end a line, a Ctrl-Z
    // ends the file), without a UTF-8 byte-order mark.
    std::string text;
    bool byteOrderMark = false; // the file began with a UTF-8 byte-order mark
    // The line of a Ctrl-Z with text after it, which is not read; 0 when no
    // text was left so.
    int endMarkLine = 0;
    // The file's UTF-16 form (L"UTF-16 LE", L"UTF-16 BE") when it is UTF-16
    // text, which these readers do not read: text is then empty. Null for
    // 8-bit text.
    const wchar_t* utf16 = nullptr;
};
OutsideText decodeOutsideText(std::string_view raw);

// A text file's lines as wide text, of any length. The file is UTF-8 when
// it begins with a byte-order mark or when the whole of it is UTF-8;
// otherwise it is in the ANSI code page.
class WideTextLines {
public:
    enum class Status { Line, BadText, End };

    // False when the file cannot be read.
    bool open(std::wstring_view path);
    void openBytes(std::string_view raw);
    // The UTF-16 form of a file of UTF-16 text, which gives no line; null
    // for 8-bit text.
    const wchar_t* utf16() const { return mUtf16; }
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
    const wchar_t* mUtf16 = nullptr;
};

} // namespace sections

#endif // DRAFTING_SECTIONS_OUTSIDETEXT_H

// DxfText.h - the text values of a drawing file as the reader hands them
// on. Files from AC1021 on are UTF-8. Older files hold their text in the
// code page their header names ($DWGCODEPAGE "ANSI_949"; "ANSI_1252" when it
// names none), and the characters that code page lacks as "\U+XXXX".
//
// The groups being read keep the file's own bytes; a value is decoded only
// where it becomes text of the drawing (a name, a text, extended data, a
// group kept as read). So a file in a code page is never converted whole,
// and opening it takes the memory of the same file in ASCII and its texts.
#ifndef HOST_DXF_DXFTEXT_H
#define HOST_DXF_DXFTEXT_H

#include <string>
#include <string_view>

namespace host {

// How the values of one file are decoded. The default is a file of AC1021
// or later, whose values are UTF-8 as they stand.
class FileText {
public:
    FileText() = default;
    // A file before AC1021: its values in codePage, or already UTF-8 when
    // utf8 (many writers put UTF-8 in files of old versions whatever their
    // header says, and the reader has found every value to be UTF-8); the
    // escapes "\U+XXXX" are the characters they stand for in either.
    FileText(int codePage, bool utf8);

    // Whether the value is text of the drawing as it stands (UTF-8 that
    // holds no escape).
    bool plain(std::string_view bytes) const;
    std::wstring wide(std::string_view bytes) const;
    // The value as UTF-8: bytes itself when plain, otherwise made in room.
    std::string_view utf8(std::string_view bytes, std::string& room) const;

private:
    int mCodePage = 0;     // of the values; 0: UTF-8
    bool mEscapes = false; // "\U+XXXX" decoded
};

// The code page of a file's text by its header's $ACADVER and $DWGCODEPAGE
// (empty when the header lacks them): 0 for a file of AC1021 or later.
int fileCodePage(std::string_view version, std::string_view page);

// Whether the text is UTF-8, by the shape of its byte sequences: enough to
// tell it from the bytes of a code page.
bool validUtf8(std::string_view t);

// A value of a file before AC1021 as UTF-8 (see FileText).
std::string oldText(std::string_view text, int codePage, bool utf8);

} // namespace host

#endif // HOST_DXF_DXFTEXT_H

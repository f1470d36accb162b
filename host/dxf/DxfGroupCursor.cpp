// DxfGroupCursor.cpp - what the cursor over a drawing's groups asks of the
// file before it starts: how the lines of a source end, and the code page
// of its values.
#include "DxfGroupCursor.h"

namespace host::dxfread {

// What ends the lines of a source (lineBreakOf); 0 when a read of its file
// fails, which the reading proper tells.
char lineBreakOf(const Source& s)
{
    if (!s.file)
        return lineBreakOf(s.text);
    try {
        std::string head(std::min(s.size(), kFirstLineLook + 1), '\0');
        s.file->read(0, head.data(), head.size());
        return lineBreakOf(head);
    } catch (const ReadError&) {
        return 0;
    }
}

void refuseWithoutFirstLineEnd(const Source& s)
{
    // A small text is read as it is: its reading tells its fault.
    if (s.size() <= kFirstLineLook || (!s.file && isBinaryDxf(s.text)))
        return;
    std::string head;
    std::string_view look = s.text.substr(0, kFirstLineLook);
    if (s.file) {
        try {
            head.resize(kFirstLineLook);
            s.file->read(0, head.data(), head.size());
        } catch (const ReadError&) {
            return;
        }
        look = head;
    }
    if (look.find_first_of("\r\n") == std::string_view::npos)
        throw noLineEnd(1, kFirstLineLook);
}

// The code page of a text file's values (DxfText.h): 0 for a file of AC1021
// or later, and for a binary file, whose strings its cursor converts. A
// header that cannot be read is left to the reading proper, which tells
// its fault.
int textCodePage(const Source& s)
{
    if (!s.file && isBinaryDxf(s.text))
        return 0;
    try {
        GroupCursor header = cursorOver(s);
        return headerCodePage(header);
    } catch (const ReadError&) {
        return 0;
    }
}

} // namespace host::dxfread

// CodeTable.cpp - the feature-code table: reading a code-table file into
// codeTable and finding the entry that governs a point code.
//
// The file is the one users keep beside their symbol drawings, written by
// hand in the ANSI code page; its reader is forgiving by design (unknown
// keys, empty values and malformed numbers change nothing), but it must
// never overrun a record or stop on a long line. A number is read as the
// other outside files' numbers are (util/PlainNumber.h): a value that is
// no number, "abc" or "2.5m", is named with its line and leaves the field
// as it was, rather than giving a scale or an interval of 0.
#include "CSiteWork.h"

#include <climits>
#include <cmath>
#include <cwchar>
#include <string>

#include "HostFileDialog.h"
#include "HostFormat.h"
#include "HostTextFile.h"
#include "PlainNumber.h"
#include "SiteMessages.h"
#include "SitePrivate.h"
#include "ZcEd.h"

namespace {

enum class Key {
    Symbol,
    Description,
    EleMark,
    SymbolMark,
    Lining,
    Interval,
    ScaleX,
    ScaleY,
    Rotate,
    Closing,
    LineOffset,
    SymbolWidth,
    Color,
    Linetype,
};

struct KeyName {
    const wchar_t* text; // with its "="
    Key key;
};

constexpr KeyName kKeys[] = {
    {L"Symbol=", Key::Symbol},         {L"Description=", Key::Description},
    {L"EleMark=", Key::EleMark},       {L"SymbolMark=", Key::SymbolMark},
    {L"Lining=", Key::Lining},         {L"Interval=", Key::Interval},
    {L"ScaleX=", Key::ScaleX},         {L"ScaleY=", Key::ScaleY},
    {L"Rotate=", Key::Rotate},         {L"Closing=", Key::Closing},
    {L"LineOffset=", Key::LineOffset}, {L"SymbolWidth=", Key::SymbolWidth},
    {L"Color=", Key::Color},           {L"Linetype=", Key::Linetype},
};

// An entry as a block header leaves it.
CCodeTemplate headerDefaults(const std::wstring& code)
{
    CCodeTemplate entry;
    qv::text::copyText(entry.code, code.c_str());
    entry.scaleX = 1.0;
    entry.scaleY = 1.0;
    entry.color = 7;
    return entry;
}

// A number of a setting: false when the value is none (reported).
bool readNumber(const std::wstring& value, int line, double& out)
{
    if (qv::text::readPlainNumber(value, out))
        return true;
    zcutPrintf(site::kMsgCodeTableLine, line,
               hostFormat(site::kMsgCodeTableNotNumber, value.c_str()).c_str());
    return false;
}

// A whole number of a setting; a value with a fraction or beyond an int is
// none either.
bool readInt(const std::wstring& value, int line, int& out)
{
    double v = 0.0;
    if (!readNumber(value, line, v))
        return false;
    if (v != std::trunc(v) || v < INT_MIN || v > INT_MAX) {
        zcutPrintf(site::kMsgCodeTableLine, line,
                   hostFormat(site::kMsgCodeTableNotNumber, value.c_str()).c_str());
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// A flag becomes 1 when the value reads as the integer 1; nothing else
// changes it (only a block header clears a flag).
void readFlag(const std::wstring& value, int line, int& flag)
{
    int v = 0;
    if (readInt(value, line, v) && v == 1)
        flag = 1;
}

void readReal(const std::wstring& value, int line, double& field)
{
    double v = 0.0;
    if (readNumber(value, line, v))
        field = v;
}

void applySetting(CCodeTemplate& entry, Key key, const std::wstring& value, int line)
{
    switch (key) {
    case Key::Symbol:
        qv::text::copyText(entry.symbol, value.c_str());
        break;
    case Key::Description:
        qv::text::copyText(entry.description, value.c_str());
        break;
    case Key::Linetype:
        qv::text::copyText(entry.linetype, value.c_str());
        break;
    case Key::EleMark:
        readFlag(value, line, entry.eleMark);
        break;
    case Key::SymbolMark:
        readFlag(value, line, entry.symbolMark);
        break;
    case Key::Lining:
        readFlag(value, line, entry.lining);
        break;
    case Key::Closing:
        readFlag(value, line, entry.closing);
        break;
    case Key::Interval:
        readReal(value, line, entry.interval);
        break;
    case Key::ScaleX:
        readReal(value, line, entry.scaleX);
        break;
    case Key::ScaleY:
        readReal(value, line, entry.scaleY);
        break;
    case Key::Rotate:
        readReal(value, line, entry.rotate);
        break;
    case Key::LineOffset:
        readReal(value, line, entry.lineOffset);
        break;
    case Key::SymbolWidth:
        readReal(value, line, entry.symbolWidth);
        break;
    case Key::Color:
        readInt(value, line, entry.color);
        break;
    }
}

void readSetting(CCodeTemplate& entry, const std::wstring& line, int number)
{
    for (const KeyName& k : kKeys) {
        const std::size_t n = std::wcslen(k.text);
        if (line.size() >= n &&
            qv::text::sameTextNoCase(std::wstring_view(line).substr(0, n), k.text)) {
            const std::wstring value = line.substr(n);
            if (!value.empty())
                applySetting(entry, k.key, value, number);
            return;
        }
    }
}

} // namespace

int CSiteWork::openCodeTemplate(const wchar_t* path)
{
    std::wstring file;
    if (path == nullptr) {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           site::kCodeTableFilter);
        dialog.m_ofn.lpstrTitle = site::kCodeTableTitle;
        if (dialog.DoModal() != IDOK)
            return RTERROR;
        file = dialog.GetPathName().str();
    } else {
        file = path;
    }
    qv::text::copyText(codeTablePath, file.c_str());
    if (file.empty())
        return RTERROR;
    AnsiLineReader reader;
    if (!reader.open(file, 255))
        return RTERROR;

    bool headerSeen = false;
    CCodeTemplate block = headerDefaults(L"");
    std::wstring line;
    for (;;) {
        const AnsiLineReader::Status status = reader.next(line);
        if (status == AnsiLineReader::Status::End)
            break;
        if (status == AnsiLineReader::Status::BadText) {
            zcutPrintf(site::kMsgCodeTableLine, reader.lineNumber(), site::kMsgBadFormat);
            continue;
        }
        // A line over 255 bytes is taken as its first 255.
        if (line.empty() || line[0] == L'/' || line[0] == L';')
            continue;
        if (line[0] == L'[') {
            if (headerSeen)
                codeTable.push_back(block);
            headerSeen = true;
            const std::wstring code =
                line.size() >= 2 ? line.substr(1, line.size() - 2) : std::wstring();
            block = headerDefaults(code);
            continue;
        }
        readSetting(block, line, reader.lineNumber());
    }
    // The last block of the file is kept only when it differs from the
    // entry before it; a file ending in two blocks of one code keeps the first.
    if (headerSeen) {
        if (codeTable.empty() ? block.code[0] != L'\0'
                              : !qv::text::sameTextNoCase(block.code, codeTable.back().code))
            codeTable.push_back(block);
    }
    zcutPrintf(site::kMsgCodeCount, static_cast<int>(codeTable.size()));
    return 0;
}

int CSiteWork::getCodeRoot(const wchar_t* code, wchar_t* root)
{
    if (code == nullptr || code[0] == L'\0')
        return -4;
    auto setRoot = [root](std::wstring_view text) {
        if (root != nullptr) {
            const std::size_t n = std::min<std::size_t>(text.size(), 32);
            std::wmemcpy(root, text.data(), n);
            root[n] = L'\0';
        }
    };
    auto findEntry = [this](std::wstring_view text) {
        for (std::size_t i = 0; i < codeTable.size(); ++i)
            if (qv::text::sameTextNoCase(codeTable[i].code, text))
                return static_cast<int>(i);
        return -1;
    };
    const std::wstring_view whole(code);
    const int exact = findEntry(whole);
    if (exact >= 0) {
        setRoot(whole);
        return exact;
    }
    if (code[0] >= L'0' && code[0] <= L'9') {
        setRoot(whole);
        return -1;
    }
    std::size_t end = whole.size();
    while (end > 0 && whole[end - 1] >= L'0' && whole[end - 1] <= L'9')
        --end;
    const std::wstring_view shortened = whole.substr(0, end);
    setRoot(shortened);
    const int entry = findEntry(shortened);
    return entry >= 0 ? entry : -2;
}

void CSiteWork::clearCodeTemplateList()
{
    codeTable.clear();
}

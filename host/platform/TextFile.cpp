// TextFile.cpp - Windows text-mode files in the ANSI code page.
//
// The reader takes the whole file into memory: the suite's text files are
// at most a few megabytes, and a whole text lets the readers show progress
// by position and stop at any line without a half-read buffer.
#include "HostTextFile.h"

#include "HostPath.h"
#include "HostText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::wstring errnoText(int err)
{
    return hostBytesToWideLossy(kCodePageUtf8, std::strerror(err));
}

} // namespace

namespace {

// Text-mode decoding in place: the text only ever shrinks. The text between
// two CRs moves as one block: a point file of a million lines has a CR on
// every line.
void decodeInPlace(std::string& text)
{
    if (const void* eof = std::memchr(text.data(), '\x1A', text.size()))
        text.resize(static_cast<std::size_t>(static_cast<const char*>(eof) - text.data()));
    char* const base = text.data();
    const char* const end = base + text.size();
    const char* r = static_cast<const char*>(std::memchr(base, '\r', text.size()));
    if (r == nullptr)
        return;
    char* w = base + (r - base);
    while (r < end) {
        // r is at a CR: it ends a line, with or without the LF after it.
        *w++ = '\n';
        if (++r < end && *r == '\n')
            ++r;
        const char* cr = static_cast<const char*>(std::memchr(r, '\r', std::size_t(end - r)));
        const char* stop = cr != nullptr ? cr : end;
        std::memmove(w, r, std::size_t(stop - r));
        w += stop - r;
        r = stop;
    }
    text.resize(std::size_t(w - base));
}

} // namespace

std::string hostTextModeDecode(std::string_view raw)
{
    std::string text(raw);
    decodeInPlace(text);
    return text;
}

const wchar_t* hostUtf16Form(std::string_view head)
{
    if (head.starts_with("\xFF\xFE"))
        return L"UTF-16 LE";
    if (head.starts_with("\xFE\xFF"))
        return L"UTF-16 BE";
    // Without a mark: the zero bytes of the first characters, nearly all in
    // one place of each pair.
    const std::size_t n = std::min<std::size_t>(head.size(), 1024) & ~std::size_t(1);
    const std::size_t pairs = n / 2;
    if (pairs < 4)
        return nullptr;
    std::size_t zeros[2] = {0, 0};
    for (std::size_t i = 0; i < n; ++i)
        if (head[i] == '\0')
            ++zeros[i & 1];
    if (zeros[1] * 2 >= pairs && zeros[0] * 10 <= pairs)
        return L"UTF-16 LE";
    if (zeros[0] * 2 >= pairs && zeros[1] * 10 <= pairs)
        return L"UTF-16 BE";
    return nullptr;
}

std::string hostTextModeEncode(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

struct AnsiLineReader::Private {
    std::string text;
    std::wstring name;
    std::size_t limit = 0;
    std::size_t pos = 0;
    int line = 0;
    bool ended = false;
    std::wstring error;
};

AnsiLineReader::AnsiLineReader() : d(std::make_unique<Private>()) {}

AnsiLineReader::~AnsiLineReader() = default;

bool AnsiLineReader::open(std::wstring_view path, std::size_t maxLineBytes)
{
    *d = Private();
    d->name = std::wstring(path);
    d->limit = maxLineBytes;
    std::FILE* f = hostOpenFile(path, "rb");
    if (f == nullptr) {
        d->error = L"cannot open " + d->name + L": " + errnoText(errno);
        return false;
    }
    std::string raw;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size > 0)
            raw.reserve(static_cast<std::size_t>(size));
        std::rewind(f);
    }
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        raw.append(buf, n);
    bool failed = std::ferror(f) != 0;
    int err = errno;
    std::fclose(f);
    if (failed) {
        d->error = L"cannot read " + d->name + L": " + errnoText(err);
        return false;
    }
    decodeInPlace(raw);
    d->text = std::move(raw);
    return true;
}

void AnsiLineReader::openBytes(std::string_view raw, std::size_t maxLineBytes)
{
    *d = Private();
    d->name = L"text";
    d->limit = maxLineBytes;
    d->text = hostTextModeDecode(raw);
}

AnsiLineReader::Status AnsiLineReader::next(std::wstring& line)
{
    line.clear();
    if (d->pos >= d->text.size())
        return Status::End;
    std::size_t nl = d->text.find('\n', d->pos);
    d->ended = nl != std::string::npos;
    std::size_t end = d->ended ? nl : d->text.size();
    std::string_view bytes(d->text.data() + d->pos, end - d->pos);
    d->pos = d->ended ? nl + 1 : end;
    ++d->line;

    std::wstring convError;
    if (bytes.size() > d->limit) {
        // Keep the longest prefix that ends on a whole character: a multi-byte
        // character is at most 4 bytes in any code page we read.
        for (std::size_t back = 0; back < 4 && back <= d->limit; ++back) {
            if (hostAnsiToWide(bytes.substr(0, d->limit - back), line))
                break;
            line.clear();
        }
        d->error = L"line " + std::to_wstring(d->line) + L" of " + d->name + L" is longer than " +
                   std::to_wstring(d->limit) + L" bytes";
        return Status::LongLine;
    }
    if (!hostAnsiToWide(bytes, line, &convError)) {
        d->error = L"line " + std::to_wstring(d->line) + L" of " + d->name + L": " + convError;
        return Status::BadText;
    }
    return Status::Line;
}

int AnsiLineReader::lineNumber() const
{
    return d->line;
}

bool AnsiLineReader::lineEnded() const
{
    return d->ended;
}

std::size_t AnsiLineReader::size() const
{
    return d->text.size();
}

std::size_t AnsiLineReader::position() const
{
    return d->pos;
}

const std::wstring& AnsiLineReader::error() const
{
    return d->error;
}

AnsiTextWriter::AnsiTextWriter() = default;

AnsiTextWriter::~AnsiTextWriter()
{
    close();
}

bool AnsiTextWriter::create(std::wstring_view path)
{
    close();
    mPath = std::wstring(path);
    mError.clear();
    mFailed = false;
    mFile = hostOpenFile(path, "wb");
    if (mFile == nullptr) {
        mError = L"cannot create " + mPath + L": " + errnoText(errno);
        return false;
    }
    return true;
}

bool AnsiTextWriter::write(std::wstring_view text)
{
    if (mFile == nullptr) {
        if (mError.empty())
            mError = L"no file is open for writing";
        return false;
    }
    std::string bytes;
    std::wstring convError;
    if (!hostWideToAnsi(text, bytes, &convError)) {
        mError = mPath + L": " + convError;
        return false;
    }
    std::string encoded = hostTextModeEncode(bytes);
    if (std::fwrite(encoded.data(), 1, encoded.size(), mFile) != encoded.size()) {
        mError = L"cannot write " + mPath + L": " + errnoText(errno);
        mFailed = true;
        return false;
    }
    return true;
}

bool AnsiTextWriter::writeLine(std::wstring_view text)
{
    std::wstring withEnd(text);
    withEnd += L'\n';
    return write(withEnd);
}

bool AnsiTextWriter::close()
{
    if (mFile == nullptr)
        return !mFailed;
    if (std::fclose(mFile) != 0 && !mFailed) {
        mError = L"cannot write " + mPath + L": " + errnoText(errno);
        mFailed = true;
    }
    mFile = nullptr;
    return !mFailed;
}

const std::wstring& AnsiTextWriter::error() const
{
    return mError;
}

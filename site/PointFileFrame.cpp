// PointFileFrame.cpp - the parts of point-file reading that every reader
// shares (see PointFileFrame.h).
#include "PointFileFrame.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "HostText.h"
#include "ZcEd.h"

namespace site {

namespace {

// The ASCII characters a number can be made of, copied into a narrow buffer
// for std::from_chars; stops at the first other character.
std::size_t narrowNumberChars(std::wstring_view text, char* out, std::size_t size)
{
    std::size_t n = 0;
    for (; n < text.size() && n + 1 < size; ++n) {
        const wchar_t c = text[n];
        if (c <= 0 || c >= 0x80)
            break;
        out[n] = static_cast<char>(c);
    }
    return n;
}

} // namespace

void splitFields(std::wstring_view line, std::vector<Field>& fields, std::size_t maxFields)
{
    fields.clear();
    const std::size_t n = line.size();
    std::size_t i = 0;
    bool first = true;
    while (fields.size() < maxFields) {
        std::size_t commas = 0;
        while (i < n && isFieldSeparator(line[i])) {
            if (line[i] == L',')
                ++commas;
            ++i;
        }
        if (i >= n)
            break;
        const std::size_t empties = first ? commas : (commas > 0 ? commas - 1 : 0);
        for (std::size_t k = 0; k < empties; ++k)
            fields.push_back({i, i});
        const std::size_t begin = i;
        while (i < n && !isFieldSeparator(line[i]))
            ++i;
        fields.push_back({begin, i});
        first = false;
    }
}

// The digits as a whole number (below 2^53) and the power of ten that
// places the point (at most 1e15) are both exact doubles, and their
// quotient, rounded once, is the correctly rounded value of the text, the
// same double std::from_chars gives.
bool readPlainDecimal(std::wstring_view text, double& value, std::size_t& used)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const wchar_t* p = text.data();
    const wchar_t* const end = p + text.size();
    bool negative = false;
    if (p < end && (*p == L'-' || *p == L'+')) {
        negative = *p == L'-';
        ++p;
    }
    // The whole part, then the fraction: a loop each, no test per digit of
    // which side of the point it is on.
    std::uint64_t digits = 0;
    const wchar_t* const first = p;
    for (; p < end && unsigned(*p - L'0') <= 9u; ++p)
        digits = digits * 10 + std::uint64_t(*p - L'0');
    int fraction = 0;
    const bool point = p < end && *p == L'.';
    if (point) {
        const wchar_t* const afterPoint = ++p;
        for (; p < end && unsigned(*p - L'0') <= 9u; ++p)
            digits = digits * 10 + std::uint64_t(*p - L'0');
        fraction = int(p - afterPoint);
    }
    const long count = long(p - first) - (point ? 1 : 0);
    // Only an exponent or a second point could go on after the digits.
    if (count <= 0 || count > 15 || (p < end && (*p == L'e' || *p == L'E' || *p == L'.')))
        return false;
    const double magnitude = double(digits) / kPowers[fraction];
    value = negative ? -magnitude : magnitude;
    used = std::size_t(p - text.data());
    return true;
}

double readCNumber(std::wstring_view text, bool* finite)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    double plain = 0.0;
    std::size_t used = 0;
    if (readPlainDecimal(text.substr(i), plain, used)) {
        if (finite)
            *finite = true;
        return plain;
    }
    char buf[128];
    std::size_t n = narrowNumberChars(text.substr(i), buf, sizeof buf);
    const char* first = buf;
    if (n > 0 && buf[0] == '+' && (n == 1 || buf[1] != '-'))
        ++first;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, buf + n, value);
    if (finite)
        *finite = ec != std::errc::result_out_of_range && std::isfinite(value);
    if (ec == std::errc::invalid_argument || end == first)
        return 0.0;
    return value;
}

bool isWholeNumber(std::wstring_view text)
{
    char buf[128];
    const std::size_t n = narrowNumberChars(text, buf, sizeof buf);
    if (n == 0 || n != text.size())
        return false;
    const char* first = buf;
    if (buf[0] == '+' && n > 1 && buf[1] != '-')
        ++first;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, buf + n, value);
    return ec == std::errc() && end == buf + n && std::isfinite(value);
}

std::wstring cutToAnsiBytes(std::wstring_view text, std::size_t maxBytes)
{
    return std::wstring(ansiBytesPrefix(text, maxBytes));
}

std::wstring_view ansiBytesPrefix(std::wstring_view text, std::size_t maxBytes)
{
    std::size_t bytes = 0, i = 0;
    for (; i < text.size(); ++i) {
        const std::size_t w = (text[i] >= 0 && text[i] < 0x80) ? 1 : 2;
        if (bytes + w > maxBytes)
            break;
        bytes += w;
    }
    return text.substr(0, i);
}

std::vector<std::wstring> headLines(std::string_view head)
{
    std::string text = hostTextModeDecode(head);
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        // A head cut inside its last line does not show that line whole.
        if (nl == std::string::npos && head.size() >= kIdentifyBytes)
            break;
        const std::size_t end = nl == std::string::npos ? text.size() : nl;
        std::wstring line;
        if (hostAnsiToWide(std::string_view(text).substr(start, end - start), line))
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// ---------------------------------------------------------------------------

bool PointFileReading::open(const wchar_t* path, std::size_t maxLineBytes)
{
    if (path == nullptr || !mReader.open(path, maxLineBytes))
        return false;
    mLimit = maxLineBytes;
    mSite.SetPointFName(path);
    mPause = std::make_unique<DisplayPause>();
    return true;
}

bool PointFileReading::next(std::wstring& line)
{
    switch (mReader.next(line)) {
    case AnsiLineReader::Status::Line:
        return true;
    case AnsiLineReader::Status::LongLine:
        problem(mReader.lineNumber(),
                hostFormat(kMsgLongLine, mReader.lineNumber(), static_cast<int>(mLimit)));
        return true;
    case AnsiLineReader::Status::BadText:
        problem(mReader.lineNumber(), hostFormat(kMsgBadText, mReader.lineNumber()));
        return false;
    case AnsiLineReader::Status::End:
        break;
    }
    return false;
}

void PointFileReading::startProgress()
{
    mMeter.start();
}

void PointFileReading::showProgress()
{
    const std::size_t size = mReader.size();
    if (size == 0) {
        mNextPercentAt = std::size_t(-1);
        return;
    }
    mMeter.setProgress(static_cast<long long>(mReader.position()), static_cast<long long>(size));
    // The percentage shown is position * 100 / size, rounded down: it next
    // changes at the first position p with p * 100 >= (shown + 1) * size.
    const long long next = mMeter.position + 1;
    mNextPercentAt = static_cast<std::size_t>((next * static_cast<long long>(size) + 99) / 100);
}

void PointFileReading::problem(int line, const std::wstring& message)
{
    if (mResult.error.empty()) {
        mResult.error = message.substr(message.starts_with(L"\n") ? 1 : 0);
        mResult.errorLine = line;
    }
    zcutPrintf(L"%s", message.c_str());
}

} // namespace site

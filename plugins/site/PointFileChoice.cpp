// PointFileChoice.cpp - reader by extension, and the look into SDR files.
#include "PointFileChoice.h"

#include <cstdio>
#include <memory>
#include <string>

#include "CatchReport.h"
#include "HostPath.h"
#include "PointFileFormats.h"

namespace siteplugin {

std::wstring fileExtension(std::wstring_view path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring_view::npos ? std::wstring() : std::wstring(name.substr(dot + 1));
}

namespace {

// The record buffer of the instrument's files: 511 bytes and a terminator.
constexpr std::size_t kSdrLineBytes = 511;
constexpr int kSdrLinesLooked = 101;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

enum class LineRead { Line, End, TooLong };

// One line without its line end (CR LF or LF, as text mode reads it).
LineRead readLine(std::FILE* f, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return LineRead::Line;
        }
        if (line.size() == kSdrLineBytes + 1)
            return LineRead::TooLong; // the CR of a CR LF may still follow
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kSdrLineBytes)
        return LineRead::TooLong;
    return line.empty() && std::feof(f) ? LineRead::End : LineRead::Line;
}

bool startsWith(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

} // namespace

SdrLook lookIntoSdr(const std::wstring& path)
{
    SdrLook look;
    try {
        std::unique_ptr<std::FILE, FileCloser> f(hostOpenFile(path, "rb"));
        if (!f)
            return look;
        std::string line;
        for (int n = 0; n < kSdrLinesLooked; ++n) {
            const LineRead r = readLine(f.get(), line);
            if (r != LineRead::Line || (line.size() > kSdrLineBytes))
                break;
            if (startsWith(line, "00")) {
                if (line.size() >= 8 && line[7] == '2')
                    look.version = 2;
                else if (line.size() >= 8 && line[7] == '3')
                    look.version = 3;
            } else if (startsWith(line, "08TP") || startsWith(line, "08IC") ||
                       startsWith(line, "26RO")) {
                look.coordRecords = true;
                break;
            }
        }
    } catch (...) {
        qvReportCaught(L"lookIntoSdr");
        // A failure while looking reads the file as plain version 2.
        return SdrLook{};
    }
    return look;
}

SdrReader sdrReaderFor(const SdrLook& look)
{
    if (look.version == 3)
        return SdrReader::Sdr33;
    return look.coordRecords ? SdrReader::SdrCoord : SdrReader::Sdr;
}

const PointFileFormat* readerForPath(std::wstring_view path)
{
    registerAllPointFileFormats();
    return pointFileFormatForPath(path);
}

} // namespace siteplugin

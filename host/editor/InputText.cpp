// InputText.cpp - what the console's input must be to be read as lines of
// commands and answers: UTF-8 (or ASCII) text with a line break at least
// every kLongestInputLine bytes, read from a file or a stream, not a folder.
//
// Anything else would run as garbage: UTF-16 text (Notepad's "Unicode")
// reads as one unknown command a line, a file without line breaks as one
// line held whole in memory many times over, a folder as an empty script.
// Such input is refused with its reason before its lines run.
#include "HostUi.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {

std::string inputEncodingProblem(std::string_view start)
{
    const char* kind = nullptr;
    if (start.substr(0, 2) == "\xFF\xFE")
        kind = "UTF-16 LE";
    else if (start.substr(0, 2) == "\xFE\xFF")
        kind = "UTF-16 BE";
    else {
        // Without the mark: commands and their answers are mostly ASCII,
        // which UTF-16 writes with a zero byte beside each character, on
        // the side of its byte order. UTF-8 text holds no zero byte.
        const std::size_t pairs = std::min<std::size_t>(start.size(), 64) / 2;
        std::size_t little = 0, big = 0;
        for (std::size_t i = 0; i < pairs; ++i) {
            const char a = start[2 * i], b = start[2 * i + 1];
            little += a != '\0' && b == '\0';
            big += a == '\0' && b != '\0';
        }
        if (pairs > 0 && little * 2 >= pairs && big == 0)
            kind = "UTF-16 LE";
        else if (pairs > 0 && big * 2 >= pairs && little == 0)
            kind = "UTF-16 BE";
    }
    if (!kind)
        return {};
    return std::string("is ") + kind +
           " text (as Notepad saves \"Unicode\"), not UTF-8 (save it as UTF-8)";
}

std::string inputLineTooLong(std::size_t line)
{
    return "holds no line break within " + std::to_string(kLongestInputLine) + " bytes (line " +
           std::to_string(line) + "), not one command or answer a line";
}

std::string inputFileProblem(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    if (S_ISDIR(st.st_mode))
        return "is a folder, not a file of commands";
    // A pipe or a terminal is checked line by line as it is read.
    if (!S_ISREG(st.st_mode))
        return {};
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0)
        at = 0;
    std::vector<char> buffer(std::size_t(1) << 16);
    bool first = true;
    std::size_t line = 1, length = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {}; // what cannot be read here is told when it is read
        if (first) {
            first = false;
            if (std::string problem = inputEncodingProblem({buffer.data(), std::size_t(n)});
                !problem.empty())
                return problem;
        }
        for (const char *p = buffer.data(), *end = p + n; p < end;) {
            const void* nl = std::memchr(p, '\n', std::size_t(end - p));
            const char* stop = nl ? static_cast<const char*>(nl) : end;
            length += std::size_t(stop - p);
            if (length > kLongestInputLine)
                return inputLineTooLong(line);
            if (!nl)
                break;
            ++line;
            length = 0;
            p = stop + 1;
        }
        at += n;
    }
}

} // namespace host

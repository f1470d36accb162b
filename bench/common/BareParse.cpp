// BareParse.cpp - the bare parse of a NEZ file.
#include "BareParse.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <string>

namespace benchsurvey {

// Reads a NEZ file into one string and walks it in place, line by line, without copying a line.
// The numbers' sum and the codes' length are gathered only so that DoNotOptimize can keep the
// parsing from being dropped.
void bareParseNez(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text(std::filesystem::file_size(path), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    double sum = 0.0;
    std::size_t codes = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        if (!eol)
            eol = end;
        const char* q = static_cast<const char*>(std::memchr(p, ' ', std::size_t(eol - p)));
        for (int k = 0; k < 3 && q; ++k) {
            double v = 0.0;
            q = std::from_chars(q + 1, eol, v).ptr;
            sum += v;
        }
        // The length counts the space before the code: "7 1.5 2.5 3.5 AB" adds 3.
        if (q && q + 1 < eol && *q == ' ')
            codes += std::size_t(eol - q);
        p = eol + 1;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(codes);
}

} // namespace benchsurvey

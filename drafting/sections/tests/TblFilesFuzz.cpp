// TblFilesFuzz.cpp - libFuzzer target: random bytes read as a table
// definition file or an area-name file. A reading either takes the whole
// file or leaves the table as it was; the counts always equal the list
// lengths; no value is NaN or infinite; a table that was read can be
// written and read back.
#include "CTbl.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string scratchFile(const char* what)
{
    return (std::filesystem::temp_directory_path() /
            ("tblfuzz-" + std::to_string(::getpid()) + "-" + what))
        .string();
}

void write(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::wstring wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

void check(bool ok, const char* why)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", why);
        std::abort();
    }
}

void checkCounts(const CTbl& t)
{
    check(t.NLines == static_cast<int>(t.Lines.size()), "line count");
    check(t.NTexts == static_cast<int>(t.Texts.size()), "text count");
    check(t.NAreaNames == static_cast<int>(t.AreaNames.size()), "item count");
    check(std::wcslen(t.CalcName) < 256 && std::wcslen(t.ZeroText) < 5, "field width");
    for (const CTblTxt* x : t.Texts)
        check(std::wcslen(x->Text) < 80 && std::wcslen(x->Style) < 80, "text width");
    for (const CTblAreaName* a : t.AreaNames)
        check(std::wcslen(a->Name) < 80, "name width");
    // A file holds plain decimal numbers only: no NaN or infinity comes out.
    for (const DP4* l : t.Lines)
        check(std::isfinite(l->first) && std::isfinite(l->second) && std::isfinite(l->third) &&
                  std::isfinite(l->fourth),
              "a line at a number the file does not hold");
    for (const CTblTxt* x : t.Texts)
        check(std::isfinite(x->Height) && std::isfinite(x->X) && std::isfinite(x->Y),
              "a text at a number the file does not hold");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool areaNames = data[0] & 1;
    const std::string in = scratchFile("in");
    const std::string out = scratchFile("out");
    write(in, data + 1, size - 1);

    CTbl t;
    t.GetDefaultCalcName();
    t.SetTableInfo();
    if (areaNames) {
        std::wcscpy(t.CalcName, wide(in).c_str());
        const int read = t.ReadAreaName();
        checkCounts(t);
        if (!read) {
            check(t.NAreaNames == 15, "a refused file changed the items");
        } else if (t.WriteAreaName(wide(out).c_str())) {
            CTbl back;
            std::wcscpy(back.CalcName, wide(out).c_str());
            check(back.ReadAreaName() == 1, "written items do not read back");
            check(back.NAreaNames == t.NAreaNames, "items lost on the way back");
        }
    } else {
        const int read = t.ReadTableInfo(wide(in).c_str());
        checkCounts(t);
        if (!read) {
            check(t.NLines == 22 && t.NTexts == 10, "a refused file changed the table");
        } else if (t.WriteTableInfo(wide(out).c_str())) {
            CTbl back;
            check(back.ReadTableInfo(wide(out).c_str()) == 1, "a written table does not read back");
            check(back.NLines == t.NLines && back.NTexts == t.NTexts,
                  "lines or texts lost on the way back");
        }
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}

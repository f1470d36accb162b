// XlsxFuzz.cpp - libFuzzer target for the spreadsheet application's .xlsx
// reader: any bytes are either a workbook or refused with a reason in the
// system's words; nothing else (a crash, a hang, a reason-less refusal).
// The kept inputs hold a small workbook from another program, archives
// with damaged parts and an archive whose part inflates past the bound.
#include "HostOle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::wstring why;
    if (!host::checkWorkbookBytes(data, size, &why)) {
        const std::wstring head = L"파일 형식이 틀립니다";
        if (why.compare(0, head.size(), head) != 0 && why != L"메모리가 부족합니다") {
            std::fprintf(stderr, "fuzz check failed: a refusal without the reason\n");
            std::abort();
        }
    }
    return 0;
}

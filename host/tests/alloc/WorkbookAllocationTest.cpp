// WorkbookAllocationTest.cpp - every allocation the workbook library makes
// while a workbook is written refused in turn: the save is refused in words,
// the file saved before is left as it was, and the program goes on; once
// nothing is refused the workbook saves. The library does not check all of
// its allocations, so a refused one could end the host inside it: the host
// writes the workbook apart from itself.
//
// This program replaces the C allocator's entry points, to refuse the
// library's allocations, so it is a program of its own (and no sanitizer's,
// which replaces them too).
#include <gtest/gtest.h>

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "HostUi.h"
#include "HostXlsx.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
}

namespace {

// The workbook library's code, and how many of its allocations were made
// and which one to refuse (counted from 1; 0 for none): in memory shared
// with the processes the host writes workbooks in.
std::uintptr_t gLibraryFirst = 0, gLibraryEnd = 0;
struct Count {
    long refuse = 0;
    long seen = 0;
};
Count* gCount = nullptr;

bool refused(const void* caller)
{
    const auto at = reinterpret_cast<std::uintptr_t>(caller);
    if (!gCount || at < gLibraryFirst || at >= gLibraryEnd)
        return false;
    return ++gCount->seen == gCount->refuse;
}

int findLibrary(dl_phdr_info* info, std::size_t, void*)
{
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libxlsxwriter"))
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& h = info->dlpi_phdr[i];
        if (h.p_type != PT_LOAD || !(h.p_flags & PF_X))
            continue;
        gLibraryFirst = info->dlpi_addr + h.p_vaddr;
        gLibraryEnd = gLibraryFirst + h.p_memsz;
    }
    return 1;
}

} // namespace

extern "C" void* malloc(std::size_t size)
{
    return refused(__builtin_return_address(0)) ? nullptr : __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    return refused(__builtin_return_address(0)) ? nullptr : __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, std::size_t size)
{
    return refused(__builtin_return_address(0)) ? nullptr : __libc_realloc(p, size);
}

namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(WorkbookAllocation, EachRefusedAllocationIsARefusedSaveAndTheProgramGoesOn)
{
    dl_iterate_phdr(findLibrary, nullptr);
    ASSERT_NE(gLibraryFirst, 0u) << "the workbook library is not loaded";
    void* shared =
        mmap(nullptr, sizeof(Count), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    gCount = new (shared) Count();
    const fs::path dir = fs::temp_directory_path() / ("workbook-alloc-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "slope.xlsx";
    const std::wstring name = host::utf8ToWide(file.string());

    // A small book of the slope analysis's kinds: texts, numbers, formats,
    // a merged area, widths, heights.
    libxl::Book* book = xlCreateBookW();
    ASSERT_NE(book, nullptr);
    libxl::Font* bold = book->addFont();
    bold->setBold();
    libxl::Format* head = book->addFormat();
    head->setFont(bold);
    head->setBorder(libxl::BORDERSTYLE_MEDIUM);
    libxl::Format* value = book->addFormat();
    value->setNumFormat(libxl::NUMFORMAT_NUMBER_D2);
    libxl::Sheet* calc = book->addSheet(L"계산부1");
    calc->setMerge(0, 0, 0, 4);
    calc->writeStr(0, 0, L"경사 분석표(1/1)", head);
    calc->setCol(0, 4, 10.78);
    calc->setRow(1, 19.5);
    for (int r = 1; r < 4; ++r) {
        calc->writeNum(r, 0, r, value);
        calc->writeStr(r, 1, L"삼각형");
    }
    ASSERT_TRUE(book->save(name.c_str())) << book->errorMessage();
    const long allocations = gCount->seen;
    const std::string first = bytesOf(file);
    calc->writeStr(4, 0, L"changed");
    std::string saved = first; // what the file holds

    // Each refused in turn: the library makes do without some, and fails
    // the save at the others, which the host refuses in words.
    int refusals = 0;
    for (long n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        *gCount = Count{n, 0};
        const bool done = book->save(name.c_str());
        gCount->refuse = 0;
        if (done) {
            saved = bytesOf(file);
            continue;
        }
        ++refusals;
        EXPECT_EQ(std::string(book->errorMessage())
                      .rfind("파일을 저장할 수 없습니다: " + file.string(), 0),
                  0u)
            << book->errorMessage();
        EXPECT_TRUE(bytesOf(file) == saved) << "the workbook saved before is untouched";
    }
    EXPECT_GT(allocations, 50);
    EXPECT_GT(refusals, allocations / 2) << "most of the library's allocations are needed";
    *gCount = Count{};
    ASSERT_TRUE(book->save(name.c_str())) << book->errorMessage();
    EXPECT_NE(bytesOf(file), first) << "nothing refused, the changed book is saved";
    book->release();
    gCount = nullptr;
    munmap(shared, sizeof(Count));
    fs::remove_all(dir);
}

} // namespace

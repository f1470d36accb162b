// CatchReport.cpp - printing what a catch block caught.
#include "CatchReport.h"

#include <atomic>
#include <exception>
#include <new>

#include "HostText.h"
#include "ZcEd.h"

namespace {

constexpr const wchar_t* kMsgOutOfMemory = L"\n메모리가 부족합니다";

// Commands run one at a time on the host's user-interface thread; the
// note is atomic all the same, for a library that reports from a worker.
std::atomic<unsigned long long> gOutOfMemoryNotes{0};

} // namespace

void qv::report::noteOutOfMemory() noexcept
{
    gOutOfMemoryNotes.fetch_add(1, std::memory_order_relaxed);
}

unsigned long long qv::report::outOfMemoryNotes() noexcept
{
    return gOutOfMemoryNotes.load(std::memory_order_relaxed);
}

void qv::report::caught(const wchar_t* where) noexcept
{
    const std::exception_ptr caught = std::current_exception();
    if (!caught)
        return;
    const wchar_t* name = where ? where : L"?";
    try {
        try {
            std::rethrow_exception(caught);
        } catch (const std::bad_alloc&) {
            qv::report::noteOutOfMemory();
            zcutPrintf(L"%s", kMsgOutOfMemory);
        } catch (const std::exception& e) {
            const std::wstring text = hostUtf8ToWideLossy(e.what() ? e.what() : "");
            if (text.empty())
                zcutPrintf(L"\n%s 오류", name);
            else
                zcutPrintf(L"\n%s 오류: %s", name, text.c_str());
        } catch (...) {
            zcutPrintf(L"\n%s 오류", name);
        }
    } catch (...) {
        // Printing failed as well (memory): there is no one left to tell.
    }
}

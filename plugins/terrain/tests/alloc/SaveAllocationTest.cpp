// SaveAllocationTest.cpp - every allocation a save makes, refused in turn,
// on a drawing whose survey points were just imported and triangulated:
// the save writes the survey store and the terrain records anew, then the
// drawing's file. Each refused allocation costs that save, said in words,
// and nothing else: the drawing is as it was before the save, the file is
// not written, and the next save works and writes the drawing a save
// without a refusal writes; AUDIT finds nothing, and the drawing closes.
//
// This program replaces the C allocator's entry points, to refuse one of
// the save's allocations, so it is a program of its own (and no
// sanitizer's, which replaces them too). The pages the database keeps its
// slots and handles in come from the system, not from the allocator, and
// are not refused here.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "CSiteWork.h"
#include "HostDxf.h"
#include "UndoTestSupport.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// Whether allocations are counted (while a save runs), how many were, and
// which one to refuse (counted from 1; 0 for none).
std::atomic<bool> gCounting{false};
std::atomic<long> gSeen{0};
std::atomic<long> gRefuse{0};

bool refused()
{
    if (!gCounting.load(std::memory_order_relaxed))
        return false;
    const long n = gSeen.fetch_add(1, std::memory_order_relaxed) + 1;
    return n == gRefuse.load(std::memory_order_relaxed);
}

} // namespace

extern "C" void* malloc(std::size_t size)
{
    return refused() ? nullptr : __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    return refused() ? nullptr : __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, std::size_t size)
{
    return refused() ? nullptr : __libc_realloc(p, size);
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return refused() ? nullptr : __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    if (refused())
        return ENOMEM;
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

namespace {

namespace fs = std::filesystem;

// Sixteen points of a gentle slope, each a little off its grid place so
// that the model is one, as NEZ lines.
std::string survey()
{
    std::string text;
    for (int i = 0; i < 16; ++i) {
        const double n = 2000.0 + 10.0 * (i / 4) + 0.13 * (i % 3);
        const double e = 1000.0 + 10.0 * (i % 4) + 0.29 * (i % 5);
        const double z = 20.0 + 0.3 * n - 600.0 + 0.1 * (i % 4);
        text += std::to_string(i + 1) + " " + std::to_string(n) + " " + std::to_string(e) + " " +
                std::to_string(z) + " GND\n";
    }
    return text;
}

// What the drawing went through before the save whose allocations are
// refused: imported and triangulated, saved or not, then lines typed.
struct Row {
    const char* name;
    bool savedBefore;
    std::vector<std::wstring> then;
};

const Row kRows[] = {
    // The stores and records written anew, into dictionaries made anew.
    {"FirstSave", false, {}},
    // Saved, then triangles deleted: the records rewritten where they are.
    {"TrianglesDeletedSinceTheLastSave", true, {L"DelTri", L"1004,2004", L"1023,2024", L""}},
    // A break line drawn between two points: the save reads its segment
    // record from the line's extended data.
    {"BreakLineDrawn", false, {L"Brkline", L"P", L"1000,2000", L"1010.29,2000.13", L""}},
};

class SaveAllocationTest : public undotest::SuiteSessionTest,
                           public ::testing::WithParamInterface<Row> {
protected:
    // A new drawing, current, with the survey imported and triangulated,
    // then as the row says.
    ZcApDocument* surveyed(const std::wstring& nez)
    {
        ZcApDocument* doc = app->newDocument();
        script({L"OpenSurvPointFile", nez, L"Triangulate"});
        EXPECT_EQ(GetQVMain()->GetNOfPts(), 16);
        if (GetParam().savedBefore) {
            EXPECT_TRUE(save("before.dxf")) << transcript();
        }
        script(GetParam().then);
        return doc;
    }
    // The drawing a file holds, as the tests of undo compare drawings.
    std::map<std::string, std::string> drawingIn(const char* name)
    {
        ZcDbDatabase read(false, true);
        host::DxfError err;
        EXPECT_EQ(host::readDxfFile(read, file(name), err), Zcad::eOk) << err.text();
        return undotest::drawingOf(read);
    }
    // Saves as name, as SAVEAS does, refusing allocation n of the save (0:
    // none); how many the save made. What the save says is in the
    // transcript; stopped tells a save that memory stopped on its way
    // out, which the command loop says stopped (QSAVE and SAVEAS are
    // commands).
    bool saveRefusing(const char* name, long n, long* made = nullptr, bool* stopped = nullptr)
    {
        const std::wstring path = file(name);
        ZcApDocument* doc = app->currentDocument();
        bool done = false;
        bool thrown = false;
        gSeen = 0;
        gRefuse = n;
        gCounting = true;
        try {
            done = app->saveDocument(doc, path);
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        gCounting = false;
        gRefuse = 0;
        if (made)
            *made = gSeen;
        if (stopped)
            *stopped = thrown;
        return done;
    }
};

TEST_P(SaveAllocationTest, EachRefusedAllocationIsARefusedSaveAndTheNextSaveWorks)
{
    const std::wstring nez = scratch.write("slope.nez", survey());
    ZcApDocument* doc = surveyed(nez);
    long allocations = 0;
    ASSERT_TRUE(saveRefusing("reference.dxf", 0, &allocations));
    const std::map<std::string, std::string> reference = drawingIn("reference.dxf");
    if (GetParam().savedBefore) {
        ASSERT_NE(undotest::differences(drawingIn("before.dxf"), reference), "");
    }
    ASSERT_TRUE(app->closeDocument(doc));
    ASSERT_GT(allocations, 0);

    int refusals = 0;
    for (long n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        doc = surveyed(nez);
        const std::map<std::string, std::string> before = undotest::drawingOf(*db());
        const bool changed = db()->isModifiedSinceSave();
        ui.clearTranscript();
        bool stopped = false;
        if (!saveRefusing("refused.dxf", n, nullptr, &stopped)) {
            ++refusals;
            EXPECT_TRUE(stopped || said(L"\nCannot save drawing")) << transcript();
            // Memory, not the survey lists: a refusal while the lines' extended
            // data was read once made the save blame lines that say otherwise.
            EXPECT_FALSE(said(L"측점 데이타를 저장하지 않았습니다")) << transcript();
            EXPECT_FALSE(fs::exists(dir / "refused.dxf"));
            EXPECT_EQ(undotest::differences(before, undotest::drawingOf(*db())), "");
            EXPECT_EQ(db()->isModifiedSinceSave(), changed);
        } else {
            EXPECT_EQ(undotest::differences(reference, drawingIn("refused.dxf")), "");
        }
        ASSERT_TRUE(save("again.dxf")) << transcript();
        EXPECT_EQ(undotest::differences(reference, drawingIn("again.dxf")), "");
        ui.clearTranscript();
        run(L"AUDIT", {L"Y"});
        EXPECT_TRUE(said(L"\nTotal errors found 0 fixed 0")) << transcript();
        ASSERT_TRUE(app->closeDocument(doc));
        fs::remove(dir / "refused.dxf");
        fs::remove(dir / "again.dxf");
    }
    // How many were tried, and how many cost the save, for a reader of the
    // test's report.
    RecordProperty("allocations", std::to_string(allocations));
    RecordProperty("refusals", std::to_string(refusals));
    EXPECT_GT(refusals, 0) << "no allocation of " << allocations << " cost the save";
}

INSTANTIATE_TEST_SUITE_P(Drawings, SaveAllocationTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) {
                             return std::string(row.param.name);
                         });

} // namespace

// DxfFuzz.cpp - libFuzzer target for the DXF reader.
//
// Raw input is read as a file; most inputs instead edit a complete drawing
// (every entity and object kind) at a place they choose, which takes the
// fuzzer deep into the reader without a corpus. A binary drawing is read as
// a file, so that the drawings of other programs seed it as they are. Whatever is read must audit
// clean and be written and read again without complaint, and what the
// reader refuses must leave the database as it was. Written to a file and
// read from it through windows of 16 bytes to 2 KB (the last byte of the
// input chooses), every text reads as it does from memory: the same
// drawing, or the same refusal.
#include "DxfTestDrawing.h"
#include "host_drawing/DxfFileReads.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
std::string gSample;
int gFile = -1; // a file in memory that each text is written to

void check(bool ok, const char* what, const std::string& detail = "")
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s %s\n", what, detail.c_str());
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZcDbDatabase db;
    hosttest::buildTestDrawing(db);
    host::writeDxf(db, gSample);
    gFile = ::memfd_create("dxf-fuzz", MFD_CLOEXEC);
    check(gFile >= 0, "a file in memory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    static const char kBinary[] = "AutoCAD Binary DXF";
    const bool binary =
        size >= sizeof kBinary - 1 && std::memcmp(data, kBinary, sizeof kBinary - 1) == 0;
    if (size < 5 || (data[0] & 3) == 0 || binary) {
        text.assign(reinterpret_cast<const char*>(data), size);
    } else {
        std::uint32_t at = 0;
        std::memcpy(&at, data + 1, 4);
        std::size_t pos = at % gSample.size();
        std::string patch(reinterpret_cast<const char*>(data + 5), size - 5);
        text = gSample;
        switch (data[0] & 3) {
        case 1:
            text.replace(pos, std::min(patch.size(), text.size() - pos), patch);
            break;
        case 2:
            text.insert(pos, patch);
            break;
        default:
            text.erase(pos, std::min<std::size_t>(text.size() - pos, 1 + patch.size() * 7));
            break;
        }
    }
    ZcDbDatabase db;
    ZcDbHandle before = db.handseed();
    host::DxfError err;
    const bool read = host::readDxf(db, text, err) == Zcad::eOk;

    check(::ftruncate(gFile, 0) == 0 &&
              ::pwrite(gFile, text.data(), text.size(), 0) == ssize_t(text.size()),
          "the text written to the file");
    const std::size_t window =
        host::setDxfFileWindowBytes(std::size_t(16) << (size ? data[size - 1] & 7 : 0));
    ZcDbDatabase fromFile;
    host::DxfError fileErr;
    const bool fileRead = host::readDxfFile(fromFile, L"/proc/self/fd/" + std::to_wstring(gFile),
                                            fileErr) == Zcad::eOk;
    host::setDxfFileWindowBytes(window);
    check(fileRead == read && fileErr.text() == err.text(), "a file reads as its text",
          err.text() + " | " + fileErr.text());

    if (!read) {
        check(!err.message.empty(), "a refusal says why");
        check(db.handseed() == before, "a refused file leaves the database alone");
        check(fromFile.handseed() == before, "a refused file leaves the database alone");
        return 0;
    }
    // The reader repairs what it can and refuses the rest: what it gives
    // audits clean.
    host::Auditor audit;
    audit.run(db);
    check(!audit.hasErrors() && audit.fixes().empty(), "what was read audits clean",
          audit.report());
    std::string again, againFromFile;
    host::writeDxf(db, again);
    host::writeDxf(fromFile, againFromFile);
    check(again == againFromFile, "a file reads as its text",
          hosttest::firstDifference(again, againFromFile));
    ZcDbDatabase back(false);
    check(host::readDxf(back, again, err) == Zcad::eOk, "what was read is written readably",
          err.text());
    return 0;
}

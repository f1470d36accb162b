// DtmThinFile.cpp - a point file thinned into a second file: the points are
// read in chunks, each chunk is thinned on its own by the array form of
// CDtm::reduceDTMPoints, and the points it keeps are written in their input
// order.
//
// The chunk grows with the points read, up to a cap, rather than being
// reserved whole at the start: on Linux a reservation of billions of bytes
// "succeeds" and the process is killed later, when the pages are touched.
// A chunk that cannot grow further is thinned where it stands.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "CDtm.h"
#include "CSiteWork.h"
#include "CatchReport.h"
#include "DtmPointFile.h"
#include "HostPath.h"
#include "ZcEd.h"

namespace {

// The points of one chunk in file order.
struct Chunk {
    std::vector<double> first;  // northing
    std::vector<double> second; // easting
    std::vector<double> z;
    std::vector<int> keep;

    std::size_t size() const { return z.size(); }
    void clear()
    {
        first.clear();
        second.clear();
        z.clear();
    }
    // False (nothing added) when the chunk cannot grow.
    bool add(const double xyz[3])
    {
        try {
            first.push_back(xyz[0]);
            second.push_back(xyz[1]);
            z.push_back(xyz[2]);
            return true;
        } catch (const std::bad_alloc&) {
            first.resize(z.size());
            second.resize(z.size());
            return false;
        }
    }
};

int clampToInt(long long v)
{
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// Thins a chunk and writes what it keeps, in the order of the input's
// coordinates (eastFirst: easting before northing). Points the thinning
// leaves undecided (they lie only in flat triangles of a set that is one
// line in the plan) were never shown to be redundant and are written too.
// The number of points written.
long long thinAndWrite(Chunk& c, double tolerance, bool eastFirst, std::FILE* out)
{
    const std::size_t n = c.size();
    if (n == 0)
        return 0;
    c.keep.resize(n);
    int kept = 0;
    // The array form takes the eastings as x and the northings as y.
    CDtm::reduceDTMPoints(c.second.data(), c.first.data(), c.z.data(), static_cast<int>(n),
                          tolerance, c.keep.data(), kept);
    long long written = 0;
    char line[160];
    std::string wide; // a line of large numbers: "%.4f" of 1e300 has 305 characters
    for (std::size_t i = 0; i < n; ++i) {
        if (c.keep[i] == -1)
            continue;
        const double a = eastFirst ? c.second[i] : c.first[i];
        const double b = eastFirst ? c.first[i] : c.second[i];
        const int len = std::snprintf(line, sizeof line, "%.4f %.4f %.4f\r\n", a, b, c.z[i]);
        if (len < 0)
            continue;
        if (static_cast<std::size_t>(len) < sizeof line) {
            std::fwrite(line, 1, static_cast<std::size_t>(len), out);
        } else {
            wide.resize(static_cast<std::size_t>(len) + 1);
            std::snprintf(wide.data(), wide.size(), "%.4f %.4f %.4f\r\n", a, b, c.z[i]);
            std::fwrite(wide.data(), 1, static_cast<std::size_t>(len), out);
        }
        ++written;
    }
    c.clear();
    std::vector<int>().swap(c.keep);
    return written;
}

bool sameFile(const wchar_t* a, const wchar_t* b)
{
    std::error_code ec;
    return std::filesystem::equivalent(hostNativePath(a), hostNativePath(b), ec) && !ec;
}

} // namespace

long long dtm::thinningChunkCap()
{
    constexpr long long kCap = 100000000;
    // A point costs 24 bytes of coordinates and 4 of its flag, twice that
    // while the arrays grow, and the thinning's lists beside them: about 64
    // bytes. Half of the machine's memory is the most a chunk may take.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return kCap;
    const long long fits = static_cast<long long>(pages) / 2 * pageSize / 64;
    return std::clamp(fits, 1000000LL, kCap);
}

void dtm::thinPointFile(const wchar_t* inPath, double tolerance, const wchar_t* outPath,
                        long long chunkCap)
{
    if (!inPath || !outPath)
        return;
    dtm::PointFileScan file;
    switch (file.open(inPath)) {
    case dtm::PointFileScan::Opened::Yes:
        break;
    case dtm::PointFileScan::Opened::CannotOpen:
        zcutPrintf(dtm::kMsgCannotOpenFileLine, inPath);
        return;
    case dtm::PointFileScan::Opened::Refused:
        // Nothing is written: the output is not even made.
        return;
    }
    // Truncating the output would empty the input before it was read.
    if (sameFile(inPath, outPath)) {
        zcutPrintf(dtm::kMsgSameFile);
        return;
    }
    std::FILE* out = hostOpenFile(outPath, "wb");
    if (!out) {
        zcutPrintf(dtm::kMsgCannotOpenFileLine, outPath);
        return;
    }
    std::vector<char> outBuffer(1 << 20);
    std::setvbuf(out, outBuffer.data(), _IOFBF, outBuffer.size());

    long long cap = std::max(1LL, chunkCap);
    long long read = 0;
    long long written = 0;
    try {
        ProgressMeterGuard meter;
        meter.start();
        Chunk chunk;
        double xyz[3];
        for (;;) {
            if (zcedUsrBrk())
                break;
            const dtm::PointFileScan::Step step = file.next(xyz);
            if (step != dtm::PointFileScan::Step::Point)
                break;
            meter.setProgress(file.position(), file.size());
            bool added = static_cast<long long>(chunk.size()) < cap && chunk.add(xyz);
            if (!added) {
                // The chunk is full, or memory let it grow no further: from
                // here on no chunk is larger than this one.
                cap = std::max(1LL, static_cast<long long>(chunk.size()));
                meter.end();
                written += thinAndWrite(chunk, tolerance, file.eastFirst(), out);
                meter.start();
                if (!chunk.add(xyz))
                    throw std::bad_alloc();
            }
            ++read;
        }
        meter.end();
        written += thinAndWrite(chunk, tolerance, file.eastFirst(), out);
    } catch (const std::bad_alloc&) {
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
    } catch (...) {
        qv::report::caught(L"CDtm::reduceDTMPoints");
    }
    const bool writeFailed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || writeFailed)
        zcutPrintf(dtm::kMsgWriteFailed, outPath);
    file.finish();
    zcutPrintf(dtm::kMsgThinned, clampToInt(read), clampToInt(written));
}

void CDtm::reduceDTMPoints(const wchar_t* inPath, double tolerance, const wchar_t* outPath)
{
    dtm::thinPointFile(inPath, tolerance, outPath, dtm::thinningChunkCap());
}

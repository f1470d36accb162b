// DxfFirstPass.cpp - the first pass over a drawing's text, over a large
// text file in parts side by side (scanInParts), each counted by a thread
// of its own and joined in order.
#include "DxfFirstPass.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace host::dxfread {

namespace {
// A drawing of a million surveyed points with its model, contours and slope
// analysis holds about 300 million groups; this leaves room for twice that
// and keeps every line number within an int.
constexpr std::size_t kMaxGroups = 800'000'000;
// The largest handle a reference reserves: far above any drawing's, far
// enough below the largest a file's object may have (2^62) that the objects
// made after it never reach that.
constexpr std::uint64_t kLargestReserved = std::uint64_t(1) << 61;

// What the first pass finds in a run of groups. The runs of one file are
// joined in order (join): the largest run of groups between two 0 groups
// may span several, and a handle group is no object's handle when the
// group before it, in the run before, names $HANDSEED.
struct Tally {
    std::size_t groups = 0;
    std::size_t zeros = 0;   // 0 groups: about one an object
    bool zero = false;       // a 0 group was met
    std::size_t lead = 0;    // groups before the first 0 group
    std::size_t largest = 0; // most groups between two 0 groups of the run
    std::size_t tail = 0;    // groups after the last 0 group
    std::uint64_t topHandle = 0;
    bool leadHandle = false;     // the first group is a handle group...
    std::uint64_t leadValue = 0; // ...of this value, not in topHandle
    bool seedAtEnd = false;      // the last group names $HANDSEED
    bool ended = false;          // the run holds the EOF group
    bool checkText = false;      // asked: whether every value is UTF-8...
    bool utf8 = true;            // ...found

    // Counts the groups of in; throws what in throws.
    void count(GroupCursor& in)
    {
        RawGroup g{};
        HandleGroups handles;
        while (in.next(g)) {
            if (++groups > kMaxGroups)
                throw ReadError(g.line,
                                "too many groups (more than " + std::to_string(kMaxGroups) + ")");
            if (checkText && utf8)
                utf8 = validUtf8(g.value);
            const bool handle = handles.objectHandle(g);
            if (g.code == 0) {
                ++zeros;
                if (zero)
                    largest = std::max(largest, tail);
                else
                    lead = groups - 1;
                zero = true;
                tail = 0;
                ended = g.value == "EOF";
                continue;
            }
            ++tail;
            std::uint64_t h = 0;
            if (handle && parseHandle(g.value, h)) {
                if (groups == 1) {
                    leadHandle = true;
                    leadValue = h;
                } else {
                    topHandle = std::max(topHandle, h);
                }
            } else if (referenceCode(g.code) && parseHandle(g.value, h) && h < kLargestReserved) {
                // A handle another object names (in a group the host keeps
                // as read, in extended data, in a record) is no new
                // object's, also when no object of the file has it.
                topHandle = std::max(topHandle, h);
            }
        }
        seedAtEnd = handles.afterSeed();
        if (!zero)
            lead = groups;
    }
};

// The runs of a file, in order, as one; false when they hold more groups
// than a file may.
bool join(const std::vector<Tally>& runs, Scan& scan)
{
    std::size_t total = 0, carry = 0; // groups since the last 0 group
    bool seedBefore = false;
    for (const Tally& t : runs) {
        total += t.groups;
        if (total > kMaxGroups)
            return false;
        scan.objects += t.zeros;
        scan.utf8 = scan.utf8 && t.utf8;
        if (t.leadHandle && !seedBefore)
            scan.topHandle = std::max(scan.topHandle, t.leadValue);
        scan.topHandle = std::max(scan.topHandle, t.topHandle);
        if (t.zero) {
            scan.largestRun = std::max({scan.largestRun, carry + t.lead, t.largest});
            carry = t.tail;
        } else {
            carry += t.groups;
        }
        if (t.groups)
            seedBefore = t.seedAtEnd;
        if (t.ended)
            break;
    }
    scan.largestRun = std::max(scan.largestRun, carry);
    return true;
}

// The line feeds of a text, eight bytes at a time: the library's count
// goes a byte at a time.
std::size_t lineFeeds(std::string_view t)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu, kFeeds = 0x0A0A0A0A0A0A0A0Au;
    constexpr std::uint64_t kPairs = 0x00FF00FF00FF00FFu;
    std::size_t n = 0, i = 0;
    while (i + 8 <= t.size()) {
        // A count a byte, for at most 255 words, then added up.
        std::uint64_t counts = 0;
        for (int k = 0; k < 255 && i + 8 <= t.size(); ++k, i += 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, t.data() + i, 8);
            w ^= kFeeds; // a line feed is now a zero byte
            // 1 in each zero byte, exactly (no borrow between bytes).
            counts += ~(((w & kLow7) + kLow7) | w | kLow7) >> 7;
        }
        std::uint64_t pairs = (counts & kPairs) + (counts >> 8 & kPairs);
        n += std::size_t((pairs * 0x0001000100010001u) >> 48);
    }
    return n + std::size_t(std::count(t.begin() + long(i), t.end(), '\n'));
}

// The offset just after the first line feed at or after at, or the size.
// A ReadError when none comes within the longest line: the one-thread pass
// tells the fault where it is.
std::size_t afterFeed(const Source& s, std::size_t at)
{
    const std::size_t stop = std::min(s.size(), at + kLongestLine);
    if (!s.file) {
        const std::size_t feed = s.text.substr(0, stop).find('\n', at);
        if (feed != std::string_view::npos)
            return feed + 1;
    } else {
        char piece[4096];
        for (std::size_t n = 0; at < stop; at += n) {
            n = std::min(sizeof piece, stop - at);
            s.file->read(at, piece, n);
            if (const void* feed = std::memchr(piece, '\n', n))
                return at + std::size_t(static_cast<const char*>(feed) - piece) + 1;
        }
    }
    if (stop < s.size())
        throw ReadError(0, "no line end");
    return s.size();
}

// Calls see with each window of a file's bytes from..to in turn.
template <typename See>
void eachWindow(DrawingFile& file, std::size_t from, std::size_t to, See see)
{
    TextWindows windows(file, from, to, TextWindows::Behind::Given);
    for (std::string_view t = windows.next(from, 0, {});;
         t = windows.next(windows.start() + t.size(), 0, {})) {
        see(t);
        if (windows.last())
            return;
    }
}

// The line feeds of a file's bytes from..to.
std::size_t lineFeeds(DrawingFile& file, std::size_t from, std::size_t to)
{
    std::size_t n = 0;
    eachWindow(file, from, to, [&](std::string_view t) { n += lineFeeds(t); });
    return n;
}

// The parts of a large text file, each starting at a code line (an even
// line: every group is a code line and a value line), or none when the
// file is too small to part, or a read of it fails (the one-thread pass
// tells the fault where it is). The lines before each part are counted a
// slice each, side by side, to know where the code lines are.
std::vector<std::size_t> partStarts(const Source& s, unsigned parts)
{
    const std::size_t size = s.size();
    if (parts < 2 || size < kPartedScan || (!s.file && isBinaryDxf(s.text)) ||
        lineBreakOf(s) != '\n')
        return {};
    std::vector<std::size_t> cut(parts + 1), feeds(parts, 0);
    std::vector<char> failed(parts, 0);
    for (unsigned k = 0; k <= parts; ++k)
        cut[k] = size / parts * k;
    cut[parts] = size;
    {
        auto count = [&](unsigned k) {
            try {
                feeds[k] = s.file ? lineFeeds(*s.file, cut[k - 1], cut[k])
                                  : lineFeeds(s.text.substr(cut[k - 1], cut[k] - cut[k - 1]));
            } catch (...) {
                failed[k] = 1;
            }
        };
        std::vector<std::thread> counting;
        counting.reserve(parts);
        for (unsigned k = 1; k < parts; ++k) {
            try {
                counting.emplace_back(count, k);
            } catch (const std::system_error&) {
                count(k); // no thread to be had: counted here
            }
        }
        for (std::thread& t : counting)
            t.join();
    }
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return {};
    std::vector<std::size_t> starts{0};
    std::size_t lines = 0; // line feeds before cut[k]
    try {
        for (unsigned k = 1; k < parts; ++k) {
            lines += feeds[k];
            // To the start of a line, and on to the next when that is a value.
            std::size_t at = afterFeed(s, cut[k] - 1);
            std::size_t line = lines + (at != cut[k]);
            if (line % 2) {
                at = afterFeed(s, at);
                ++line;
            }
            starts.push_back(std::max(at, starts.back()));
        }
    } catch (const ReadError&) {
        return {};
    }
    starts.push_back(size);
    return starts;
}

// The first pass over a large text file in parts side by side; false, with
// scan untouched, when the file is not read so (too small, binary, threads
// turned off) or a part finds a fault or the parts hold too many groups.
bool scanInParts(const Source& s, bool checkText, Scan& scan)
{
    unsigned threads = gReadThreads ? std::min(4u, std::thread::hardware_concurrency()) : 1;
    std::vector<std::size_t> starts = partStarts(s, threads);
    if (starts.empty())
        return false;
    std::vector<Tally> runs(starts.size() - 1);
    std::vector<char> failed(runs.size(), 0);
    auto read = [&](std::size_t k) {
        try {
            const std::size_t from = starts[k], to = starts[k + 1];
            GroupCursor in = s.file ? GroupCursor(GroupCursor::Part{}, *s.file, from, to)
                             : k == 0
                                 ? GroupCursor(s.text.substr(from, to - from))
                                 : GroupCursor(GroupCursor::Part{}, s.text.substr(from, to - from));
            runs[k].checkText = checkText;
            runs[k].count(in);
        } catch (...) {
            failed[k] = 1;
        }
    };
    std::vector<std::thread> others;
    others.reserve(runs.size());
    try {
        for (std::size_t k = 1; k < runs.size(); ++k)
            others.emplace_back(read, k);
    } catch (const std::system_error&) {
        for (std::size_t k = others.size() + 1; k < runs.size(); ++k)
            read(k);
    }
    read(0);
    for (std::thread& t : others)
        t.join();
    // A part after the end of the file is no part of the drawing.
    std::size_t used = 0;
    while (used < runs.size() && !runs[used++].ended) {
    }
    if (std::find(failed.begin(), failed.begin() + long(used), 1) != failed.begin() + long(used))
        return false;
    Scan joined;
    if (!join(runs, joined))
        return false;
    scan = joined;
    return true;
}

} // namespace

// First pass: structure, size and the largest handle, and, with checkText
// (a file before AC1021), whether all its values are UTF-8. A large text
// file is read in parts side by side; a part that finds a fault, or parts
// that hold too many groups, send the file through the one-thread pass,
// which finds the first fault and tells it at its own line, as it does for
// a file too small to part.
Scan scanHandles(const Source& s, bool checkText)
{
    Scan scan;
    if (!scanInParts(s, checkText, scan)) {
        GroupCursor in = cursorOver(s);
        Tally whole;
        whole.checkText = checkText;
        whole.count(in);
        join({whole}, scan);
    }
    if (scan.topHandle >= (std::uint64_t(1) << 62))
        throw ReadError(0, "handle out of range");
    return scan;
}

} // namespace host::dxfread

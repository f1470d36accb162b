// Core.cpp - handles, ids, colours, result buffers and the compact
// extended-data store.
//
// Extended data is the bulk of a survey drawing's memory (every point
// carries a group), so it is kept as one byte string per object and turned
// into resbuf chains only when a caller asks.
#include "host_drawing/DbImpl.h"
#include "host_drawing/CellPool.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <functional>
#include <new>

// Turns handles into hexadecimal text and back, sorts result-buffer codes into value kinds, and
// packs extended data into byte strings. A chain enters through firstXdataOfOneApp or mergeXdata
// as code-and-value items, is held in XdataBytes blocks that equal data can share through one
// process-wide table, and leaves through xdataToChain or visitXdata. The kind of a code fixes both
// its byte layout and which memory a resbuf owns, so writers, walkers and release code must agree
// on it. groupPut and forEachGroup use a second layout, with wide text and 32-bit lengths, which
// the extended-data walkers cannot read.
const ZcDbObjectId ZcDbObjectId::kNull{};

namespace {
// Accepts nothing but a whole run of hexadecimal digits: null, empty or otherwise malformed text
// gives 0 with ok false, so ok is what tells a failure from the text "0". For "1F" the value goes
// from 1 to 1 * 16 + 15 = 31.
template <class C> std::uint64_t parseHex(const C* s, bool& ok)
{
    ok = false;
    if (!s || !*s)
        return 0;
    std::uint64_t v = 0;
    int n = 0;
    for (; *s; ++s, ++n) {
        unsigned c = unsigned(*s), d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return 0;
        // Sixteen digits fill the 64 bits. A seventeenth is refused, even after leading zeros,
        // because the shift below would push the top digit out.
        if (n >= 16)
            return 0;
        v = (v << 4) | d;
    }
    ok = true;
    return v;
}

// The handle's text (upper-case hexadecimal, no leading zeros; "0" for the
// null handle) in out, without its terminator; the number of digits.
// Written in place: point numbers and lists ask for the text of every
// point of a survey.
template <class Char> std::size_t handleDigits(std::uint64_t h, Char (&out)[16])
{
    // Counting starts at one so that the null handle still gets its digit. For 0x1F the shifted
    // rest is 1 and then 0, which makes n = 2.
    std::size_t n = 1;
    for (std::uint64_t rest = h >> 4; rest; rest >>= 4)
        ++n;
    // The lowest four bits are the last digit, so the text is filled from its end: 0x2A puts 'A'
    // at out[1] and then '2' at out[0].
    for (std::size_t i = n; i-- > 0; h >>= 4) {
        const auto d = unsigned(h & 15);
        out[i] = Char(d < 10 ? '0' + d : 'A' + d - 10);
    }
    return n;
}

// The buffer needs one place more than the digits, for the terminator: handle 1F takes two digits
// and so a size of at least 3. On a refusal the buffer is left as it was, not filled with part of
// the text.
template <class Char> bool copyHandleText(std::uint64_t h, Char* buffer, std::size_t size)
{
    Char digits[16];
    const std::size_t n = handleDigits(h, digits);
    if (!buffer || size <= n)
        return false;
    std::copy(digits, digits + n, buffer);
    buffer[n] = Char(0);
    return true;
}
} // namespace

ZcDbHandle::ZcDbHandle(const wchar_t* hex)
{
    // The flag is dropped here, so malformed text makes the same null handle as "0" does. The
    // narrow constructor below behaves alike.
    bool ok;
    mValue = parseHex(hex, ok);
}

ZcDbHandle::ZcDbHandle(const char* hex)
{
    bool ok;
    mValue = parseHex(hex, ok);
}

std::wstring ZcDbHandle::text() const
{
    return host::handleText(mValue);
}

bool ZcDbHandle::getIntoAsciiBuffer(wchar_t* buffer, std::size_t size) const
{
    return copyHandleText(mValue, buffer, size);
}

bool ZcDbHandle::getIntoAsciiBuffer(char* buffer, std::size_t size) const
{
    return copyHandleText(mValue, buffer, size);
}

// Looks only for an object in the slot and not at the erased mark: an id whose object is erased
// but still held answers true both here and in isErased.
bool ZcDbObjectId::isValid() const
{
    return mSlot && mSlot->obj;
}
bool ZcDbObjectId::isErased() const
{
    return mSlot && mSlot->erased;
}
ZcDbHandle ZcDbObjectId::handle() const
{
    return mSlot ? ZcDbHandle(mSlot->handle) : ZcDbHandle();
}
ZcDbDatabase* ZcDbObjectId::database() const
{
    return mSlot ? mSlot->db : nullptr;
}
bool ZcDbObjectId::operator<(const ZcDbObjectId& o) const
{
    // Ordered by handle so that ordered containers of ids are deterministic.
    std::uint64_t a = mSlot ? mSlot->handle : 0, b = o.mSlot ? o.mSlot->handle : 0;
    if (a != b)
        return a < b;
    // Equal handles can come from different slots, such as those of two databases, so the slot
    // address decides. std::less orders unrelated pointers consistently, which the plain operator
    // does not promise and ordered containers need.
    return std::less<host::ObjectSlot*>()(mSlot, o.mSlot);
}

Zcad::ErrorStatus ZcCmColor::setColorIndex(std::uint16_t index)
{
    // The range includes both ends because 0 and 256 are not palette entries: colorMethod reads
    // them as by block and by layer. A refused index leaves the colour unchanged.
    if (index > 256)
        return Zcad::eInvalidInput;
    mIndex = index;
    mTrue = false;
    return Zcad::eOk;
}

ZcCmColor::ColorMethod ZcCmColor::colorMethod() const
{
    if (mTrue)
        return kByColor;
    return mIndex == 256 ? kByLayer : mIndex == 0 ? kByBlock : kByACI;
}

Zcad::ErrorStatus ZcCmColor::setRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // One byte for each part, red highest: 255, 128, 0 becomes 0xFF8000.
    mRgb = (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
    mTrue = true;
    // The by-block and by-layer indexes do not stay behind a true colour: 256 becomes 7, while an
    // ordinary index such as 3 is kept.
    if (mIndex == 0 || mIndex == 256)
        mIndex = 7;
    return Zcad::eOk;
}

// ---------------------------------------------------------------------------
namespace host {

namespace {
// The kind of an extended-data code (1000 to 1071), inline: extended data
// are walked item by item for every entity tagged, appended and read back.
inline RbKind xdataKindOf(int t)
{
    // The first test has no lower bound, so callers must have checked that t is at least 1000.
    // Codes in the gaps, such as 1006 or 1043, fall through to None, which appendItem refuses and
    // walkBlob takes as an item without a value.
    if (t <= 1003 || t == 1005)
        return RbKind::String;
    if (t == 1004)
        return RbKind::Binary;
    if (t >= 1010 && t <= 1013)
        return RbKind::Point;
    if (t >= 1020 && t <= 1042)
        return RbKind::Real;
    if (t == 1070)
        return RbKind::Int16;
    if (t == 1071)
        return RbKind::Int32;
    return RbKind::None;
}
// Gives the same answer as rbKindOf for every code, and only spares the call for the extended-data
// range.
inline RbKind kindOf(int t)
{
    return t >= 1000 && t <= 1071 ? xdataKindOf(t) : rbKindOf(t);
}
} // namespace

// The kind says which member of resval is in use. zcutNewRb, zcutDupRb and zcutRelRb allocate,
// copy and free by it, and the blobs are laid out by it, so moving a code to another kind changes
// ownership and stored layout together.
RbKind rbKindOf(int t)
{
    if (t >= 1000 && t <= 1071)
        return xdataKindOf(t);
    switch (t) {
    case RTSTR:
        return RbKind::String;
    case RTREAL:
    case RTANG:
    case RTORINT:
        return RbKind::Real;
    case RTPOINT:
    case RT3DPOINT:
        return RbKind::Point;
    case RTSHORT:
        return RbKind::Int16;
    case RTLONG:
        return RbKind::Int32;
    case RTENAME:
    case RTPICKS:
        return RbKind::Name;
    case RTDXF0:
        return RbKind::String;
    // Markers that carry no value. They share None with unknown codes, so zcutBuildList has to
    // name the ones it accepts.
    case RTLB:
    case RTLE:
    case RTDOTE:
    case RTNIL:
    case RTT:
    case RTVOID:
    case RTNONE:
        return RbKind::None;
    default:
        break;
    }
    if (t == -1 || t == -2)
        return RbKind::Name;
    if (t == -3)
        return RbKind::None;
    if (t == -4 || t == -5)
        return RbKind::String;
    if (t >= 0 && t <= 9)
        return RbKind::String;
    if (t >= 10 && t <= 17)
        return RbKind::Point;
    if (t >= 18 && t <= 37)
        return RbKind::Real; // follow-up coordinates
    if (t >= 38 && t <= 59)
        return RbKind::Real;
    if (t >= 60 && t <= 79)
        return RbKind::Int16;
    if (t >= 90 && t <= 99)
        return RbKind::Int32;
    if (t == 100 || t == 101 || t == 102 || t == 105)
        return RbKind::String;
    if (t >= 110 && t <= 112)
        return RbKind::Point;
    if (t >= 113 && t <= 149)
        return RbKind::Real;
    if (t >= 160 && t <= 169)
        return RbKind::Int64;
    if (t >= 170 && t <= 179)
        return RbKind::Int16;
    if (t == 210)
        return RbKind::Point;
    if (t >= 211 && t <= 239)
        return RbKind::Real;
    if (t >= 270 && t <= 299)
        return RbKind::Int16;
    if (t >= 300 && t <= 309)
        return RbKind::String;
    if (t >= 310 && t <= 319)
        return RbKind::Binary;
    if (t >= 320 && t <= 369)
        return RbKind::String;
    if (t >= 370 && t <= 389)
        return RbKind::Int16;
    if (t >= 390 && t <= 399)
        return RbKind::String;
    if (t >= 400 && t <= 409)
        return RbKind::Int16;
    if (t >= 410 && t <= 419)
        return RbKind::String;
    if (t >= 420 && t <= 429)
        return RbKind::Int32;
    if (t >= 430 && t <= 439)
        return RbKind::String;
    if (t >= 440 && t <= 459)
        return RbKind::Int32;
    if (t >= 460 && t <= 469)
        return RbKind::Real;
    if (t >= 470 && t <= 481)
        return RbKind::String;
    if (t == 999)
        return RbKind::String;
    return RbKind::None;
}

// Tests just the numeric kinds, since infinities and NaN can occur only there; any other group
// passes. All three coordinates of a point are tested, so a 2D point needs a finite third one too.
bool finiteGroup(const resbuf& rb)
{
    switch (rbKindOf(rb.restype)) {
    case RbKind::Real:
        return std::isfinite(rb.resval.rreal);
    case RbKind::Point:
        return std::isfinite(rb.resval.rpoint[0]) && std::isfinite(rb.resval.rpoint[1]) &&
               std::isfinite(rb.resval.rpoint[2]);
    default:
        return true;
    }
}

namespace {
// Appends the UTF-8 form of n wide characters to out.
void appendUtf8(std::string& out, const wchar_t* w, std::size_t n)
{
    const wchar_t* const end = w + n;
    // Codes, point numbers and names are nearly always ASCII: a run of it
    // is copied in one step rather than a character at a time.
    const wchar_t* ascii = w;
    // The cast to unsigned keeps a negative wchar_t from passing as ASCII where that type is
    // signed.
    while (ascii != end && std::uint32_t(*ascii) < 0x80)
        ++ascii;
    const std::size_t at = out.size();
    // The room is made once, and the run is then written straight into it, one byte for each
    // character.
    out.resize(at + std::size_t(ascii - w));
    for (char* o = out.data() + at; w != ascii; ++w)
        *o++ = char(*w);
    if (w == end)
        return;
    out.reserve(out.size() + std::size_t(end - w));
    for (; w != end; ++w) {
        const wchar_t wc = *w;
        if (std::uint32_t(wc) < 0x80) {
            out += char(wc);
            continue;
        }
        auto c = std::uint32_t(wc);
        // Surrogate codes have no valid form in UTF-8, so each one becomes the replacement
        // character U+FFFD.
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+AC00 becomes EA B0 80.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            // The three bytes of U+FFFD, for a value beyond the last Unicode code point.
            out += "\xEF\xBF\xBD";
        }
    }
}
} // namespace

std::string toUtf8(const std::wstring& w)
{
    std::string out;
    out.reserve(w.size());
    appendUtf8(out, w.data(), w.size());
    return out;
}

namespace {
// cp holds a whole code point only with kOk. After the other two it may be untouched or hold the
// bits gathered so far, so callers must not use it.
enum class Utf8 { kOk, kBad, kTruncated };
// The code point at s[i]; i moves past it, or one byte on for a malformed
// sequence, or to the end for one cut short by the end.
Utf8 nextCodePoint(std::string_view s, std::size_t& i, std::uint32_t& cp)
{
    // i must be below s.size() on entry. It moves forward on every path, which is what lets the
    // callers' loops end.
    auto c = std::uint8_t(s[i]);
    int extra;
    if (c < 0x80) {
        cp = c;
        extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        extra = 3;
    } else {
        ++i;
        return Utf8::kBad;
    }
    // The last continuation byte would be at i + extra, which must be inside s: a three-byte lead
    // at 0 needs a size of at least 3. Testing this first keeps the loop below within the text.
    if (extra > 0 && i + std::size_t(extra) >= s.size()) {
        i = s.size();
        return Utf8::kTruncated;
    }
    for (int k = 1; k <= extra; ++k) {
        auto d = std::uint8_t(s[i + std::size_t(k)]);
        if ((d & 0xC0) != 0x80) {
            // Just the lead byte is skipped, so the byte that broke the sequence is read afresh:
            // E0 41 42 decodes to U+FFFD, 'A', 'B'.
            ++i;
            return Utf8::kBad;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += std::size_t(extra) + 1;
    return Utf8::kOk;
}
} // namespace

std::wstring fromUtf8(std::string_view s)
{
    std::wstring out;
    // Each turn of the loop uses at least one byte and adds one character, so the result never
    // outgrows this reserve.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        std::uint32_t cp = 0;
        out += nextCodePoint(s, i, cp) == Utf8::kOk ? wchar_t(cp) : wchar_t(0xFFFD);
    }
    return out;
}

std::wstring handleText(std::uint64_t h)
{
    wchar_t digits[16];
    // The digits have no terminator, so the string is built from the returned count.
    return std::wstring(digits, handleDigits(h, digits));
}

wint_t upperChar(wchar_t c)
{
    // ASCII without the library's call, as the C locale folds it.
    if (c < 0x80)
        return wint_t(c >= L'a' && c <= L'z' ? c - (L'a' - L'A') : c);
    return std::towupper(wint_t(c));
}

// The length of b is not known beforehand. The loop stops where b ends early, and the last test
// refuses a b that goes on: "AB" against "ABC" passes both letters and then fails on 'C'.
bool sameName(const std::wstring& a, const wchar_t* b)
{
    for (std::size_t i = 0; i < a.size(); ++i, ++b)
        if (!*b || (a[i] != *b && upperChar(a[i]) != upperChar(*b)))
            return false;
    return !*b;
}

// Case is folded one character at a time, so names of different lengths can be refused before any
// letter is compared.
bool sameName(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && std::towupper(wint_t(a[i])) != std::towupper(wint_t(b[i])))
            return false;
    return true;
}

std::wstring upper(const std::wstring& s)
{
    std::wstring r = s;
    for (auto& c : r)
        c = wchar_t(std::towupper(wint_t(c)));
    return r;
}

// ---------------------------------------------------------------------------
// Shared extended-data blocks.
struct XdataBytes::Block {
    // Set for shared blocks only. A private block keeps 0 and is never looked up by it.
    std::size_t hash;
    // The number of XdataBytes that point here; the block is freed when the last one lets go.
    std::uint32_t holders;
    std::uint32_t size;
    // Tells drop whether the block must leave the table before its memory goes.
    bool inTable;
    char bytes[1]; // size bytes follow
};

namespace {
// The blocks alive, by their bytes: open addressing over one array, with
// tombstones for blocks let go; load (with tombstones) at most 1/2.
class BlockTable {
public:
    // A null slot ends the search, while a tombstone is stepped over because the block wanted may
    // lie beyond it. Hash and size are compared before the bytes, so memcmp runs almost only on a
    // true match.
    XdataBytes::Block* find(std::string_view bytes, std::size_t hash) const
    {
        if (mSlots.empty())
            return nullptr;
        // The array's size is a power of two, so the mask takes the place of a division. At least
        // half the slots are null, which guarantees that the loop ends.
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            XdataBytes::Block* b = mSlots[i];
            if (!b)
                return nullptr;
            if (b != tombstone() && b->hash == hash && b->size == bytes.size() &&
                std::memcmp(b->bytes, bytes.data(), bytes.size()) == 0)
                return b;
        }
    }
    // Does not look for an equal block already present: callers use find first, and otherwise the
    // same bytes would be in the table twice.
    void insert(XdataBytes::Block* block)
    {
        // With 64 slots the thirty-third used slot triggers this, as 33 * 2 is over 64. It also
        // covers the empty array, for which no mask can be formed.
        if ((mUsed + 1) * 2 > mSlots.size())
            rehash();
        const std::size_t mask = mSlots.size() - 1;
        std::size_t i = block->hash & mask;
        while (mSlots[i] && mSlots[i] != tombstone())
            i = (i + 1) & mask;
        // A tombstone that is taken over was counted in mUsed already, so only a null slot adds to
        // it.
        if (!mSlots[i])
            ++mUsed;
        mSlots[i] = block;
        ++mLive;
    }
    // The block must be in the table and its hash unchanged since insert: the search compares
    // addresses and has no other end than finding it.
    void erase(XdataBytes::Block* block)
    {
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t i = block->hash & mask;; i = (i + 1) & mask)
            if (mSlots[i] == block) {
                // Writing null here would cut the probe path and hide blocks that were placed
                // further along because this slot was taken.
                mSlots[i] = tombstone();
                --mLive;
                return;
            }
    }

private:
    static XdataBytes::Block* tombstone()
    {
        // Only the address matters. It differs from that of every real block, and find tests for
        // it before looking at the contents.
        static XdataBytes::Block mark{};
        return &mark;
    }
    void rehash()
    {
        std::vector<XdataBytes::Block*> old;
        old.swap(mSlots);
        // The size follows the live blocks alone, as tombstones are not carried over: 32 live
        // blocks need 4 * 33 = 132 slots and so get 256, while a table full of tombstones can stay
        // small.
        std::size_t size = 64;
        while (size < 4 * (mLive + 1))
            size *= 2;
        mSlots.assign(size, nullptr);
        // Cleared first because insert counts each block again. The new array is at least four
        // times the live count, so those inserts cannot start another rehash.
        mUsed = mLive = 0;
        for (XdataBytes::Block* b : old)
            if (b && b != tombstone())
                insert(b);
    }
    // Points to the blocks without owning them: being in the table does not count as a holder, and
    // drop takes a block out before freeing it.
    std::vector<XdataBytes::Block*> mSlots;
    std::size_t mUsed = 0; // live blocks and tombstones
    std::size_t mLive = 0;
};

// One table for the process, as the host is single-threaded; never
// destroyed, so that a database outliving the others at exit still finds
// it.
BlockTable& blockTable()
{
    static BlockTable* table = new BlockTable;
    return *table;
}
} // namespace

// ---------------------------------------------------------------------------
// Records kept one per object (extended data and their holders) come from
// pools of their size. Under the address sanitizer each has an allocation
// of its own again, so that a use after its object is gone is caught.
#if defined(__SANITIZE_ADDRESS__)
#define HOST_POOLED_RECORDS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_POOLED_RECORDS 0
#endif
#endif
#ifndef HOST_POOLED_RECORDS
#define HOST_POOLED_RECORDS 1
#endif

namespace {
// Blocks of extended data up to 256 bytes with their header (a survey
// point's tag takes about a hundred) by size classes of 32 bytes, no more
// room than the C allocator takes for them; larger ones from it.
class BlockPools {
public:
    static constexpr std::size_t kClass = 32, kLargest = 256;
    // take and give pick the pool by size alone, so a block must be given back with the byte count
    // it was taken with.
    void* take(std::size_t bytes) { return poolFor(bytes).take(); }
    void give(void* p, std::size_t bytes) noexcept { poolFor(bytes).give(p); }

private:
    static constexpr std::size_t kAlign = alignof(XdataBytes::Block);
    // Each class ends at a multiple of 32: 32 bytes use pool 0, 33 use pool 1 and 256 use pool 7.
    // bytes must not be zero, as the subtraction would wrap; the header ensures that for blocks.
    CellPool& poolFor(std::size_t bytes) { return mPools[(bytes - 1) / kClass]; }
    CellPool mPools[kLargest / kClass] = {
        CellPool(32, kAlign),  CellPool(64, kAlign),  CellPool(96, kAlign),  CellPool(128, kAlign),
        CellPool(160, kAlign), CellPool(192, kAlign), CellPool(224, kAlign), CellPool(256, kAlign)};
};

// One set for the process, never destroyed, as the table of blocks.
BlockPools& blockPools()
{
    static auto* pools = new BlockPools;
    return *pools;
}

// newBlock and freeBlock both ask this with the same byte count, so memory goes back to where it
// came from. A larger limit needs more pools in BlockPools as well.
constexpr bool pooledBlock(std::size_t bytes)
{
    return HOST_POOLED_RECORDS && bytes <= BlockPools::kLargest;
}

// A block with room for size bytes, its header set for one holder.
XdataBytes::Block* newBlock(std::size_t size)
{
    // offsetof leaves out the one-byte array and the padding after it. With an 8-byte size_t the
    // header is 17 bytes, so 100 bytes of data need 117 and come from the 128-byte pool.
    const std::size_t bytes = offsetof(XdataBytes::Block, bytes) + size;
    void* memory = pooledBlock(bytes) ? blockPools().take(bytes) : std::malloc(bytes);
    if (!memory)
        throw std::bad_alloc();
    auto* block = static_cast<XdataBytes::Block*>(memory);
    block->hash = 0;
    block->holders = 1;
    // freeBlock works out the allocation's size from this field, so it must not change during the
    // block's life.
    block->size = std::uint32_t(size);
    block->inTable = false;
    return block;
}

void freeBlock(XdataBytes::Block* block) noexcept
{
    const std::size_t bytes = offsetof(XdataBytes::Block, bytes) + block->size;
    if (pooledBlock(bytes))
        blockPools().give(block, bytes);
    else
        std::free(block);
}
} // namespace

// Empty data take no block at all, so an object without extended data holds a null pointer.
// Private data skip both the hash and the table.
XdataBytes::XdataBytes(std::string_view bytes, Sharing sharing)
{
    if (bytes.empty())
        return;
    const bool shared = sharing == Sharing::kShared;
    const std::size_t hash = shared ? std::hash<std::string_view>()(bytes) : 0;
    BlockTable& table = blockTable();
    if (Block* found = shared ? table.find(bytes, hash) : nullptr) {
        mBlock = found;
        // A block found gains a holder here, whereas a new one starts with its single holder from
        // newBlock.
        hold();
        return;
    }
    Block* block = newBlock(bytes.size());
    block->hash = hash;
    block->inTable = shared;
    std::memcpy(block->bytes, bytes.data(), bytes.size());
    // The table may have to grow, and that can throw. mBlock does not own the new block yet, so it
    // has to be freed here or it would leak.
    try {
        if (shared)
            table.insert(block);
    } catch (...) {
        freeBlock(block);
        throw;
    }
    mBlock = block;
}

namespace {
// One pool for the process, never destroyed, as the table of blocks: an
// object may outlive every other static at exit.
CellPool& objectDataPool()
{
    static auto* pool = new CellPool(sizeof(ObjectData), alignof(ObjectData));
    return *pool;
}
} // namespace

void* ObjectData::operator new(std::size_t size)
{
    // The pool's cells fit exactly an ObjectData. A different size, as from a derived class, goes
    // to the global allocator, and operator delete repeats this test to return the memory to the
    // right place.
    if (!HOST_POOLED_RECORDS || size != sizeof(ObjectData))
        return ::operator new(size);
    return objectDataPool().take();
}

void ObjectData::operator delete(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (!HOST_POOLED_RECORDS || size != sizeof(ObjectData))
        ::operator delete(p);
    else
        objectDataPool().give(p);
}

// Lets go of the old data and gives back unfilled room that nobody else shares. The caller writes
// all size bytes and then calls publish; the pointer must not be used after that, because publish
// may put another block in place of this one.
char* XdataBytes::allocate(std::size_t size)
{
    drop();
    mBlock = newBlock(size);
    return mBlock->bytes;
}

// Called once, after allocate and after the bytes are complete, since the hash is taken from them.
// Once shared, the bytes must stay as they are: other objects may read the same block, and the
// table finds it by its hash.
void XdataBytes::publish(Sharing sharing)
{
    if (!mBlock || sharing != Sharing::kShared)
        return;
    const std::string_view bytes(mBlock->bytes, mBlock->size);
    const std::size_t hash = std::hash<std::string_view>()(bytes);
    BlockTable& table = blockTable();
    if (Block* found = table.find(bytes, hash)) {
        // The block is fresh from allocate, with one holder and not in the table, so it is freed
        // directly without going through drop.
        freeBlock(mBlock);
        mBlock = found;
        hold();
        return;
    }
    // The hash must be set before insert, which chooses the slot by it. inTable is set only after
    // insert has succeeded, so that if insert throws, a later drop does not search for a block
    // that is not there.
    mBlock->hash = hash;
    table.insert(mBlock);
    mBlock->inTable = true;
}

// The view points into the block and lasts only as long as some holder keeps that block.
std::string_view XdataBytes::view() const
{
    return mBlock ? std::string_view(mBlock->bytes, mBlock->size) : std::string_view();
}

void XdataBytes::hold()
{
    if (mBlock)
        ++mBlock->holders;
}

void XdataBytes::drop()
{
    // The table's erase reads the block's hash, so it has to come before the memory is freed.
    if (mBlock && --mBlock->holders == 0) {
        if (mBlock->inTable)
            blockTable().erase(mBlock);
        freeBlock(mBlock);
    }
    mBlock = nullptr;
}

// ---------------------------------------------------------------------------
// Xdata blob.
namespace {
void putU16(std::string& b, std::uint16_t v)
{
    b.append(reinterpret_cast<const char*>(&v), 2);
}
// Values are stored as they lie in memory, in the machine's byte order and without alignment.
// getRaw therefore copies them out instead of reading through a typed pointer.
template <class T> void putRaw(std::string& b, const T& v)
{
    b.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// Moves pos past the value read. The sizeof(T) bytes at pos must lie within b, which holds when
// the blob was written by the matching put functions.
template <class T> T getRaw(std::string_view b, std::size_t& pos)
{
    T v;
    std::memcpy(&v, b.data() + pos, sizeof v);
    pos += sizeof v;
    return v;
}

struct BlobItem {
    std::int16_t code;
    std::size_t begin, end; // payload range of the item including its code
};

// Walks the blob item by item, calling f(code, pos after code, end of item).
template <class F> void walkBlob(std::string_view b, F f)
{
    // f receives the code, then the offsets of the item's start, of its value and of its end: a
    // point at the start of the blob gives 0, 2 and 26. For text and binary the value offset is
    // that of the length field, not of the first byte.
    std::size_t pos = 0;
    while (pos + 2 <= b.size()) {
        std::size_t start = pos;
        auto code = getRaw<std::int16_t>(b, pos);
        std::size_t valuePos = pos;
        // The steps must equal what appendItem and the xdataPut functions write, as one wrong
        // width would make all later codes misread. The text "ABC" takes 2 bytes for its code, 2
        // for its length and 3 for its letters.
        switch (kindOf(code)) {
        case RbKind::String:
        case RbKind::Binary: {
            auto len = getRaw<std::uint16_t>(b, pos);
            pos += len;
            break;
        }
        case RbKind::Point:
            pos += 24;
            break;
        case RbKind::Real:
            pos += 8;
            break;
        case RbKind::Int16:
            pos += 2;
            break;
        case RbKind::Int32:
            pos += 4;
            break;
        default:
            break;
        }
        // A false answer from f ends the walk early, which look-ups use once they have their
        // result.
        if (!f(code, start, valuePos, pos))
            return;
    }
}

std::wstring blobString(std::string_view b, std::size_t valuePos)
{
    std::size_t p = valuePos;
    auto len = getRaw<std::uint16_t>(b, p);
    return fromUtf8(std::string_view(b.data() + p, len));
}

resbuf* itemToRb(std::string_view b, std::int16_t code, std::size_t valuePos)
{
    resbuf* rb = zcutNewRb(code);
    if (!rb)
        return nullptr;
    std::size_t p = valuePos;
    switch (kindOf(code)) {
    case RbKind::String: {
        std::wstring s = blobString(b, valuePos);
        // zcutNewRb has already given a text group its own empty string, which would leak if it
        // were merely overwritten.
        std::free(rb->resval.rstring);
        rb->resval.rstring = zcutNewString(s.c_str());
        break;
    }
    case RbKind::Binary: {
        auto len = getRaw<std::uint16_t>(b, p);
        rb->resval.rbinary.clen = short(len);
        // At least one byte is asked for, because malloc(0) may return null even when memory is
        // left.
        rb->resval.rbinary.buf = static_cast<char*>(std::malloc(len ? len : 1));
        std::memcpy(rb->resval.rbinary.buf, b.data() + p, len);
        break;
    }
    case RbKind::Point:
        for (double& d : rb->resval.rpoint)
            d = getRaw<double>(b, p);
        break;
    case RbKind::Real:
        rb->resval.rreal = getRaw<double>(b, p);
        break;
    case RbKind::Int16:
        rb->resval.rint = getRaw<std::int16_t>(b, p);
        break;
    case RbKind::Int32:
        rb->resval.rlong = getRaw<std::int32_t>(b, p);
        break;
    default:
        break;
    }
    return rb;
}

// One item of a chain appended; false for a code that extended data cannot
// hold, or a text longer than maxChars characters.
bool appendItem(std::string& out, const resbuf* rb, std::size_t maxChars = 0xFFFF)
{
    if (rb->restype < 1000 || rb->restype > 1071)
        return false;
    RbKind k = kindOf(rb->restype);
    if (k == RbKind::None)
        return false;
    // The code goes out before the value is checked, so a refusal further down leaves part of an
    // item in out. The caller must throw that string away, as mergeXdata does with its incoming
    // data.
    putRaw(out, std::int16_t(rb->restype));
    switch (k) {
    case RbKind::String: {
        // Written in place: the length first, filled in once the text is.
        const wchar_t* t = rb->resval.rstring ? rb->resval.rstring : L"";
        const std::size_t chars = std::wcslen(t);
        if (chars > maxChars)
            return false;
        const std::size_t at = out.size();
        putU16(out, 0);
        appendUtf8(out, t, chars);
        // The UTF-8 byte count, without the two bytes of the length field itself. It can exceed
        // the character count, so it needs its own test against the 16-bit field.
        const std::size_t n = out.size() - at - 2;
        if (n > 0xFFFF)
            return false;
        const auto len = std::uint16_t(n);
        std::memcpy(out.data() + at, &len, 2);
        break;
    }
    case RbKind::Binary: {
        // A negative length counts as no bytes; 127 bytes is the most one binary item may hold.
        auto len = std::uint16_t(rb->resval.rbinary.clen < 0 ? 0 : rb->resval.rbinary.clen);
        // A length without its bytes is refused, not read from nowhere.
        if (len > 127 || (len > 0 && !rb->resval.rbinary.buf))
            return false;
        putU16(out, len);
        out.append(rb->resval.rbinary.buf ? rb->resval.rbinary.buf : "", len);
        break;
    }
    case RbKind::Point:
        for (double d : rb->resval.rpoint)
            putRaw(out, d);
        break;
    case RbKind::Real:
        putRaw(out, rb->resval.rreal);
        break;
    case RbKind::Int16:
        putRaw(out, std::int16_t(rb->resval.rint));
        break;
    case RbKind::Int32:
        putRaw(out, std::int32_t(rb->resval.rlong));
        break;
    default:
        return false;
    }
    return true;
}

// Splits a blob into (app name, bytes of that app's items including its 1001).
std::vector<std::pair<std::wstring, std::string>> splitApps(std::string_view blob)
{
    std::vector<std::pair<std::wstring, std::string>> apps;
    walkBlob(blob,
             [&](std::int16_t code, std::size_t start, std::size_t valuePos, std::size_t end) {
                 // Each 1001 opens a new entry, and the items after it belong to that entry until
                 // the next one. Items before the first name have no owner and are left out.
                 if (code == 1001)
                     apps.emplace_back(blobString(blob, valuePos), std::string());
                 if (!apps.empty())
                     apps.back().second.append(blob, start, end - start);
                 return true;
             });
    return apps;
}
} // namespace

// The caller owns the chain and releases it with zcutRelRb. A null, empty or "*" app selects every
// application; a name with no match gives null.
resbuf* xdataToChain(std::string_view blob, const wchar_t* app)
{
    bool all = !app || !*app || std::wstring(app) == L"*";
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    bool take = false;
    walkBlob(blob, [&](std::int16_t code, std::size_t, std::size_t valuePos, std::size_t) {
        // Decided anew at each application name, so that the items following it share its fate.
        // Until the first name nothing is taken.
        if (code == 1001)
            take = all || sameName(blobString(blob, valuePos), app);
        if (!take)
            return true;
        resbuf* rb = itemToRb(blob, code, valuePos);
        if (!rb)
            return false;
        (tail ? tail->rbnext : head) = rb;
        tail = rb;
        return true;
    });
    return head;
}

void xdataPutString(std::string& blob, int code, std::string_view u)
{
    putRaw(blob, std::int16_t(code));
    // The length field has 16 bits, so longer input is cut at 65535 bytes. The same limit applies
    // to the field and to the append, which keeps the two in step.
    putU16(blob, std::uint16_t(std::min<std::size_t>(u.size(), 0xFFFF)));
    blob.append(u.data(), std::min<std::size_t>(u.size(), 0xFFFF));
}
void xdataPutReal(std::string& blob, int code, double v)
{
    putRaw(blob, std::int16_t(code));
    putRaw(blob, v);
}
void xdataPutPoint(std::string& blob, int code, const double p[3])
{
    putRaw(blob, std::int16_t(code));
    for (int i = 0; i < 3; ++i)
        putRaw(blob, p[i]);
}
void xdataPutInt(std::string& blob, int code, long long v)
{
    putRaw(blob, std::int16_t(code));
    // The width follows the code's kind because walkBlob steps by it: 1070 takes two bytes and
    // 1071 four. v is narrowed without a range test, so callers pass values that fit.
    if (kindOf(code) == RbKind::Int16)
        putRaw(blob, std::int16_t(v));
    else
        putRaw(blob, std::int32_t(v));
}
void xdataPutBinary(std::string& blob, int code, std::string_view bytes)
{
    xdataPutString(blob, code, bytes);
}

namespace {
// UTF-8 text against a wide name, ignoring case as sameName does, decoded
// on the way; malformed bytes match nothing.
bool sameNameUtf8(std::string_view u, const wchar_t* w)
{
    std::size_t i = 0;
    for (; *w; ++w) {
        std::uint32_t cp = 0;
        // Running out of text means that w is the longer name. The final test covers the opposite
        // case, where u still has bytes left.
        if (i >= u.size() || nextCodePoint(u, i, cp) != Utf8::kOk)
            return false;
        auto a = wchar_t(cp), b = *w;
        if (a != b && std::towupper(wint_t(a)) != std::towupper(wint_t(b)))
            return false;
    }
    return i == u.size();
}
} // namespace

// The result says whether some item was passed to f, even when f then stopped the walk. The values
// are views into blob, so f must copy what it wants to keep.
bool visitXdata(std::string_view blob, const wchar_t* app,
                host::FunctionRef<bool(int code, std::string_view value)> f)
{
    bool all = !app || !*app || (app[0] == L'*' && !app[1]);
    // Unlike xdataToChain, this starts out taking items when all applications are wanted, so items
    // ahead of the first name are visited too.
    bool take = all, found = false;
    walkBlob(blob, [&](std::int16_t code, std::size_t, std::size_t valuePos, std::size_t end) {
        RbKind k = kindOf(code);
        // Text and binary start with a two-byte length, which is skipped so that f sees the bare
        // bytes. Numbers come as their raw bytes.
        std::size_t from = k == RbKind::String || k == RbKind::Binary ? valuePos + 2 : valuePos;
        std::string_view value(blob.data() + from, end - from);
        if (code == 1001)
            take = all || sameNameUtf8(value, app);
        if (!take)
            return true;
        found = true;
        return f(code, value);
    });
    return found;
}

namespace {
// Whether the application named utf8 (name: the same wide, or null to
// decode it) is registered in d. The one found at the last look-up, while
// no record has changed since, answers before anything is looked up: the
// entities tagged and appended one after another name the same one.
bool appRegistered(const DatabaseImpl& d, std::string_view utf8, const wchar_t* name)
{
    // The bytes are compared exactly, so the same name in another case takes the full look-up,
    // which ignores case. The generation test drops the remembered answer as soon as the symbol
    // records may have changed.
    if (d.lastRegisteredGeneration == d.symbolGeneration && utf8 == d.lastRegisteredApp)
        return true;
    std::wstring decoded;
    if (!name) {
        for (std::size_t i = 0; i < utf8.size();) {
            std::uint32_t cp = 0;
            decoded += nextCodePoint(utf8, i, cp) == Utf8::kOk ? wchar_t(cp) : wchar_t(0xFFFD);
        }
        name = decoded.c_str();
    }
    auto* apps = d.object<ZcDbSymbolTable>(d.regAppTable);
    // A failed look-up is not remembered: only a name that was found is stored below, so an
    // unregistered name is looked up each time.
    if (!apps || !d.lookupRecord(*apps, name))
        return false;
    d.lastRegisteredApp.assign(utf8);
    d.lastRegisteredGeneration = d.symbolGeneration;
    return true;
}
} // namespace

bool xdataAppsRegistered(std::string_view blob, const DatabaseImpl& d)
{
    bool all = true;
    walkBlob(blob, [&](std::int16_t code, std::size_t, std::size_t valuePos, std::size_t) {
        // Only application names matter here. The walk stops at the first one that is not
        // registered, and a blob without names counts as registered.
        if (code != 1001)
            return true;
        std::size_t p = valuePos;
        const auto len = getRaw<std::uint16_t>(blob, p);
        all = appRegistered(d, std::string_view(blob.data() + p, len), nullptr);
        return all;
    });
    return all;
}

void forEachXdataItem(std::string_view blob, const std::function<void(int, std::string_view)>& f)
{
    visitXdata(blob, nullptr, [&](int code, std::string_view value) {
        f(code, value);
        return true;
    });
}

std::vector<std::wstring> xdataApps(std::string_view blob)
{
    std::vector<std::wstring> names;
    for (auto& a : splitApps(blob))
        names.push_back(a.first);
    return names;
}

// False means the chain was not handled and the caller has to use mergeXdata; es then says
// nothing. True means es holds the final answer. The data already in out are not merged but
// replaced, so this suits an object that has none yet.
bool firstXdataOfOneApp(const resbuf* chain, ZcDbDatabase* db, XdataBytes::Sharing sharing,
                        XdataBytes& out, Zcad::ErrorStatus& es)
{
    // The -3 group only announces extended data and is not stored; the application's name follows
    // it.
    if (chain && chain->restype == -3)
        chain = chain->rbnext;
    if (!chain || chain->restype != 1001 || !chain->resval.rstring)
        return false;
    // The items written in one pass over the chain, each text measured,
    // tested and narrowed by one loop (a text beyond ASCII, such as a Korean
    // code, encoded after), into room on the stack for the largest chain
    // served; then one block of their size takes them. Anything else
    // (another application, a code or a value that extended data refuse,
    // many items) is left to the merge, which knows every answer and its
    // order.
    constexpr std::size_t kMaxItems = 32, kMaxChars = 255, kMaxBytes = 16 * 1024;
    // A character takes at most four bytes of UTF-8.
    char buffer[kMaxItems * (4 + 4 * kMaxChars)];
    char* o = buffer;
    const auto put = [&o](const auto& v) {
        std::memcpy(o, &v, sizeof v);
        o += sizeof v;
    };
    std::size_t items = 0;
    std::uint16_t nameBytes = 0;
    for (const resbuf* rb = chain; rb; rb = rb->rbnext, ++items) {
        // A second application name ends this path, since the chain then needs the merge by name.
        if (items == kMaxItems || rb->restype < 1000 || rb->restype > 1071 ||
            (rb != chain && rb->restype == 1001))
            return false;
        const RbKind kind = kindOf(rb->restype);
        put(std::int16_t(rb->restype));
        switch (kind) {
        case RbKind::String: {
            const wchar_t* t = rb->resval.rstring ? rb->resval.rstring : L"";
            // Two bytes are left free for the length, which is known only after the text has been
            // read and is then put in front of it.
            char* text = o + 2;
            std::uint32_t bits = 0;
            std::size_t n = 0;
            // Reads one character beyond the limit: n = 256 means that the text is too long, and
            // 255 is still accepted. An application name must also not be empty.
            for (; n <= kMaxChars && t[n]; ++n) {
                bits |= std::uint32_t(t[n]);
                text[n] = char(t[n]);
            }
            if (n > kMaxChars || (rb == chain && n == 0))
                return false;
            // bits holds every bit seen, so it reaches 0x80 as soon as one character lies beyond
            // ASCII. The narrowed copy is then useless and is overwritten with the real UTF-8,
            // which still fits at four bytes a character.
            if (bits >= 0x80) {
                // Static, so that its memory is reused from call to call; this relies on the host
                // being single-threaded.
                static std::string utf8;
                utf8.clear();
                appendUtf8(utf8, t, n);
                n = utf8.size();
                std::memcpy(text, utf8.data(), n);
            }
            put(std::uint16_t(n));
            o += n;
            if (rb == chain)
                nameBytes = std::uint16_t(n);
            break;
        }
        case RbKind::Binary: {
            const short n = rb->resval.rbinary.clen;
            if (n > 127 || (n > 0 && !rb->resval.rbinary.buf))
                return false;
            put(std::uint16_t(std::max<short>(n, 0)));
            if (n > 0) {
                std::memcpy(o, rb->resval.rbinary.buf, std::size_t(n));
                o += n;
            }
            break;
        }
        case RbKind::Point:
        case RbKind::Real:
            if (!finiteGroup(*rb)) {
                es = Zcad::eInvalidInput;
                return true;
            }
            if (kind == RbKind::Real)
                put(rb->resval.rreal);
            else
                for (double d : rb->resval.rpoint)
                    put(d);
            break;
        case RbKind::Int16:
            put(std::int16_t(rb->resval.rint));
            break;
        case RbKind::Int32:
            put(std::int32_t(rb->resval.rlong));
            break;
        default:
            return false;
        }
    }
    const auto size = std::size_t(o - buffer);
    // The buffer can hold more than an object may keep, so an oversized chain goes to the merge,
    // which gives the refusal.
    if (size > kMaxBytes)
        return false;
    es = Zcad::eOk;
    // The name starts at byte 4, after its two-byte code and two-byte length. Without a database
    // the registration is not checked.
    if (db && !appRegistered(*implOf(db), std::string_view(buffer + 4, nameBytes),
                             chain->resval.rstring)) {
        es = Zcad::eRegappIdNotFound;
        return true;
    }
    if (!chain->rbnext)
        return true; // only the name: no data
    std::memcpy(out.allocate(size), buffer, size);
    out.publish(sharing);
    return true;
}

// Works on copies and changes blob only in the final swap, so a refusal at any step leaves the
// object's data as they were. An application's new items replace all its old ones, and a name
// alone removes it: with A and B stored, a chain of bare A and then C with data leaves B and C.
Zcad::ErrorStatus mergeXdata(std::string& blob, const resbuf* chain, ZcDbDatabase* db)
{
    if (chain && chain->restype == -3)
        chain = chain->rbnext;
    auto apps = splitApps(blob);
    // New data per application named in the chain, in chain order.
    std::vector<std::pair<std::wstring, std::string>> incoming;
    for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
        if (rb->restype == 1001) {
            std::wstring name = rb->resval.rstring ? rb->resval.rstring : L"";
            if (name.empty() || name.size() > 255)
                return Zcad::eBadXDataChain;
            if (db) {
                DatabaseImpl* d = implOf(db);
                if (d->findRecord(d->regAppTable, name).isNull())
                    return Zcad::eRegappIdNotFound;
            }
            // Names are not compared here, so an application named twice makes two entries. They
            // are applied in order below, and the later one decides.
            incoming.emplace_back(name, std::string());
            if (!appendItem(incoming.back().second, rb))
                return Zcad::eBadXDataChain;
            continue;
        }
        if (incoming.empty())
            return Zcad::eBadXDataChain; // data before any application name
        if (!finiteGroup(*rb))
            return Zcad::eInvalidInput;
        if (!appendItem(incoming.back().second, rb, 255))
            return Zcad::eBadXDataChain;
    }
    for (auto& in : incoming) {
        // Stays true when the application's part holds nothing but its 1001 item, which is the
        // request to remove its data.
        bool onlyName = true;
        walkBlob(in.second, [&](std::int16_t code, std::size_t, std::size_t, std::size_t) {
            if (code != 1001)
                onlyName = false;
            return true;
        });
        bool found = false;
        for (std::size_t i = 0; i < apps.size(); ++i) {
            if (sameName(apps[i].first, in.first)) {
                found = true;
                if (onlyName)
                    apps.erase(apps.begin() + std::ptrdiff_t(i));
                else
                    apps[i].second = in.second;
                break;
            }
        }
        if (!found && !onlyName)
            apps.push_back(in);
    }
    std::string out;
    for (auto& a : apps)
        out += a.second;
    // Measured over all applications together after the merge, so a chain that removes or shortens
    // data can bring an object within the 16384 bytes.
    if (out.size() > 16 * 1024)
        return Zcad::eBadXDataChain; // the platform's limit per object
    blob.swap(out);
    return Zcad::eOk;
}

} // namespace host

// ---------------------------------------------------------------------------
// Result buffers.
using host::RbKind;

resbuf* zcutNewRb(int rtype)
{
    // Zeroed memory makes the link null and the value empty, so the group can be released at once
    // even if its value is never set.
    auto* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    if (!rb)
        return nullptr;
    rb->restype = short(rtype);
    // A text group owns a string from the start. Code that sets another one must free this one
    // first, as zcutBuildList does.
    if (host::rbKindOf(rtype) == RbKind::String)
        rb->resval.rstring = zcutNewString(L"");
    return rb;
}

int zcutRelRb(resbuf* rb)
{
    while (rb) {
        // The link is read before the group is freed. Only text and binary own memory of their
        // own, and a null chain is accepted.
        resbuf* next = rb->rbnext;
        RbKind k = host::rbKindOf(rb->restype);
        if (k == RbKind::String)
            std::free(rb->resval.rstring);
        else if (k == RbKind::Binary)
            std::free(rb->resval.rbinary.buf);
        std::free(rb);
        rb = next;
    }
    return RTNORM;
}

namespace host {

// Entity names and groups without a value are left out altogether, so they are missing when the
// blob is read back. Call it once for each group of a chain, as the link is not followed.
void groupPut(std::string& blob, const resbuf& rb)
{
    const RbKind k = rbKindOf(rb.restype);
    if (k == RbKind::None || k == RbKind::Name)
        return;
    putRaw(blob, std::int16_t(rb.restype));
    switch (k) {
    case RbKind::Int16:
        putRaw(blob, std::int16_t(rb.resval.rint));
        break;
    case RbKind::Int32:
        putRaw(blob, std::int32_t(rb.resval.rlong));
        break;
    case RbKind::Int64:
        putRaw(blob, std::int64_t(rb.resval.mnInt64));
        break;
    case RbKind::Real:
        putRaw(blob, rb.resval.rreal);
        break;
    case RbKind::Point:
        for (double c : rb.resval.rpoint)
            putRaw(blob, c);
        break;
    case RbKind::String: {
        // None is kept as the empty text, as a copy of the chain has it.
        const wchar_t* t = rb.resval.rstring ? rb.resval.rstring : L"";
        const std::size_t n = std::wcslen(t);
        // The length counts characters, not bytes, and the text is stored as wide characters
        // without a terminator. This avoids any conversion when the group is read again.
        putRaw(blob, std::uint32_t(n));
        blob.append(reinterpret_cast<const char*>(t), n * sizeof(wchar_t));
        break;
    }
    case RbKind::Binary: {
        const int n = rb.resval.rbinary.clen > 0 ? rb.resval.rbinary.clen : 0;
        putRaw(blob, std::uint16_t(n));
        blob.append(rb.resval.rbinary.buf ? rb.resval.rbinary.buf : "", std::size_t(n));
        break;
    }
    default:
        break;
    }
}

void forEachGroup(std::string_view blob, const std::function<void(const resbuf&)>& f)
{
    // Both buffers are reused for every group, and the group passed to f points into them. f must
    // copy text or bytes it wants to keep and must not free them.
    std::wstring text;
    std::string bytes;
    for (std::size_t at = 0; at < blob.size();) {
        resbuf rb{};
        rb.restype = getRaw<std::int16_t>(blob, at);
        switch (rbKindOf(rb.restype)) {
        case RbKind::Int16:
            rb.resval.rint = getRaw<std::int16_t>(blob, at);
            break;
        case RbKind::Int32:
            rb.resval.rlong = getRaw<std::int32_t>(blob, at);
            break;
        case RbKind::Int64:
            rb.resval.mnInt64 = getRaw<std::int64_t>(blob, at);
            break;
        case RbKind::Real:
            rb.resval.rreal = getRaw<double>(blob, at);
            break;
        case RbKind::Point:
            for (double& c : rb.resval.rpoint)
                c = getRaw<double>(blob, at);
            break;
        case RbKind::String: {
            const std::uint32_t n = getRaw<std::uint32_t>(blob, at);
            text.resize(n);
            std::memcpy(text.data(), blob.data() + at, n * sizeof(wchar_t));
            at += n * sizeof(wchar_t);
            rb.resval.rstring = text.data();
            break;
        }
        case RbKind::Binary: {
            const std::uint16_t n = getRaw<std::uint16_t>(blob, at);
            bytes.assign(blob.data() + at, n);
            at += n;
            rb.resval.rbinary.clen = short(n);
            rb.resval.rbinary.buf = bytes.data();
            break;
        }
        default:
            // The width of such a value is unknown, so nothing after it could be found either and
            // the reading ends.
            return; // not written by groupPut
        }
        f(rb);
    }
}

// ok tells the two null results apart: an empty blob gives null with ok true, running out of
// memory gives null with ok false.
resbuf* groupsToChain(std::string_view blob, bool& ok)
{
    ok = true;
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    forEachGroup(blob, [&](const resbuf& rb) {
        // forEachGroup has no way to stop early, so after a failure the remaining groups are
        // simply passed over.
        if (!ok)
            return;
        resbuf one = rb;
        one.rbnext = nullptr;
        // The group only borrows its text from forEachGroup. Duplicating it gives the chain memory
        // of its own, which zcutRelRb can free.
        resbuf* copy = zcutDupRb(&one);
        if (!copy) {
            ok = false;
            return;
        }
        (tail ? tail->rbnext : head) = copy;
        tail = copy;
    });
    if (!ok) {
        zcutRelRb(head);
        return nullptr;
    }
    return head;
}
} // namespace host

resbuf* zcutDupRb(const resbuf* rb)
{
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (; rb; rb = rb->rbnext) {
        auto* n = static_cast<resbuf*>(std::malloc(sizeof(resbuf)));
        if (!n) {
            zcutRelRb(head);
            return nullptr;
        }
        *n = *rb;
        // The copied link still points into the source chain. It is cleared so that the new chain
        // ends here, and so that a release after a failure cannot run on into the caller's groups.
        n->rbnext = nullptr;
        RbKind k = host::rbKindOf(rb->restype);
        // The struct copy above left both groups with the same text pointer. The copy needs its
        // own, or the two releases would free one string twice.
        if (k == RbKind::String)
            n->resval.rstring = zcutNewString(rb->resval.rstring ? rb->resval.rstring : L"");
        else if (k == RbKind::Binary) {
            int len = rb->resval.rbinary.clen > 0 ? rb->resval.rbinary.clen : 0;
            n->resval.rbinary.buf = static_cast<char*>(std::malloc(std::size_t(len ? len : 1)));
            if (len)
                std::memcpy(n->resval.rbinary.buf, rb->resval.rbinary.buf, std::size_t(len));
        }
        (tail ? tail->rbnext : head) = n;
        tail = n;
    }
    return head;
}

resbuf* zcutBuildList(int rtype, ...)
{
    va_list ap;
    va_start(ap, rtype);
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    // The arguments are pairs of code and value up to a 0 or RTNONE, and a code without a value
    // stands alone. Each value must have exactly the type its kind reads below, since the compiler
    // cannot check it.
    for (int t = rtype; t != 0 && t != RTNONE; t = va_arg(ap, int)) {
        // A plain 0 ends the list, so callers write RTDXF0 for group code 0 and it is turned into
        // 0 here.
        int type = t == RTDXF0 ? 0 : t;
        RbKind k = host::rbKindOf(t);
        if (k == RbKind::None &&
            !(t == RTLB || t == RTLE || t == RTDOTE || t == RTNIL || t == RTT || t == -3)) {
            // After an unknown code the type of the next argument cannot be known, so the list
            // built so far is released and null is returned.
            zcutRelRb(head);
            head = nullptr;
            break;
        }
        resbuf* rb = zcutNewRb(type);
        if (!rb) {
            zcutRelRb(head);
            head = nullptr;
            break;
        }
        switch (k) {
        case RbKind::String: {
            const wchar_t* s = va_arg(ap, const wchar_t*);
            std::free(rb->resval.rstring);
            rb->resval.rstring = zcutNewString(s ? s : L"");
            break;
        }
        case RbKind::Real:
            rb->resval.rreal = va_arg(ap, double);
            break;
        case RbKind::Point: {
            const double* p = va_arg(ap, const double*);
            bool is2d = t == RTPOINT;
            rb->resval.rpoint[0] = p ? p[0] : 0.0;
            rb->resval.rpoint[1] = p ? p[1] : 0.0;
            // With RTPOINT just two coordinates are read, so the caller may pass an array of two;
            // the third becomes 0. A null pointer gives the origin.
            rb->resval.rpoint[2] = p && !is2d ? p[2] : 0.0;
            break;
        }
        case RbKind::Int16:
            // Types narrower than int are widened when passed through the ellipsis, so a short has
            // to be fetched as int.
            rb->resval.rint = short(va_arg(ap, int));
            break;
        case RbKind::Int32:
            rb->resval.rlong = va_arg(ap, int);
            break;
        case RbKind::Int64:
            rb->resval.mnInt64 = va_arg(ap, std::int64_t);
            break;
        case RbKind::Name: {
            const std::int64_t* n = va_arg(ap, const std::int64_t*);
            rb->resval.rlname[0] = n ? n[0] : 0;
            rb->resval.rlname[1] = n ? n[1] : 0;
            break;
        }
        case RbKind::Binary: {
            // Binary takes two arguments, the length and then the bytes. The length is held
            // between 0 and 32767 because clen is a short.
            int len = va_arg(ap, int);
            const char* buf = va_arg(ap, const char*);
            len = len < 0 ? 0 : (len > 32767 ? 32767 : len);
            rb->resval.rbinary.clen = short(len);
            rb->resval.rbinary.buf = static_cast<char*>(std::malloc(std::size_t(len ? len : 1)));
            if (len && buf)
                std::memcpy(rb->resval.rbinary.buf, buf, std::size_t(len));
            break;
        }
        default:
            break;
        }
        (tail ? tail->rbnext : head) = rb;
        tail = rb;
    }
    va_end(ap);
    return head;
}

// Null is treated as the empty text, so a null result means that memory ran out. The copy belongs
// to the caller, who frees it with zcutDelString or through the group that holds it.
wchar_t* zcutNewString(const wchar_t* s)
{
    if (!s)
        s = L"";
    std::size_t n = std::wcslen(s) + 1;
    auto* r = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
    if (r)
        std::wmemcpy(r, s, n);
    return r;
}

void zcutDelString(wchar_t*& s)
{
    std::free(s);
    // The caller's pointer is cleared through the reference, so deleting twice does no harm.
    s = nullptr;
}

void zcutDelBuffer(wchar_t*& s)
{
    zcutDelString(s);
}

double zcutAngle(const ads_point from, const ads_point to)
{
    // atan2 gives -pi to pi, and negative angles are moved up a full turn: from (0,0) to (0,-1) it
    // gives -pi/2, which becomes 3 pi/2. The height of the points plays no part.
    double a = std::atan2(to[1] - from[1], to[0] - from[0]);
    return a < 0 ? a + 2.0 * M_PI : a;
}

double zcutDistance(const ads_point a, const ads_point b)
{
    double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void zcutPolar(const ads_point from, double angle, double dist, ads_point result)
{
    // All three values are worked out before result is written, so the same array may serve as
    // from and result. The angle is in radians in the XY plane, and the height is carried over.
    double x = from[0] + dist * std::cos(angle), y = from[1] + dist * std::sin(angle), z = from[2];
    result[0] = x;
    result[1] = y;
    result[2] = z;
}

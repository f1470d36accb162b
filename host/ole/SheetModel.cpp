// SheetModel.cpp - the workbook model's containers: cells in ordered
// blocks, the pool of texts, the table of styles, the merged areas with
// their index, column spans, and the tables of the file format's border
// styles and built-in number formats.
#include "SheetModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <queue>

#include "HostText.h"

namespace host::sheet {

// ---------------------------------------------------------------------------
// Tables of the file format.

const BorderName* borderNames(std::size_t* count)
{
    // An entry's place is its number in the file less one. borderOfNumber indexes by it and
    // numberOfBorder has the same numbers written out, so a change of order here has to be made
    // there too.
    static const BorderName names[] = {
        {"thin", kContinuous, kThin},
        {"medium", kContinuous, kMedium},
        {"dashed", kDash, kThin},
        {"dotted", kDot, kThin},
        {"thick", kContinuous, kThick},
        {"double", kDouble, kThick},
        {"hair", kContinuous, kHairline},
        {"mediumDashed", kDash, kMedium},
        {"dashDot", kDashDot, kThin},
        {"mediumDashDot", kDashDot, kMedium},
        {"dashDotDot", kDashDotDot, kThin},
        {"mediumDashDotDot", kDashDotDot, kMedium},
        {"slantDashDot", kSlantDashDot, kMedium},
    };
    *count = std::size(names);
    return names;
}

// Numbers outside 1 to 13 give a default Border, whose line style is kNone. Number 8, for example,
// reads names[7] and gives kDash with kMedium.
Border borderOfNumber(int number)
{
    std::size_t n;
    const BorderName* names = borderNames(&n);
    Border b;
    if (number >= 1 && std::size_t(number) <= n) {
        b.lineStyle = names[number - 1].lineStyle;
        b.weight = names[number - 1].weight;
    }
    return b;
}

// The inverse of borderOfNumber for the thirteen pairs in the table. Other pairs go to a number of
// the same line style: a dotted line of any weight gives 4, which reads back as thin, and a double
// line gives 6. An unknown line style gives 0, as no border does.
int numberOfBorder(const Border& b)
{
    if (b.lineStyle == kNone)
        return 0;
    bool heavy = b.weight == kMedium || b.weight == kThick;
    switch (b.lineStyle) {
    case kContinuous:
        return b.weight == kHairline ? 7 : b.weight == kMedium ? 2 : b.weight == kThick ? 5 : 1;
    case kDash:
        return heavy ? 8 : 3;
    case kDot:
        return 4;
    case kDouble:
        return 6;
    case kDashDot:
        return heavy ? 10 : 9;
    case kDashDotDot:
        return heavy ? 12 : 11;
    case kSlantDashDot:
        return 13;
    default:
        return 0;
    }
}

namespace {
struct BuiltinFormat {
    long id;
    const wchar_t* code;
};
// The ids have gaps, 23 to 36 for instance, so the table is searched by id and not indexed by it.
const BuiltinFormat kBuiltinFormats[] = {
    {0, L"General"},
    {1, L"0"},
    {2, L"0.00"},
    {3, L"#,##0"},
    {4, L"#,##0.00"},
    {5, L"\"$\"#,##0_);\\(\"$\"#,##0\\)"},
    {6, L"\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)"},
    {7, L"\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)"},
    {8, L"\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)"},
    {9, L"0%"},
    {10, L"0.00%"},
    {11, L"0.00E+00"},
    {12, L"# ?/?"},
    {13, L"# ?"
         L"?/?"
         L"?"}, // split: not a trigraph
    {14, L"mm-dd-yy"},
    {15, L"d-mmm-yy"},
    {16, L"d-mmm"},
    {17, L"mmm-yy"},
    {18, L"h:mm AM/PM"},
    {19, L"h:mm:ss AM/PM"},
    {20, L"h:mm"},
    {21, L"h:mm:ss"},
    {22, L"m/d/yy h:mm"},
    {37, L"#,##0 ;(#,##0)"},
    {38, L"#,##0 ;[Red](#,##0)"},
    {39, L"#,##0.00;(#,##0.00)"},
    {40, L"#,##0.00;[Red](#,##0.00)"},
    {45, L"mm:ss"},
    {46, L"[h]:mm:ss"},
    {47, L"mmss.0"},
    {48, L"##0.0E+0"},
    {49, L"@"},
};
} // namespace

std::wstring builtinNumberFormat(long id)
{
    for (const BuiltinFormat& f : kBuiltinFormats)
        if (f.id == id)
            return f.code;
    return {};
}

// The comparison is exact, character for character, so a code that differs only in case or spacing
// counts as one of its own and gives -1.
long builtinNumberFormatId(const std::wstring& code)
{
    for (const BuiltinFormat& f : kBuiltinFormats)
        if (code == f.code)
            return f.id;
    return -1;
}

// ---------------------------------------------------------------------------
// Cells.

namespace {
// A block splits in two past this many cells; cells added in order fill a
// block and start the next one.
constexpr std::size_t kBlockCells = 512;
} // namespace

// Takes the last block whose key is not above k, then searches inside it by halves. The row sits
// above the low 16 bits of the key and the column in them, so row 2, column 3 is 0x20003 and keys
// sort in row-major order.
const Cell* CellStore::find(int r, int c) const
{
    std::uint64_t k = key(r, c);
    auto it = mBlocks.upper_bound(k);
    // No block starts at or before k, so the cell would lie before the first one; this also covers
    // an empty store.
    if (it == mBlocks.begin())
        return nullptr;
    --it;
    const auto& v = it->second;
    auto e = std::lower_bound(v.begin(), v.end(), k,
                              [](const Entry& x, std::uint64_t y) { return x.key < y; });
    return e != v.end() && e->key == k ? &e->cell : nullptr;
}

Cell* CellStore::find(int r, int c)
{
    return const_cast<Cell*>(static_cast<const CellStore*>(this)->find(r, c));
}

// The reference points into a block's vector. A later at() or erase() may shift or reallocate that
// block, so callers must not keep it across such calls.
Cell& CellStore::at(int r, int c)
{
    std::uint64_t k = key(r, c);
    if (mBlocks.empty()) {
        ++mSize;
        return mBlocks[k].emplace_back(Entry{k, Cell{}}).cell;
    }
    auto it = mBlocks.upper_bound(k);
    if (it == mBlocks.begin()) {
        // Before every cell: the first block takes it and its new first key.
        auto node = mBlocks.extract(it);
        // A map's key can change only while its node is extracted. The block's cells stay where
        // they are, and as k is below every other key the node goes back in first place.
        node.key() = k;
        auto& v = node.mapped();
        v.insert(v.begin(), Entry{k, Cell{}});
        ++mSize;
        auto placed = mBlocks.insert(std::move(node)).position;
        // With 513 cells the first 256 stay and the other 257 become a block of their own, keyed
        // by their first cell. The new cell is at the front, so it is in the part that stays.
        if (placed->second.size() > kBlockCells) {
            auto& w = placed->second;
            std::vector<Entry> tail(w.begin() + std::ptrdiff_t(w.size() / 2), w.end());
            w.erase(w.begin() + std::ptrdiff_t(w.size() / 2), w.end());
            w.shrink_to_fit();
            mBlocks.emplace(tail.front().key, std::move(tail));
            return mBlocks.begin()->second.front().cell;
        }
        return placed->second.front().cell;
    }
    --it;
    auto& v = it->second;
    auto e = std::lower_bound(v.begin(), v.end(), k,
                              [](const Entry& x, std::uint64_t y) { return x.key < y; });
    if (e != v.end() && e->key == k)
        return e->cell;
    ++mSize;
    if (v.size() < kBlockCells)
        return v.insert(e, Entry{k, Cell{}})->cell;
    // Starting a new block leaves the full one at 512 cells. Splitting here instead would leave a
    // sheet filled in order with half-empty blocks.
    if (e == v.end() && std::next(it) == mBlocks.end())
        return mBlocks[k].emplace_back(Entry{k, Cell{}}).cell; // appending in order
    // A full block splits in halves; the cell goes into the half that holds
    // its place.
    std::size_t pos = std::size_t(e - v.begin());
    std::size_t half = v.size() / 2;
    std::vector<Entry> tail(v.begin() + std::ptrdiff_t(half), v.end());
    v.erase(v.begin() + std::ptrdiff_t(half), v.end());
    v.shrink_to_fit();
    std::uint64_t tailKey = tail.front().key;
    auto& right = mBlocks.emplace(tailKey, std::move(tail)).first->second;
    if (pos < half)
        return v.insert(v.begin() + std::ptrdiff_t(pos), Entry{k, Cell{}})->cell;
    return right.insert(right.begin() + std::ptrdiff_t(pos - half), Entry{k, Cell{}})->cell;
}

// Does nothing when the cell is absent. The store knows nothing of the pool of texts, so a text
// the cell holds must be released first, as Sheet::erase does.
void CellStore::erase(int r, int c)
{
    std::uint64_t k = key(r, c);
    auto it = mBlocks.upper_bound(k);
    if (it == mBlocks.begin())
        return;
    --it;
    auto& v = it->second;
    auto e = std::lower_bound(v.begin(), v.end(), k,
                              [](const Entry& x, std::uint64_t y) { return x.key < y; });
    if (e == v.end() || e->key != k)
        return;
    bool first = e == v.begin();
    v.erase(e);
    --mSize;
    // An empty block is dropped at once, because other code here takes the front cell of a block
    // without checking for one.
    if (v.empty()) {
        mBlocks.erase(it);
    } else if (first) {
        // The block's first cell is gone, so the block is filed again under the key of the cell
        // that now leads it. That key is still below the next block's, so the order of blocks
        // stays the same.
        auto node = mBlocks.extract(it);
        node.key() = node.mapped().front().key;
        mBlocks.insert(std::move(node));
    }
}

// fn runs while the map and a block are being walked, so it must not add or erase cells of this
// store.
void CellStore::visitFrom(int r, int c, const std::function<bool(int, int, const Cell&)>& fn) const
{
    std::uint64_t k = key(r, c);
    auto it = mBlocks.upper_bound(k);
    // The block before the first key above k may hold k or cells after it, so the walk starts
    // there; the test on e.key skips the cells in it that come before k.
    if (it != mBlocks.begin())
        --it;
    for (; it != mBlocks.end(); ++it)
        for (const Entry& e : it->second)
            if (e.key >= k && !fn(int(e.key >> 16), int(e.key & 0xFFFF), e.cell))
                return;
}

// ---------------------------------------------------------------------------
// Texts and styles.

std::uint32_t TextPool::add(std::string utf8)
{
    std::uint32_t i;
    // Freed numbers are used again before the pool grows. A number is therefore good only while a
    // reference is held on it; after that it may name another text.
    if (!mFree.empty()) {
        i = mFree.back();
        mFree.pop_back();
        mEntries[i].text = std::move(utf8);
    } else {
        i = std::uint32_t(mEntries.size());
        mEntries.push_back(Entry{std::move(utf8), 0});
    }
    // The new entry starts with the caller's one reference; further cells that share it need a
    // retain() each.
    mEntries[i].refs = 1;
    return i;
}

void TextPool::release(std::uint32_t i)
{
    if (--mEntries[i].refs == 0) {
        // Swapping with an empty string gives the memory back, which clear() need not do. The
        // entry itself stays, since the numbers of the others are their positions.
        std::string().swap(mEntries[i].text);
        mFree.push_back(i);
    }
}

// Takes in every field that Style's equality compares. Equal styles must hash alike, so a field
// may be left out here but nothing outside the comparison may be added; collisions cost only time.
std::size_t StyleTable::Hash::operator()(const Style& s) const
{
    std::size_t h = std::hash<std::wstring>()(s.numberFormat);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<std::wstring>()(s.fontName));
    mix(std::hash<double>()(s.fontSize));
    mix(std::size_t(s.fontColor));
    mix(std::size_t(s.bold) | std::size_t(s.italic) << 1 | std::size_t(s.wrap) << 2);
    mix(std::size_t(s.fillColor));
    mix(std::size_t(s.pattern));
    mix(std::size_t(s.hAlign));
    mix(std::size_t(s.vAlign));
    for (const Border& b : s.edges)
        mix(std::size_t(b.lineStyle) * 31 + std::size_t(b.weight) * 7 + std::size_t(b.colorIndex));
    return h;
}

// The default style takes number 0 before anything else can, which is what a new Cell and
// Sheet::style of a null cell refer to.
StyleTable::StyleTable()
{
    mStyles.emplace_back();
    mIndex.emplace(mStyles.front(), 0);
}

// Styles are only appended, so numbers already stored in cells stay valid. The vector may
// reallocate, though, so a reference from operator[] does not outlast a call that adds a style.
std::uint32_t StyleTable::intern(const Style& s)
{
    auto it = mIndex.find(s);
    if (it != mIndex.end())
        return it->second;
    std::uint32_t i = std::uint32_t(mStyles.size());
    mStyles.push_back(s);
    mIndex.emplace(s, i);
    return i;
}

void StyleTable::assign(std::vector<Style> styles)
{
    mStyles = std::move(styles);
    // Number 0 must exist even for an empty table, because cells without a style of their own look
    // it up.
    if (mStyles.empty())
        mStyles.emplace_back();
    mIndex.clear();
    // Duplicates keep their places, so the numbers in the cells still fit, but emplace ignores a
    // style already indexed: intern() then answers with the first of them.
    for (std::size_t i = 0; i < mStyles.size(); ++i)
        mIndex.emplace(mStyles[i], std::uint32_t(i));
}

// ---------------------------------------------------------------------------
// Merged areas.
//
// The rows 1 to 2^21 - 1 form a perfect binary search tree whose root is row
// 2^20; row m with k trailing zero bits is the node over the rows m - 2^k + 1
// to m + 2^k - 1. An area is kept at the highest node among its rows, so it
// lies inside that node's rows, and all the areas of one node share its row
// and so have disjoint columns: the index orders them by node and first
// column. The areas that may hold a row are those of the row's ancestors,
// about twenty nodes.

namespace {
constexpr int kTreeLevels = 21; // the root, row 2^20, is at level 20

// The nodes from row r up to the root.
template <class F> void ancestors(int r, F fn)
{
    // Each step clears the bits up to k and sets bit k. Row 5 gives 5, 6, 4, 8, 16 and so on up to
    // 2^20. The row must be at least 1, as 0 is no node of the tree.
    unsigned u = unsigned(r);
    fn(std::uint64_t(u));
    for (int k = std::countr_zero(u) + 1; k < kTreeLevels; ++k)
        fn(std::uint64_t(((u >> (k + 1)) << (k + 1)) | (1u << k)));
}
} // namespace

// Rows 3 to 6 differ first in bit 2, and 3 has lower bits set, so the node is 4. Rows 8 to 11
// differ first in bit 1 and the low two bits of 8 are 0, so the node is 8 itself.
std::uint64_t MergeSet::nodeOf(const Area& a)
{
    unsigned r1 = unsigned(a.row1), r2 = unsigned(a.row2);
    if (r1 == r2)
        return r1;
    // Below the highest bit in which the rows differ, r1 has a 0 and r2 a 1:
    // r1 itself when all its lower bits are 0, else the rows' common bits
    // with that bit set and none below it.
    int b = std::bit_width(r1 ^ r2) - 1;
    if ((r1 & ((2u << b) - 1)) == 0)
        return r1;
    return std::uint64_t((r2 >> b) << b);
}

// The areas of a node have disjoint columns, so only the one starting last at or before column c
// can hold it. The test on the node is needed because the entry before may belong to a lower node.
const Area* MergeSet::inNode(std::uint64_t node, int r, int c) const
{
    auto it = mIndex.upper_bound(key(node, c));
    if (it == mIndex.begin())
        return nullptr;
    --it;
    if ((it->first >> 16) != node || !it->second.contains(r, c))
        return nullptr;
    return &it->second;
}

const Area* MergeSet::at(int r, int c) const
{
    if (mIndex.empty() || r < 1 || c < 1)
        return nullptr;
    const Area* found = nullptr;
    ancestors(r, [&](std::uint64_t node) {
        if (!found)
            found = inNode(node, r, c);
    });
    // The pointer leads into the index, so it is good only until that area is removed. As areas do
    // not overlap, the first hit is the only one.
    return found;
}

// Returns copies, so the caller may remove the areas while going through them. They come grouped
// by node, not in the order they were made.
std::vector<Area> MergeSet::overlapping(const Area& q) const
{
    std::vector<Area> out;
    if (mIndex.empty())
        return out;
    // The areas of one node meeting the columns, in column order; with
    // checkRows those that also meet the rows (nodes outside the rows).
    auto scanNode = [&](std::uint64_t node, bool checkRows) {
        auto it = mIndex.upper_bound(key(node, q.col1));
        if (it != mIndex.begin()) {
            // One area of the node may start at or before q's first column and still reach it. Any
            // earlier one ends before that area starts, so looking back by one is enough.
            auto before = std::prev(it);
            if ((before->first >> 16) == node && before->second.col2 >= q.col1)
                it = before;
        }
        for (; it != mIndex.end() && (it->first >> 16) == node && it->second.col1 <= q.col2; ++it)
            if (!checkRows || it->second.overlaps(q))
                out.push_back(it->second);
    };
    // Nodes inside the rows: every area there holds a row of q.
    for (auto it = mIndex.lower_bound(key(std::uint64_t(q.row1), 0));
         it != mIndex.end() && (it->first >> 16) <= std::uint64_t(q.row2);) {
        std::uint64_t node = it->first >> 16;
        scanNode(node, false);
        // Jumps to the next node that has areas, so empty rows between them cost nothing even when
        // q spans the whole sheet.
        it = mIndex.lower_bound(key(node + 1, 0));
    }
    // Nodes above the rows whose areas may reach into them.
    std::vector<std::uint64_t> outside;
    // An area kept outside q's rows that still meets them must hold q's first or last row, so its
    // node is an ancestor of that row. The two paths join towards the root, hence the check for
    // nodes already noted.
    auto note = [&](std::uint64_t node) {
        if ((node < std::uint64_t(q.row1) || node > std::uint64_t(q.row2)) &&
            std::find(outside.begin(), outside.end(), node) == outside.end())
            outside.push_back(node);
    };
    ancestors(q.row1, note);
    ancestors(q.row2, note);
    for (std::uint64_t node : outside)
        scanNode(node, true);
    return out;
}

bool MergeSet::overlapsAny(const Area& q) const
{
    return !overlapping(q).empty();
}

// The list keeps the order of making and the index serves the searches; both must change together.
// An overlapping area could meet a key already in use, which emplace would leave as it was while
// the list grew.
void MergeSet::add(const Area& a)
{
    mList.push_back(a);
    mIndex.emplace(key(nodeOf(a), a.col1), a);
}

// Everything is checked before anything is added, so a failure leaves the set as it was. A1:B2
// with B2:C3 fails: at row 2 the first is still active, and its last column 2 reaches the second's
// first column 2.
bool MergeSet::addAll(const std::vector<Area>& areas)
{
    // A sweep down the rows keeps the areas that reach the current row by
    // first column; a new area overlaps one of them exactly when the one
    // starting last at or before its last column reaches its first.
    std::vector<Area> all(mList);
    all.insert(all.end(), areas.begin(), areas.end());
    std::sort(all.begin(), all.end(), [](const Area& a, const Area& b) {
        return a.row1 != b.row1 ? a.row1 < b.row1 : a.col1 < b.col1;
    });
    std::map<int, Area> active;
    using Ends = std::pair<int, int>; // (last row, first column)
    std::priority_queue<Ends, std::vector<Ends>, std::greater<Ends>> ends;
    for (const Area& a : all) {
        // An area leaves only when its last row is above the current one; one that ends on this
        // row can still overlap. The queue yields the smallest last row first.
        while (!ends.empty() && ends.top().first < a.row1) {
            active.erase(ends.top().second);
            ends.pop();
        }
        auto it = active.upper_bound(a.col2);
        if (it != active.begin() && std::prev(it)->second.col2 >= a.col1)
            return false;
        active.emplace(a.col1, a);
        ends.push({a.row2, a.col1});
    }
    mList.reserve(mList.size() + areas.size());
    for (const Area& a : areas)
        add(a);
    return true;
}

// Only an exact match is removed; an area that merely shares the node and first column is left
// alone. The erase from the list keeps the order of the rest.
void MergeSet::remove(const Area& a)
{
    auto it = mIndex.find(key(nodeOf(a), a.col1));
    if (it == mIndex.end() || !(it->second == a))
        return;
    mIndex.erase(it);
    mList.erase(std::find(mList.begin(), mList.end(), a));
}

// ---------------------------------------------------------------------------
// Columns and rows.

void ColumnSpans::assign(int first, int last, const ColumnSpan& span)
{
    // Cut what overlaps [first, last] out of the spans there.
    auto it = mSpans.upper_bound(first);
    if (it != mSpans.begin()) {
        auto before = std::prev(it);
        // A span that starts at or before first and reaches into the range keeps its left part,
        // and its right part too if it goes beyond last. Setting 4 to 6 inside a span 1 to 10
        // leaves 1 to 3 and 7 to 10.
        if (before->second.last >= first) {
            ColumnSpan old = before->second;
            before->second.last = first - 1;
            if (before->second.last < before->first)
                mSpans.erase(before);
            if (old.last > last) {
                ColumnSpan rest = old;
                mSpans[last + 1] = rest;
            }
        }
    }
    it = mSpans.lower_bound(first);
    while (it != mSpans.end() && it->first <= last) {
        // Only the last span met can reach beyond the range. Its remainder is filed under last + 1
        // with its own settings, and nothing after it can overlap.
        if (it->second.last > last) {
            ColumnSpan rest = it->second;
            mSpans.erase(it);
            mSpans[last + 1] = rest;
            break;
        }
        it = mSpans.erase(it);
    }
    // The end comes from the argument, so whatever the caller left in span.last has no effect.
    ColumnSpan s = span;
    s.last = last;
    mSpans[first] = s;
}

const ColumnSpan* ColumnSpans::find(int col) const
{
    auto it = mSpans.upper_bound(col);
    if (it == mSpans.begin())
        return nullptr;
    --it;
    return col <= it->second.last ? &it->second : nullptr;
}

double Sheet::rowHeight(int r) const
{
    auto it = rows.find(r);
    // A row may have an entry for its style or hidden state alone; its negative height then means
    // the sheet's default.
    return it != rows.end() && it->second.height >= 0 ? it->second.height : defaultRowHeight;
}

double Sheet::colWidth(int c) const
{
    const ColumnSpan* s = columns.find(c);
    return s ? s->width : defaultColWidth;
}

// The whole span is replaced, so these columns also take the new span's style 0 and hidden =
// false.
void Sheet::setColWidth(int first, int last, double width)
{
    ColumnSpan s;
    s.width = width;
    columns.assign(first, last, s);
}

// ---------------------------------------------------------------------------
// Values.

Value Sheet::value(const Cell& cell) const
{
    Value v;
    v.kind = cell.kind;
    // The kind decides which member of the cell's union is valid: the pool number for a text, the
    // double for numbers and booleans.
    if (cell.kind == Value::Text)
        v.text = hostBytesToWideLossy(65001, texts.text(cell.text));
    else if (cell.kind != Value::Empty)
        v.number = cell.number;
    return v;
}

Value Sheet::value(int r, int c) const
{
    const Cell* cell = find(r, c);
    return cell ? value(*cell) : Value{};
}

// The reference leads into the pool, or to a shared empty string for other kinds. Adding or
// releasing texts may invalidate it.
const std::string& Sheet::textUtf8(const Cell& cell) const
{
    static const std::string none;
    return cell.kind == Value::Text ? texts.text(cell.text) : none;
}

void Sheet::clearValue(Cell& cell)
{
    // The release must come before the number is zeroed, since the pool number shares its storage.
    // The cell's style is kept.
    if (cell.kind == Value::Text)
        texts.release(cell.text);
    cell.kind = Value::Empty;
    cell.number = 0;
}

void Sheet::setPooledText(Cell& cell, std::uint32_t text)
{
    // The old text is released first. If it is the same entry, the reference the caller retained
    // is what keeps it from being freed here.
    clearValue(cell);
    cell.kind = Value::Text;
    cell.text = text;
}

void Sheet::setText(Cell& cell, std::string utf8)
{
    setPooledText(cell, texts.add(std::move(utf8)));
}

// kind must not be Text: v would then be read as a pool number.
void Sheet::setNumber(Cell& cell, double v, Value::Kind kind)
{
    clearValue(cell);
    cell.kind = kind;
    cell.number = v;
}

void Sheet::setValue(Cell& cell, const Value& v)
{
    switch (v.kind) {
    case Value::Empty:
        clearValue(cell);
        break;
    case Value::Text:
        setText(cell, hostWideToBytesLossy(65001, v.text));
        break;
    default:
        setNumber(cell, v.number, v.kind);
        break;
    }
}

void Sheet::erase(int r, int c)
{
    // The text goes back to the pool while the cell still exists; once the store drops the cell,
    // its pool number is lost.
    if (Cell* cell = cells.find(r, c))
        clearValue(*cell);
    cells.erase(r, c);
}

// *area is written only when something was found. Cells with no value and style 0 do not count,
// while a merged area counts even if its cells are empty.
bool Sheet::usedArea(Area* area) const
{
    bool any = false;
    Area u;
    auto take = [&](const Area& a) {
        if (!any) {
            u = a;
            any = true;
            return;
        }
        u.row1 = std::min(u.row1, a.row1);
        u.col1 = std::min(u.col1, a.col1);
        u.row2 = std::max(u.row2, a.row2);
        u.col2 = std::max(u.col2, a.col2);
    };
    cells.visit([&](int r, int c, const Cell& cell) {
        if (cell.kind != Value::Empty || cell.style != 0) // else nothing is left there
            take(Area{r, c, r, c});
        return true;
    });
    for (const Area& a : merges.list())
        take(a);
    if (any)
        *area = u;
    return any;
}

// ---------------------------------------------------------------------------

double columnPoints(double widthChars)
{
    if (widthChars <= 0)
        return 0;
    // The default 8.43 gives 59 + 5 = 64 pixels, or 48 points. Below one character the padding
    // shrinks with the width, and both rules meet at 12 pixels for a width of 1.
    double pixels =
        widthChars < 1 ? std::floor(widthChars * 12 + 0.5) : std::floor(widthChars * 7 + 0.5) + 5;
    return pixels * 0.75;
}

// Works on the UTF-8 bytes from last to first, and the length mixed in is the count of bytes. For
// "a" the steps give 0x61, 0xC2 after the rotation, 0xC3 with the length and 0xCE88 at the end.
unsigned passwordHash(const std::wstring& password)
{
    std::string bytes = hostWideToBytesLossy(65001, password);
    unsigned hash = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        // A rotation by one within 15 bits: bit 14 comes round to bit 0.
        hash = ((hash >> 14) & 0x01) | ((hash << 1) & 0x7FFF);
        hash ^= static_cast<unsigned char>(bytes[i]);
    }
    hash = ((hash >> 14) & 0x01) | ((hash << 1) & 0x7FFF);
    hash ^= unsigned(bytes.size());
    hash ^= 0xCE4B;
    return hash;
}

std::size_t textUnits(const std::wstring& text)
{
    std::size_t n = 0;
    // Where wchar_t has 32 bits, a character above 0xFFFF counts as the two units of its surrogate
    // pair; where it has 16, the halves are already separate and count one each.
    for (wchar_t ch : text)
        n += static_cast<std::uint32_t>(ch) > 0xFFFF ? 2 : 1;
    return n;
}

std::wstring columnLetters(int col)
{
    std::wstring s;
    while (col > 0) {
        // The letters have no zero, so 1 is taken off before each division. Column 28 gives B,
        // then A, hence "AB"; a column of 0 or less gives an empty text.
        int r = (col - 1) % 26;
        s.insert(s.begin(), wchar_t(L'A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

std::wstring cellName(int row, int col)
{
    return columnLetters(col) + std::to_wstring(row);
}

// Both results are set to 0 first and filled in only at the end, so a failed call leaves 0 in
// both.
bool parseCorner(std::string_view s, int* row, int* col)
{
    std::size_t i = 0;
    *row = 0;
    *col = 0;
    if (i < s.size() && s[i] == '$')
        ++i;
    long c = 0;
    std::size_t letters = 0;
    for (; i < s.size(); ++i, ++letters) {
        const char upper = s[i] >= 'a' && s[i] <= 'z' ? char(s[i] - 'a' + 'A') : s[i];
        if (upper < 'A' || upper > 'Z')
            break;
        c = c * 26 + (upper - 'A' + 1);
        // Stopping as soon as the limit is passed also keeps a long run of letters from
        // overflowing; the row number below is checked the same way.
        if (c > kMaxCols)
            return false;
    }
    if (i < s.size() && s[i] == '$') {
        // The first "$" was taken above, so a second one with no letters before it, as in "$$7",
        // is an error.
        if (letters == 0)
            return false;
        ++i;
    }
    long r = 0;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        r = r * 10 + (s[i] - '0');
        if (r > kMaxRows)
            return false;
        ++i, ++digits;
    }
    if (i != s.size() || (letters == 0 && digits == 0))
        return false;
    // Row 0 is refused when written out, because 0 in *row tells the caller that no row was given.
    if (digits && r == 0)
        return false;
    *row = int(r);
    *col = int(c);
    return true;
}

} // namespace host::sheet

// DxfBinary.cpp - binary DXF groups as text values.
//
// A binary file holds the groups of a text file with their codes and values
// coded by type: the type follows from the group code alone, so a code of
// no known type cannot be stepped over and refuses the file.
#include "DxfBinary.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace host {

namespace {
constexpr std::string_view kSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

enum class Kind { None, Text, Real, Int16, Int32, Int64, Bool, Chunk };

// The type of a group's value, by the ranges of group codes. Binary chunks
// carry their length only from R13 on; R12 writes them as hexadecimal text.
Kind kindOf(int c, bool shortCodes)
{
    struct Range {
        int last;
        Kind kind;
    };
    static const Range ranges[] = {
        {9, Kind::Text},    {59, Kind::Real},   {79, Kind::Int16},   {89, Kind::None},
        {99, Kind::Int32},  {105, Kind::Text},  {109, Kind::None},   {149, Kind::Real},
        {159, Kind::None},  {169, Kind::Int64}, {179, Kind::Int16},  {209, Kind::None},
        {239, Kind::Real},  {269, Kind::None},  {289, Kind::Int16},  {299, Kind::Bool},
        {309, Kind::Text},  {319, Kind::Chunk}, {369, Kind::Text},   {389, Kind::Int16},
        {399, Kind::Text},  {409, Kind::Int16}, {419, Kind::Text},   {429, Kind::Int32},
        {439, Kind::Text},  {459, Kind::Int32}, {469, Kind::Real},   {481, Kind::Text},
        {998, Kind::None},  {999, Kind::Text},  {1003, Kind::Text},  {1004, Kind::Chunk},
        {1009, Kind::Text}, {1059, Kind::Real}, {1070, Kind::Int16}, {1071, Kind::Int32},
    };
    if (c < 0)
        return Kind::None;
    for (const Range& r : ranges)
        if (c <= r.last)
            return r.kind == Kind::Chunk && shortCodes ? Kind::Text : r.kind;
    return Kind::None;
}

template <typename T> T little(const char* p)
{
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < sizeof(T); ++k)
        v |= std::uint64_t(std::uint8_t(p[k])) << (8 * k);
    if constexpr (sizeof(T) == 8 && std::is_floating_point_v<T>) {
        T d;
        std::memcpy(&d, &v, 8);
        return d;
    } else {
        return T(v);
    }
}
} // namespace

bool isBinaryDxf(std::string_view file)
{
    return file.substr(0, kSentinel.size()) == kSentinel;
}

BinaryGroups::BinaryGroups(std::string_view file, bool keepValues)
    : mFile(file), mPos(kSentinel.size()), mKeep(keepValues)
{
    // R13 and later write two bytes a code. The first group is a 0 (or a
    // 999 comment): read as two bytes, the one-byte form gives a code no
    // group has (its value's first character in the high byte, or 255 in
    // the low one).
    if (mFile.size() >= mPos + 2) {
        int code = little<std::uint16_t>(mFile.data() + mPos);
        mShortCodes = code != 0 && code != 999;
    }
}

bool BinaryGroups::isText(int code) const
{
    return kindOf(code, mShortCodes) == Kind::Text;
}

std::string_view BinaryGroups::store(std::string_view value)
{
    if (!mKeep) {
        mUsed = 0; // only the value handed back last is needed
    }
    if (mUsed + value.size() > mCapacity) {
        // Old chunks stay where they are: values read before point into them.
        constexpr std::size_t kChunk = std::size_t(1) << 16;
        std::size_t size = std::max(kChunk, value.size());
        if (!mKeep)
            mChunks.clear();
        mChunks.push_back(std::make_unique<char[]>(size));
        mUsed = 0;
        mCapacity = size;
    }
    char* at = mChunks.back().get() + mUsed;
    if (!value.empty())
        std::memcpy(at, value.data(), value.size());
    mUsed += value.size();
    return {at, value.size()};
}

bool BinaryGroups::next(RawGroup& g)
{
    if (mPos >= mFile.size())
        return false;
    const int ordinal = ++mOrdinal;
    auto need = [&](std::size_t n, const std::string& what) {
        if (mFile.size() - mPos < n)
            throw ReadError(ordinal, "unexpected end of file: " + what);
    };
    need(mShortCodes ? 1 : 2, "group code cut short");
    int code = 0;
    if (mShortCodes) {
        code = std::uint8_t(mFile[mPos++]);
        if (code == 255) {
            need(2, "group code cut short");
            code = little<std::uint16_t>(mFile.data() + mPos);
            mPos += 2;
        }
    } else {
        code = little<std::int16_t>(mFile.data() + mPos);
        mPos += 2;
    }
    const Kind kind = code > 1071 ? Kind::None : kindOf(code, mShortCodes);
    if (kind == Kind::None)
        throw ReadError(ordinal, "invalid group code '" + std::to_string(code) + "'");
    const std::string missing = "group code " + std::to_string(code) + " without its value";
    // A number of its fixed size as the text a text file holds. Not finite
    // stays as written ("nan", "inf"): the reader judges it as that text.
    auto number = [&](auto zero) {
        using T = decltype(zero);
        need(sizeof(T), missing);
        T v = little<T>(mFile.data() + mPos);
        mPos += sizeof(T);
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        return store(std::string_view(buf, std::size_t(r.ptr - buf)));
    };
    std::string_view value;
    switch (kind) {
    case Kind::Text: {
        std::size_t end = mFile.find('\0', mPos);
        if (end == std::string_view::npos)
            throw ReadError(ordinal, "unexpected end of file: " + missing);
        value = mFile.substr(mPos, end - mPos);
        // A text file holds a value on one line: a line break inside one
        // would end it there when the drawing is saved as text.
        if (value.find_first_of("\r\n") != std::string_view::npos)
            throw ReadError(ordinal,
                            "line break inside the value of group code " + std::to_string(code));
        mPos = end + 1;
        break;
    }
    case Kind::Real:
        value = number(0.0);
        break;
    case Kind::Int16:
        value = number(std::int16_t());
        break;
    case Kind::Int32:
        value = number(std::int32_t());
        break;
    case Kind::Int64:
        value = number(std::int64_t());
        break;
    case Kind::Bool:
        value = number(std::uint8_t());
        break;
    case Kind::Chunk: {
        need(1, missing);
        std::size_t n = std::uint8_t(mFile[mPos]);
        need(1 + n, missing);
        value = store(binaryToHex(mFile.data() + mPos + 1, int(n)));
        mPos += 1 + n;
        break;
    }
    case Kind::None:
        break;
    }
    g = {code, ordinal, value};
    return true;
}

} // namespace host

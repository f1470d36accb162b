// QVTagging.cpp - builders and readers of the QUARVELO blocks of survey
// points and segments.
//
// The block layouts are stored in drawings made by every release of the
// suite, the older "KEY" / value item pairs included, so the readers accept
// both forms while the builders write only the current one.
#include "QVTagging.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>
#include <type_traits>

#include "COpenObject.h"
#include "CString.h"
#include "SitePrivate.h"
#include "SourceTag.h"
#include "ZcDbObjects.h"

namespace {

// The value of a "KEY=value" entry ends at a line feed.
std::wstring valueUpToLineFeed(const wchar_t* text)
{
    const wchar_t* end = std::wcschr(text, L'\n');
    return end ? std::wstring(text, end) : std::wstring(text);
}

// Null items and items without text are refused here, so callers may pass the rbnext of a last
// item and use rstring straight after.
bool isString1000(const resbuf* rb)
{
    return rb && rb->restype == 1000 && rb->resval.rstring;
}

// Stored strings are UTF-8. Only well-formed text (no overlong forms,
// surrogates or code points past U+10FFFF) is decoded here; for it every
// decoder gives the same characters, so the in-place reading cannot drift
// from the chain the host builds.
bool decodeUtf8(std::string_view bytes, std::wstring& out)
{
    // A false return can leave out holding the characters decoded before the bad byte, so its
    // content counts only after true.
    out.clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out += static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint32_t cp = 0, least = 0;
        // C0 and C1 could only begin overlong pairs and F5 upwards would pass U+10FFFF, so both
        // drop to the final else, as does a stray continuation byte. Example: E2 82 AC starts with
        // cp = 2 and extra = 2, and the loop below makes 0x82, then 0x20AC.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1Fu, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0Fu, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07u, least = 0x10000;
        } else {
            return false;
        }
        // The difference counts the lead byte too, so a sequence cut off by the end of the string
        // fails here, before bytes[i + k] could read past it.
        if (bytes.size() - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        // E0 and F0 pass the lead-byte test even when what follows makes them overlong; E0 80 80
        // gives cp = 0, which is below least = 0x800.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out += static_cast<wchar_t>(cp);
        i += extra + 1;
    }
    return true;
}

template <class Char> bool isKey(std::basic_string_view<Char> text, std::string_view key)
{
    // Equal length is required first, so "CODE2" does not pass for "CODE", and the index below
    // stays inside both texts.
    if (text.size() != key.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (text[i] != static_cast<Char>(key[i]))
            return false;
    return true;
}

template <class Char, std::size_t N>
void copyValue(wchar_t (&to)[N], std::basic_string_view<Char> from)
{
    std::size_t i = 0;
    // One place is kept for the closing NUL, so a longer value is cut to N - 1 characters. The
    // cast through the unsigned type keeps a negative char from being sign-extended into a wide
    // character.
    for (; i + 1 < N && i < from.size(); ++i)
        to[i] = static_cast<wchar_t>(static_cast<std::make_unsigned_t<Char>>(from[i]));
    to[i] = L'\0';
}

// One string of a survey-point block, as text (bytes of plain ASCII or
// decoded characters) cut at its first NUL: the current-form rules of
// qvReadPointXData. False for a key of the older form, whose value is the
// next item.
template <class Char> bool readEntry(std::basic_string_view<Char> text, SurvPoint& pt)
{
    const std::size_t eq = text.find(static_cast<Char>('='));
    // Text without '=' that is none of the three keys is simply passed over, with true, so foreign
    // strings in the block do not stop the reading.
    if (eq == text.npos)
        return !isKey(text, "CODE") && !isKey(text, "PNO") && !isKey(text, "ATTRIB");
    const std::basic_string_view<Char> key = text.substr(0, eq);
    std::basic_string_view<Char> value = text.substr(eq + 1);
    // Without a line feed find gives npos, and substr then takes the whole rest; "CODE=A\nB" gives
    // the code "A".
    value = value.substr(0, value.find(static_cast<Char>('\n')));
    if (isKey(key, "CODE")) {
        copyValue(pt.code, value);
    } else if (isKey(key, "PNO")) {
        copyValue(pt.pointNo, value);
    } else if (isKey(key, "ATTRIB")) {
        // The same number wcstol makes of the text: for ASCII, strtol
        // skips the same spaces and saturates in the same way.
        const std::basic_string<Char> number(value);
        // The branch for the other character type is discarded at compile time; without constexpr
        // one of the two calls would get the wrong pointer type and not compile.
        if constexpr (std::is_same_v<Char, char>)
            pt.attrib = static_cast<int>(std::strtol(number.c_str(), nullptr, 10));
        else
            pt.attrib = static_cast<int>(std::wcstol(number.c_str(), nullptr, 10));
    }
    return true;
}

} // namespace

// Entries are written to pt as they are met, so after kUseChain pt may already hold part of the
// block.
site::BlockRead site::readPointBlock(const ZcDbObject& obj, const wchar_t* app, SurvPoint& pt)
{
    // The visitor captures one pointer, so that it stays small whatever
    // wrapper carries it down the walk.
    struct State {
        SurvPoint& pt;
        bool useChain = false;
        std::wstring wide;
    } state{pt, false, {}};
    const bool found = qv::tag::visitTagStrings(&obj, app, [s = &state](std::string_view value) {
        value = value.substr(0, value.find('\0'));
        // Plain ASCII is read straight from the stored bytes. Other text goes through s->wide,
        // which lives in the state so that its buffer can serve several strings.
        bool ascii = true;
        for (const char c : value)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii)
            s->useChain = !readEntry(value, s->pt);
        else
            s->useChain =
                !decodeUtf8(value, s->wide) || !readEntry(std::wstring_view(s->wide), s->pt);
        // useChain is set afresh for each string, so the walk has to end at the first one that
        // needs the chain; a later readable string would otherwise clear the flag.
        return !s->useChain;
    });
    if (!found)
        return BlockRead::kNoBlock;
    return state.useChain ? BlockRead::kUseChain : BlockRead::kRead;
}

bool site::sameGroups(const resbuf* a, const resbuf* b)
{
    // Items are compared pairwise in order, so the same groups in another order count as
    // different.
    for (; a != nullptr && b != nullptr; a = a->rbnext, b = b->rbnext) {
        if (a->restype != b->restype)
            return false;
        bool same = true;
        switch (host::rbKindOf(a->restype)) {
        case host::RbKind::String:
            // orEmpty keeps a null string away from wstring_view, whose constructor would read
            // through the pointer.
            same = std::wstring_view(orEmpty(a->resval.rstring)) ==
                   std::wstring_view(orEmpty(b->resval.rstring));
            break;
        case host::RbKind::Real:
            // Exact comparison without tolerance: the smallest change of a stored real counts as a
            // change, and a NaN never equals itself.
            same = a->resval.rreal == b->resval.rreal;
            break;
        case host::RbKind::Point:
            same = std::equal(a->resval.rpoint, a->resval.rpoint + 3, b->resval.rpoint);
            break;
        case host::RbKind::Int16:
            same = a->resval.rint == b->resval.rint;
            break;
        case host::RbKind::Int32:
            same = a->resval.rlong == b->resval.rlong;
            break;
        case host::RbKind::None:
            break;
        default:
            // Binary data, names and 64-bit values are no part of the
            // suite's blocks: taken as changed.
            same = false;
        }
        if (!same)
            return false;
    }
    // The loop ends with the shorter chain, so a chain that is merely the beginning of the other
    // is told apart here. Two null chains are the same.
    return a == nullptr && b == nullptr;
}

// Each layer is opened and tested on its first entity, and later entities get the remembered
// answer. A change made to the layer after that does not show in the remembered answer.
bool site::LayerStates::holds(const ZcDbEntity& ent)
{
    const ZcDbObjectId layer = ent.layerId();
    const auto known = mKnown.find(layer);
    if (known != mKnown.end())
        return known->second;
    COpenObjectOf<ZcDbLayerTableRecord> record(layer, ZcDb::kForRead);
    // The open check must come first, as mTest reads the record. A layer that cannot be opened is
    // taken as not having the state, and that answer is remembered too.
    const bool state = record.isOpen() && mTest(*record.get());
    mKnown.emplace(layer, state);
    return state;
}

site::LockedLayers::LockedLayers()
    : LayerStates([](const ZcDbLayerTableRecord& r) { return r.isLocked(); })
{
}

site::HiddenLayers::HiddenLayers()
    : LayerStates([](const ZcDbLayerTableRecord& r) { return r.isOff() || r.isFrozen(); })
{
}

int qvMultiCodeAttrib(const wchar_t* code, int attrib)
{
    // The bit is cleared first, so a mark left from an earlier code does not survive; the other
    // bits of attrib pass through unchanged.
    attrib &= ~attrMultiCode;
    const std::wstring_view text = site::orEmpty(code);
    // Two parts need at least three characters, as in "A+B".
    if (text.size() < 3)
        return attrib;
    int parts = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t plus = text.find(L'+', start);
        if (plus == std::wstring_view::npos)
            plus = text.size();
        // Empty parts do not count: "A++B" has two parts and gets the bit, "AB+" has one and does
        // not.
        if (plus > start)
            ++parts;
        start = plus + 1;
    }
    if (parts >= 2)
        attrib |= attrMultiCode;
    return attrib;
}

// The nodes point at each other, at this object's own buffers and at the caller's app text, so the
// chain is good only while the block stays in place and app lives.
site::PointBlock::PointBlock(const wchar_t* app, const wchar_t* code, const wchar_t* pointNo,
                             int attrib)
{
    // Keys of known length and values copied as they are scanned: a survey
    // of a million points makes a million of these.
    auto entry = [](wchar_t(&out)[256], std::wstring_view key, const wchar_t* value) {
        std::copy(key.begin(), key.end(), out);
        std::size_t at = key.size();
        // The limit covers key and value together: after "CODE=" there is room for 250 characters,
        // and the rest is cut. A null value leaves the key with nothing after it.
        if (value != nullptr)
            for (; value[at - key.size()] != L'\0' && at < 255; ++at)
                out[at] = value[at - key.size()];
        out[at] = L'\0';
    };
    entry(mCode, L"CODE=", code);
    entry(mNumber, L"PNO=", pointNo);
    // "ATTRIB=%d", written out by hand.
    {
        constexpr std::wstring_view key = L"ATTRIB=";
        std::copy(key.begin(), key.end(), mAttrib);
        wchar_t digits[16];
        int n = 0;
        // Widened before the sign is turned, because the negative of the smallest int does not fit
        // an int.
        long long v = attrib < 0 ? -static_cast<long long>(attrib) : attrib;
        // The digits come out last first, 57 as '7' then '5', and are written back in reverse
        // below. The do loop runs at least once, so 0 still gives "0".
        do {
            digits[n++] = static_cast<wchar_t>(L'0' + v % 10);
            v /= 10;
        } while (v > 0);
        std::size_t at = key.size();
        if (attrib < 0)
            mAttrib[at++] = L'-';
        while (n > 0)
            mAttrib[at++] = digits[--n];
        mAttrib[at] = L'\0';
    }
    const short codes[6] = {1001, 1002, 1000, 1000, 1000, 1002};
    // The casts only satisfy the non-const rstring. Literals and the caller's text hang in the
    // chain, so nobody may write through it or release its nodes.
    wchar_t* texts[6] = {const_cast<wchar_t*>(app ? app : QV_APP_NAME),
                         const_cast<wchar_t*>(L"{"),
                         mCode,
                         mNumber,
                         mAttrib,
                         const_cast<wchar_t*>(L"}")};
    for (int i = 0; i < 6; ++i) {
        mNodes[i].rbnext = i < 5 ? &mNodes[i + 1] : nullptr;
        mNodes[i].restype = codes[i];
        mNodes[i].resval.rstring = texts[i];
    }
}

resbuf* qvPointXData(const wchar_t* app, const wchar_t* code, const wchar_t* pointNo, int attrib)
{
    const site::PointBlock block(app, code, pointNo, attrib);
    // The block and its buffers end with this function, so the caller is given a duplicate that it
    // has to release itself.
    return zcutDupRb(block.chain());
}

// False means an older key without a usable value after it. A chain without any of the keys gives
// true and leaves pt as it was; of repeated keys the last one wins.
bool qvReadPointXData(const resbuf* chain, SurvPoint& pt)
{
    bool haveCode = false;
    bool haveNumber = false;
    for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
        // Steps over the application name and the braces, which carry other group codes.
        if (!isString1000(rb))
            continue;
        const wchar_t* text = rb->resval.rstring;
        std::wstring key, value;
        if (site::splitEntry(text, key, value)) {
            if (key == L"CODE") {
                qv::text::copyText(pt.code, value.c_str());
                haveCode = true;
            } else if (key == L"PNO") {
                qv::text::copyText(pt.pointNo, value.c_str());
                haveNumber = true;
            } else if (key == L"ATTRIB") {
                pt.attrib = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
            }
            // A split entry is finished here, known key or not, so the older-form tests below see
            // only text that did not split.
            continue;
        }
        // The older form: the key stands alone and its value is the next item.
        const resbuf* next = rb->rbnext;
        if (std::wcscmp(text, L"CODE") == 0) {
            if (!isString1000(next))
                return false;
            qv::text::copyText(pt.code, next->resval.rstring);
            haveCode = true;
            // Moving on to the value keeps it from being read as a key itself, for instance when a
            // point's code is the text "PNO".
            rb = next;
        } else if (std::wcscmp(text, L"PNO") == 0) {
            // The older form holds the number either as a 32-bit integer or as a string; an
            // integer 12 becomes the text "12".
            if (next && next->restype == 1071) {
                qv::text::copyText(pt.pointNo, std::to_wstring(next->resval.rlong).c_str());
            } else if (isString1000(next)) {
                qv::text::copyText(pt.pointNo, next->resval.rstring);
            } else {
                return false;
            }
            haveNumber = true;
            rb = next;
        } else if (std::wcscmp(text, L"ATTRIB") == 0) {
            // An older ATTRIB is accepted only after both the code and the number have been read,
            // in whichever form they came.
            if (!haveCode || !haveNumber || !next || next->restype != 1071)
                return false;
            pt.attrib = static_cast<int>(next->resval.rlong);
            rb = next;
        }
    }
    return true;
}

resbuf* qvSegmentXData(const wchar_t* app, const wchar_t* pt1Handle, const wchar_t* pt2Handle,
                       bool brk)
{
    return qv::tag::buildTag(app, srcSegment, nullptr, nullptr,
                             {std::wstring(L"PT1=") + site::orEmpty(pt1Handle),
                              std::wstring(L"PT2=") + site::orEmpty(pt2Handle),
                              brk ? L"BRK=1" : L"BRK=0"})
        .release();
}

// The result is 0 once a PT2 value has been read and RTNONE otherwise. Fields read before a
// failure stay in rec, and brk keeps the caller's value when the chain has no BRK entry.
int qvReadSegmentXData(const resbuf* chain, ConnectData& rec)
{
    bool complete = false;
    for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
        if (!isString1000(rb))
            continue;
        const wchar_t* text = rb->resval.rstring;
        // The '=' is part of the comparison, so a bare "PT1" of the older form falls through to
        // the last branch.
        if (std::wcsncmp(text, L"PT1=", 4) == 0) {
            qv::text::copyText(rec.pt1Handle, valueUpToLineFeed(text + 4).c_str());
        } else if (std::wcsncmp(text, L"PT2=", 4) == 0) {
            qv::text::copyText(rec.pt2Handle, valueUpToLineFeed(text + 4).c_str());
            complete = true;
        } else if (std::wcsncmp(text, L"BRK=", 4) == 0) {
            // An entry that ends after '=' has its NUL at index 4, so the read stays inside the
            // string and gives false.
            rec.brk = text[4] == L'1';
        } else if (std::wcscmp(text, L"PT1") == 0 || std::wcscmp(text, L"PT2") == 0) {
            const resbuf* next = rb->rbnext;
            // In the older form the value is a handle item, group 1005, and not a string 1000 as
            // in the current one.
            if (!next || next->restype != 1005 || !next->resval.rstring)
                return RTNONE;
            // The text is known to be exactly "PT1" or "PT2" here, so its third character is
            // enough to tell them apart.
            if (text[2] == L'1') {
                qv::text::copyText(rec.pt1Handle, next->resval.rstring);
            } else {
                qv::text::copyText(rec.pt2Handle, next->resval.rstring);
                complete = true;
            }
            rb = next;
        }
    }
    return complete ? 0 : RTNONE;
}

bool qvSplitEntry(const wchar_t* entry, std::wstring& key, std::wstring& value)
{
    return site::splitEntry(entry, key, value);
}

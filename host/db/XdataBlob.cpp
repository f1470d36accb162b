// XdataBlob.cpp - an object's extended data as one byte string: items
// put, walked, read back as resbuf chains and merged with a chain given.
#include "host_drawing/DbImpl.h"
#include "ValueBytes.h"
#include "host_base/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <functional>
#include <new>

namespace host {

// Xdata blob.
namespace {
struct BlobItem {
    std::int16_t code;
    std::size_t begin, end; // payload range of the item including its code
};

// Walks the blob item by item, calling f(code, pos after code, end of item).
template <class F> void walkBlob(std::string_view b, F f)
{
    std::size_t pos = 0;
    while (pos + 2 <= b.size()) {
        std::size_t start = pos;
        auto code = getRaw<std::int16_t>(b, pos);
        std::size_t valuePos = pos;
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

// One item as a result buffer; a refused allocation throws std::bad_alloc,
// as the text's own does, with nothing left allocated.
resbuf* itemToRb(std::string_view b, std::int16_t code, std::size_t valuePos)
{
    const bool text = kindOf(code) == RbKind::String;
    const std::wstring s = text ? blobString(b, valuePos) : std::wstring();
    resbuf* rb = zcutNewRb(code);
    if (!rb)
        throw std::bad_alloc();
    std::size_t p = valuePos;
    switch (kindOf(code)) {
    case RbKind::String:
        std::free(rb->resval.rstring);
        rb->resval.rstring = zcutNewString(s.c_str());
        if (!rb->resval.rstring) {
            zcutRelRb(rb);
            throw std::bad_alloc();
        }
        break;
    case RbKind::Binary: {
        auto len = getRaw<std::uint16_t>(b, p);
        rb->resval.rbinary.buf = static_cast<char*>(std::malloc(len ? len : 1));
        if (!rb->resval.rbinary.buf) {
            zcutRelRb(rb);
            throw std::bad_alloc();
        }
        rb->resval.rbinary.clen = short(len);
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
        const std::size_t n = out.size() - at - 2;
        if (n > 0xFFFF)
            return false;
        const auto len = std::uint16_t(n);
        std::memcpy(out.data() + at, &len, 2);
        break;
    }
    case RbKind::Binary: {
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
                 if (code == 1001)
                     apps.emplace_back(blobString(blob, valuePos), std::string());
                 if (!apps.empty())
                     apps.back().second.append(blob, start, end - start);
                 return true;
             });
    return apps;
}
} // namespace

resbuf* xdataToChain(std::string_view blob, const wchar_t* app)
{
    bool all = !app || !*app || std::wstring(app) == L"*";
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    bool take = false;
    // A chain cut short by memory would read as other extended data (a
    // segment's tag without its break flag), so the caller hears of the
    // memory instead, as from any other allocation it makes.
    try {
        walkBlob(blob, [&](std::int16_t code, std::size_t, std::size_t valuePos, std::size_t) {
            if (code == 1001)
                take = all || sameName(blobString(blob, valuePos), app);
            if (!take)
                return true;
            resbuf* rb = itemToRb(blob, code, valuePos);
            (tail ? tail->rbnext : head) = rb;
            tail = rb;
            return true;
        });
    } catch (...) {
        zcutRelRb(head);
        throw;
    }
    return head;
}

void xdataPutString(std::string& blob, int code, std::string_view u)
{
    putRaw(blob, std::int16_t(code));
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
        if (i >= u.size() || nextCodePoint(u, i, cp) != Utf8::kOk)
            return false;
        auto a = wchar_t(cp), b = *w;
        if (a != b && std::towupper(wint_t(a)) != std::towupper(wint_t(b)))
            return false;
    }
    return i == u.size();
}
} // namespace

bool visitXdata(std::string_view blob, const wchar_t* app,
                host::FunctionRef<bool(int code, std::string_view value)> f)
{
    bool all = !app || !*app || (app[0] == L'*' && !app[1]);
    bool take = all, found = false;
    walkBlob(blob, [&](std::int16_t code, std::size_t, std::size_t valuePos, std::size_t end) {
        RbKind k = kindOf(code);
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
        if (code != 1001)
            return true;
        std::size_t p = valuePos;
        const auto len = getRaw<std::uint16_t>(blob, p);
        all = appRegistered(d, std::string_view(blob.data() + p, len), nullptr);
        return all;
    });
    return all;
}

bool rewriteXdataHandles(std::string_view blob, FunctionRef<std::uint64_t(std::uint64_t)> f,
                         std::string& out)
{
    std::string made;
    std::size_t copied = 0; // of blob, into made
    walkBlob(blob,
             [&](std::int16_t code, std::size_t start, std::size_t valuePos, std::size_t end) {
                 if (code != 1005 || end > blob.size())
                     return true;
                 std::size_t p = valuePos;
                 const auto len = getRaw<std::uint16_t>(blob, p);
                 const std::string_view text(blob.data() + p, len);
                 std::uint64_t h = 0;
                 if (!parseHandleText(text, h))
                     return true;
                 const std::string spelt = handleTextUtf8(f(h));
                 if (spelt == text)
                     return true;
                 made.append(blob.data() + copied, start - copied);
                 xdataPutString(made, code, spelt);
                 copied = end;
                 return true;
             });
    if (copied == 0)
        return false;
    made.append(blob.data() + copied, blob.size() - copied);
    out = std::move(made);
    return true;
}

bool transformXdataItems(std::string_view blob, const ZcGeMatrix3d& m, std::string& out)
{
    // Copied only once an item is met: the tags on a survey's points hold
    // none.
    std::string made;
    bool any = false;
    const double scale = m.scale();
    walkBlob(blob, [&](std::int16_t code, std::size_t, std::size_t valuePos, std::size_t end) {
        if (code < 1011 || code > 1042 || (code > 1013 && code < 1041) || end > blob.size())
            return true;
        if (!any)
            made.assign(blob);
        any = true;
        std::size_t p = valuePos;
        if (code >= 1041) {
            const double v = getRaw<double>(blob, p) * scale;
            std::memcpy(made.data() + valuePos, &v, sizeof v);
            return true;
        }
        ZcGeVector3d v;
        for (int d = 0; d < 3; ++d)
            v[d] = getRaw<double>(blob, p);
        ZcGeVector3d moved;
        if (code == 1011) {
            moved = (m * (ZcGePoint3d::kOrigin + v)).asVector();
        } else {
            moved = m * v;
            // A direction keeps its length (a unit vector stays one).
            if (const double length = moved.length(); code == 1013 && length > 0.0)
                moved *= v.length() / length;
        }
        for (int d = 0; d < 3; ++d) {
            const double c = moved[d];
            std::memcpy(made.data() + valuePos + std::size_t(d) * sizeof c, &c, sizeof c);
        }
        return true;
    });
    if (any)
        out = std::move(made);
    return any;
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

namespace {
// The list marker a 1002 item's text is: +1 "{", -1 "}", 0 any other.
int listMarker(std::string_view blob, std::size_t valuePos)
{
    std::size_t p = valuePos;
    const auto len = getRaw<std::uint16_t>(blob, p);
    if (len != 1)
        return 0;
    return blob[p] == '{' ? 1 : blob[p] == '}' ? -1 : 0;
}
} // namespace

bool xdataListsBalanced(std::string_view blob)
{
    bool balanced = true;
    int depth = 0;
    walkBlob(blob, [&](std::int16_t code, std::size_t, std::size_t valuePos, std::size_t) {
        if (code == 1001) {
            balanced = depth == 0;
        } else if (code == 1002) {
            const int marker = listMarker(blob, valuePos);
            depth += marker;
            balanced = marker != 0 && depth >= 0;
        }
        return balanced;
    });
    return balanced && depth == 0;
}

std::vector<XdataListFaults> balanceXdataLists(std::string& blob)
{
    std::vector<XdataListFaults> found;
    std::string out;
    out.reserve(blob.size() + 16);
    XdataListFaults app;
    int depth = 0;
    // The end of one application's data: its open lists closed there.
    auto endApp = [&] {
        app.unclosed = depth;
        for (; depth > 0; --depth)
            xdataPutString(out, 1002, "}");
        if (app.unopened || app.unclosed || app.notMarkers)
            found.push_back(app);
        app = XdataListFaults();
    };
    walkBlob(blob,
             [&](std::int16_t code, std::size_t start, std::size_t valuePos, std::size_t end) {
                 if (code == 1001) {
                     if (start > 0)
                         endApp();
                     std::size_t p = valuePos;
                     const auto len = getRaw<std::uint16_t>(blob, p);
                     app.app.assign(blob, p, len);
                 } else if (code == 1002) {
                     const int marker = listMarker(blob, valuePos);
                     if (marker < 0 && depth == 0) {
                         ++app.unopened;
                         return true;
                     }
                     if (marker == 0) {
                         ++app.notMarkers;
                         putRaw(out, std::int16_t(1000));
                         out.append(blob, valuePos, end - valuePos);
                         return true;
                     }
                     depth += marker;
                 }
                 out.append(blob, start, end - start);
                 return true;
             });
    endApp();
    if (!found.empty())
        blob.swap(out);
    return found;
}

bool firstXdataOfOneApp(const resbuf* chain, ZcDbDatabase* db, XdataBytes::Sharing sharing,
                        XdataBytes& out, Zcad::ErrorStatus& es)
{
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
        if (items == kMaxItems || rb->restype < 1000 || rb->restype > 1071 ||
            (rb != chain && rb->restype == 1001))
            return false;
        const RbKind kind = kindOf(rb->restype);
        put(std::int16_t(rb->restype));
        switch (kind) {
        case RbKind::String: {
            const wchar_t* t = rb->resval.rstring ? rb->resval.rstring : L"";
            char* text = o + 2;
            std::uint32_t bits = 0;
            std::size_t n = 0;
            for (; n <= kMaxChars && t[n]; ++n) {
                bits |= std::uint32_t(t[n]);
                text[n] = char(t[n]);
            }
            if (n > kMaxChars || (rb == chain && n == 0))
                return false;
            if (bits >= 0x80) {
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
    if (size > kMaxBytes)
        return false;
    es = Zcad::eOk;
    if (db && !appRegistered(*implOf(db), std::string_view(buffer + 4, nameBytes),
                             chain->resval.rstring)) {
        es = Zcad::eRegappIdNotFound;
        return true;
    }
    // Lists other programs cannot read are not taken.
    if (!xdataListsBalanced(std::string_view(buffer, size))) {
        es = Zcad::eBadXDataChain;
        return true;
    }
    if (!chain->rbnext)
        return true; // only the name: no data
    std::memcpy(out.allocate(size), buffer, size);
    out.publish(sharing);
    return true;
}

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
        // Lists other programs cannot read are not taken.
        if (!xdataListsBalanced(in.second))
            return Zcad::eBadXDataChain;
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
    if (out.size() > 16 * 1024)
        return Zcad::eBadXDataChain; // the platform's limit per object
    blob.swap(out);
    return Zcad::eOk;
}

} // namespace host

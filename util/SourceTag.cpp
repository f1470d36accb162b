// SourceTag.cpp - building and reading the suite's source tags.
#include "SourceTag.h"

#include <cstdlib>
#include <cwchar>
#include <type_traits>

#include "COpenObject.h"
#include "QVTypes.h"
#include "SiteUtil.h"
#include "UtilPrivate.h"

namespace {

constexpr std::wstring_view kSourceKey = L"SOURCE=";
constexpr std::wstring_view kIdKey = L"ID=";
constexpr std::wstring_view kPointKey = L"POINT=";

// The number at the start of text as strtol reads it, from its ASCII
// characters only: a code is never written with others, and a stored text
// that has them must not read as a number the locale happens to know.
template <class Char> int numberOf(std::basic_string_view<Char> text)
{
    char digits[64];
    std::size_t n = 0;
    for (Char c : text) {
        const auto u = static_cast<std::make_unsigned_t<Char>>(c);
        if (n + 1 >= sizeof digits || u >= 0x80)
            break;
        digits[n++] = static_cast<char>(u);
    }
    digits[n] = '\0';
    return static_cast<int>(std::strtol(digits, nullptr, 10));
}

bool startsWith(const wchar_t* text, std::wstring_view key)
{
    return text && std::wcsncmp(text, key.data(), key.size()) == 0;
}

bool isGroupOf(const resbuf* rb, const wchar_t* app)
{
    return rb->restype == 1001 && rb->resval.rstring &&
           qvtypes::sameTextNoCase(rb->resval.rstring, app);
}

} // namespace

namespace qvtag {

std::wstring sourceEntry(int code)
{
    return std::wstring(kSourceKey) + std::to_wstring(code);
}

std::wstring annotationEntry(int code, std::wstring_view handle)
{
    return sourceEntry(code) + L"," + std::wstring(handle);
}

bool readSource(const wchar_t* text, int& code)
{
    if (!startsWith(text, kSourceKey))
        return false;
    code = numberOf(std::wstring_view(text + kSourceKey.size()));
    return true;
}

bool readSource(std::string_view text, int& code)
{
    constexpr std::string_view key = "SOURCE=";
    if (text.substr(0, key.size()) != key)
        return false;
    code = numberOf(text.substr(key.size()));
    return true;
}

bool readId(const wchar_t* text, const wchar_t*& id)
{
    if (!startsWith(text, kIdKey))
        return false;
    id = text + kIdKey.size();
    return true;
}

host::RbChain buildTag(const wchar_t* app, int source, const wchar_t* id, const wchar_t* point,
                       const std::vector<std::wstring>& more, Order order)
{
    const bool hasSource = writesSource(source);
    const bool hasId = id && *id;
    const bool hasPoint = point && *point;
    host::RbChain tag;
    if (!hasSource && !hasId && !hasPoint && more.empty())
        return tag;
    tag.addString(1001, qvutil::appOrDefault(app)).addString(1002, L"{");
    if (hasSource)
        tag.addString(1000, sourceEntry(source).c_str());
    if (hasPoint && order == Order::pointThenId)
        tag.addString(1000, (std::wstring(kPointKey) + point).c_str());
    if (hasId)
        tag.addString(1000, (std::wstring(kIdKey) + id).c_str());
    if (hasPoint && order == Order::idThenPoint)
        tag.addString(1000, (std::wstring(kPointKey) + point).c_str());
    for (const std::wstring& entry : more)
        tag.addString(1000, entry.c_str());
    tag.addString(1002, L"}");
    return tag;
}

int appendTagged(std::unique_ptr<ZcDbEntity> ent, const wchar_t* app, int source, const wchar_t* id,
                 const wchar_t* point, Order order, const wchar_t* block, ZcDbDatabase* db,
                 ZcDbObjectId* newId)
{
    if (!ent || !db)
        return RTERROR;
    const host::RbChain tag = buildTag(app, source, id, point, {}, order);
    if (tag.status() != Zcad::eOk)
        return Zcad::eOutOfMemory;
    if (tag) {
        if (qvutil::ensureRegApp(db, qvutil::appOrDefault(app)) != Zcad::eOk)
            return RTERROR;
        if (ent->setXData(tag.get()) != Zcad::eOk)
            return RTERROR;
    }
    ZcDbObjectId created;
    if (SiteUtil::appendEntity(created, ent.get(), block, db, true) != 0)
        return RTERROR;
    ent.release();
    if (newId)
        *newId = created;
    return 0;
}

bool readTag(const resbuf* chain, Tag& tag, const wchar_t* app)
{
    tag = Tag();
    app = qvutil::appOrDefault(app);
    const resbuf* rb = chain;
    while (rb && !isGroupOf(rb, app))
        rb = rb->rbnext;
    if (!rb)
        return false;
    bool haveSource = false, haveId = false, havePoint = false;
    for (rb = rb->rbnext; rb && rb->restype != 1001; rb = rb->rbnext) {
        if (rb->restype != 1000 || !rb->resval.rstring)
            continue;
        const wchar_t* text = rb->resval.rstring;
        int code = 0;
        const wchar_t* id = nullptr;
        // The first entry of each key is the tag's; a repeated one stays
        // among the others, as it was stored.
        if (!haveSource && readSource(text, code)) {
            tag.source = code;
            haveSource = true;
        } else if (!haveId && readId(text, id)) {
            tag.id = id;
            haveId = true;
        } else if (!havePoint && startsWith(text, kPointKey)) {
            tag.point = text + kPointKey.size();
            havePoint = true;
        } else {
            tag.more.emplace_back(text);
        }
    }
    return true;
}

bool readTag(const ZcDbObjectId& id, Tag& tag, const wchar_t* app)
{
    tag = Tag();
    COpenObject obj(id, ZcDb::kForRead);
    if (!obj.isOpen())
        return false;
    const host::RbChain data(obj.pObj->xData(qvutil::appOrDefault(app)));
    return readTag(data.get(), tag, app);
}

} // namespace qvtag

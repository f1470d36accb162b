// SourceTag.cpp - building and reading the suite's source tags.
#include "SourceTag.h"

#include <climits>
#include <cwchar>
#include <memory>
#include <type_traits>

#include "COpenObject.h"
#include "QVTypes.h"
#include "SiteUtil.h"
#include "UtilPrivate.h"

namespace {

// Each key includes its equals sign, so the value begins right after it: SOURCE=201 carries the
// code 201.
constexpr std::wstring_view kSourceKey = L"SOURCE=";
constexpr std::wstring_view kIdKey = L"ID=";
constexpr std::wstring_view kPointKey = L"POINT=";

// The code at the start of text as strtol reads a number (leading blanks,
// a sign, decimal digits; 0 without digits), from its ASCII characters only:
// a code is never written with others, and a stored text that has them must
// not read as a number the locale happens to know. A number beyond an int is
// no code of the suite and reads as srcNone: cut to 32 bits, 4294967497
// would read as 201 and name another part's entities.
template <class Char> int codeOf(std::basic_string_view<Char> text)
{
    // An index past the end reads as 0, which is no blank, sign or digit, so the loops below stop
    // at the end of the view without a bound check of their own. The unsigned step keeps a byte
    // such as 0xE9 at 233 where char is signed.
    auto ascii = [&text](std::size_t i) -> unsigned {
        return i < text.size()
                   ? static_cast<unsigned>(static_cast<std::make_unsigned_t<Char>>(text[i]))
                   : 0u;
    };
    std::size_t i = 0;
    while (ascii(i) == ' ' || (ascii(i) >= '\t' && ascii(i) <= '\r'))
        ++i;
    const bool negative = ascii(i) == '-';
    if (ascii(i) == '-' || ascii(i) == '+')
        ++i;
    // One above INT_MAX, so that the digits of INT_MIN pass: -2147483648 is read as it stands,
    // while 2147483648 without the sign gets through the loop and is refused by the last line.
    // Testing after each digit also keeps the sum far from overflowing.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long value = 0;
    for (; ascii(i) >= '0' && ascii(i) <= '9'; ++i) {
        value = value * 10 + (ascii(i) - '0');
        if (value > kLimit)
            return srcNone;
    }
    if (negative)
        value = -value;
    return value > INT_MAX ? srcNone : static_cast<int>(value);
}

// Case counts here. The comparison ends at the terminator of a text shorter than the key, and a
// null text matches nothing.
bool startsWith(const wchar_t* text, std::wstring_view key)
{
    return text && std::wcsncmp(text, key.data(), key.size()) == 0;
}

} // namespace

namespace qv::tag {

// Writing and reading both resolve the name here, so a tag written with a null or empty app is
// found again by a reader that passes none.
const wchar_t* appOrDefault(const wchar_t* app)
{
    return (app && *app) ? app : QV_APP_NAME;
}

Zcad::ErrorStatus ensureRegApp(ZcDbDatabase* db, const wchar_t* app)
{
    if (!db || !app || !*app)
        return Zcad::eInvalidInput;
    COpenObjectOf<ZcDbRegAppTable> table(db->regAppTableId());
    if (table.error != Zcad::eOk)
        return table.error;
    // A name already registered is a success, so this can be called before each write; the table
    // is upgraded for writing only when a record has to be added.
    if (table->has(app))
        return Zcad::eOk;
    Zcad::ErrorStatus es = table->upgradeOpen();
    if (es != Zcad::eOk)
        return es;
    auto record = std::make_unique<ZcDbRegAppTableRecord>();
    es = record->setName(app);
    if (es == Zcad::eOk)
        es = table->add(record.get());
    if (es != Zcad::eOk)
        return es;
    // Once added, the record belongs to the database and must leave the unique_ptr; on the
    // failures above it is still owned there and gets deleted.
    COpenObjectOf<ZcDbRegAppTableRecord> added(record.release());
    return Zcad::eOk;
}

std::wstring sourceEntry(int code)
{
    return std::wstring(kSourceKey) + std::to_wstring(code);
}

std::wstring annotationEntry(int code, std::wstring_view handle)
{
    return sourceEntry(code) + L"," + std::wstring(handle);
}

// On false, code keeps its former value. SOURCE= without digits still counts as an entry and gives
// 0.
bool readSource(const wchar_t* text, int& code)
{
    if (!startsWith(text, kSourceKey))
        return false;
    code = codeOf(std::wstring_view(text + kSourceKey.size()));
    return true;
}

bool readSource(std::string_view text, int& code)
{
    constexpr std::string_view key = "SOURCE=";
    if (text.substr(0, key.size()) != key)
        return false;
    code = codeOf(text.substr(key.size()));
    return true;
}

// The first SOURCE entry of app decides, as the callback returns false on it to end the visit.
// entry receives a copy of the whole text with its key, and stays untouched when nothing is found.
bool readSource(const ZcDbObject* obj, const wchar_t* app, int& code, std::string* entry)
{
    if (!obj)
        return false;
    bool found = false;
    visitTagStrings(obj, app, [&](std::string_view value) {
        if (!readSource(value, code))
            return true;
        if (entry)
            entry->assign(value);
        found = true;
        return false;
    });
    return found;
}

bool isSourceEntry(std::string_view text, int code)
{
    constexpr std::string_view key = "SOURCE=";
    const std::string digits = std::to_string(code);
    // With the lengths equal, key and digits must fill the text exactly: for 201 only the ten
    // characters SOURCE=201 match, while SOURCE=201,4F and SOURCE=0201 do not.
    return text.size() == key.size() + digits.size() && text.starts_with(key) &&
           text.ends_with(digits);
}

// Reads what annotationEntry writes, but takes the key in any case and ignores what follows a line
// break: source=201,4F gives 201 and the handle 4F. An entry without a comma is refused, and both
// outputs then stay as they were.
bool readAnnotationEntry(const wchar_t* text, int& code, std::wstring& handle)
{
    const std::wstring_view whole(text ? text : L"");
    if (!qv::text::sameTextNoCase(std::wstring(whole.substr(0, kSourceKey.size())).c_str(),
                                  std::wstring(kSourceKey).c_str()))
        return false;
    std::wstring_view rest = whole.substr(kSourceKey.size());
    rest = rest.substr(0, rest.find(L'\n'));
    const std::size_t comma = rest.find(L',');
    if (comma == std::wstring_view::npos)
        return false;
    code = codeOf(rest);
    handle.assign(rest.substr(comma + 1));
    return true;
}

bool readId(const wchar_t* text, const wchar_t*& id)
{
    if (!startsWith(text, kIdKey))
        return false;
    // This points into text rather than to a copy, so id must not be used after text is gone.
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
    // With nothing to store, the chain stays empty and appendTagged leaves the extended data
    // alone.
    if (!hasSource && !hasId && !hasPoint && more.empty())
        return tag;
    // Extended data has to open with the application name in group 1001; the braces in 1002
    // enclose the strings in 1000.
    tag.addString(1001, appOrDefault(app)).addString(1002, L"{");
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
    // The status is asked before the chain is tested for content, so that a failed allocation is
    // reported and not taken for an entity without a tag.
    if (tag.status() != Zcad::eOk)
        return Zcad::eOutOfMemory;
    if (tag) {
        // The host accepts extended data only for a registered application, so this must precede
        // setXData and use the same resolved name as buildTag.
        if (ensureRegApp(db, appOrDefault(app)) != Zcad::eOk)
            return RTERROR;
        if (ent->setXData(tag.get()) != Zcad::eOk)
            return RTERROR;
    }
    ZcDbObjectId created;
    if (SiteUtil::appendEntity(created, ent.get(), block, db, true) != 0)
        return RTERROR;
    // The database owns the entity only from here on. Each earlier return leaves it to the
    // unique_ptr, which deletes it.
    ent.release();
    if (newId)
        *newId = created;
    return 0;
}

bool visitTagStrings(const ZcDbObject* obj, const wchar_t* app,
                     host::FunctionRef<bool(std::string_view)> f)
{
    return obj && obj->visitXData(appOrDefault(app), [&](int group, std::string_view value) {
        // Groups other than 1000 answer true without reaching f, so that the braces do not end the
        // visit before the strings.
        return group != 1000 || f(value);
    });
}

} // namespace qv::tag

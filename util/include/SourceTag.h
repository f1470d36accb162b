// SourceTag.h - the one writer and reader of the suite's source tags.
//
// Every entity the suite draws carries, in the extended data of its
// application, one group
//   (1001 app) (1002 "{") (1000 "SOURCE=%d") (1000 "ID=%s") (1000 "POINT=%s")
//   (1000 further key=value strings) (1002 "}")
// (ID and POINT stand in either order) and later operations find, replace
// or erase what one part of the suite made by it. Every writer and reader
// of the group goes through here, so that a tag one library writes is read
// alike by the others; the reader takes the entries in any order, as the
// stored drawings hold both.
#ifndef UTIL_SOURCETAG_H
#define UTIL_SOURCETAG_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CadSrc.h"
#include "HostFunctionRef.h"
#include "HostRbChain.h"
#include "ZWQVUtil_export.h"
#include "ZcDb.h"

namespace qv::tag {

// The application to tag with: app, or QUARVELO for null or empty.
ZWQVUTIL_EXPORT const wchar_t* appOrDefault(const wchar_t* app);

// Registers app in db when it is missing: the host takes no extended data
// of an application it does not know. eOk when it is registered afterwards,
// eInvalidInput for no database or no name, else the host's status.
[[nodiscard]] ZWQVUTIL_EXPORT Zcad::ErrorStatus ensureRegApp(ZcDbDatabase* db, const wchar_t* app);

// Codes 0 and 1 mark untagged and plain entities: they write no SOURCE entry.
[[nodiscard]] constexpr bool writesSource(int code)
{
    return code != srcNone && code != srcPlain;
}

// "SOURCE=" and the code in decimal.
ZWQVUTIL_EXPORT std::wstring sourceEntry(int code);

// "SOURCE=<code>,<handle>": how a survey point's annotation record names one
// entity it made.
ZWQVUTIL_EXPORT std::wstring annotationEntry(int code, std::wstring_view handle);

// A SOURCE entry (a text beginning "SOURCE=") and its code: the number after
// the "=" as the C library reads a long (leading blanks, a sign, decimal
// digits; 0 without digits), from the ASCII characters before the first
// other one. A number beyond an int names no source: its code is srcNone,
// never the number cut to 32 bits. The narrow form reads the UTF-8 text the
// database stores.
ZWQVUTIL_EXPORT bool readSource(const wchar_t* text, int& code);
ZWQVUTIL_EXPORT bool readSource(std::string_view text, int& code);

// The first SOURCE entry of the group of app (null or empty: QUARVELO) in
// an object's extended data, read where the database keeps it (no chain is
// built: erasing one source from a drawing of a million entities reads a
// million tags): its code, and its stored text into entry when given. False,
// the outputs untouched, when the object has no such entry.
ZWQVUTIL_EXPORT bool readSource(const ZcDbObject* obj, const wchar_t* app, int& code,
                                std::string* entry = nullptr);

// Whether a stored UTF-8 text is the entry sourceEntry(code) writes,
// character for character: the one spelling of the code that a selection
// filter on the entry finds.
ZWQVUTIL_EXPORT bool isSourceEntry(std::string_view text, int code);

// An entry of a survey point's annotation record, "SOURCE=<code>,<handle>"
// with the key in any letter case, as stored records hold it: the code as
// readSource reads it and the handle, the text after the first "," up to
// the end or a line feed. False for another entry or one without a ",".
ZWQVUTIL_EXPORT bool readAnnotationEntry(const wchar_t* text, int& code, std::wstring& handle);

// An ID entry (a text beginning "ID=") and its id, the rest of the text.
ZWQVUTIL_EXPORT bool readId(const wchar_t* text, const wchar_t*& id);

// Where POINT stands beside ID. The drafting library writes ID first, the
// site library's creators POINT first; drawings of both are stored and the
// reader takes either.
enum class Order { idThenPoint, pointThenId };

// The group of app (null or empty: QUARVELO) for a tag: SOURCE when the
// code writes one, ID and POINT when given and not empty in the order
// asked, then more. No group (an empty holder) when there is no entry at
// all. The holder's status is eOutOfMemory when memory ran out: then it
// holds nothing either.
ZWQVUTIL_EXPORT host::RbChain buildTag(const wchar_t* app, int source, const wchar_t* id,
                                       const wchar_t* point,
                                       const std::vector<std::wstring>& more = {},
                                       Order order = Order::idThenPoint);

// The creators' common ending: tags a free entity with the group buildTag
// makes, registering app in db when there is a group, and appends it to the
// block (null: model space) of db. The entity is the drawing's afterwards,
// or deleted: an entity never comes out untagged while the call reports
// success. 0 (and newId, when given), Zcad::eOutOfMemory when the tag cannot be allocated,
// -5001 when the host refuses the tag or the entity.
[[nodiscard]] ZWQVUTIL_EXPORT int appendTagged(std::unique_ptr<ZcDbEntity> ent, const wchar_t* app,
                                               int source, const wchar_t* id, const wchar_t* point,
                                               Order order, const wchar_t* block, ZcDbDatabase* db,
                                               ZcDbObjectId* newId = nullptr);

// The one walk over a tag, which every reader of tag entries goes through:
// calls f with each 1000 string of the group of app (null or empty:
// QUARVELO; "*": every application's) in the object's extended data, as the
// database keeps it (UTF-8), in stored order, until f returns false. Read
// where the data are kept, without building a chain, for the callers that
// look at many entities. False when the object (which may be null) has no
// group of app.
ZWQVUTIL_EXPORT bool visitTagStrings(const ZcDbObject* obj, const wchar_t* app,
                                     host::FunctionRef<bool(std::string_view)> f);

} // namespace qv::tag

#endif // UTIL_SOURCETAG_H

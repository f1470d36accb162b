// DrawingReaders.h - readers of what a test left in a drawing: the live
// entities of model space, their extended data, and the records kept in the
// drawing's named-objects dictionary.
//
// They only read, open each object for the moment it takes, and return
// empty results for a drawing or object that is not there, so a test's
// expectation says what is missing.
#ifndef TESTSUPPORT_DRAWINGREADERS_H
#define TESTSUPPORT_DRAWINGREADERS_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZcDb.h"

namespace testsupport {

// One group of a result-buffer chain as (code, text); numbers as text.
using Group = std::pair<int, std::wstring>;
using Chain = std::vector<Group>;

Chain chainOf(const resbuf* rb);

// The extended data of an object, of one application or (null) of all.
Chain xdataOf(const ZcDbObjectId& id, const wchar_t* app = nullptr);

// The live entities of model space in creation order.
std::vector<ZcDbObjectId> modelSpaceIds(ZcDbDatabase* db);
// Those of one DXF type (letter case aside), and of one layer when given.
std::vector<ZcDbObjectId> entitiesOfType(ZcDbDatabase* db, const wchar_t* type,
                                         const wchar_t* layer = nullptr);
std::vector<std::wstring> handleTexts(const std::vector<ZcDbObjectId>& ids);

// Whether the named-objects dictionary holds the dictionary dict and, when
// key is given, dict holds an entry key.
bool hasRecord(ZcDbDatabase* db, const wchar_t* dict, const wchar_t* key = nullptr);
// The groups of the extended record dict/key of the named-objects
// dictionary; nothing when there is no such record.
std::optional<Chain> storedRecord(ZcDbDatabase* db, const wchar_t* dict, const wchar_t* key);

} // namespace testsupport

#endif // TESTSUPPORT_DRAWINGREADERS_H

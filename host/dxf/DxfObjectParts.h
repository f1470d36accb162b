// DxfObjectParts.h - an object of a drawing's text read from its groups:
// its head (handle, reactors, extension dictionary, owner), then its body
// (extended data, fields through the field table, groups kept as read).
#ifndef HOST_DXF_DXFOBJECTPARTS_H
#define HOST_DXF_DXFOBJECTPARTS_H

#include "DxfIo.h"
#include "DxfText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::dxfread {

struct Head {
    std::uint64_t handle = 0;
    bool hasOwner = false;
    std::uint64_t owner = 0;
    std::uint64_t extDict = 0;
    std::vector<std::uint64_t> reactors;
    std::size_t end = 0;      // first group after the head
    bool emptyHandle = false; // a handle group without a value
};

// The common head: handle, reactors, extension dictionary, owner.
Head readHead(const std::vector<RawGroup>& groups, DatabaseImpl& db, std::vector<bool>& used,
              bool tableHead);

// The extended data of an object's groups from the group at from on, its
// strings decoded by text, in blob, which the next object's reuses.
std::string_view readXdataInto(const std::vector<RawGroup>& groups, std::size_t from,
                               DatabaseImpl& db, std::vector<bool>& used, std::string& blob,
                               const FileText& text);

// Where the extended data of the groups of an object the host keeps as
// read begins (their end for none): the run of extended-data groups at
// their end, from its first 1001; a 1001 before it, with groups of other
// codes after it, is the object's own.
std::size_t keptXdataStart(const std::vector<RawGroup>& groups, std::size_t from);

// What an object's groups after its head hold beside its fields.
struct Body {
    std::string_view xdata; // in the blob given to readBody
    std::vector<ZcDbProxyEntity::Group> kept;
};

// The rest of an object whose head h was read: its extended data (from
// the first 1001 to the end) into blob and cut from groups, then its fields
// through the field table (after the common part, for an entity), the names
// they give found by resolve; the object is left closed. An entity of a
// drawing of R12 or older is read with zeroCoordinates. The file's values
// are decoded by text.
Body readBody(ZcDbObject& obj, const Head& h, std::vector<RawGroup>& groups, DatabaseImpl& db,
              std::vector<bool>& used, std::string& blob, Io::Resolver resolve,
              bool zeroCoordinates, bool paper, const FileText& text);

} // namespace host::dxfread

#endif // HOST_DXF_DXFOBJECTPARTS_H

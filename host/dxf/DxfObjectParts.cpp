// DxfObjectParts.cpp - the head and the body of an object read from its
// groups, on the calling thread or on one reading entities aside.
#include "DxfObjectParts.h"

#include <climits>
#include <cstdint>

namespace host::dxfread {

// The common head: handle, reactors, extension dictionary, owner.
Head readHead(const std::vector<RawGroup>& groups, DatabaseImpl& db, std::vector<bool>& used,
              bool tableHead)
{
    Head h;
    Io io(&groups, &db, used);
    // A table's name comes before its handle.
    std::size_t i = tableHead && !groups.empty() && groups[0].code == 2 ? 1 : 0;
    for (; i < groups.size(); ++i) {
        const RawGroup& g = groups[i];
        if (g.code == 5 || g.code == 105) {
            if (h.handle || h.emptyHandle)
                break;
            if (g.value.find_first_not_of(' ') == std::string_view::npos) {
                h.emptyHandle = true;
                continue;
            }
            h.handle = io.handleAt(i);
            if (!h.handle)
                io.fail(i, "invalid handle '0'");
        } else if (g.code == 102 &&
                   (g.value == "{ACAD_REACTORS" || g.value == "{ACAD_XDICTIONARY")) {
            bool reactors = g.value == "{ACAD_REACTORS";
            for (++i; i < groups.size() && groups[i].code != 102; ++i) {
                if (reactors && groups[i].code == 330)
                    h.reactors.push_back(io.handleAt(i));
                else if (!reactors && groups[i].code == 360)
                    h.extDict = io.handleAt(i);
                else
                    io.fail(i, "unexpected group " + std::to_string(groups[i].code) + " in " +
                                   std::string(g.value));
            }
            if (i >= groups.size())
                io.fail(i - 1, "group " + std::string(g.value) + " not closed");
        } else if (g.code == 330 && !h.hasOwner) {
            h.hasOwner = true;
            h.owner = io.handleAt(i);
        } else {
            break;
        }
    }
    h.end = i;
    return h;
}

// The extended data of an object's groups from the group at from on, its
// strings decoded by text, in blob, which the next object's reuses.
std::string_view readXdataInto(const std::vector<RawGroup>& groups, std::size_t from,
                               DatabaseImpl& db, std::vector<bool>& used, std::string& blob,
                               const FileText& text)
{
    blob.clear();
    if (from >= groups.size())
        return blob;
    std::size_t size = 0;
    for (std::size_t i = from; i < groups.size(); ++i)
        size += groups[i].value.size() + 4;
    blob.reserve(size);
    Io io(&groups, &db, used);
    std::string room;
    for (std::size_t i = from; i < groups.size(); ++i) {
        int code = groups[i].code;
        RbKind k = code >= 1000 ? rbKindOf(code) : RbKind::None;
        switch (k) {
        case RbKind::String:
            // A handle in the host's spelling, as every handle it writes.
            if (std::uint64_t h = 0; code == 1005 && parseHandle(groups[i].value, h))
                xdataPutString(blob, code, handleTextUtf8(h));
            else
                xdataPutString(blob, code, text.utf8(groups[i].value, room));
            break;
        case RbKind::Real:
            xdataPutReal(blob, code, io.realAt(i));
            break;
        case RbKind::Int16:
        case RbKind::Int32: {
            long long v = io.intAt(i);
            if ((k == RbKind::Int16 && (v < -32768 || v > 32767)) ||
                (k == RbKind::Int32 && (v < INT32_MIN || v > INT32_MAX)))
                io.fail(i, "value out of range for group code " + std::to_string(code));
            xdataPutInt(blob, code, v);
            break;
        }
        case RbKind::Point: {
            double p[3] = {io.realAt(i), 0, 0};
            for (int d = 1; d < 3; ++d) {
                if (i + 1 < groups.size() && groups[i + 1].code == code + 10 * d)
                    p[d] = io.realAt(++i);
                else if (d == 1)
                    io.fail(i, "point group " + std::to_string(code) + " without its y");
            }
            xdataPutPoint(blob, code, p);
            break;
        }
        case RbKind::Binary: {
            std::string bytes;
            if (!hexToBinary(groups[i].value, bytes))
                io.fail(i, "invalid binary data for group code 1004");
            // A chunk longer than the format's is kept as read (other
            // programs write them, and the writer cuts it); one longer than
            // an item holds, in the chunks it is written in.
            if (bytes.size() <= 0xFFFF)
                xdataPutBinary(blob, code, bytes);
            else
                forEachBinaryChunk(bytes.size(), [&](std::size_t at, std::size_t n) {
                    xdataPutBinary(blob, code, std::string_view(bytes).substr(at, n));
                });
            break;
        }
        default:
            io.fail(i, "invalid group code " + std::to_string(code) + " in extended data");
        }
    }
    return blob;
}

// Where the extended data of an object's groups begins (their end for
// none): at the first 1001 after its head. A record's data may hold any
// code, a 1001 among them: its extended data is the run of extended-data
// groups at its end, from the first 1001 of that run, and a 1001 before
// (with the groups of any code after it) is data.
std::size_t xdataStart(const ZcDbObject& obj, const std::vector<RawGroup>& groups, std::size_t from)
{
    if (!ZcDbXrecord::cast(&obj)) {
        while (from < groups.size() && groups[from].code != 1001)
            ++from;
        return from;
    }
    return keptXdataStart(groups, from);
}

std::size_t keptXdataStart(const std::vector<RawGroup>& groups, std::size_t from)
{
    std::size_t start = groups.size();
    for (std::size_t i = groups.size(); i > from; --i) {
        const int code = groups[i - 1].code;
        if (code < 1000 || code > 1071)
            break;
        if (code == 1001)
            start = i - 1;
    }
    return start;
}

// The rest of an object whose head h was read: its extended data (see
// xdataStart) into blob and cut from groups, then its fields
// through the field table (after the common part, for an entity), the names
// they give found by resolve; the object is left closed. An entity of a
// drawing of R12 or older is read with zeroCoordinates. The file's values
// are decoded by text.
Body readBody(ZcDbObject& obj, const Head& h, std::vector<RawGroup>& groups, DatabaseImpl& db,
              std::vector<bool>& used, std::string& blob, Io::Resolver resolve,
              bool zeroCoordinates, bool paper, const FileText& text)
{
    const std::size_t xstart = xdataStart(obj, groups, h.end);
    Body body;
    body.xdata = readXdataInto(groups, xstart, db, used, blob, text);
    groups.resize(xstart);
    Io io(&groups, &db, used);
    io.setText(&text);
    io.setResolver(std::move(resolve));
    for (std::size_t i = 0; i < h.end; ++i)
        io.take(i);
    if (auto* e = ZcDbEntity::cast(&obj)) {
        io.setZeroCoordinates(zeroCoordinates);
        entityCommon(e, io, paper);
    }
    fieldsOf(&obj, io);
    UndoAccess::setOpenMode(obj, ZcDb::kNotOpen);
    body.kept = keptGroups(io);
    return body;
}

} // namespace host::dxfread

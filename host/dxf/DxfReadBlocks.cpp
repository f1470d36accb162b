// DxfReadBlocks.cpp - the BLOCKS section of a DXF file read: each block's
// definition, its markers' handles and the groups it keeps as read, and its
// entities; a block the file gives no name is named.
#include "DxfBuilder.h"

namespace host::dxfread {

void Builder::blocks()
{
    ensureTables();
    for (;;) {
        expectZero();
        if (isZero("ENDSEC"))
            break;
        if (!isZero("BLOCK"))
            throw ReadError(mCur.line, "expected a BLOCK, found " + describe());
        int line = mCur.line;
        collect();
        Head h = head(false);
        std::wstring name, path, description;
        long long flags = 0;
        ZcGePoint3d origin;
        Io io(&mGroups, &mDb, mUsed);
        io.setText(&mFileText);
        std::vector<std::pair<int, std::string>> kept;
        for (std::size_t i = h.end; i < mGroups.size(); ++i) {
            const int code = mGroups[i].code;
            if (code == 2 && name.empty())
                name = io.strAt(i);
            else if (code == 70)
                flags = io.intAt(i);
            else if (code == 1)
                path = io.strAt(i);
            else if (code == 4)
                description = io.strAt(i);
            else if (code == 10) {
                origin.x = io.realAt(i);
                if (i + 1 < mGroups.size() && mGroups[i + 1].code == 20)
                    origin.y = io.realAt(++i);
                if (i + 1 < mGroups.size() && mGroups[i + 1].code == 30)
                    origin.z = io.realAt(++i);
            } else if (code != 2 && code != 3 && code != 67 && code != 100)
                kept.emplace_back(code, mFileText.utf8(mGroups[i].value, mRoom));
        }
        std::uint64_t begin = reserve(h, line);
        if (name.empty())
            name = blockName(h, begin, line);
        ZcDbObjectId bid = blockNamed(name);
        mOnlyReferenced.erase(upper(name));
        auto* b = mDb.object<ZcDbBlockTableRecord>(bid);
        b->blockBeginHandle = begin;
        b->setOrigin(origin);
        // An external reference stays one, with where its drawing is.
        b->setBlockFlags(std::int16_t(flags));
        b->setPathName(path.c_str());
        b->setComments(description.c_str());
        b->blockBeginGroups = std::move(kept);
        bool paper = bid == mDb.paperSpace || sameName(name, ZCDB_PAPER_SPACE);
        while (!isZero("ENDBLK")) {
            expectZero();
            if (isZero("ENDSEC") || isZero("BLOCK") || isZero("EOF") || isZero("SECTION"))
                throw ReadError(mCur.line,
                                "block " + shown(toUtf8(name)) + " not closed by ENDBLK");
            entity(bid, paper);
        }
        drainAside();
        int eline = mCur.line;
        collect();
        const Head end = head(false);
        b->blockEndHandle = reserve(end, eline);
        b->blockEndGroups.clear();
        for (std::size_t i = end.end; i < mGroups.size(); ++i)
            if (mGroups[i].code != 67 && mGroups[i].code != 100)
                b->blockEndGroups.emplace_back(mGroups[i].code,
                                               mFileText.utf8(mGroups[i].value, mRoom));
    }
    advance();
}

// The name of a block whose file gives none: its record's, when it
// names as owner a block record that has a name, a new one otherwise.
std::wstring Builder::blockName(const Head& h, std::uint64_t begin, int line)
{
    std::wstring name;
    if (h.hasOwner && h.owner)
        if (const ObjectSlot* s = mDb.find(h.owner))
            if (auto* r = s->obj ? ZcDbBlockTableRecord::cast(s->obj) : nullptr)
                name = r->name();
    if (name.empty())
        name = uniqueName(mDb.blockTable, begin);
    mRepairs.push_back({line, "block without a name; named '" + toUtf8(name) + "'"});
    return name;
}

} // namespace host::dxfread

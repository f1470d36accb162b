// DxfReadTables.cpp - the HEADER and TABLES sections of a DXF file read:
// the header's variables kept by name until the tables are known, the
// symbol tables and their records, with the records a file leaves outside
// their table, without their table's head or without a name.
#include "DxfBuilder.h"

#include <algorithm>

namespace host::dxfread {

void Builder::header()
{
    variables();
    if (!mHave)
        throw ReadError(mIn.lastLine(), "unexpected end of file (section not closed)");
    if (!isZero("ENDSEC"))
        throw ReadError(mCur.line, "expected a header variable, found " + describe());
    advance();
    // Old writers (dxflib 2.0) end the header after its first variables
    // and write the rest after that ENDSEC, ending them with another.
    if (mHave && mCur.code == 9) {
        mRepairs.push_back({mCur.line, "header variables after the end of the header "
                                       "section; read as part of it"});
        variables();
        if (isZero("ENDSEC"))
            advance();
    }
}

// Variables up to the next 0 group.
void Builder::variables()
{
    while (mHave && mCur.code != 0) {
        if (mCur.code != 9)
            throw ReadError(mCur.line, "expected a header variable, found " + describe());
        mVars.emplace_back(std::string(mCur.value), std::vector<RawGroup>());
        advance();
        while (mHave && mCur.code != 9 && mCur.code != 0) {
            // Its value kept: the text it is read from goes.
            mVarValues.emplace_back(mCur.value);
            mVars.back().second.push_back({mCur.code, mCur.line, mVarValues.back()});
            advance();
        }
    }
}

void Builder::tables()
{
    for (;;) {
        expectZero();
        if (isZero("ENDSEC"))
            break;
        if (!isZero("TABLE")) {
            // A record after the end of its table goes into it.
            const ObjectType* owner = tableTypeNamed(mCur.value);
            if (!owner)
                throw ReadError(mCur.line, "expected a TABLE, found " + describe());
            ZcDbObjectId table = mDb.*owner->tableId;
            if (table.isNull()) {
                headlessTable();
                continue;
            }
            std::string type(mCur.value);
            mRepairs.push_back({mCur.line, shown(type) + " outside its table; put into it"});
            record(table, type);
            continue;
        }
        int line = mCur.line;
        collect();
        std::string name;
        for (const RawGroup& g : mGroups)
            if (g.code == 2) {
                name = std::string(g.value);
                break;
            }
        ZcDbSymbolTable* t = newTableFor(name);
        if (!t)
            throw ReadError(line, "unknown table " + shown(name));
        ZcDbObjectId& slot = tableSlot(name);
        if (!slot.isNull()) {
            delete t;
            throw ReadError(line, "table " + shown(name) + " appears twice");
        }
        slot = place(t, ZcDbObjectId(), false);
        while (!isZero("ENDTAB")) {
            expectZero();
            if (isZero("ENDSEC"))
                throw ReadError(mCur.line, "table " + shown(name) + " not closed by ENDTAB");
            record(slot, name);
        }
        advance();
    }
    advance();
}

// Records whose table has no head (its TABLE group, name and handle
// lost): read into the table the head would have made, which takes the
// handle they name as owner when no object has it, up to its ENDTAB or
// the next table.
void Builder::headlessTable()
{
    const int line = mCur.line;
    const std::string type = collect();
    const Head first = head(false);
    std::vector<RawGroup> record;
    record.swap(mGroups);
    if (first.hasOwner && first.owner && !mReserved.count(first.owner)) {
        const ObjectSlot* s = mDb.find(first.owner);
        if (!s || !s->obj) {
            mMadeNames.push_back(toUtf8(handleText(first.owner)));
            mGroups.push_back({5, line, mMadeNames.back()});
        }
    }
    mRepairs.push_back(
        {line, shown(type) + " without the head of its table; read into a new table"});
    ZcDbObjectId& slot = tableSlot(type);
    slot = place(newTableFor(type), ZcDbObjectId(), false);
    mGroups.swap(record);
    mType = type;
    mTypeLine = line;
    placeRecord(slot, type, line);
    while (mHave && mCur.code == 0 && mCur.value == type)
        this->record(slot, type);
    if (isZero("ENDTAB"))
        advance();
}

// One record of the table of DXF name tableName, whose 0 group is current.
void Builder::record(const ZcDbObjectId& table, const std::string& tableName)
{
    int rline = mCur.line;
    std::string type = collect();
    if (type != tableName)
        throw ReadError(rline, "record " + shown(type) + " in table " + shown(tableName));
    placeRecord(table, type, rline);
}

// The record of type whose groups were collected, into table.
void Builder::placeRecord(const ZcDbObjectId& table, const std::string& type, int rline)
{
    // A record without a name that no group of the file points at
    // holds nothing anyone uses: dropped. One that is pointed at (a
    // block record its block names as owner) is named after its handle.
    // The text style of a shape file has no name by the format's own
    // convention: it is kept so.
    std::wstring newName;
    if (!hasName() && !shapeFileStyle(type)) {
        Head h = head(false);
        if (!h.handle || !referenced(h.handle)) {
            mRepairs.push_back({rline, type + recordHandle(h.handle) +
                                           ": table record without a name, to which nothing "
                                           "refers; dropped"});
            return;
        }
        newName = uniqueName(table, h.handle);
        mRepairs.push_back({rline, type + recordHandle(h.handle) +
                                       ": table record without a name; named '" + toUtf8(newName) +
                                       "'"});
        giveName(newName);
    }
    ZcDbSymbolTableRecord* r = newRecordFor(type);
    ZcDbObjectId id = place(r, table, false);
    DxfReader::records(*mDb.object<ZcDbSymbolTable>(table)).push_back(id);
    if (type == "DIMSTYLE")
        mDimStyles.push_back({id, rline});
    if (auto* b = ZcDbBlockTableRecord::cast(r))
        mBlocksByName[upper(b->name())] = id;
}

// Whether the collected record is the text style of a shape file (bit 1
// of its flags).
bool Builder::shapeFileStyle(const std::string& type) const
{
    if (type != "STYLE")
        return false;
    for (const RawGroup& g : mGroups)
        if (g.code == 70)
            return (trimmedInt(g) & 1) != 0;
    return false;
}

// Whether the collected object has a non-empty name group.
bool Builder::hasName() const
{
    for (const RawGroup& g : mGroups)
        if (g.code == 2 && !g.value.empty())
            return true;
    return false;
}

std::string Builder::recordHandle(std::uint64_t h)
{
    return h ? " #" + toUtf8(handleText(h)) : std::string();
}

// A name for a nameless record or block that no record of the table has.
std::wstring Builder::uniqueName(const ZcDbObjectId& table, std::uint64_t handle)
{
    std::wstring base = L"NONAME_" + handleText(handle);
    std::wstring n = base;
    for (int k = 2; !mDb.findRecord(table, n).isNull() ||
                    (table == mDb.blockTable && mBlocksByName.count(upper(n)));
         ++k)
        n = base + L"_" + std::to_wstring(k);
    return n;
}

// Puts the name into the collected groups as the file's own (an empty
// name group takes it; without one it goes before the extended data).
void Builder::giveName(const std::wstring& name)
{
    mMadeNames.push_back(toUtf8(name));
    std::string_view v = mMadeNames.back();
    for (RawGroup& g : mGroups)
        if (g.code == 2) {
            g.value = v;
            return;
        }
    auto at = std::find_if(mGroups.begin(), mGroups.end(),
                           [](const RawGroup& g) { return g.code == 1001; });
    mGroups.insert(at, RawGroup{2, mTypeLine, v});
}

// Whether a group of the file that holds a handle of another object
// holds h. The handles are gathered once, at the first question.
bool Builder::referenced(std::uint64_t h)
{
    if (!mPointedAtRead) {
        mPointedAtRead = true;
        GroupCursor in = cursorOver(mSource);
        RawGroup g{};
        std::uint64_t x = 0;
        while (in.next(g)) {
            int c = g.code;
            if (((c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 480 || c == 481 ||
                 c == 1005) &&
                parseHandle(g.value, x))
                mPointedAt.insert(x);
        }
    }
    return mPointedAt.count(h) != 0;
}

// Entities need the standard records (layer "0", linetypes): made once,
// before the first entity, for files that lack them.
void Builder::ensureTables()
{
    if (mTablesReady)
        return;
    mTablesReady = true;
    mDb.buildTables();
    auto* bt = mDb.object<ZcDbSymbolTable>(mDb.blockTable);
    for (const ZcDbObjectId& id : bt->recordIds())
        mBlocksByName[upper(mDb.object<ZcDbBlockTableRecord>(id)->name())] = id;
}

} // namespace host::dxfread

// DxfReader.cpp - DXF text into a database: the builder of the drawing
// and the reading as a whole.
//
// The text is read twice. The first pass (DxfFirstPass.cpp) checks the
// group structure and finds the largest handle. The second builds a
// complete database aside, through the same field tables the writer uses
// (DxfFields.cpp), each object's head and body read from its groups
// (DxfObjectParts.cpp); over a large text file its groups are split on
// another thread, ahead of the objects made of them (DxfGroupsAhead.h), and
// the fields of its plain entities are read on others (DxfEntitiesAside.h).
// Only when the whole file has been read is that database swapped into the
// caller's: a bad file leaves it as it was, and nobody ever sees half a
// drawing.
//
// Both passes read the groups through a cursor (DxfGroupCursor.h), of a
// text or a binary file alike. A file is read through windows of ordinary
// reads (FileWindows.h), each pass through its own; a file that changed
// while it was read is refused.
#include "DxfEntitiesAside.h"
#include "DxfFirstPass.h"
#include "DxfGroupsAhead.h"
#include "DxfObjectParts.h"
#include "host_drawing/DxfReadThreads.h"
#include "host_drawing/ObjectTypes.h"
#include "host_drawing/ShortestReal.h"

#include "HostDbObserver.h"
#include "HostPath.h"
#include "HostText.h"

#include <algorithm>
#include <array>
#include <deque>
#include <exception>
#include <memory>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace host {

namespace dxfread {
namespace {
// The least ratio of an ellipse's minor axis to its major one a file may
// hold.
constexpr double kLeastEllipseRatio = 1e-6;

class Builder {
public:
    Builder(const Source& source, DatabaseImpl& d, std::size_t largestObject,
            const FileText& fileText)
        : mSource(source), mFileText(fileText), mIn(source), mDb(d)
    {
        mGroups.reserve(largestObject);
        // Entities are read aside over a file whose groups are split ahead,
        // with a thread for the calling one and one for the splitting.
        const unsigned cores = std::thread::hardware_concurrency();
        if (mIn.ahead() && cores > 2) {
            try {
                mAside = std::make_unique<EntitiesAside>(mDb, std::min(cores - 2, 6u));
            } catch (const std::system_error&) {
            }
        }
    }

    void run()
    {
        try {
            sections();
        } catch (...) {
            // The entities read aside come before the place of a fault of
            // the calling thread's: one of theirs is told first.
            if (!mAside || mAsideFault)
                throw;
            std::exception_ptr fault = std::current_exception();
            drainAside();
            std::rethrow_exception(fault);
        }
    }

private:
    void sections()
    {
        advance();
        for (;;) {
            drainAside();
            if (!mHave && mSections) {
                // Some writers stop after the last section: it is whole.
                mRepairs.push_back(
                    {mIn.lastLine() + 1, "end of file without its EOF; read as ended there"});
                break;
            }
            if (!mHave)
                throw ReadError(mIn.lastLine(), "unexpected end of file (no EOF)");
            if (isZero("EOF")) {
                if (int at = mIn.trailingLine())
                    mRepairs.push_back({at, "text after the end of file; ignored"});
                break;
            }
            if (mHave && mCur.code == 9) {
                mRepairs.push_back(
                    {mCur.line, "header variables outside a section; read as part of the header"});
                variables();
                if (isZero("ENDSEC"))
                    advance();
                continue;
            }
            if (!isZero("SECTION"))
                throw ReadError(mCur.line, "expected a SECTION, found " + describe());
            advance();
            if (!mHave || mCur.code != 2)
                throw ReadError(mHave ? mCur.line : mIn.lastLine(), "section without a name");
            std::string name(mCur.value);
            int line = mCur.line;
            advance();
            if (name == "HEADER")
                header();
            else if (name == "CLASSES")
                raw(mDb.classesSection);
            else if (name == "TABLES")
                tables();
            else if (name == "BLOCKS")
                blocks();
            else if (name == "ENTITIES")
                entities();
            else if (name == "OBJECTS")
                objects();
            else if (name == "THUMBNAILIMAGE" || name == "ACDSDATA") {
                mDb.unknownSections.emplace_back(name, std::vector<ZcDbProxyEntity::Group>());
                raw(mDb.unknownSections.back().second);
            } else
                throw ReadError(line, "unknown section " + shown(name));
            ++mSections;
        }
        finish();
    }

    // ---- Cursor.
    // Structure words met where an entity or object should be: the section
    // before was not closed.
    void refuseStructure()
    {
        if (!mHave || mCur.code != 0 || mCur.value.empty() ||
            std::string_view("SETB").find(mCur.value.front()) == std::string_view::npos)
            return;
        for (const char* w : {"SECTION", "ENDSEC", "EOF", "TABLE", "ENDTAB", "BLOCK", "ENDBLK"})
            if (isZero(w))
                throw ReadError(mCur.line,
                                "unexpected " + shown(w) + " (section or block not closed)");
    }
    void advance() { mHave = mIn.next(mCur); }
    bool isZero(const char* v) const { return mHave && mCur.code == 0 && mCur.value == v; }
    std::string describe() const
    {
        return "group " + std::to_string(mCur.code) + " " + shown(mCur.value);
    }
    void expectZero()
    {
        if (!mHave)
            throw ReadError(mIn.lastLine(), "unexpected end of file (section not closed)");
        if (mCur.code != 0)
            throw ReadError(mCur.line, "expected a group 0, found " + describe());
    }
    // Collects the groups of the object whose 0 group is current; returns its type.
    std::string collect()
    {
        std::string type(mCur.value);
        bool plain = !type.empty() && type.size() <= 64;
        for (char c : type)
            plain = plain &&
                    ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '-' || c == '$' || c == '*' || c == '.');
        if (!plain)
            throw ReadError(mCur.line, "invalid object type " + shown(type));
        mGroups.clear();
        collectOnto(mGroups, type);
        return type;
    }

    // The groups of the object of type whose 0 group is current, onto out;
    // the next 0 group becomes current.
    void collectOnto(std::vector<RawGroup>& out, std::string_view type)
    {
        // Of what was read before this object only the entities still
        // aside are held.
        const RawGroup* aside = mAside ? mAside->oldest() : nullptr;
        mIn.release(aside ? aside->value : mCur.value);
        mTypeLine = mCur.line;
        mType = type;
        advance();
        if (mHave && mCur.code != 0) {
            out.push_back(mCur);
            mHave = mIn.nextUpToZero(out, mCur);
        }
    }

    void raw(std::vector<ZcDbProxyEntity::Group>& out)
    {
        while (!isZero("ENDSEC")) {
            if (!mHave)
                throw ReadError(mIn.lastLine(), "unexpected end of file (section not closed)");
            out.push_back({mCur.code, std::string(mFileText.utf8(mCur.value, mRoom))});
            mIn.release(mCur.value); // a large picture is kept, not held
            advance();
        }
        advance();
    }

    // ---- HEADER: kept by name, applied once the tables are known.
    void header()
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
    void variables()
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

    // ---- TABLES.
    void tables()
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
    void headlessTable()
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
    void record(const ZcDbObjectId& table, const std::string& tableName)
    {
        int rline = mCur.line;
        std::string type = collect();
        if (type != tableName)
            throw ReadError(rline, "record " + shown(type) + " in table " + shown(tableName));
        placeRecord(table, type, rline);
    }

    // The record of type whose groups were collected, into table.
    void placeRecord(const ZcDbObjectId& table, const std::string& type, int rline)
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
                                           ": table record without a name; named '" +
                                           toUtf8(newName) + "'"});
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
    bool shapeFileStyle(const std::string& type) const
    {
        if (type != "STYLE")
            return false;
        for (const RawGroup& g : mGroups)
            if (g.code == 70)
                return (trimmedInt(g) & 1) != 0;
        return false;
    }

    // Whether the collected object has a non-empty name group.
    bool hasName() const
    {
        for (const RawGroup& g : mGroups)
            if (g.code == 2 && !g.value.empty())
                return true;
        return false;
    }
    static std::string recordHandle(std::uint64_t h)
    {
        return h ? " #" + toUtf8(handleText(h)) : std::string();
    }

    // A name for a nameless record or block that no record of the table has.
    std::wstring uniqueName(const ZcDbObjectId& table, std::uint64_t handle)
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
    void giveName(const std::wstring& name)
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
    bool referenced(std::uint64_t h)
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

    // Where the database keeps the table of a known name.
    ZcDbObjectId& tableSlot(const std::string& n) { return mDb.*tableTypeNamed(n)->tableId; }

    // Entities need the standard records (layer "0", linetypes): made once,
    // before the first entity, for files that lack them.
    void ensureTables()
    {
        if (mTablesReady)
            return;
        mTablesReady = true;
        mDb.buildTables();
        auto* bt = mDb.object<ZcDbSymbolTable>(mDb.blockTable);
        for (const ZcDbObjectId& id : bt->recordIds())
            mBlocksByName[upper(mDb.object<ZcDbBlockTableRecord>(id)->name())] = id;
    }

    // ---- BLOCKS.
    void blocks()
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
    std::wstring blockName(const Head& h, std::uint64_t begin, int line)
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

    // The block record of a name, made when the file has none (old files
    // without a block-record table, references before definitions).
    ZcDbObjectId blockNamed(const std::wstring& name)
    {
        auto it = mBlocksByName.find(upper(name));
        if (it != mBlocksByName.end())
            return it->second;
        auto* b = new ZcDbBlockTableRecord;
        ZcDbObjectId id = addRecord(mDb.blockTable, b, name);
        b->blockBeginHandle = mDb.newSlot()->handle;
        b->blockEndHandle = mDb.newSlot()->handle;
        mBlocksByName[upper(name)] = id;
        return id;
    }

    ZcDbObjectId addRecord(const ZcDbObjectId& table, ZcDbSymbolTableRecord* r,
                           const std::wstring& name)
    {
        DxfReader::setName(*r, name);
        ZcDbObjectId id;
        mDb.addObject(r, table, &id);
        UndoAccess::setOpenMode(*r, ZcDb::kNotOpen);
        DxfReader::records(*mDb.object<ZcDbSymbolTable>(table)).push_back(id);
        return id;
    }

    // ---- ENTITIES.
    void entities()
    {
        ensureTables();
        for (;;) {
            expectZero();
            if (isZero("ENDSEC"))
                break;
            entity(ZcDbObjectId(), false);
        }
        advance();
    }

    // One entity (with its vertices or attributes) into block, or into
    // model or paper space (by its 67 group) when block is null.
    void entity(ZcDbObjectId block, bool paperBlock)
    {
        refuseStructure();
        int line = mCur.line;
        std::string type;
        if (const char* plain = mAside && mHave ? asideType(mCur.value) : nullptr) {
            if (collectAside(plain, line, block, paperBlock))
                return;
            type = plain; // its groups in mGroups: read here after all
        } else {
            type = collect();
        }
        if (type == "VERTEX" || type == "SEQEND" || type == "ATTRIB")
            throw ReadError(line, shown(type) + " outside a polyline or block reference");
        bool paper = paperBlock;
        if (block.isNull()) {
            paper = inPaperSpace(mGroups);
            block = paper ? mDb.paperSpace : mDb.modelSpace;
        }
        drainAside();
        int polyFlags = 0;
        if (type == "POLYLINE" || type == "DIMENSION")
            for (const RawGroup& g : mGroups)
                if (g.code == 70) {
                    polyFlags = int(trimmedInt(g));
                    break;
                }
        if (type == "INSERT")
            polyFlags = arrayReference(mGroups) ? 1 : 0;
        ZcDbObject* obj =
            type == "HATCH" && hasEdgeLoops(mGroups) ? nullptr : newObjectFor(type, polyFlags);
        if (obj && !ZcDbEntity::cast(obj)) {
            delete obj;
            throw ReadError(line, shown(type) + " is not an entity");
        }
        auto& list = DxfReader::entities(*mDb.object<ZcDbBlockTableRecord>(block));
        ZcDbObjectId id = obj ? place(obj, block, paper) : proxyEntity(type, block);
        list.push_back(id);
        if (obj) {
            negativeRadius(obj, line);
            ellipseRatio(obj, line);
            arrayCounts(obj, line);
        }
        if (auto* dim = ZcDbDimension::cast(obj)) {
            dimensionOverrides(dim);
            // The file's geometry block is the dimension's picture as read.
            if (!dim->dimBlockId().isNull()) {
                mDb.dimensionState[dim->hostSlot()] = dimensionDefinition(*dim);
                if (auto* b = mDb.object<ZcDbBlockTableRecord>(dim->dimBlockId());
                    b && mOnlyReferenced.count(upper(b->name())))
                    mPictures.push_back({id, b->name(), line});
            }
        }
        if (!obj && type == "DIMENSION")
            if (std::wstring picture = keptPicture(); !picture.empty())
                mPictures.push_back({ZcDbObjectId(), picture, line});
        if (!obj && type == "POLYLINE") {
            // A mesh: its vertices and end marker are kept the same way.
            while (isZero("VERTEX") || isZero("SEQEND")) {
                bool last = isZero("SEQEND");
                std::string t = collect();
                list.push_back(proxyEntity(t, block));
                if (last)
                    break;
            }
        }
        if (auto* pl = ZcDbPolylineBase::cast(obj)) {
            bool threeD = ZcDb3dPolyline::cast(pl) != nullptr;
            while (isZero("VERTEX")) {
                collect();
                ZcDbEntity* v = threeD ? static_cast<ZcDbEntity*>(new ZcDb3dPolylineVertex)
                                       : static_cast<ZcDbEntity*>(new ZcDb2dVertex);
                place(v, id, paper);
                DxfReader::vertices(*pl).push_back(v);
            }
            pl->setSeqendHandle(seqend(line));
        } else if (auto* br = ZcDbBlockReference::cast(obj); br && isZero("ATTRIB")) {
            while (isZero("ATTRIB")) {
                collect();
                auto* a = new ZcDbAttribute;
                place(a, id, paper);
                DxfReader::attributes(*br).push_back(a);
            }
            br->setSeqendHandle(seqend(line));
        }
    }

    // The entity of a plain type whose 0 group is current, collected
    // straight into the batch being filled, to be read aside; false, with
    // its groups in mGroups, for a hatch that is read on this thread.
    bool collectAside(const char* type, int line, ZcDbObjectId block, bool paper)
    {
        AsideBatch& b = mAside->filling();
        if (!b.used) {
            shareNames();
            b.names = mNamesShared;
            b.zeroCoordinates = oldest();
            b.text = &mFileText;
        }
        const std::size_t first = b.groups.size();
        collectOnto(b.groups, type);
        const std::span<const RawGroup> groups(b.groups.data() + first, b.groups.size() - first);
        // A hatch kept as read, or one that names the objects that bound it
        // (which takes slots for their handles), is read on this thread.
        if (type == std::string_view("HATCH") &&
            (hasEdgeLoops(groups) || hasBoundaryObjects(groups))) {
            mGroups.assign(groups.begin(), groups.end());
            b.groups.resize(first);
            return false;
        }
        if (block.isNull()) {
            paper = inPaperSpace(groups);
            block = paper ? mDb.paperSpace : mDb.modelSpace;
        }
        if (b.entities.size() == b.used)
            b.entities.emplace_back();
        AsideEntity& e = b.entities[b.used++];
        e.first = std::uint32_t(first);
        e.count = std::uint32_t(groups.size());
        e.line = line;
        e.type = type;
        e.block = block;
        e.paper = paper;
        e.obj = nullptr;
        if (!mAside->full())
            return true;
        mAside->send();
        while (AsideBatch* read = mAside->front(mAside->crowded()))
            adopt(*read);
        return true;
    }

    // The names entities read aside find their records by. Before the
    // first batch, every record of the tables they name, as the file writes
    // it, so that a drawing of many layers is read aside like one of few.
    // After that the copy is made again only once the names resolved since
    // are half as many as it holds: a drawing whose entities each name a
    // new record costs a copy of its names about twice, not once a batch;
    // an entity naming what the copy lacks is read on this thread.
    void shareNames()
    {
        if (!mNamesShared) {
            for (const ZcDbObjectId& table :
                 {mDb.layerTable, mDb.linetypeTable, mDb.textStyleTable}) {
                auto* t = mDb.object<ZcDbSymbolTable>(table);
                if (!t)
                    continue;
                auto& exact = mExactNames[table.slot()];
                for (const ZcDbObjectId& id : t->recordIds()) {
                    auto* r = mDb.object<ZcDbSymbolTableRecord>(id);
                    if (!r)
                        continue;
                    std::string key = toUtf8(r->name());
                    // A file in a code page writes the name in other bytes.
                    if (mFileText.plain(key) && !exact.count(key))
                        exact.emplace(std::move(key), mDb.findRecord(table, r->name()));
                }
            }
        } else if (mNamesAdded == 0 || 2 * mNamesAdded < mNamesSharedCount) {
            return;
        }
        mNamesShared = std::make_shared<const NamesByTable>(mExactNames);
        mNamesSharedCount = 0;
        for (const auto& [table, names] : mExactNames)
            mNamesSharedCount += names.size();
        mNamesAdded = 0;
    }

    // Whether an entity of model or paper space (by its 67 group) is of
    // paper space.
    bool inPaperSpace(std::span<const RawGroup> groups) const
    {
        for (const RawGroup& g : groups) {
            if (g.code == 67)
                return trimmedInt(g) == 1;
            if (g.code == 100 && g.value != "AcDbEntity")
                break;
        }
        return false;
    }

    // Every entity sent aside, read and placed: before anything else of
    // the drawing is made.
    void drainAside()
    {
        if (!mAside || mAside->empty())
            return;
        mAside->send();
        while (AsideBatch* read = mAside->front(true))
            adopt(*read);
    }

    // The entities of a batch read aside, placed in file order; one not
    // made aside is read here, as any other.
    void adopt(AsideBatch& b)
    {
        // The object collected last (the one that made the batches be
        // placed) is read after them: what it is is kept aside meanwhile.
        std::swap(mGroups, mHeldGroups);
        struct Held {
            Builder& b;
            std::string type;
            int line;
            ~Held()
            {
                std::swap(b.mGroups, b.mHeldGroups);
                b.mType = std::move(type);
                b.mTypeLine = line;
            }
        } held{*this, mType, mTypeLine};
        try {
            const ObjectSlot* listed = nullptr;
            std::vector<ZcDbObjectId>* list = nullptr;
            for (std::size_t i = 0; i < b.used; ++i) {
                AsideEntity& e = b.entities[i];
                mType = e.type;
                mTypeLine = e.line;
                if (e.block.slot() != listed) {
                    listed = e.block.slot();
                    list = &DxfReader::entities(*mDb.object<ZcDbBlockTableRecord>(e.block));
                }
                ZcDbObject* obj = std::exchange(e.obj, nullptr);
                if (!obj) {
                    mGroups.assign(b.groups.begin() + e.first,
                                   b.groups.begin() + e.first + e.count);
                    list->push_back(place(newObjectFor(mType, 0), e.block, e.paper));
                    continue;
                }
                list->push_back(attach(obj, e.head, e.block));
                if (!e.kept.empty())
                    obj->hostDataRef().extraRef() = std::move(e.kept);
                if (!e.xdata.empty())
                    obj->hostDataRef().xdata = XdataBytes(e.xdata);
            }
        } catch (...) {
            mAsideFault = true;
            throw;
        }
        mAside->release();
    }

    // Some writers give a circle or arc a negative radius: the same curve
    // seen from the other side of its plane. Read so, with the extrusion
    // reversed: the plane's x axis turns round and its y axis stays, so the
    // centre's x and elevation change sign and an arc runs from the mirror
    // of its end angle to that of its start, through the same points.
    void negativeRadius(ZcDbObject* obj, int line)
    {
        auto* c = ZcDbCircle::cast(obj);
        auto* a = ZcDbArc::cast(obj);
        double r = c ? c->radius() : a ? a->radius() : 0.0;
        if (!(r < 0))
            return;
        auto* e = ZcDbEntity::cast(obj);
        UndoAccess::setOpenMode(*e, ZcDb::kForWrite);
        ZcGePoint3d centre = c ? c->center() : a->center();
        // 0 - v rather than -v: a zero stays 0, not -0, in the saved text.
        centre.set(0.0 - centre.x, centre.y, 0.0 - centre.z);
        ZcGeVector3d old = c ? c->normal() : a->normal();
        ZcGeVector3d n(0.0 - old.x, 0.0 - old.y, 0.0 - old.z);
        if (c) {
            c->setCenter(centre);
            c->setNormal(n);
            c->setRadius(-r);
        } else {
            double start = a->startAngle();
            a->setStartAngle(0.0 - a->endAngle());
            a->setEndAngle(0.0 - start);
            a->setCenter(centre);
            a->setNormal(n);
            a->setRadius(-r);
        }
        UndoAccess::setOpenMode(*e, ZcDb::kNotOpen);
        mRepairs.push_back({line, dxfTypeOf(obj) + " #" + toUtf8(obj->handle().text()) +
                                      ": negative radius " + realText(r) + "; read as " +
                                      realText(-r) + " with the extrusion reversed"});
    }

    // An ellipse's ratio of minor to major axis lies between 1e-6 and 1.
    // Some writers give one above 1 (the minor axis is the longer): read as
    // the same curve with the axes swapped, its ratio 1/r and its parameters
    // a quarter turn back. One below 1e-6 is raised to it.
    // An array of block references without columns or without rows (70 or
    // 71 0), which other readers open as one: read as one, and told.
    void arrayCounts(ZcDbObject* obj, int line)
    {
        auto* a = ZcDbMInsertBlock::cast(obj);
        if (!a || (a->columns() > 0 && a->rows() > 0))
            return;
        std::string told = a->columns() == 0 && a->rows() == 0 ? "no columns and no rows"
                           : a->columns() == 0                 ? "no columns (70 0)"
                                                               : "no rows (71 0)";
        DxfReader::setArrayCounts(*a, std::max<int>(a->columns(), 1), std::max<int>(a->rows(), 1));
        mRepairs.push_back({line, "array of block references with " + told + "; read as one"});
    }

    void ellipseRatio(ZcDbObject* obj, int line)
    {
        auto* e = ZcDbEllipse::cast(obj);
        const double r = e ? e->radiusRatio() : 1.0;
        if (r >= kLeastEllipseRatio && r <= 1.0)
            return;
        UndoAccess::setOpenMode(*e, ZcDb::kForWrite);
        std::string told;
        if (r > 1.0) {
            double s = e->startAngle(), en = e->endAngle();
            if (std::abs(en - s - 2 * M_PI) > 1e-12) {
                auto turned = [](double p) {
                    p -= M_PI / 2;
                    return p < 0 ? p + 2 * M_PI : p;
                };
                s = turned(s);
                en = turned(en);
            }
            const double swapped = std::max(1.0 / r, kLeastEllipseRatio);
            if (e->set(e->center(), e->normal(), e->minorAxis(), swapped, s, en) == Zcad::eOk) {
                told = " above 1; read with the axes swapped, ratio " + realText(swapped);
            } else { // a minor axis beyond any number
                DxfReader::setRatio(*e, 1.0);
                told = " above 1; read as 1";
            }
        } else {
            DxfReader::setRatio(*e, kLeastEllipseRatio);
            told = " below the least, " + realText(kLeastEllipseRatio) + "; raised to it";
        }
        UndoAccess::setOpenMode(*e, ZcDb::kNotOpen);
        mRepairs.push_back({line, "ELLIPSE #" + toUtf8(obj->handle().text()) +
                                      ": ratio of the axes " + realText(r) + told});
    }

    // Whether an INSERT's groups make an array of references (its own
    // subclass, or more than one column or row).
    bool arrayReference(std::span<const RawGroup> groups) const
    {
        for (const RawGroup& g : groups)
            if ((g.code == 100 && g.value == "AcDbMInsertBlock") ||
                ((g.code == 70 || g.code == 71) && trimmedInt(g) > 1))
                return true;
        return false;
    }

    // The "ACAD" DSTYLE list of a dimension becomes its overrides (see the
    // writer); a list of another shape stays extended data as it was.
    void dimensionOverrides(ZcDbDimension* dim)
    {
        ObjectData* data = dim->hostData();
        if (!data || data->xdata.empty())
            return;
        resbuf* chain = xdataToChain(data->xdata, L"ACAD");
        std::vector<std::pair<int, double>> vars;
        const resbuf* rb = chain ? chain->rbnext : nullptr;
        bool ok = rb && rb->restype == 1000 && std::wstring(rb->resval.rstring) == L"DSTYLE";
        rb = ok ? rb->rbnext : nullptr;
        ok = ok && rb && rb->restype == 1002 && std::wstring(rb->resval.rstring) == L"{";
        for (rb = ok ? rb->rbnext : nullptr; ok && rb && rb->restype == 1070; rb = rb->rbnext) {
            int code = rb->resval.rint;
            rb = rb->rbnext;
            if (!rb || (rb->restype != 1040 && rb->restype != 1070)) {
                ok = false;
                break;
            }
            vars.emplace_back(code,
                              rb->restype == 1040 ? rb->resval.rreal : double(rb->resval.rint));
        }
        ok = ok && rb && rb->restype == 1002 && std::wstring(rb->resval.rstring) == L"}" &&
             !rb->rbnext;
        zcutRelRb(chain);
        if (!ok)
            return;
        UndoAccess::setOpenMode(*dim, ZcDb::kForWrite);
        for (const auto& [code, value] : vars)
            dim->setDimvar(code, value);
        UndoAccess::setOpenMode(*dim, ZcDb::kNotOpen);
        resbuf* drop = zcutBuildList(1001, L"ACAD", 0);
        std::string rest(data->xdata.view());
        mergeXdata(rest, drop, nullptr);
        data->xdata = XdataBytes(rest);
        zcutRelRb(drop);
    }

    // A hatch bounded by edges (lines, arcs, splines) rather than polylines
    // is kept as it was read: the host's hatch holds polyline loops only.
    bool hasEdgeLoops(std::span<const RawGroup> groups) const
    {
        bool inHatch = false;
        for (const RawGroup& g : groups) {
            if (g.code == 100)
                inHatch = g.value == "AcDbHatch";
            else if (inHatch && g.code == 92 && !(trimmedInt(g) & ZcDbHatch::kPolyline))
                return true;
        }
        return false;
    }

    // Whether a hatch names objects that bound its loops (a 97 count of
    // them that is not 0).
    bool hasBoundaryObjects(std::span<const RawGroup> groups) const
    {
        bool inHatch = false;
        for (const RawGroup& g : groups) {
            if (g.code == 100)
                inHatch = g.value == "AcDbHatch";
            else if (inHatch && g.code == 97 && trimmedInt(g) != 0)
                return true;
        }
        return false;
    }

    std::uint64_t seqend(int ownerLine)
    {
        if (!isZero("SEQEND"))
            throw ReadError(mHave ? mCur.line : ownerLine,
                            "sequence of vertices or attributes without its SEQEND");
        int line = mCur.line;
        collect();
        return reserve(head(false), line);
    }

    long long trimmedInt(const RawGroup& g) const
    {
        std::string_view v = g.value;
        while (!v.empty() && v.front() == ' ')
            v.remove_prefix(1);
        if (!v.empty() && v.front() == '+')
            v.remove_prefix(1);
        long long x = 0;
        std::from_chars(v.data(), v.data() + v.size(), x);
        return x;
    }

    ZcDbObjectId proxyEntity(const std::string& type, const ZcDbObjectId& block)
    {
        Head h = head(false);
        auto* p = new ZcDbProxyEntity;
        p->setOriginalDxfName(fromUtf8(type));
        for (std::size_t i = h.end; i < mGroups.size(); ++i)
            p->groups().push_back(
                {mGroups[i].code, std::string(mFileText.utf8(mGroups[i].value, mRoom))});
        ZcDbObjectId id = attach(p, h, block);
        // The layer is known so that selection and the auditor see it.
        ZcDbObjectId layer = mDb.layerZero;
        for (std::size_t i = h.end; i < mGroups.size(); ++i)
            if (mGroups[i].code == 8) {
                std::wstring name = mFileText.wide(mGroups[i].value);
                layer = resolve(mDb.layerTable, name, L"0", mGroups[i].line);
                // The kept group is written back: read as layer "0", it
                // says "0", or the saved drawing would name the layer again.
                if (!validRecordName(name) && mDb.findRecord(mDb.layerTable, name).isNull())
                    p->groups()[i - h.end].value = "0";
                break;
            }
        UndoAccess::setOpenMode(*p, ZcDb::kForWrite);
        p->setLayer(layer);
        p->setLinetype(mDb.byLayer);
        UndoAccess::setOpenMode(*p, ZcDb::kNotOpen);
        return id;
    }

    // ---- OBJECTS.
    void objects()
    {
        ensureTables();
        for (;;) {
            expectZero();
            if (isZero("ENDSEC"))
                break;
            refuseStructure();
            int line = mCur.line;
            std::string type = collect();
            ZcDbObject* obj = newObjectFor(type, 0);
            if (obj && ZcDbEntity::cast(obj)) {
                delete obj;
                throw ReadError(line, "entity " + shown(type) + " in the OBJECTS section");
            }
            ZcDbObjectId id;
            if (obj) {
                id = place(obj, ZcDbObjectId(), false);
            } else {
                Head h = head(false);
                auto* p = new ZcDbProxyObject;
                p->setOriginalDxfName(fromUtf8(type));
                for (std::size_t i = h.end; i < mGroups.size(); ++i)
                    p->groups().push_back(
                        {mGroups[i].code, std::string(mFileText.utf8(mGroups[i].value, mRoom))});
                id = attach(p, h, ZcDbObjectId());
            }
            // The first dictionary without an owner is the root.
            if (mDb.nod.isNull() && ZcDbDictionary::cast(id.slot()->obj) &&
                id.slot()->obj->ownerId().isNull())
                mDb.nod = id;
        }
        advance();
    }

    // ---- Placing one object.

    // The common head: handle, reactors, extension dictionary, owner.
    Head head(bool tableHead) { return readHead(mGroups, mDb, mUsed, tableHead); }

    // Gives the object its slot (the file's handle, or a new one when the
    // file has none), owner, extension dictionary and reactors.
    ZcDbObjectId attach(ZcDbObject* obj, const Head& h, const ZcDbObjectId& owner)
    {
        ObjectSlot* s = slotFor(h, mTypeLine);
        s->obj = obj;
        UndoAccess::setSlot(*obj, s);
        ZcDbObjectId own = owner;
        if (own.isNull() && h.hasOwner && h.owner)
            own = ZcDbObjectId(mDb.slotForHandle(h.owner, true));
        UndoAccess::setOwnerRaw(*obj, own);
        if (h.extDict)
            UndoAccess::setExtDictRaw(*obj, ZcDbObjectId(mDb.slotForHandle(h.extDict, true)));
        if (!h.reactors.empty()) {
            auto& r = obj->hostDataRef().reactorsRef();
            for (std::uint64_t x : h.reactors)
                r.push_back(ZcDbObjectId(mDb.slotForHandle(x, true)));
        }
        return ZcDbObjectId(s);
    }

    // A known type: head, fields through the field table, extended data;
    // groups the table did not take are kept and written back.
    ZcDbObjectId place(ZcDbObject* obj, const ZcDbObjectId& owner, bool paper)
    {
        Head h;
        try {
            h = head(ZcDbSymbolTable::cast(obj) != nullptr);
        } catch (...) {
            delete obj;
            throw;
        }
        ZcDbObjectId id = attach(obj, h, owner);
        Body body = readBody(
            *obj, h, mGroups, mDb, mUsed, mXdata,
            [this](const ZcDbObjectId& t, std::string_view n, const std::wstring& def, int line) {
                return resolveBytes(t, n, def, line);
            },
            ZcDbEntity::cast(obj) && oldest(), paper, mFileText);
        if (!body.kept.empty())
            obj->hostDataRef().extraRef() = std::move(body.kept);
        if (!body.xdata.empty())
            obj->hostDataRef().xdata = XdataBytes(body.xdata);
        return id;
    }

    // Whether the drawing is of R12 or older: its header names no later
    // version (one without $ACADVER is of the oldest).
    bool oldest()
    {
        if (mVersionRead < mVars.size()) {
            for (; mVersionRead < mVars.size(); ++mVersionRead)
                if (mVars[mVersionRead].first == "$ACADVER" &&
                    !mVars[mVersionRead].second.empty()) {
                    std::string_view v = mVars[mVersionRead].second.front().value;
                    mOldest = !(v.substr(0, 2) == "AC" && v > "AC1009");
                }
        }
        return mOldest;
    }

    // Handle of a marker the host does not keep as an object (BLOCK, ENDBLK,
    // SEQEND): reserved so that no later object takes it.
    std::uint64_t reserve(const Head& h, int line)
    {
        ObjectSlot* s = slotFor(h, line);
        mReserved.insert(s->handle);
        return s->handle;
    }

    // The slot of the object whose head h is: its handle's, or a new one
    // when the file gives none. An empty handle, or one an earlier object or
    // marker has, gets a new handle, told: references by the handle keep
    // meaning the first, as every program that reads the file on takes them.
    ObjectSlot* slotFor(const Head& h, int line)
    {
        ObjectSlot* s =
            h.handle && !mReserved.count(h.handle) ? mDb.slotForHandle(h.handle, false) : nullptr;
        if (s)
            return s;
        s = mDb.newSlot();
        std::string given = "; given #" + toUtf8(handleText(s->handle));
        if (h.handle)
            mRepairs.push_back({line, mType + ": handle '" + toUtf8(handleText(h.handle)) +
                                          "' already used by an earlier object" + given});
        else if (h.emptyHandle)
            mRepairs.push_back({line, mType + ": empty handle" + given});
        return s;
    }

    // Entities name the same few records over and over: the name's bytes
    // as the file has them find the record before any conversion.
    ZcDbObjectId resolveBytes(const ZcDbObjectId& table, std::string_view utf8,
                              const std::wstring& def, int line)
    {
        // Runs of entities name the same records, one per table (an
        // entity's layer and linetype alternate): the last answer of the
        // table first.
        LastName* last = nullptr;
        for (LastName& l : mLast)
            if (l.table == table.slot() || !l.table) {
                last = &l;
                break;
            }
        if (last && last->table && utf8 == last->name)
            return last->id;
        auto& exact = mExactNames[table.slot()];
        std::string key(utf8);
        auto it = exact.find(key);
        ZcDbObjectId id;
        if (it != exact.end()) {
            id = it->second;
        } else {
            id = resolve(table, mFileText.wide(utf8), def, line);
            exact.emplace(key, id);
            ++mNamesAdded;
        }
        if (!last)
            last = &mLast[mLastEvicted++ % mLast.size()];
        last->table = table.slot();
        last->name = std::move(key);
        last->id = id;
        return id;
    }

    // A record named by an entity or a record: found, or made when the file
    // lacks it so that the name survives (layers as the host makes them:
    // colour 7, Continuous). A name no record may have (empty, too long,
    // a character names exclude) is not made: the reference gets the
    // standard record def instead, and the repair is told once per name,
    // so that the drawing is written with names it can read again. A block
    // has no standard record: an empty block name stays a reference to none,
    // as an absent one is.
    ZcDbObjectId resolve(const ZcDbObjectId& table, const std::wstring& name,
                         const std::wstring& def, int line)
    {
        if (!mDb.object<ZcDbSymbolTable>(table))
            return {};
        if (table == mDb.blockTable) {
            if (name.empty())
                return {};
            std::wstring key = upper(name);
            if (!mBlocksByName.count(key))
                mOnlyReferenced.insert(key);
            return blockNamed(name);
        }
        std::wstring key = upper(name);
        auto& cache = mNames[table.slot()];
        auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
        ZcDbObjectId id = mDb.findRecord(table, name);
        if (id.isNull() && !validRecordName(name)) {
            id = standIn(table, name, def, line);
            cache.emplace(key, id);
            return id;
        }
        if (id.isNull()) {
            ZcDbSymbolTableRecord* r = nullptr;
            if (table == mDb.layerTable) {
                auto* l = new ZcDbLayerTableRecord;
                l->setLinetypeObjectId(mDb.continuous);
                r = l;
            } else if (table == mDb.linetypeTable) {
                r = new ZcDbLinetypeTableRecord;
            } else if (table == mDb.textStyleTable) {
                r = new ZcDbTextStyleTableRecord;
            } else if (table == mDb.dimStyleTable) {
                r = new ZcDbDimStyleTableRecord;
            }
            if (!r)
                return {};
            id = addRecord(table, r, name);
        }
        cache.emplace(key, id);
        return id;
    }

    // The standard record that stands in for an invalid name, with the
    // repair noted; a reference without a default is refused.
    ZcDbObjectId standIn(const ZcDbObjectId& table, const std::wstring& name,
                         const std::wstring& def, int line)
    {
        std::string what = table == mDb.layerTable       ? "layer"
                           : table == mDb.linetypeTable  ? "linetype"
                           : table == mDb.textStyleTable ? "text style"
                           : table == mDb.dimStyleTable  ? "dimension style"
                                                         : "record";
        std::string shownName = "'" + toUtf8(name.substr(0, 40)) + "'";
        if (def.empty() || !validRecordName(def))
            throw ReadError(line, what + " name " + shownName + " is not valid");
        ZcDbObjectId id = resolve(table, def, L"", line);
        mRepairs.push_back(
            {line, what + " name " + shownName + " is not valid; read as '" + toUtf8(def) + "'"});
        return id;
    }

    // The geometry block a dimension kept as read names (its group 2), when
    // no block of the name has been read yet.
    std::wstring keptPicture()
    {
        for (std::size_t i = 0; i < mGroups.size(); ++i)
            if (mGroups[i].code == 2) {
                std::wstring name = mFileText.wide(mGroups[i].value);
                return name.empty() || mBlocksByName.count(upper(name)) ? std::wstring() : name;
            }
        return {};
    }

    // Dimensions whose geometry block the file does not hold (other
    // programs make it again from the dimension): the host draws the
    // picture of one it knows anew when it saves, and gives one it keeps as
    // read an empty block of the name, which they fill as they open it.
    void missingPictures()
    {
        std::set<std::wstring> repaired;
        const std::unordered_set<const ObjectSlot*> inserted = insertedBlocks();
        for (const Picture& p : mPictures) {
            const std::wstring key = upper(p.block);
            auto it = mBlocksByName.find(key);
            const bool defined = it != mBlocksByName.end() && !mOnlyReferenced.count(key);
            if (defined || (it != mBlocksByName.end() && inserted.count(it->second.slot())))
                continue;
            std::string told;
            if (!p.dimension.isNull()) {
                mDb.dimensionState.erase(p.dimension.slot());
                told = "; its picture is drawn anew";
            } else {
                blockNamed(p.block);
                told = "; kept, with an empty block of the name for other programs to fill";
            }
            mRepairs.push_back({p.line, "dimension names block '" + toUtf8(p.block) +
                                            "', which the drawing does not define" + told});
            repaired.insert(key);
        }
        for (const std::wstring& key : repaired)
            mOnlyReferenced.erase(key);
    }

    // The blocks block references name (a missing block one needs is no
    // dimension's to repair), in one pass over the drawing.
    std::unordered_set<const ObjectSlot*> insertedBlocks() const
    {
        std::unordered_set<const ObjectSlot*> out;
        for (const ObjectSlot& s : mDb.slots)
            if (auto* r = s.obj ? ZcDbBlockReference::cast(s.obj) : nullptr)
                out.insert(r->blockTableRecord().slot());
        return out;
    }

    // Dimension styles of files before R2000 name their arrowheads (DIMBLK,
    // DIMBLK1, DIMBLK2 as groups 5, 6 and 7), where later versions point at
    // the arrowheads' blocks (342, 343, 344): the names become those
    // pointers, to the drawing's block of the name, or to the block of a
    // standard arrowhead ("ARCHTICK": "_ARCHTICK"), made when the drawing
    // lacks it. Any other name is told, and the style keeps the default
    // arrowhead. Runs once every block is known.
    void arrowNames()
    {
        for (const auto& [id, line] : mDimStyles) {
            auto* r = mDb.object<ZcDbDimStyleTableRecord>(id);
            ObjectData* data = r ? r->hostData() : nullptr;
            if (!data)
                continue;
            std::vector<ZcDbProxyEntity::Group>& kept = data->extraRef();
            for (auto g = kept.begin(); g != kept.end();) {
                if (g->code < 5 || g->code > 7) {
                    ++g;
                    continue;
                }
                const std::wstring name = fromUtf8(g->value);
                const ZcDbObjectId block = name.empty() ? ZcDbObjectId() : arrowBlock(name);
                if (!block.isNull()) {
                    g->code += 337;
                    g->value = toUtf8(handleText(block.handle().value()));
                    ++g;
                    continue;
                }
                if (!name.empty())
                    mRepairs.push_back({line, "dimension style '" + toUtf8(r->name()) +
                                                  "': arrowhead block '" + toUtf8(name) +
                                                  "' is not defined; read as the default"});
                g = kept.erase(g);
            }
            data->trim();
        }
    }

    // The block an arrowhead name stands for: the drawing's own of the name,
    // else the standard arrowhead's, made when missing; null for neither.
    ZcDbObjectId arrowBlock(const std::wstring& name)
    {
        auto defined = [&](const std::wstring& n) {
            auto it = mBlocksByName.find(upper(n));
            return it != mBlocksByName.end() && !mOnlyReferenced.count(upper(n)) ? it->second
                                                                                 : ZcDbObjectId();
        };
        if (ZcDbObjectId own = defined(name); !own.isNull())
            return own;
        const std::wstring standard = standardArrowBlockName(name);
        if (standard.empty())
            return {};
        if (ZcDbObjectId own = defined(standard); !own.isNull())
            return own;
        const ZcDbObjectId id = blockNamed(standard);
        auto* b = mDb.object<ZcDbBlockTableRecord>(id);
        const bool was = mDb.undoDisabled;
        mDb.undoDisabled = true;
        UndoAccess::setOpenMode(*b, ZcDb::kForWrite);
        for (ZcDbEntity* e : standardArrowGeometry(standard)) {
            if (b->appendZcDbEntity(e) == Zcad::eOk)
                e->close();
            else
                delete e;
        }
        UndoAccess::setOpenMode(*b, ZcDb::kNotOpen);
        mDb.undoDisabled = was;
        return id;
    }

    // ---- After the last section.
    void finish()
    {
        ensureTables();
        if (!mPictures.empty())
            missingPictures();
        arrowNames();
        if (!mOnlyReferenced.empty()) {
            std::wstring name =
                mDb.object<ZcDbBlockTableRecord>(mBlocksByName[*mOnlyReferenced.begin()])->name();
            throw ReadError(0, "block '" + toUtf8(name) + "' is used but not defined");
        }
        // Block records the BLOCKS section did not define still need the
        // handles of their BLOCK and ENDBLK markers.
        for (const auto& [name, id] : mBlocksByName) {
            auto* b = mDb.object<ZcDbBlockTableRecord>(id);
            if (!b->blockBeginHandle)
                b->blockBeginHandle = mDb.newSlot()->handle;
            if (!b->blockEndHandle)
                b->blockEndHandle = mDb.newSlot()->handle;
        }
        // Layers read before the linetypes they name were made.
        auto* lt = mDb.object<ZcDbSymbolTable>(mDb.layerTable);
        for (const ZcDbObjectId& id : lt->recordIds())
            if (auto* l = mDb.object<ZcDbLayerTableRecord>(id); l && l->linetypeObjectId().isNull())
                l->setLinetypeObjectId(mDb.continuous);
        mDb.buildObjects();
        HeaderFiler f(&mVars, &mDb, &mRepairs);
        f.setText(&mFileText);
        headerFields(mDb, f);
        for (const auto& v : mVars) {
            if (f.known(v.first) || v.first == "$ACADVER" || v.first == "$DWGCODEPAGE" ||
                v.first == "$HANDSEED")
                continue;
            std::vector<ZcDbProxyEntity::Group> gs;
            for (const RawGroup& g : v.second)
                gs.push_back({g.code, std::string(mFileText.utf8(g.value, mRoom))});
            mDb.header.foreign.emplace_back(v.first, std::move(gs));
        }
        for (const auto& v : mVars)
            if (v.first == "$HANDSEED" && !v.second.empty()) {
                std::uint64_t h = 0;
                if (parseHandle(v.second.front().value, h) && h > mDb.seed &&
                    h < (std::uint64_t(1) << 62))
                    mDb.seed = h;
            }
    }

    Source mSource;
    const FileText mFileText;
    BuilderGroups mIn;
    DatabaseImpl& mDb;
    RawGroup mCur{};
    bool mHave = false;
    int mTypeLine = 0;
    std::string mType; // of the object collected last
    std::vector<RawGroup> mGroups;
    std::vector<RawGroup> mHeldGroups; // mGroups while entities read aside are placed
    std::vector<bool> mUsed;           // for the one Io reading mGroups at a time
    std::string mXdata;                // the extended data of the object being read
    std::string mRoom;                 // a value being decoded
    HeaderFiler::Vars mVars;
    bool mTablesReady = false;
    std::unordered_map<std::wstring, ZcDbObjectId> mBlocksByName;
    std::set<std::wstring> mOnlyReferenced; // blocks named by a reference, not (yet) defined
    // Dimensions (null: kept as read) naming a geometry block not read
    // before them, with their lines.
    struct Picture {
        ZcDbObjectId dimension;
        std::wstring block;
        int line;
    };
    std::vector<Picture> mPictures;
    // The dimension styles read, with their lines.
    std::vector<std::pair<ZcDbObjectId, int>> mDimStyles;
    std::unordered_set<std::uint64_t> mReserved;
    std::unordered_map<const ObjectSlot*, std::unordered_map<std::wstring, ZcDbObjectId>> mNames;
    NamesByTable mExactNames;
    // What entities read aside know of them: a copy (shareNames).
    std::shared_ptr<const NamesByTable> mNamesShared;
    std::size_t mNamesSharedCount = 0; // names in the copy
    std::size_t mNamesAdded = 0;       // names resolved since it was made
    // The last name resolveBytes answered in each of a few tables.
    std::array<LastName, 4> mLast;
    std::size_t mLastEvicted = 0;
    std::vector<DxfError> mRepairs;
    std::deque<std::string> mMadeNames; // names the reader gave, which groups point into
    std::deque<std::string> mVarValues; // the values of mVars
    bool mPointedAtRead = false;
    int mSections = 0;            // read whole
    std::size_t mVersionRead = 0; // header variables looked at for the version
    bool mOldest = true;
    std::unordered_set<std::uint64_t> mPointedAt;
    std::unique_ptr<EntitiesAside> mAside;
    bool mAsideFault = false; // placing entities read aside failed

public:
    std::vector<DxfError>& repairs() { return mRepairs; }
};

// The line of each wanted object's 0 group, found again in the text: only
// a drawing that needed a repair pays for the second reading.
std::unordered_map<std::uint64_t, int> objectLines(const Source& text,
                                                   const std::unordered_set<std::uint64_t>& wanted)
{
    std::unordered_map<std::uint64_t, int> lines;
    GroupCursor in = cursorOver(text);
    RawGroup g{};
    int typeLine = 0;
    bool head = false; // after a 0 group, before its object's handle
    HandleGroups handles;
    while (lines.size() < wanted.size() && in.next(g)) {
        std::uint64_t h = 0;
        const bool handle = handles.objectHandle(g);
        if (g.code == 0) {
            typeLine = g.line;
            head = true;
        } else if (handle && head) {
            head = false;
            if (parseHandle(g.value, h) && wanted.count(h))
                lines.emplace(h, typeLine);
        }
    }
    return lines;
}

// The auditor repairs what the file left broken, each repair told with the
// line of its object; what it cannot repair refuses the file there.
void repairRead(ZcDbDatabase& db, const Source& text, std::vector<DxfError>& repairs)
{
    Auditor audit(true);
    audit.run(db);
    if (audit.fixes().empty() && !audit.hasErrors())
        return;
    std::unordered_set<std::uint64_t> wanted;
    for (const auto* list : {&audit.fixes(), &audit.errors()})
        for (const AuditFinding& f : *list)
            wanted.insert(f.handle.value());
    std::unordered_map<std::uint64_t, int> lines = objectLines(text, wanted);
    auto told = [&](const AuditFinding& f) {
        const ObjectSlot* s = f.handle.isNull() ? nullptr : db.impl()->find(f.handle.value());
        std::string who;
        if (s && s->obj)
            who = dxfTypeOf(s->obj) + " #" + toUtf8(f.handle.text()) + ": ";
        auto at = lines.find(f.handle.value());
        return DxfError{at == lines.end() ? 0 : at->second, who + f.message};
    };
    if (audit.hasErrors()) {
        DxfError e = told(audit.errors().front());
        throw ReadError(e.line, e.message);
    }
    for (const AuditFinding& f : audit.fixes())
        repairs.push_back(told(f));
}

// The repairs in the order of the file, whichever part of the reading
// found them (the header's are found in the order of the host's table of
// variables); repairs of the drawing as a whole last.
void inFileOrder(std::vector<DxfError>& repairs)
{
    std::stable_sort(repairs.begin(), repairs.end(), [](const DxfError& a, const DxfError& b) {
        return unsigned(a.line - 1) < unsigned(b.line - 1);
    });
}

// Whether a file is read whole, as a text in memory: a binary one, whose
// groups are read from their bytes as they lie.
bool readInMemory(DrawingFile& file)
{
    char head[32];
    const std::size_t n = std::min(sizeof head, file.size());
    file.read(0, head, n);
    return isBinaryDxf(std::string_view(head, n));
}

// The text of a drawing into db: in memory, or a file read through
// windows, which must not change before its last read.
Zcad::ErrorStatus readText(ZcDbDatabase& db, Source source, DxfError& err,
                           std::vector<DxfError>* repairs)
{
    if (repairs)
        repairs->clear();
    try {
        std::string whole;
        if (source.file && readInMemory(*source.file)) {
            whole = source.file->readWhole();
            source = Source{whole};
        }
        refuseWithoutFirstLineEnd(source);
        // The values of a file in a code page are decoded one by one where
        // they become text of the drawing, never the file as a whole.
        const int codePage = textCodePage(source);
        Scan scan = scanHandles(source, codePage != 0);
        ZcDbDatabase scratch(false);
        DatabaseImpl& d = *scratch.impl();
        d.seed = scan.topHandle + 1;
        d.handles.expect(scan.topHandle, scan.objects);
        Builder builder(source, d, scan.largestRun,
                        codePage ? FileText(codePage, scan.utf8) : FileText());
        builder.run();
        repairRead(scratch, source, builder.repairs());
        inFileOrder(builder.repairs());
        if (source.file)
            source.file->checkUnchanged();
        d.swapContents(*db.impl());
        db.clearUndo();
        db.impl()->changed = false;
        notifyDatabaseReset(&db);
        err = {};
        if (repairs)
            *repairs = std::move(builder.repairs());
        return Zcad::eOk;
    } catch (const FileFault& e) {
        err = {e.line, e.msg};
    } catch (const ReadError& e) {
        // A fault of a text that another program changed meanwhile tells of
        // the change, not of the mixture read.
        err = source.file && !source.file->unchanged()
                  ? DxfError{0, "the file changed while it was read"}
                  : DxfError{e.line, e.msg};
    } catch (const std::bad_alloc&) {
        // Not a fault of the file: the caller tells the two apart.
        err = {0, "not enough memory to read the drawing"};
        return Zcad::eOutOfMemory;
    }
    return Zcad::eBadDxfFile;
}
} // namespace
} // namespace dxfread

bool setDxfReadThreads(bool allowed)
{
    return dxfread::gReadThreads.exchange(allowed);
}

Zcad::ErrorStatus readDxf(ZcDbDatabase& db, std::string_view text, DxfError& err,
                          std::vector<DxfError>* repairs)
{
    return dxfread::readText(db, dxfread::Source{text}, err, repairs);
}

Zcad::ErrorStatus readDxfFile(ZcDbDatabase& db, const std::wstring& path, DxfError& err,
                              std::vector<DxfError>* repairs)
{
    // A drawing path may be in Windows form, as the suite writes it, and a
    // name may differ from the file's in letter case, as on Windows.
    DrawingFile file;
    if (Zcad::ErrorStatus es = file.open(hostResolvePath(drawingPath(path)), err); es != Zcad::eOk)
        return es;
    return dxfread::readText(db, dxfread::Source{{}, &file}, err, repairs);
}

} // namespace host

// DxfReader.cpp - DXF text into a database: the reading as a whole.
//
// The text is read twice. The first pass (DxfFirstPass.cpp) checks the
// group structure and finds the largest handle. The second builds a
// complete database aside (DxfBuilder.h), through the same field tables the
// writer uses (DxfFields.cpp), each object's head and body read from its
// groups (DxfObjectParts.cpp); over a large text file its groups are split
// on another thread, ahead of the objects made of them (DxfGroupsAhead.h),
// and the fields of its plain entities are read on others
// (DxfEntitiesAside.h). Only when the whole file has been read is that
// database swapped into the caller's: a bad file leaves it as it was, and
// nobody ever sees half a drawing.
//
// Here the builder reads the sections in their order, each in the file of
// its subject (DxfReadTables.cpp, DxfReadBlocks.cpp, DxfReadEntities.cpp,
// DxfReadObjects.cpp; the records they name in DxfReadNames.cpp, what they
// mend in DxfReadRepairs.cpp), and finishes the drawing once the last is
// read; the auditor then repairs what the file left broken.
//
// Both passes read the groups through a cursor (DxfGroupCursor.h), of a
// text or a binary file alike. A file is read through windows of ordinary
// reads (FileWindows.h), each pass through its own; a file that changed
// while it was read is refused.
#include "DxfBuilder.h"
#include "host_drawing/DxfReadThreads.h"

#include "HostDbObserver.h"
#include "HostPath.h"

#include <algorithm>
#include <exception>

namespace host {

namespace dxfread {

Builder::Builder(const Source& source, DatabaseImpl& d, std::size_t largestObject,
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

void Builder::run()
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

void Builder::sections()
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

// Structure words met where an entity or object should be: the section
// before was not closed.
void Builder::refuseStructure()
{
    if (!mHave || mCur.code != 0 || mCur.value.empty() ||
        std::string_view("SETB").find(mCur.value.front()) == std::string_view::npos)
        return;
    for (const char* w : {"SECTION", "ENDSEC", "EOF", "TABLE", "ENDTAB", "BLOCK", "ENDBLK"})
        if (isZero(w))
            throw ReadError(mCur.line, "unexpected " + shown(w) + " (section or block not closed)");
}

void Builder::expectZero()
{
    if (!mHave)
        throw ReadError(mIn.lastLine(), "unexpected end of file (section not closed)");
    if (mCur.code != 0)
        throw ReadError(mCur.line, "expected a group 0, found " + describe());
}

// Collects the groups of the object whose 0 group is current; returns its type.
std::string Builder::collect()
{
    std::string type(mCur.value);
    bool plain = !type.empty() && type.size() <= 64;
    for (char c : type)
        plain =
            plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '$' || c == '*' || c == '.');
    if (!plain)
        throw ReadError(mCur.line, "invalid object type " + shown(type));
    mGroups.clear();
    collectOnto(mGroups, type);
    return type;
}

// The groups of the object of type whose 0 group is current, onto out;
// the next 0 group becomes current.
void Builder::collectOnto(std::vector<RawGroup>& out, std::string_view type)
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

void Builder::raw(std::vector<ZcDbProxyEntity::Group>& out)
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

void Builder::finish()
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

namespace {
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

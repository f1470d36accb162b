// DxfWriter.cpp - the database as DXF AC1027 text, and entity lists.
//
// Output is deterministic: tables, blocks and entities in their stored
// order, objects by handle with the named object dictionary first.
#include "DxfIo.h"
#include "host_base/FileReplacement.h"
#include "host_drawing/DrawingFiles.h"
#include "host_drawing/ObjectTypes.h"

#include "HostPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

namespace host {

namespace {
bool live(const ZcDbObjectId& id)
{
    return id.slot() && id.slot()->obj && !id.slot()->erased && !id.slot()->undoneCreation;
}

// Handle, reactors, extension dictionary and owner.
void identity(const ZcDbObject* o, Sink& s, bool dimstyle = false)
{
    s.handle(dimstyle ? 105 : 5, o->handle().value());
    // A reactor erased (an image's, with its image) stays in the list for
    // undo, not in the file.
    if (const ObjectData* d = o->hostData(); d && !d->reactors().empty()) {
        bool opened = false;
        for (const ZcDbObjectId& r : d->reactors()) {
            if (!live(r))
                continue;
            if (!opened)
                s.str(102, "{ACAD_REACTORS");
            opened = true;
            s.handle(330, r.handle().value());
        }
        if (opened)
            s.str(102, "}");
    }
    ZcDbObjectId xd = o->extensionDictionary();
    if (!xd.isNull() && xd.isValid() && !xd.isErased()) {
        s.str(102, "{ACAD_XDICTIONARY");
        s.handle(360, xd.handle().value());
        s.str(102, "}");
    }
    s.handle(330, o->ownerId().handle().value());
}

void commonHead(const ZcDbObject* o, const char* type, Sink& s, bool dimstyle = false)
{
    s.str(0, type);
    identity(o, s, dimstyle);
}

// The extended data, after everything else of the object.
void xdata(const ZcDbObject* o, Sink& s)
{
    ObjectData* d = o->hostData();
    if (!d || d->xdata.empty())
        return;
    forEachXdataItem(d->xdata, [&](int code, std::string_view v) {
        auto number = [&](std::size_t at, auto zero) {
            decltype(zero) x;
            std::memcpy(&x, v.data() + at, sizeof x);
            return x;
        };
        switch (rbKindOf(code)) {
        case RbKind::String:
            if (std::uint64_t h = 0; code == 1005 && parseHandle(v, h))
                s.handle(code, h);
            else
                s.str(code, v);
            break;
        case RbKind::Real:
            s.real(code, number(0, 0.0));
            break;
        case RbKind::Point:
            s.point(code, {number(0, 0.0), number(8, 0.0), number(16, 0.0)}, 3);
            break;
        case RbKind::Int16:
            s.i16(code, number(0, std::int16_t()));
            break;
        case RbKind::Int32:
            s.i32(code, number(0, std::int32_t()));
            break;
        case RbKind::Binary:
            binaryGroups(s, code, v);
            break;
        default:
            break;
        }
    });
}

// Writes an object's own groups through its field table, with the groups
// kept from a foreign file in their sections, then its extended data.
struct IoWithDb : Io {
    IoWithDb(Sink* s, DatabaseImpl* d) : Io(s) { setDb(d); }
};

template <class Fields> void ownGroups(ZcDbObject* o, DatabaseImpl* d, Sink& s, Fields fields)
{
    IoWithDb io(&s, d);
    ObjectData* data = o->hostData();
    io.keep(data ? &std::as_const(*data).extra() : nullptr);
    fields(io);
    io.flushKept();
    xdata(o, s);
}

class Writer {
public:
    Writer(const ZcDbDatabase& db, std::string& out, std::ostream* spill = nullptr)
        : mDb(*db.impl()), mSink(out, spill)
    {
    }

    void run()
    {
        header();
        section("CLASSES");
        for (const auto& g : mDb.classesSection)
            mSink.raw(g.code, g.value);
        mSink.str(0, "ENDSEC");
        tables();
        blocks();
        entities();
        objects();
        for (const auto& sec : mDb.unknownSections) {
            section(sec.first.c_str());
            for (const auto& g : sec.second)
                mSink.raw(g.code, g.value);
            mSink.str(0, "ENDSEC");
        }
        mSink.str(0, "EOF");
        mSink.finish();
    }

private:
    void section(const char* name)
    {
        mSink.str(0, "SECTION");
        mSink.str(2, name);
    }

    void header()
    {
        section("HEADER");
        mSink.str(9, "$ACADVER");
        mSink.str(1, "AC1027");
        mSink.str(9, "$DWGCODEPAGE");
        mSink.str(3, "ANSI_1252");
        HeaderFiler f(&mSink, &mDb);
        headerFields(mDb, f);
        for (const auto& v : mDb.header.foreign) {
            mSink.str(9, v.first);
            for (const auto& g : v.second)
                mSink.raw(g.code, g.value);
        }
        mSink.str(9, "$HANDSEED");
        mSink.handle(5, mDb.seed);
        mSink.str(0, "ENDSEC");
    }

    void tables()
    {
        section("TABLES");
        for (const ObjectType& type : objectTypes()) {
            if (type.kind != ObjectType::Kind::Table)
                continue;
            auto* table = mDb.object<ZcDbSymbolTable>(mDb.*type.tableId);
            if (!table)
                continue;
            std::vector<ZcDbObjectId> recs;
            for (const ZcDbObjectId& r : table->recordIds())
                if (live(r))
                    recs.push_back(r);
            // The table's name comes between its type and its handle.
            mSink.str(0, "TABLE");
            mSink.str(2, toUtf8(table->tableName()));
            identity(table, mSink);
            ownGroups(table, &mDb, mSink, [&](Io& io) { fieldsOf(table, io); });
            for (const ZcDbObjectId& r : recs)
                object(mDb.object<ZcDbSymbolTableRecord>(r));
            mSink.str(0, "ENDTAB");
        }
        mSink.str(0, "ENDSEC");
    }

    void blocks()
    {
        section("BLOCKS");
        auto* bt = mDb.object<ZcDbSymbolTable>(mDb.blockTable);
        for (const ZcDbObjectId& id : bt ? bt->recordIds() : std::vector<ZcDbObjectId>()) {
            if (!live(id))
                continue;
            auto* b = mDb.object<ZcDbBlockTableRecord>(id);
            bool paper = id == mDb.paperSpace;
            blockMark("BLOCK", b->blockBeginHandle, b, paper, b->blockBeginGroups);
            mSink.str(100, "AcDbBlockBegin");
            mSink.str(2, toUtf8(b->name()));
            mSink.i16(70, blockFlags(*b));
            mSink.point(10, b->origin(), 3);
            mSink.str(3, toUtf8(b->name()));
            mSink.str(1, toUtf8(b->pathName()));
            if (*b->commentsConst())
                mSink.str(4, toUtf8(b->commentsConst()));
            keptOf(b->blockBeginGroups);
            // Model space and the active layout have their entities in the
            // ENTITIES section; every other layout keeps them in its block,
            // in paper space.
            if (id != mDb.modelSpace && id != mDb.paperSpace)
                for (const ZcDbObjectId& e : b->entityIds())
                    entity(e, b->isLayout());
            blockMark("ENDBLK", b->blockEndHandle, b, paper, b->blockEndGroups);
            mSink.str(100, "AcDbBlockEnd");
            keptOf(b->blockEndGroups);
        }
        mSink.str(0, "ENDSEC");
    }

    // The flags of a block's BLOCK: as read, but for what the block is now:
    // anonymous (1), with attributes to fill in (2).
    static int blockFlags(const ZcDbBlockTableRecord& b)
    {
        if (b.isLayout())
            return 0;
        int flags = b.blockFlags() & ~(1 | 2);
        if (b.isAnonymous())
            flags |= 1;
        for (const ZcDbObjectId& id : b.entityIds())
            if (live(id))
                if (auto* def = ZcDbAttributeDefinition::cast(id.slot()->obj);
                    def && !def->isConstant()) {
                    flags |= 2;
                    break;
                }
        return flags;
    }

    // The head of a BLOCK or ENDBLK, on the layer it was read on ("0" for
    // one the host made).
    void blockMark(const char* type, std::uint64_t handle, const ZcDbBlockTableRecord* b,
                   bool paper, const std::vector<std::pair<int, std::string>>& kept)
    {
        mSink.str(0, type);
        mSink.handle(5, handle);
        mSink.handle(330, b->handle().value());
        mSink.str(100, "AcDbEntity");
        if (paper)
            mSink.i16(67, 1);
        auto layer = std::find_if(kept.begin(), kept.end(), [](auto& g) { return g.first == 8; });
        mSink.str(8, layer != kept.end() ? layer->second : "0");
    }

    // The groups of a BLOCK or ENDBLK kept as read, its layer written before.
    void keptOf(const std::vector<std::pair<int, std::string>>& kept)
    {
        bool layer = false;
        for (const auto& [code, value] : kept) {
            if (code == 8 && !layer) {
                layer = true;
                continue;
            }
            mSink.raw(code, value);
        }
    }

    void entities()
    {
        section("ENTITIES");
        for (ZcDbObjectId space : {mDb.modelSpace, mDb.paperSpace}) {
            auto* b = mDb.object<ZcDbBlockTableRecord>(space);
            if (b)
                for (const ZcDbObjectId& e : b->entityIds())
                    entity(e, space == mDb.paperSpace);
        }
        mSink.str(0, "ENDSEC");
    }

    // What the writer asks of an entity's class, asked once for a run of
    // entities of one class (a survey drawing is long runs of points and
    // faces).
    struct ClassFacts {
        const ZcRxClass* rxClass = nullptr;
        const ObjectType* type = nullptr;
        bool entity = false, proxy = false, polyline = false, reference = false, dimension = false;
    };
    const ClassFacts& factsOf(const ZcDbObject* o)
    {
        const ZcRxClass* c = o->isA();
        if (c != mFacts.rxClass) {
            mFacts.rxClass = c;
            mFacts.type = objectTypeOf(o);
            mFacts.entity = c->isDerivedFrom(ZcDbEntity::desc());
            mFacts.proxy = c->isDerivedFrom(ZcDbProxyEntity::desc());
            mFacts.polyline = c->isDerivedFrom(ZcDbPolylineBase::desc());
            mFacts.reference = c->isDerivedFrom(ZcDbBlockReference::desc());
            mFacts.dimension = c->isDerivedFrom(ZcDbDimension::desc());
        }
        return mFacts;
    }

    void entity(const ZcDbObjectId& id, bool paper)
    {
        if (!live(id))
            return;
        ZcDbObject* o = id.slot()->obj;
        const ClassFacts& facts = factsOf(o);
        if (!facts.entity)
            return;
        auto* e = static_cast<ZcDbEntity*>(o);
        if (facts.proxy) {
            commonHead(e, dxfTypeOf(e).c_str(), mSink);
            for (const auto& g : static_cast<ZcDbProxyEntity*>(e)->groups())
                mSink.raw(g.code, g.value);
            xdata(e, mSink);
            return;
        }
        if (facts.type && !facts.polyline && !facts.reference && !facts.dimension) {
            // The plain entity of a survey: no sequence after it, no
            // dimension variables.
            mSink.str(0, facts.type->dxfName);
            identity(e, mSink);
            const ObjectType* type = facts.type;
            ownGroups(e, &mDb, mSink, [&](Io& io) {
                entityCommon(e, io, paper);
                type->fields(*e, io);
            });
            return;
        }
        commonHead(e, dxfTypeOf(e).c_str(), mSink);
        entityFields(e, paper);
        if (auto* pl = ZcDbPolylineBase::cast(e)) {
            for (ZcDbEntity* v : pl->vertexObjects())
                if (!v->isErased()) {
                    commonHead(v, "VERTEX", mSink);
                    entityFields(v, paper);
                }
            seqend(pl->seqendHandle(), e, paper);
        }
        if (auto* br = ZcDbBlockReference::cast(e); br && !br->attributes().empty()) {
            for (ZcDbAttribute* a : br->attributes())
                if (!a->isErased()) {
                    commonHead(a, "ATTRIB", mSink);
                    entityFields(a, paper);
                }
            seqend(br->seqendHandle(), e, paper);
        }
    }

    void entityFields(ZcDbEntity* e, bool paper)
    {
        ownGroups(e, &mDb, mSink, [&](Io& io) {
            entityCommon(e, io, paper);
            fieldsOf(e, io);
        });
        if (auto* dim = ZcDbDimension::cast(e))
            dimensionOverrides(dim);
    }

    // Dimension variables set on the dimension itself, as the "ACAD"
    // application's DSTYLE list that other programs read: each variable's
    // group code as a 1070, then its value (1070 for integers, 1040 else).
    // Left out when the dimension carries "ACAD" data of its own.
    void dimensionOverrides(const ZcDbDimension* dim)
    {
        if (dim->dimvarOverrides().empty())
            return;
        for (const std::wstring& app : dim->xDataApplications())
            if (sameName(app, L"ACAD"))
                return;
        mSink.str(1001, "ACAD");
        mSink.str(1000, "DSTYLE");
        mSink.str(1002, "{");
        for (const auto& [code, value] : dim->dimvarOverrides()) {
            mSink.i16(1070, code);
            RbKind k = rbKindOf(code);
            if (k == RbKind::Int16 || k == RbKind::Int32)
                mSink.i16(1070, int(value));
            else
                mSink.real(1040, value);
        }
        mSink.str(1002, "}");
    }

    void seqend(std::uint64_t h, ZcDbEntity* owner, bool paper)
    {
        mSink.str(0, "SEQEND");
        mSink.handle(5, h);
        mSink.handle(330, owner->handle().value());
        mSink.str(100, "AcDbEntity");
        if (paper)
            mSink.i16(67, 1);
        mSink.str(8, toUtf8(owner->layerName()));
    }

    void objects()
    {
        section("OBJECTS");
        std::vector<ObjectSlot*> objs;
        for (ObjectSlot& s : mDb.slots) {
            if (!s.obj || s.erased || s.undoneCreation)
                continue;
            if (ZcDbEntity::cast(s.obj) || ZcDbSymbolTable::cast(s.obj) ||
                ZcDbSymbolTableRecord::cast(s.obj))
                continue;
            objs.push_back(&s);
        }
        // The named object dictionary opens the section, as readers expect.
        std::stable_sort(objs.begin(), objs.end(), [&](ObjectSlot* a, ObjectSlot* b) {
            bool ra = ZcDbObjectId(a) == mDb.nod, rb = ZcDbObjectId(b) == mDb.nod;
            if (ra != rb)
                return ra;
            return a->handle < b->handle;
        });
        for (ObjectSlot* s : objs)
            object(s->obj);
        mSink.str(0, "ENDSEC");
    }

    // A table record or a non-graphical object.
    void object(ZcDbObject* o)
    {
        std::string type = dxfTypeOf(o);
        commonHead(o, type.c_str(), mSink, type == "DIMSTYLE");
        if (auto* p = ZcDbProxyObject::cast(o)) {
            for (const auto& g : p->groups())
                mSink.raw(g.code, g.value);
            xdata(o, mSink);
        } else {
            ownGroups(o, &mDb, mSink, [&](Io& io) { fieldsOf(o, io); });
        }
    }

    DatabaseImpl& mDb;
    TextSink mSink;
    ClassFacts mFacts;
};
} // namespace

namespace {
// Saving brings the dimensions' geometry blocks up to date first, and the
// header's extents, on which other programs open the drawing.
void prepareToWrite(const ZcDbDatabase& db)
{
    DatabaseImpl* d = db.impl();
    updateDimensionBlocks(*d, [d](ZcDbEntity* e) {
        std::string text;
        TextSink sink(text);
        IoWithDb io(&sink, d);
        entityCommon(e, io, false);
        fieldsOf(e, io);
        sink.finish();
        return text;
    });
    d->self->updateExt();
}
} // namespace

Zcad::ErrorStatus writeDxf(const ZcDbDatabase& db, std::string& out)
{
    prepareToWrite(db);
    out.clear();
    // About what an entity of a survey drawing takes, so that the text is
    // not copied over and over as it grows.
    out.reserve(db.impl()->slots.size() * 160 + 65536);
    Writer(db, out).run();
    return Zcad::eOk;
}

std::wstring drawingPath(const std::wstring& path)
{
    if (path.size() >= 4) {
        std::wstring ext = upper(path.substr(path.size() - 4));
        if (ext == L".DWG")
            return path.substr(0, path.size() - 4) + L".dxf";
    }
    return path;
}

std::wstring typedDrawingPath(const std::wstring& typed, bool toOpen)
{
    // Only the drawing's own extensions are kept as typed: "job.2024" or
    // "site.v2" is a name with a dot in it, to which the extension is added.
    auto endsIn = [&typed](std::wstring_view extension) {
        return typed.size() > extension.size() &&
               upper(typed.substr(typed.size() - extension.size())) == extension;
    };
    const std::size_t name = typed.find_last_of(L"/\\");
    const bool drawingExtension = (endsIn(L".DXF") || endsIn(L".DWG")) &&
                                  (name == std::wstring::npos || name + 5 < typed.size());
    if (drawingExtension || typed.empty() || typed.back() == L'/' || typed.back() == L'\\')
        return drawingPath(typed);
    const std::wstring withExtension = typed + (typed.back() == L'.' ? L"dxf" : L".dxf");
    if (toOpen) {
        std::error_code ec;
        if (!hostPathTaken(hostResolvePath(withExtension)) &&
            std::filesystem::is_regular_file(hostResolvePath(typed), ec))
            return typed;
    }
    return withExtension;
}

namespace {
// The file a drawing's text goes to, in the large pieces the text sink
// gathers. Each piece is handed to the disk as soon as it is written, so
// that the sync before the file takes the old one's place finds little left
// to write, and the disk works while the rest of the text is made.
class DrawingFile : public std::streambuf {
public:
    // The text goes on from where the file stands (after the mark of a
    // text kept beside its drawing).
    explicit DrawingFile(int fd) : mFd(fd), mWritten(std::max<off_t>(::lseek(fd, 0, SEEK_CUR), 0))
    {
    }
    // The errno of the first write that failed, 0 when none did.
    int error() const { return mError; }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        std::streamsize done = 0;
        while (mError == 0 && done < n) {
            ssize_t w = ::write(mFd, s + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                mError = w < 0 ? errno : EIO;
            else
                done += w;
        }
        if (done > 0)
            ::sync_file_range(mFd, mWritten, done, SYNC_FILE_RANGE_WRITE);
        mWritten += done;
        return done;
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }

private:
    int mFd;
    off_t mWritten = 0;
    int mError = 0;
};

Zcad::ErrorStatus statusOf(hostplatform::FileReplacement::Failure f)
{
    using Failure = hostplatform::FileReplacement::Failure;
    return f == Failure::ReadOnly || f == Failure::Create ? Zcad::eFileAccessErr
                                                          : Zcad::eFileWriteError;
}
} // namespace

Zcad::ErrorStatus writeDxfFile(const ZcDbDatabase& db, const std::wstring& path, DxfError& err)
{
    return writeDxfFile(db, path, err, nullptr, nullptr);
}

Zcad::ErrorStatus writeDxfFile(const ZcDbDatabase& db, const std::wstring& path, DxfError& err,
                               const hostplatform::FileStamp* expected,
                               hostplatform::FileStamp* written)
{
    try {
        // A drawing path may be in Windows form, as the suite writes it.
        // Every name of a drawing with several shows the new drawing.
        hostplatform::FileReplacement file(
            hostNativePath(drawingPath(path)),
            hostplatform::FileReplacement::OtherNames::ShowTheNewText,
            std::string(kKeptDrawingMark));
        if (!file.open()) {
            err = {0, file.message()};
            return statusOf(file.failure());
        }
        {
            DrawingFile out(file.fd());
            std::ostream f(&out);
            // The text goes to the file as it is made: a drawing of millions
            // of entities never has its whole text in memory.
            prepareToWrite(db);
            std::string text;
            Writer writer(db, text, &f);
            writer.run();
            if (out.error() != 0 || !f)
                file.writeFailed(out.error() != 0 ? out.error() : EIO);
        }
        if (!file.commit(expected)) {
            err = {0, file.message()};
            return statusOf(file.failure());
        }
        if (written)
            *written = file.written();
        return Zcad::eOk;
    } catch (const std::bad_alloc&) {
        // Whatever was written goes with the file replacement; the old file
        // is as it was.
        err = {};
        return Zcad::eOutOfMemory;
    }
}

std::string DxfError::text() const
{
    return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

} // namespace host

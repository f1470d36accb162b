// DxfRoundTripTest.cpp - whatever the host writes it reads back: a drawing
// with every entity and object kind keeps its handles, types, values, group
// types and order through save and open, and saving again gives the same
// bytes. Malformed files are refused with the line at fault and leave the
// database as it was.
#include "DxfTestDrawing.h"
#include "host_drawing/DbImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace hosttest;

namespace {

std::wstring real(double v)
{
    wchar_t b[40];
    std::swprintf(b, 40, L"%.17g", v);
    return b;
}

// A chain as text: code, value kind and value of every group, in order.
std::wstring dump(const resbuf* rb)
{
    std::wstring s;
    for (; rb; rb = rb->rbnext) {
        s += std::to_wstring(rb->restype) + L"=";
        switch (host::rbKindOf(rb->restype)) {
        case host::RbKind::String:
            s += L"s:" + std::wstring(rb->resval.rstring ? rb->resval.rstring : L"");
            break;
        case host::RbKind::Real:
            s += L"r:" + real(rb->resval.rreal);
            break;
        case host::RbKind::Point:
            s += L"p:" + real(rb->resval.rpoint[0]) + L"," + real(rb->resval.rpoint[1]) + L"," +
                 real(rb->resval.rpoint[2]);
            break;
        case host::RbKind::Int16:
            s += L"i:" + std::to_wstring(rb->resval.rint);
            break;
        case host::RbKind::Int32:
            s += L"l:" + std::to_wstring(rb->resval.rlong);
            break;
        case host::RbKind::Int64:
            s += L"L:" + std::to_wstring(rb->resval.mnInt64);
            break;
        case host::RbKind::Binary:
            s += L"b:";
            for (int k = 0; k < rb->resval.rbinary.clen; ++k)
                s += std::to_wstring(int(std::uint8_t(rb->resval.rbinary.buf[k]))) + L" ";
            break;
        case host::RbKind::Name:
            s += L"name";
            break;
        default:
            s += L"?";
            break;
        }
        s += L"\n";
    }
    return s;
}

std::wstring dumpAndRelease(resbuf* rb)
{
    std::wstring s = dump(rb);
    zcutRelRb(rb);
    return s;
}

// Everything the public interface tells about one object. The entity name
// (-1) differs between databases by nature and is left out.
std::wstring describe(ZcDbDatabase& db, const ZcDbObjectId& id)
{
    ZcDbObject* o = nullptr;
    if (zcdbOpenObject(o, id, ZcDb::kForRead) != Zcad::eOk)
        return L"(not open)";
    std::wstring s = o->isA()->name();
    s += L" owner=" + o->ownerId().handle().text();
    s += L" xdict=" + o->extensionDictionary().handle().text();
    s += L"\nxdata:\n" + dumpAndRelease(o->xData());
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    if (ZcDbEntity::cast(o)) {
        ads_name n;
        zcdbGetZdsName(n, id);
        resbuf* all = zcutBuildList(RTSTR, L"*", 0);
        resbuf* list = zcdbEntGetX(n, all);
        zcutRelRb(all);
        s += L"list:\n" + dump(list ? list->rbnext : nullptr);
        zcutRelRb(list);
    } else if (auto* x = ZcDbXrecord::cast(o)) {
        resbuf* chain = nullptr;
        x->rbChain(chain);
        s += L"xrecord:\n" + dumpAndRelease(chain);
    } else if (auto* d = ZcDbDictionary::cast(o)) {
        for (const auto& en : d->entries())
            s += en.key + L"->" + en.id.handle().text() + L"\n";
    } else if (auto* g = ZcDbGroup::cast(o)) {
        s += std::wstring(g->description()) + (g->isSelectable() ? L" selectable" : L"") + L"\n";
        for (const ZcDbObjectId& m : g->memberIds())
            s += m.handle().text() + L"\n";
    } else if (auto* st = ZcDbSortentsTable::cast(o)) {
        ZcDbObjectIdArray order;
        st->getFullDrawOrder(order);
        for (const ZcDbObjectId& item : order)
            s += item.handle().text() + L" ";
    } else if (auto* r = ZcDbSymbolTableRecord::cast(o)) {
        s += r->name() + L" flags=" + std::to_wstring(r->flags());
        if (auto* b = ZcDbBlockTableRecord::cast(r))
            for (const ZcDbObjectId& item : b->entityIds())
                s += L" " + item.handle().text();
    }
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
    o->close();
    return s;
}

void expectCleanAudit(ZcDbDatabase& db)
{
    host::Auditor a;
    a.run(db);
    EXPECT_FALSE(a.hasErrors()) << a.report();
}

} // namespace

TEST(DxfRoundTrip, EveryKindKeepsHandlesValuesAndOrderAndSavesTheSameBytes)
{
    ZcDbDatabase db;
    TestDrawing t = buildTestDrawing(db);
    expectCleanAudit(db);
    std::string first = save(db);

    ZcDbDatabase back(false);
    host::DxfError err;
    ASSERT_EQ(host::readDxf(back, first, err), Zcad::eOk) << err.text();
    expectCleanAudit(back);
    EXPECT_EQ(back.handseed(), db.handseed());

    // Every object, by handle: same class, owner, extension dictionary,
    // extended data, definition list or contents.
    int compared = 0;
    for (std::uint64_t h = 1; h < db.handseed().value(); ++h) {
        ZcDbObjectId a, b;
        bool inA = db.getZcDbObjectId(a, false, ZcDbHandle(h)) == Zcad::eOk && !a.isErased();
        bool inB = back.getZcDbObjectId(b, false, ZcDbHandle(h)) == Zcad::eOk && !b.isErased();
        std::wstring da = inA ? describe(db, a) : L"", dbb = inB ? describe(back, b) : L"";
        EXPECT_EQ(da, dbb) << "handle " << std::hex << h;
        compared += inA && da != L"(not open)";
    }
    EXPECT_GT(compared, 60);

    // The extended data keeps each group's code and type, in order.
    ZcDbObjectId pt;
    ASSERT_EQ(back.getZcDbObjectId(pt, false, t.point), Zcad::eOk);
    ZcDbObject* o = nullptr;
    ASSERT_EQ(zcdbOpenObject(o, pt, ZcDb::kForRead), Zcad::eOk);
    resbuf* expected = everyXdataCode(L"QUARVELO");
    EXPECT_EQ(dumpAndRelease(o->xData(L"QUARVELO")), dumpAndRelease(expected));
    EXPECT_EQ(o->xDataApplications(), (std::vector<std::wstring>{L"QUARVELO", L"SURVEY"}));
    o->close();

    // Dimension variables set on a dimension come back as its own.
    ZcDbObjectId dimId;
    ASSERT_EQ(back.getZcDbObjectId(dimId, false, t.dimension), Zcad::eOk);
    ZcDbAlignedDimension* dim = nullptr;
    ASSERT_EQ(zcdbOpenObject(dim, dimId, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(dim->dimasz(), 1.5);
    EXPECT_EQ(dim->dimvar(271, 0), 3.0);
    EXPECT_TRUE(dim->xDataApplications().empty());
    dim->close();

    EXPECT_EQ(firstDifference(save(back), first), "");
}

TEST(DxfRoundTrip, SaveAndOpenThroughTheDatabaseMapDwgNamesToDxf)
{
    TempDir dir("rt");
    ZcDbDatabase db;
    buildTestDrawing(db);
    std::wstring dwg = (dir.path() / "drawing.DWG").wstring();
    expectCleanAudit(db);
    ASSERT_EQ(db.saveAs(dwg.c_str()), Zcad::eOk);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "drawing.dxf"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "drawing.DWG"));

    ZcDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(dwg.c_str()), Zcad::eOk) << ascii(back.lastFileError());
    EXPECT_EQ(std::wstring(back.filename()), (dir.path() / "drawing.dxf").wstring());
    expectCleanAudit(back);
    EXPECT_EQ(firstDifference(save(back), readFile(dir.path() / "drawing.dxf")), "");

    ZcDbDatabase missing(false);
    EXPECT_EQ(missing.readDwgFile((dir.path() / "absent.dwg").wstring().c_str()),
              Zcad::eFileNotFound);
}

namespace {
std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// A save goes through a temporary beside the drawing: saved again, the
// drawing is replaced whole; where the drawing's place cannot be taken the
// save is refused and leaves what was there and nothing more.
TEST(DxfRoundTrip, ASaveReplacesTheDrawingWholeOrLeavesWhatWasThere)
{
    TempDir dir("rt");
    ZcDbDatabase db;
    buildTestDrawing(db);
    const std::filesystem::path drawing = dir.path() / "drawing.dxf";
    ASSERT_EQ(db.saveAs(drawing.wstring().c_str()), Zcad::eOk) << ascii(db.lastFileError());
    const std::string first = readFile(drawing);
    ASSERT_EQ(db.saveAs(drawing.wstring().c_str()), Zcad::eOk) << ascii(db.lastFileError());
    EXPECT_EQ(firstDifference(readFile(drawing), first), "");

    const std::filesystem::path folder = dir.path() / "folder.dxf";
    std::filesystem::create_directory(folder);
    std::FILE* inside = std::fopen((folder / "kept.txt").string().c_str(), "w");
    ASSERT_NE(inside, nullptr);
    std::fclose(inside);
    EXPECT_EQ(db.saveAs(folder.wstring().c_str()), Zcad::eFileWriteError);
    EXPECT_NE(ascii(db.lastFileError()).find("cannot replace '" + folder.string() + "'"),
              std::string::npos)
        << ascii(db.lastFileError());
    EXPECT_EQ(std::wstring(db.filename()), drawing.wstring()) << "still the drawing saved";
    EXPECT_TRUE(std::filesystem::exists(folder / "kept.txt"));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"drawing.dxf", "folder.dxf"}));
    EXPECT_EQ(firstDifference(readFile(drawing), first), "");
}

// A drawing of many megabytes goes to its file as it is written, piece by
// piece: the file holds the same bytes as the text in one piece, and reads
// back.
TEST(DxfRoundTrip, LargeDrawingsAreWrittenInPiecesWithTheSameBytes)
{
    TempDir dir("rt");
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    ASSERT_EQ(zcdbRegApp(L"QUARVELO"), RTNORM);
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    resbuf* tag = zcutBuildList(1001, L"QUARVELO", 1000, L"{", 1000, L"SOURCE=201", 1000, L"}", 0);
    for (int i = 0; i < 60000; ++i) {
        auto* line = new ZcDbLine(ZcGePoint3d(i * 0.25, 1.0 / (i + 1), 3), ZcGePoint3d(i, i, 0));
        ASSERT_EQ(ms->appendZcDbEntity(line), Zcad::eOk);
        ASSERT_EQ(line->setXData(tag), Zcad::eOk);
        line->close();
    }
    zcutRelRb(tag);
    ms->close();
    std::string whole;
    ASSERT_EQ(host::writeDxf(db, whole), Zcad::eOk);
    ASSERT_GT(whole.size(), std::size_t(10) << 20);
    const std::wstring path = (dir.path() / "large.dxf").wstring();
    ASSERT_EQ(db.saveAs(path.c_str()), Zcad::eOk);
    EXPECT_EQ(firstDifference(readFile(dir.path() / "large.dxf"), whole), "");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"large.dxf"}) << "no temporary left";

    ZcDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(path.c_str()), Zcad::eOk) << ascii(back.lastFileError());
    EXPECT_EQ(firstDifference(save(back), whole), "");
    // A folder in the file's place cannot be read.
    std::filesystem::create_directory(dir.path() / "folder.dxf");
    EXPECT_EQ(back.readDwgFile((dir.path() / "folder.dxf").wstring().c_str()),
              Zcad::eFileAccessErr);
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// A text value goes to the file whole whatever its length, each line break
// written as "^J" and a carriage return left out, in the text made in
// memory and in the file written in pieces alike, and reads back so.
TEST(DxfRoundTrip, TextValuesOfAnyLengthKeepTheirLineBreaks)
{
    // Longer than any piece the writer gathers before it writes.
    const std::wstring huge(100000, L'x');
    const std::wstring line300(300, L'y');
    struct Case {
        const char* name;
        std::wstring text, back;
    } cases[] = {
        {"plain", L"plain", L"plain"},
        {"line break", L"up\ndown", L"up\ndown"},
        {"CR LF", L"up\r\ndown", L"up\ndown"},
        {"ends in a break", L"last\n", L"last\n"},
        {"long line and break", line300 + L"\n" + line300, line300 + L"\n" + line300},
        {"huge", huge, huge},
        {"huge with CR LF", huge + L"\r\nend", huge + L"\nend"},
    };
    TempDir dir("rt");
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    std::vector<ZcDbHandle> handles;
    for (const Case& c : cases) {
        auto* t = new ZcDbText(ZcGePoint3d(1, 2, 0), c.text.c_str());
        ASSERT_EQ(ms->appendZcDbEntity(t), Zcad::eOk);
        handles.push_back(t->handle());
        t->close();
    }
    ms->close();
    const std::string whole = save(db);
    EXPECT_NE(whole.find("\n  1\nup^Jdown\n"), std::string::npos);
    const std::wstring path = (dir.path() / "texts.dxf").wstring();
    ASSERT_EQ(db.saveAs(path.c_str()), Zcad::eOk) << ascii(db.lastFileError());
    EXPECT_EQ(firstDifference(readFile(dir.path() / "texts.dxf"), whole), "");

    ZcDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(path.c_str()), Zcad::eOk) << ascii(back.lastFileError());
    for (std::size_t i = 0; i < handles.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ZcDbObjectId id;
        ASSERT_EQ(back.getZcDbObjectId(id, false, handles[i]), Zcad::eOk);
        ZcDbText* t = nullptr;
        ASSERT_EQ(zcdbOpenObject(t, id, ZcDb::kForRead), Zcad::eOk);
        EXPECT_TRUE(t->textStringConst() == cases[i].back)
            << "read back " << std::wcslen(t->textStringConst()) << " characters";
        t->close();
    }
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// A file far larger than what the reader keeps of it at a time (here
// comments of many megabytes between the header and the rest) opens as the
// same text in memory does: header variables read before the comments and
// repairs told after them keep their values and lines.
TEST(DxfRoundTrip, ALargeFileOpensAsItsTextInMemory)
{
    TempDir dir("rt");
    ZcDbDatabase db;
    buildTestDrawing(db);
    ASSERT_EQ(db.setLtscale(2.5), Zcad::eOk);
    ZcDbObjectId a = addEntity(db, new ZcDbLine({0, 0, 0}, {1, 1, 0}));
    ZcDbObjectId b = addEntity(db, new ZcDbLine({0, 0, 0}, {2, 2, 0}));
    std::string text = save(db);
    std::string hb = "\n  5\n" + ascii(b.handle().text()) + "\n";
    text.replace(text.find(hb), hb.size(), "\n  5\n" + ascii(a.handle().text()) + "\n");
    std::size_t afterHeader = text.find("ENDSEC\n") + 7;
    const std::string comment = "999\n" + std::string(1019, 'c') + "\n";
    std::string comments;
    comments.reserve(std::size_t(48) << 20);
    while (comments.size() < (std::size_t(48) << 20))
        comments += comment;
    text.insert(afterHeader, comments);
    const std::filesystem::path path = dir.path() / "large.dxf";
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    ZcDbDatabase inMemory(false), fromFile(false);
    host::DxfError err;
    std::vector<host::DxfError> repairs;
    ASSERT_EQ(host::readDxf(inMemory, text, err, &repairs), Zcad::eOk) << err.text();
    ASSERT_EQ(fromFile.readDwgFile(path.wstring().c_str()), Zcad::eOk)
        << ascii(fromFile.lastFileError());
    EXPECT_EQ(fromFile.ltscale(), 2.5);
    ASSERT_EQ(repairs.size(), 1u);
    ASSERT_EQ(fromFile.lastReadRepairs().size(), 1u);
    EXPECT_EQ(ascii(fromFile.lastReadRepairs()[0]), repairs[0].text());
    EXPECT_EQ(firstDifference(save(fromFile), save(inMemory)), "");
}

// Group codes come in the forms other writers give them: blanks before and
// after, tabs, leading zeros, CR LF line ends. Each reads as the plain form
// does; a form no writer gives is refused with its line.
TEST(DxfRoundTrip, GroupCodesReadInEveryFormWritersGiveThem)
{
    ZcDbDatabase db;
    addEntity(db, new ZcDbLine({1.5, 2.5, 0}, {3, 4, 0}));
    const std::string text = save(db);
    const std::string plain = "AcDbLine\n 10\n";
    const std::size_t at = text.find(plain);
    ASSERT_NE(at, std::string::npos);
    struct Form {
        const char* code;
        bool read;
    };
    for (const Form& f :
         {Form{"10", true}, Form{"   10", true}, Form{"\t10", true}, Form{"10  ", true},
          Form{"0010", true}, Form{" 10\r", true}, Form{"+10", false}, Form{"1 0", false},
          Form{"10000", false}, Form{"10\r\r", false}}) {
        std::string changed = text;
        changed.replace(at + 9, 4, std::string(f.code) + "\n");
        ZcDbDatabase back(false);
        host::DxfError err;
        ASSERT_EQ(host::readDxf(back, changed, err) == Zcad::eOk, f.read) << f.code << err.text();
        if (!f.read) {
            EXPECT_NE(err.message.find("invalid group code"), std::string::npos) << err.text();
            EXPECT_EQ(err.line,
                      int(std::count(changed.begin(), changed.begin() + long(at), '\n')) + 2);
            continue;
        }
        EXPECT_EQ(firstDifference(save(back), text), "") << f.code;
    }
    // The whole file with CR LF line ends.
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ZcDbDatabase back(false);
    host::DxfError err;
    ASSERT_EQ(host::readDxf(back, crlf, err), Zcad::eOk) << err.text();
    EXPECT_EQ(firstDifference(save(back), text), "");
}

// Other programs open a drawing on the extents its header gives: each save
// writes those of the drawing as saved, though no zoom has looked at them
// since it changed, and an empty drawing's are the empty ones.
TEST(DxfRoundTrip, ASaveWritesTheExtentsOfTheDrawingAsSaved)
{
    TempDir dir("extents");
    const std::filesystem::path file = dir.path() / "extents.dxf";
    ZcDbDatabase db;
    auto saved = [&](const char* min, const char* max) {
        EXPECT_EQ(db.saveAs(file.wstring().c_str()), Zcad::eOk);
        std::string text = readFile(file);
        EXPECT_NE(text.find("  9\n$EXTMIN\n" + std::string(min) + "  9\n$EXTMAX\n" + max),
                  std::string::npos)
            << text.substr(0, 2000);
    };
    saved(" 10\n1e+20\n 20\n1e+20\n 30\n1e+20\n", " 10\n-1e+20\n 20\n-1e+20\n 30\n-1e+20\n");
    addEntity(db, new ZcDbLine({-1, 2, 0}, {10, 5, 0}));
    ZcDbObjectId circle = addEntity(db, new ZcDbCircle({20, 20, 0}, ZcGeVector3d::kZAxis, 2));
    saved(" 10\n-1.0\n 20\n2.0\n 30\n0.0\n", " 10\n22.0\n 20\n22.0\n 30\n0.0\n");
    ZcDbEntity* e = nullptr;
    ASSERT_EQ(zcdbOpenObject(e, circle, ZcDb::kForWrite), Zcad::eOk);
    e->erase();
    e->close();
    saved(" 10\n-1.0\n 20\n2.0\n 30\n0.0\n", " 10\n10.0\n 20\n5.0\n 30\n0.0\n");
}

// Drawing names come in Windows form too ("C:\CAD\TVLX\slope.dwg"): the
// database takes \ and / in any mix and drive letters as the rest of the
// host does, keeps the .dwg to .dxf rule, and finds a file whose name
// differs only in letter case.
TEST(DxfRoundTrip, SaveAndOpenTakeWindowsFormPaths)
{
    TempDir dir("winpath");
    const std::string drive = (dir.path() / "c").string();
    struct DriveC {
        explicit DriveC(const std::string& folder)
        {
            const char* v = std::getenv("TUVEL_DRIVE_C");
            had = v != nullptr;
            old = v ? v : "";
            ::setenv("TUVEL_DRIVE_C", folder.c_str(), 1);
        }
        ~DriveC() { had ? ::setenv("TUVEL_DRIVE_C", old.c_str(), 1) : ::unsetenv("TUVEL_DRIVE_C"); }
        bool had;
        std::string old;
    } driveC(drive);
    std::filesystem::create_directories(dir.path() / "c" / "CAD" / "TVLX");
    const std::wstring base = dir.path().wstring();

    struct Case {
        const char* name;
        std::wstring save;          // the name given to saveAs
        std::wstring open;          // the name given to readDwgFile
        std::filesystem::path file; // where the drawing lands
    };
    const Case cases[] = {
        {"drive letter and backslashes", L"C:\\CAD\\TVLX\\slope.dwg", L"C:\\CAD\\TVLX\\slope.dwg",
         dir.path() / "c/CAD/TVLX/slope.dxf"},
        {"a Linux folder with a backslash name", base + L"\\plan.dwg", base + L"\\plan.dwg",
         dir.path() / "plan.dxf"},
        {"mixed separators, opened in another case", L"c:/CAD\\TVLX/Section.DWG",
         L"C:\\cad\\tvlx\\SECTION.dwg", dir.path() / "c/CAD/TVLX/Section.dxf"},
        {"backslashes with a .dxf name", base + L"\\c\\CAD\\survey.dxf",
         base + L"/c/CAD\\survey.dxf", dir.path() / "c/CAD/survey.dxf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZcDbDatabase db;
        buildTestDrawing(db);
        ASSERT_EQ(db.saveAs(c.save.c_str()), Zcad::eOk) << ascii(db.lastFileError());
        ASSERT_TRUE(std::filesystem::is_regular_file(c.file));
        ZcDbDatabase back(false);
        ASSERT_EQ(back.readDwgFile(c.open.c_str()), Zcad::eOk) << ascii(back.lastFileError());
        EXPECT_EQ(firstDifference(save(back), readFile(c.file)), "");
    }

    // A folder that does not exist is not made: the save fails, as on
    // Windows, and leaves nothing behind; a missing drawing is not found.
    ZcDbDatabase db;
    EXPECT_EQ(db.saveAs(L"C:\\NoSuch\\slope.dwg"), Zcad::eFileAccessErr);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "c" / "NoSuch"));
    ZcDbDatabase missing(false);
    EXPECT_EQ(missing.readDwgFile(L"C:\\CAD\\TVLX\\absent.dwg"), Zcad::eFileNotFound);
    EXPECT_NE(ascii(missing.lastFileError()).find(drive + "/CAD/TVLX/absent.dxf"),
              std::string::npos)
        << ascii(missing.lastFileError());
}

// ---------------------------------------------------------------------------
namespace {
struct BadCase {
    const char* name;
    const char* find;    // text to replace (first occurrence after "ENTITIES")
    const char* replace; // its replacement; null cuts the file there, kCutAfter just after it
    const char* message; // expected in the error
    int lineShift;       // line of the error relative to the line where `find` starts
};

const char* const kCutAfter = "<cut after>";
} // namespace

class DxfBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(DxfBadInput, IsRefusedWithItsLineAndLeavesTheDatabaseAlone)
{
    const BadCase& c = GetParam();
    ZcDbDatabase source;
    ZcDbPolyline* pl = new ZcDbPolyline;
    pl->addVertexAt(0, {0, 0});
    pl->addVertexAt(1, {1, 1});
    addEntity(source, pl);
    addEntity(source, new ZcDbLine({0, 0, 0}, {1, 1, 0}));
    auto* centred = new ZcDbText({0, 0, 0}, L"A", ZcDbObjectId(), 2.5);
    centred->setHorizontalMode(ZcDb::kTextCenter);
    addEntity(source, centred);
    std::string text = save(source);
    std::size_t from = text.find("ENTITIES");
    std::size_t pos = text.find(c.find, from);
    ASSERT_NE(pos, std::string::npos) << c.find;
    int expectedLine = lineAt(text, pos) + c.lineShift;
    if (c.replace == kCutAfter)
        text.resize(pos + std::strlen(c.find));
    else if (c.replace)
        text.replace(pos, std::strlen(c.find), c.replace);
    else
        text.resize(pos);

    // The target already holds a drawing: it must come out untouched.
    ZcDbDatabase target;
    ZcDbObjectId keep = addEntity(target, new ZcDbCircle({1, 2, 0}, {0, 0, 1}, 3));
    ZcDbHandle seed = target.handseed();
    host::DxfError err;
    EXPECT_EQ(host::readDxf(target, text, err), Zcad::eBadDxfFile);
    EXPECT_NE(err.message.find(c.message), std::string::npos) << err.text();
    if (c.lineShift >= 0) {
        EXPECT_EQ(err.line, expectedLine) << err.text();
    }
    EXPECT_EQ(target.handseed(), seed);
    ZcDbCircle* circle = nullptr;
    ASSERT_EQ(zcdbOpenObject(circle, keep, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(circle->radius(), 3.0);
    circle->close();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DxfBadInput,
    ::testing::Values(
        BadCase{"TruncatedInsideAnEntity", "AcDbLine", nullptr, "unexpected end of file", -1},
        BadCase{"TruncatedAfterACode", "AcDbLine\n 10\n", kCutAfter,
                "group code 10 without its value", 1},
        BadCase{"GroupCodeNotANumber", " 10\n", "abc\n", "invalid group code 'abc'", 0},
        BadCase{"GroupCodeOutOfRange", " 10\n", "5000\n", "invalid group code '5000'", 0},
        BadCase{"NumberWithText", "AcDbLine\n 10\n0.0", "AcDbLine\n 10\n0.0x",
                "invalid number '0.0x'", 1},
        BadCase{"BrokenHandle", "LINE\n  5\n", "LINE\n  5\nXYZ\n  5\n", "invalid handle 'XYZ'", 1},
        BadCase{"EnormousVertexCount", " 90\n2\n", " 90\n999999999\n", "vertex count 999999999",
                -1},
        BadCase{"UnknownSection", "ENTITIES", "GADGETS", "unknown section 'GADGETS'", -1},
        BadCase{"LastSectionCutShort", "  0\nENDSEC\n  0\nEOF\n", "", "section not closed", -1},
        BadCase{"VertexOutsideAPolyline", "  0\nLINE\n", "  0\nVERTEX\n", "outside a polyline", 0},
        BadCase{"SubclassMarkerMissing", "100\nAcDbLine\n", "100\nAcDbLime\n",
                "subclass marker 'AcDbLine' missing", 0},
        BadCase{"TypeNameNotAName", "  0\nLINE\n", "  0\nLI\xC3NE\n", "invalid object type", 0},
        BadCase{"ChoiceOutOfRange", " 72\n1\n", " 72\n9\n", "invalid value 9 for group code 72", 0},
        BadCase{"SectionNotClosed", "  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS",
                "  0\nSECTION\n  2\nOBJECTS", "unexpected 'SECTION' (section or block not closed)",
                0}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

// The later of two objects with one handle gets a new one, told; the
// handle keeps meaning the first.
TEST(DxfBadInputWhole, ADuplicateHandleIsRenewedAndEmptyFilesAreRefused)
{
    ZcDbDatabase source;
    ZcDbObjectId a = addEntity(source, new ZcDbLine({0, 0, 0}, {1, 1, 0}));
    ZcDbObjectId b = addEntity(source, new ZcDbLine({0, 0, 0}, {2, 2, 0}));
    std::string text = save(source);
    std::string ha = "\n  5\n" + ascii(a.handle().text()) + "\n";
    std::string hb = "\n  5\n" + ascii(b.handle().text()) + "\n";
    text.replace(text.find(hb), hb.size(), ha);
    ZcDbDatabase target(false);
    host::DxfError err;
    std::vector<host::DxfError> repairs;
    ASSERT_EQ(host::readDxf(target, text, err, &repairs), Zcad::eOk) << err.text();
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_GT(repairs[0].line, 0);
    const std::string given = "LINE: handle '" + ascii(a.handle().text()) +
                              "' already used by an earlier object; given #";
    ASSERT_EQ(repairs[0].message.substr(0, given.size()), given) << repairs[0].text();
    ZcDbHandle renewed(repairs[0].message.substr(given.size()).c_str());
    EXPECT_FALSE(renewed.isNull() || renewed == a.handle()) << repairs[0].text();
    for (const auto& [handle, end] : {std::pair{a.handle(), 1.0}, std::pair{renewed, 2.0}}) {
        ZcDbObjectId id;
        ASSERT_EQ(target.getZcDbObjectId(id, false, handle), Zcad::eOk);
        ZcDbLine* line = nullptr;
        ASSERT_EQ(zcdbOpenObject(line, id, ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(line->endPoint(), ZcGePoint3d(end, end, 0));
        line->close();
    }

    for (const char* empty : {"", "\n", "  0\n"}) {
        EXPECT_EQ(host::readDxf(target, empty, err), Zcad::eBadDxfFile) << empty;
        EXPECT_FALSE(err.message.empty());
    }
}

// Groups the reader keeps (here around a 42 or 39 that is no number) are
// written back where reading them again keeps them too: a section of the
// plain reference's in an array of references stays before the array's
// marker, where its 41 would be read as the array's scale and its 42 would
// refuse the drawing saved; a second thickness stays behind the first,
// written although it is the default.
TEST(DxfBadInputWhole, KeptGroupsAreWrittenWhereTheyAreKeptAgain)
{
    const std::string noNumber = "2\xF7\xFF 8J";
    const std::string reference = "100\nAcDbBlockReference\n 41\n2.0\n 42\n" + noNumber + "\n";
    const std::string array = "100\nAcDbMInsertBlock\n";
    const std::string line = "100\nAcDbLine\n";
    const std::string thickness = " 39\n0.0\n";
    struct Case {
        const char* name;
        std::string at;      // the text edited
        std::string edited;  // what it becomes
        std::string written; // expected in the text saved
    };
    const Case cases[] = {
        {"a reference section in an array", array, reference + array, reference + array},
        {"a thickness after one at the default", line, line + thickness + " 39\n" + noNumber + "\n",
         line + thickness},
    };
    ZcDbDatabase source;
    buildTestDrawing(source);
    const std::string sample = save(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = sample;
        const std::size_t at = text.find(c.at);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.at.size(), c.edited);

        ZcDbDatabase once(false);
        host::DxfError err;
        ASSERT_EQ(host::readDxf(once, text, err), Zcad::eOk) << err.text();
        const std::string saved = save(once);
        EXPECT_NE(saved.find(c.written), std::string::npos);
        ZcDbDatabase twice(false);
        ASSERT_EQ(host::readDxf(twice, saved, err), Zcad::eOk) << err.text();
        EXPECT_EQ(firstDifference(save(twice), saved), "");
    }
}

TEST(DxfForeign, UnknownObjectsAndGroupsAreKeptAndWrittenBack)
{
    ZcDbDatabase source;
    addEntity(source, new ZcDbLine({0, 0, 0}, {1, 1, 0}));
    std::string text = save(source);
    // A foreign entity, an unknown group on a known entity, an unknown
    // object and a header variable the host does not interpret.
    std::string foreignEntity =
        "  0\nWIPEOUT\n  5\nF00\n330\n" + ascii(source.modelSpaceId().handle().text()) +
        "\n100\nAcDbEntity\n  8\nWALLS\n100\nAcDbWipeout\n 10\n1.0\n 20\n2.0\n 30\n0.0\n";
    // A hatch bounded by a line edge: kept whole.
    foreignEntity +=
        "  0\nHATCH\n  5\nF02\n330\n" + ascii(source.modelSpaceId().handle().text()) +
        "\n100\nAcDbEntity\n  8\n0\n100\nAcDbHatch\n 10\n0.0\n 20\n0.0\n "
        "30\n0.0\n210\n0.0\n220\n0.0\n"
        "230\n1.0\n  2\nSOLID\n 70\n1\n 71\n0\n 91\n1\n 92\n1\n 93\n1\n 72\n1\n 10\n0.0\n 20\n0.0\n"
        " 11\n5.0\n 21\n0.0\n 97\n0\n 75\n0\n 76\n1\n 98\n0\n";
    text.insert(text.find("  0\nENDSEC", text.find("ENTITIES")), foreignEntity);
    text.insert(text.find("AcDbLine\n") + 9, "999\na comment\n");
    std::size_t lineSub = text.find("AcDbLine\n");
    text.insert(text.find(" 11\n", lineSub), " 39\n0.0\n");
    std::string nod = ascii(source.namedObjectsDictionaryId().handle().text());
    std::string foreignObject =
        "  0\nMLINESTYLE\n  5\nF01\n330\n" + nod + "\n100\nAcDbMlineStyle\n  2\nSTANDARD\n 70\n0\n";
    text.insert(text.find("  0\nENDSEC", text.find("OBJECTS")), foreignObject);
    std::size_t nodAt = text.find("AcDbDictionary\n281\n1\n", text.find("OBJECTS"));
    text.insert(nodAt + std::strlen("AcDbDictionary\n281\n1\n"), "  3\nMYSTYLE\n350\nF01\n");
    text.insert(text.find("  9\n$HANDSEED"), "  9\n$MEASUREMENT\n 70\n1\n");

    ZcDbDatabase back(false);
    host::DxfError err;
    ASSERT_EQ(host::readDxf(back, text, err), Zcad::eOk) << err.text();
    std::string again = save(back);
    EXPECT_NE(again.find("WIPEOUT\n  5\nF00\n"), std::string::npos);
    EXPECT_NE(again.find("AcDbWipeout\n 10\n1.0\n"), std::string::npos);
    EXPECT_NE(again.find("MLINESTYLE\n  5\nF01\n"), std::string::npos);
    EXPECT_NE(again.find("HATCH\n  5\nF02\n"), std::string::npos);
    EXPECT_NE(again.find(" 93\n1\n 72\n1\n 10\n0.0\n 20\n0.0\n 11\n5.0\n"), std::string::npos);
    EXPECT_NE(again.find("$MEASUREMENT\n 70\n1\n"), std::string::npos);
    // The layer the foreign entity names exists now, and the handle seed is
    // above the largest handle of the file.
    ZcDbLayerTable* lt = nullptr;
    back.getLayerTable(lt);
    EXPECT_TRUE(lt->has(L"WALLS"));
    lt->close();
    EXPECT_GT(back.handseed().value(), 0xF01u);
    expectCleanAudit(back);

    ZcDbDatabase third(false);
    ASSERT_EQ(host::readDxf(third, again, err), Zcad::eOk) << err.text();
    EXPECT_EQ(firstDifference(save(third), again), "");
}

// POLYLINE and DIMENSION name several kinds; the first 70 group tells which,
// and a kind the host does not model is kept as read and written back.
struct SharedNameCase {
    const char* name;
    std::string entity; // groups after the entity's common part
    const wchar_t* readAs;
};

class DxfSharedName : public ::testing::TestWithParam<SharedNameCase> {};

std::string polylineWith(int flags)
{
    const char* sub = flags & 8 ? "AcDb3dPolyline" : "AcDb2dPolyline";
    const char* vsub = flags & 8 ? "AcDb3dPolylineVertex" : "AcDb2dVertex";
    auto vertex = [&](const char* handle, const char* x) {
        return "  0\nVERTEX\n  5\n" + std::string(handle) +
               "\n330\nE01\n100\nAcDbEntity\n  8\n0\n100\nAcDbVertex\n100\n" + vsub + "\n 10\n" +
               x + "\n 20\n2.0\n 30\n0.0\n 70\n" + std::to_string(flags & 8 ? 32 : 0) + "\n";
    };
    return "  0\nPOLYLINE\n  5\nE01\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\n" + std::string(sub) +
           "\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n" + std::to_string(flags) + "\n" +
           vertex("E02", "1.0") + vertex("E04", "3.0") +
           "  0\nSEQEND\n  5\nE03\n330\nE01\n100\nAcDbEntity\n  8\n0\n";
}

std::string dimensionWith(int flags)
{
    return "  0\nDIMENSION\n  5\nE01\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbDimension\n"
           " 10\n0.0\n 20\n5.0\n 30\n0.0\n 11\n5.0\n 21\n6.0\n 31\n0.0\n 70\n" +
           std::to_string(flags) +
           "\n  3\nStandard\n100\nAcDbAlignedDimension\n 13\n0.0\n 23\n0.0\n 33\n0.0\n"
           " 14\n10.0\n 24\n0.0\n 34\n0.0\n";
}

TEST_P(DxfSharedName, TheFlagsChooseTheKind)
{
    const SharedNameCase& c = GetParam();
    ZcDbDatabase source;
    std::string text = save(source);
    std::string ms = ascii(source.modelSpaceId().handle().text());
    std::string entity = c.entity;
    for (std::size_t at; (at = entity.find("330\n1F\n")) != std::string::npos;)
        entity.replace(at, 7, "330\n" + ms + "\n");
    text.insert(text.find("  0\nENDSEC", text.find("ENTITIES")), entity);

    ZcDbDatabase back(false);
    host::DxfError err;
    ASSERT_EQ(host::readDxf(back, text, err), Zcad::eOk) << err.text();
    ZcDbObjectId id;
    ASSERT_EQ(back.getZcDbObjectId(id, false, ZcDbHandle(L"E01")), Zcad::eOk);
    ZcDbObject* o = nullptr;
    ASSERT_EQ(zcdbOpenObject(o, id, ZcDb::kForRead), Zcad::eOk);
    EXPECT_STREQ(o->isA()->name(), c.readAs);
    o->close();
    std::string again = save(back);
    EXPECT_NE(again.find(c.entity.substr(0, c.entity.find("  5\n")) + "  5\nE01\n"),
              std::string::npos);
    ZcDbDatabase third(false);
    ASSERT_EQ(host::readDxf(third, again, err), Zcad::eOk) << err.text();
    EXPECT_EQ(firstDifference(save(third), again), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DxfSharedName,
    ::testing::Values(
        SharedNameCase{"Polyline2d", polylineWith(0), L"ZcDb2dPolyline"},
        SharedNameCase{"Polyline3d", polylineWith(8), L"ZcDb3dPolyline"},
        SharedNameCase{"PolygonMeshIsKept", polylineWith(16), L"ZcDbProxyEntity"},
        SharedNameCase{"PolyfaceMeshIsKept", polylineWith(64), L"ZcDbProxyEntity"},
        SharedNameCase{"AlignedDimension", dimensionWith(33), L"ZcDbAlignedDimension"},
        SharedNameCase{"RotatedDimensionIsKept", dimensionWith(32), L"ZcDbProxyEntity"}),
    [](const ::testing::TestParamInfo<SharedNameCase>& i) { return std::string(i.param.name); });

TEST(DxfForeign, OldFilesWithoutHandlesMarkersOrTablesAreCompleted)
{
    // Entities only, as the oldest writers leave them: no handles, no
    // subclass markers, a layer and a block nobody defined in a table.
    const char* text =
        "  0\nSECTION\n  2\nBLOCKS\n"
        "  0\nBLOCK\n  8\n0\n  2\nTREE\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
        "  0\nCIRCLE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.5\n"
        "  0\nENDBLK\n  8\n0\n"
        "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
        "  0\nLINE\n  8\nROADS\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 11\n4.0\n 21\n6.0\n 31\n0.0\n"
        "  0\nTEXT\n  8\nROADS\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n2.0\n  1\nA-1\n 72\n1\n"
        " 11\n5.0\n 21\n0.0\n 31\n0.0\n 73\n2\n"
        "  0\nINSERT\n  8\n0\n  2\nTREE\n 10\n9.0\n 20\n9.0\n 30\n0.0\n"
        "  0\nENDSEC\n  0\nEOF\n";
    ZcDbDatabase db(false);
    host::DxfError err;
    ASSERT_EQ(host::readDxf(db, text, err), Zcad::eOk) << err.text();
    expectCleanAudit(db);
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
    ASSERT_EQ(ms->entityIds().size(), 3u);
    ZcDbLine* line = nullptr;
    ASSERT_EQ(zcdbOpenObject(line, ms->entityIds()[0], ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(line->endPoint(), ZcGePoint3d(4, 6, 0));
    EXPECT_EQ(line->layerName(), L"ROADS");
    EXPECT_FALSE(line->handle().isNull());
    line->close();
    ZcDbText* t = nullptr;
    ASSERT_EQ(zcdbOpenObject(t, ms->entityIds()[1], ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(t->horizontalMode(), ZcDb::kTextCenter);
    EXPECT_EQ(t->verticalMode(), ZcDb::kTextVertMid);
    t->close();
    ms->close();
    // What was completed is saved whole and read back the same.
    std::string first = save(db);
    ZcDbDatabase back(false);
    ASSERT_EQ(host::readDxf(back, first, err), Zcad::eOk) << err.text();
    EXPECT_EQ(firstDifference(save(back), first), "");

    // A reference to a block that is never defined is refused.
    std::string broken = text;
    broken.replace(broken.find("TREE\n 10\n9.0"), 4, "BUSH");
    EXPECT_EQ(host::readDxf(back, broken, err), Zcad::eBadDxfFile);
    EXPECT_EQ(err.message, "block 'BUSH' is used but not defined");
}

// Files before AC1021 hold their texts in the code page their header names,
// and the characters it lacks as escapes; text that is already UTF-8 is
// taken as it is, whatever the header says.
TEST(DxfForeign, TextsOfOldFilesKeepTheirCharacters)
{
    struct Case {
        const char* name;
        std::string version, codePage; // header values; empty: no such variable
        std::string bytes;             // of the text, and of the layer's name when asLayer
        std::wstring expected;
        bool asLayer = true; // a name with a backslash names no layer
    };
    const Case cases[] = {
        {"Korean in code page 949", "AC1015", "ANSI_949", "\xC3\xF8\xC1\xA1", L"측점"},
        {"degree sign of code page 1252 named by no header", "", "", "45\xB0", L"45°"},
        {"UTF-8 under a header naming code page 1251", "AC1015", "ANSI_1251",
         "\xEC\xB8\xA1\xEC\xA0\x90", L"측점"},
        {"characters outside the code page written as escapes", "AC1015", "ANSI_1252",
         "\\U+CE21\\U+C810 \xB0", L"측점 °"},
        {"escapes that name no character stay as written", "AC1015", "",
         "\\U+000A\\U+D800\\U+12G4\\U+12", L"\\U+000A\\U+D800\\U+12G4\\U+12", false},
        {"an escape in a file of AC1021 is its own formatting code", "AC1021", "", "\\U+CE21",
         L"\\U+CE21", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "  0\nSECTION\n  2\nHEADER\n";
        if (!c.version.empty())
            text += "  9\n$ACADVER\n  1\n" + c.version + "\n";
        if (!c.codePage.empty())
            text += "  9\n$DWGCODEPAGE\n  3\n" + c.codePage + "\n";
        text += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  8\n" +
                (c.asLayer ? c.bytes : "0") + "\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n2.0\n  1\n" +
                c.bytes + "\n  0\nENDSEC\n  0\nEOF\n";
        ZcDbDatabase db(false);
        host::DxfError err;
        ASSERT_EQ(host::readDxf(db, text, err), Zcad::eOk) << err.text();
        ZcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
        ZcDbText* t = nullptr;
        ASSERT_EQ(zcdbOpenObject(t, ms->entityIds().at(0), ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(std::wstring(t->textStringConst()), c.expected);
        if (c.asLayer) {
            EXPECT_EQ(t->layerName(), c.expected);
        }
        t->close();
        ms->close();
    }
}

// A value of an old file is decoded where it becomes text of the drawing:
// names, texts, extended data, header variables, groups and objects kept as
// read. A comment is no part of the drawing: its byte of another code page
// does not make the file's UTF-8 text be read as code page text.
TEST(DxfForeign, EveryTextOfAnOldFileIsDecodedWhereItIsUsed)
{
    const std::string korean = "\xC3\xF8\xC1\xA1", utf8 = "\xEC\xB8\xA1\xEC\xA0\x90"; // 측점
    auto file = [](const std::string& codePage, const std::string& t, const std::string& comment) {
        return "999\n" + comment + "\n  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n" +
               "  9\n$DWGCODEPAGE\n  3\n" + codePage + "\n  9\n$PROJECTNAME\n  1\n" + t +
               "\n  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nAPPID\n  0\nAPPID\n" +
               "  2\nSURVEY\n 70\n0\n  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n" +
               "  0\nBLOCK\n  8\n0\n  2\n" + t + "\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n" +
               "  0\nENDBLK\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + "  0\nPOINT\n  8\n" + t +
               "\n 10\n1.0\n 20\n2.0\n 30\n0.0\n" + "1001\nSURVEY\n1000\n" + t + "\n" +
               "  0\nINSERT\n  8\n0\n  2\n" + t + "\n 10\n0.0\n 20\n0.0\n 30\n0.0\n" +
               "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n" +
               "  3\n" + t + "\n  0\nSURVEY_MARK\n  8\n0\n300\n" + t + "\n  0\nENDSEC\n  0\nEOF\n";
    };
    struct Case {
        const char* name;
        std::string codePage, text, comment;
    };
    const Case cases[] = {
        {"Korean in code page 949", "ANSI_949", korean, ""},
        {"UTF-8 with a byte of code page 1252 in a comment", "ANSI_1252", utf8, "\xDC"},
        {"an escape in UTF-8 text", "ANSI_1252", "\\U+CE21\xEC\xA0\x90", "\xDC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZcDbDatabase db(false);
        host::DxfError err;
        ASSERT_EQ(host::readDxf(db, file(c.codePage, c.text, c.comment), err), Zcad::eOk)
            << err.text();
        ZcDbLayerTable* layers = nullptr;
        ASSERT_EQ(db.getLayerTable(layers), Zcad::eOk);
        EXPECT_TRUE(layers->has(L"측점"));
        layers->close();
        ZcDbBlockTable* blocks = nullptr;
        ASSERT_EQ(db.getBlockTable(blocks), Zcad::eOk);
        EXPECT_TRUE(blocks->has(L"측점"));
        blocks->close();
        const std::string saved = save(db);
        for (const std::string& held :
             {"  9\n$PROJECTNAME\n  1\n" + utf8 + "\n", "1001\nSURVEY\n1000\n" + utf8 + "\n",
              "  3\n" + utf8 + "\n", std::string("  0\nSURVEY_MARK\n"), "300\n" + utf8 + "\n"})
            EXPECT_NE(saved.find(held), std::string::npos) << held;
    }
}

// The measurement a dimension's picture shows, as its style writes it:
// scaled, rounded, with its decimals, zeros suppressed, its decimal
// separator, prefix and suffix, and the dimension's own text around it.
TEST(DxfDimension, PictureTextIsTheMeasurementInItsStylesForm)
{
    struct Case {
        const char* name;
        double length;
        std::vector<std::pair<int, double>> vars;
        const char* post; // DIMPOST, or null
        const wchar_t* text;
        const char* shown;
    };
    const Case cases[] = {
        {"Plain", 13.32, {}, nullptr, L"", "13.32"},
        {"MeasurementScale", 13.32, {{144, 1000}, {271, 0}}, nullptr, L"", "13320"},
        {"Rounding", 13.32, {{45, 0.5}, {271, 1}}, nullptr, L"", "13.5"},
        {"DecimalComma", 13.32, {{278, ','}}, nullptr, L"", "13,32"},
        {"PrefixAndSuffix", 13.32, {}, "L=<> m", L"", "L=13.32 m"},
        {"SuffixAlone", 13.32, {}, " m", L"", "13.32 m"},
        {"TrailingZeros", 13.0, {{78, 8}, {271, 4}}, nullptr, L"", "13"},
        {"LeadingZero", 0.5, {{78, 4}}, nullptr, L"", ".50"},
        {"ZeroSuppressed", 0.0004, {{78, 12}}, nullptr, L"", "0"},
        {"OwnTextAround",
         13.32,
         {{144, 1000}, {271, 0}},
         " mm",
         L"<> (design)",
         "13320 mm (design)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZcDbDatabase db;
        auto* style = new ZcDbDimStyleTableRecord;
        style->setName(L"SURVEY");
        for (const auto& [code, value] : c.vars)
            ASSERT_EQ(style->setDimvar(code, value), Zcad::eOk);
        if (c.post)
            style->hostDataRef().extraRef().push_back({3, c.post});
        ZcDbDimStyleTable* table = nullptr;
        ASSERT_EQ(db.getDimStyleTable(table, ZcDb::kForWrite), Zcad::eOk);
        ZcDbObjectId styleId;
        ASSERT_EQ(table->add(styleId, style), Zcad::eOk);
        style->close();
        table->close();
        addEntity(
            db, new ZcDbAlignedDimension({0, 0, 0}, {c.length, 0, 0}, {0, 2, 0}, c.text, styleId));
        const std::string text = save(db);
        const std::size_t mtext = text.find("AcDbMText\n", text.find("  2\n*D1\n"));
        ASSERT_NE(mtext, std::string::npos);
        const std::size_t at = text.find("\n  1\n", mtext) + 5;
        EXPECT_EQ(text.substr(at, text.find('\n', at) - at), c.shown);
    }
}

TEST(DxfDimension, GeometryBlockIsKeptUntilTheDimensionChanges)
{
    ZcDbDatabase db;
    addEntity(db, new ZcDbAlignedDimension({0, 0, 0}, {30, 0, 0}, {15, 5, 0}));
    std::string text = save(db);
    // Another program drew the first extension line differently.
    std::size_t block = text.find("  2\n*D1\n");
    ASSERT_NE(block, std::string::npos);
    std::size_t x = text.find("AcDbLine\n 10\n", block) + std::strlen("AcDbLine\n 10\n");
    text.replace(x, text.find('\n', x) - x, "-7.0");

    ZcDbDatabase back(false);
    host::DxfError err;
    ASSERT_EQ(host::readDxf(back, text, err), Zcad::eOk) << err.text();
    std::string kept = save(back);
    EXPECT_EQ(firstDifference(kept, text), "");

    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, back.modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
    ZcDbAlignedDimension* dim = nullptr;
    ASSERT_EQ(zcdbOpenObject(dim, ms->entityIds().front(), ZcDb::kForWrite), Zcad::eOk);
    ms->close();
    dim->setXLine2Point({40, 0, 0});
    dim->close();
    std::string redrawn = save(back);
    EXPECT_EQ(redrawn.find("AcDbLine\n 10\n-7.0"), std::string::npos);
    EXPECT_NE(redrawn.find("40.00"), std::string::npos); // the new measurement in the block's text
}

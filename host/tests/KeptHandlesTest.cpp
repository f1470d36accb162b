// KeptHandlesTest.cpp - the handles inside groups the host keeps as read
// (an unread entity's body, extended data's 1005, a record's data, a
// group's members) are the database's as much as its links by id: reserved
// on open, written in the host's spelling, followed by ERASE and AUDIT like
// any owned object, and renumbered onto the copies by COPYBASE and
// PASTECLIP, WBLOCK and the insertion of a drawing. A record's data keeps
// its order and its codes. The drawings are ezdxf's, as other programs
// write them (data/ezdxf_links.py), and ezdxf reads what the host saved.
#include "EzdxfSession.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace hosttest;

namespace {

class KeptHandles : public EzdxfSessionTest {
protected:
    // Writes the drawing of an ezdxf_links.py case as name.dxf in the
    // scratch folder; the handles of the objects the case names.
    std::map<std::string, std::string> make(const std::string& name, const std::string& kind,
                                            const std::string& version = "R2018",
                                            bool binary = false)
    {
        int status = 0;
        const std::string out =
            shell("/usr/bin/python3 " SUITE_TEST_DATA_DIR "/ezdxf_links.py " + kind + " " +
                      path(name).string() + " " + version + (binary ? " binary" : "") + " 2>&1",
                  status);
        EXPECT_EQ(status, 0) << out;
        std::map<std::string, std::string> handles;
        std::istringstream lines(out);
        for (std::string n, h; lines >> n >> h;)
            handles[n] = h;
        return handles;
    }
    ZcDbObjectId idOf(const std::string& handle) const
    {
        ZcDbObjectId id;
        db()->getZcDbObjectId(id, false, ZcDbHandle(handle.c_str()));
        return id;
    }
    // The codes and values of a record's data, "code value" each.
    std::vector<std::string> data(const std::string& handle, int* cloning = nullptr) const
    {
        std::vector<std::string> out;
        ZcDbXrecord* x = nullptr;
        if (zcdbOpenObject(x, idOf(handle), ZcDb::kForRead) != Zcad::eOk)
            return out;
        if (cloning)
            *cloning = x->mergeStyle();
        resbuf* chain = nullptr;
        x->rbChain(chain);
        x->close();
        for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
            std::string v;
            switch (host::rbKindOf(rb->restype)) {
            case host::RbKind::String:
                v = ascii(rb->resval.rstring);
                break;
            case host::RbKind::Real:
                v = std::to_string(rb->resval.rreal);
                break;
            default:
                v = std::to_string(rb->resval.rint);
            }
            out.push_back(std::to_string(rb->restype) + " " + v);
        }
        zcutRelRb(chain);
        return out;
    }
};

// What ezdxf finds in model space of the links drawing, and in its copy
// pasted at 1000,1000 (the image's place is its lower left corner, 5,5).
const std::string kLinks =
    "IMAGE at 5.0,5.0,0.0; def IMAGEDEF survey_base.png; reactor IMAGEDEF_REACTOR; owned; "
    "back; listed\n"
    "LWPOLYLINE SURVEY 1005 LINE 0.0,0.0,0.0; xdict LINK XRECORD 1 kerb 330 LINE 0.0,0.0,0.0 "
    "1005 LINE 0.0,0.0,0.0\n"
    "WIPEOUT at 0.0,0.0,0.0\n"
    "POINT xdict SURVEY XRECORD 300 CODE=MH 40 12.5\n";
const std::string kPasted =
    "IMAGE at 1005.0,1005.0,0.0; def IMAGEDEF survey_base.png; reactor IMAGEDEF_REACTOR; owned; "
    "back; listed\n"
    "LWPOLYLINE SURVEY 1005 LINE 1000.0,1000.0,0.0; xdict LINK XRECORD 1 kerb 330 LINE "
    "1000.0,1000.0,0.0 1005 LINE 1000.0,1000.0,0.0\n"
    "WIPEOUT at 1000.0,1000.0,0.0\n"
    "POINT xdict SURVEY XRECORD 300 CODE=MH 40 12.5\n";

// How many image definitions a saved drawing holds.
std::size_t definitions(const std::string& text)
{
    std::size_t n = 0;
    for (std::size_t at = text.find("\n  0\nIMAGEDEF\n"); at != std::string::npos;
         at = text.find("\n  0\nIMAGEDEF\n", at + 1))
        ++n;
    return n;
}

// Codes of the extended-data range are data of a record, in their place;
// and a record without its cloning flag, as R14 writes them, keeps its 280.
TEST_F(KeptHandles, RecordDataKeepsItsOrderAndItsCodes)
{
    struct Case {
        const char* name;
        const char* version;
        bool binary;
    };
    for (const Case& c : {Case{"R2000", "R2000", false}, Case{"R2018", "R2018", false},
                          Case{"R2018Binary", "R2018", true}}) {
        SCOPED_TRACE(c.name);
        const std::string source = c.name, saved = std::string(c.name) + "-saved";
        auto h = make(source, "records", c.version, c.binary);
        open(source);
        EXPECT_FALSE(said(L"repaired")) << ascii(transcript());
        int cloning = 0;
        EXPECT_EQ(data(h["MIXED"], &cloning),
                  (std::vector<std::string>{"1 first", "1000 x", "1070 5", "70 9", "1040 2.500000",
                                            "40 1.250000"}));
        EXPECT_EQ(cloning, 1);
        EXPECT_EQ(data(h["R14"], &cloning),
                  (std::vector<std::string>{"1 station", "280 7", "281 1", "40 3.500000"}));
        EXPECT_EQ(cloning, 1);
        saveAs(saved);
        const std::string records = "xrecord:" + h["MIXED"] + " xrecord:" + h["R14"];
        EXPECT_EQ(check(saved, records), "errors 0 fixes 0\n" + found(source, records));
    }
}

// Handles spelt as some writers spell them, lower case or with leading
// zeros, are written as the host spells them in every group, extended data
// and record data included, and name what they named; a group keeps the
// order of its members.
TEST_F(KeptHandles, HandlesSpeltForeignAreWrittenInTheHostsSpelling)
{
    auto h = make("spelling", "spelling");
    make("links", "links");
    open("spelling");
    saveAs("saved");
    const std::string text = readFile(path("saved"));
    std::istringstream lines(text);
    std::vector<std::string> foreign;
    for (std::string code, value; std::getline(lines, code) && std::getline(lines, value);) {
        const int c = std::stoi(code);
        const bool handle = c == 5 || c == 105 || (c >= 320 && c <= 369) ||
                            (c >= 390 && c <= 399) || c == 480 || c == 481 || c == 1005;
        if (handle && (value.find_first_of("abcdef") != std::string::npos ||
                       (value.size() > 1 && value[0] == '0')))
            foreign.push_back(code + " " + value);
    }
    EXPECT_EQ(foreign, std::vector<std::string>());
    EXPECT_EQ(found("saved", "links"), found("links", "links"));

    resbuf* xd = nullptr;
    {
        ZcDbEntity* e = nullptr;
        ASSERT_EQ(zcdbOpenObject(e, idOf(h["LWPOLYLINE"]), ZcDb::kForRead), Zcad::eOk);
        xd = e->xData(L"SURVEY");
        e->close();
    }
    ASSERT_TRUE(xd && xd->rbnext && xd->rbnext->rbnext);
    EXPECT_EQ(ascii(xd->rbnext->rbnext->resval.rstring), h["LINE"]);
    zcutRelRb(xd);
    EXPECT_EQ(data(h["LINK"]),
              (std::vector<std::string>{"1 kerb", "330 " + h["LINE"], "1005 " + h["LINE"]}));
    const std::string members = "340\n" + h["LINE"] + "\n340\n" + h["LWPOLYLINE"] + "\n";
    EXPECT_NE(text.find("AcDbGroup\n300\n\n 70\n0\n 71\n1\n" + members), std::string::npos);
}

// An image whose 360 names a handle no object has, at the handle seed: no
// object made after the drawing opens takes it, and the image still names
// it.
TEST_F(KeptHandles, AHandleAnUnreadBodyNamesIsNoNewObjects)
{
    auto h = make("reserved", "reserved");
    open("reserved");
    run(L"LINE", {L"0,0", L"1,1", L""});
    run(L"LINE", {L"0,0", L"2,1", L""});
    const std::vector<std::wstring> all = handles();
    ASSERT_GE(all.size(), 2u);
    for (const std::wstring& made : {all[all.size() - 2], all.back()})
        EXPECT_GT(ZcDbHandle(made.c_str()).value(), ZcDbHandle(h["RESERVED"].c_str()).value());
    saveAs("saved");
    const std::string text = readFile(path("saved"));
    const std::size_t image = text.find("\n  0\nIMAGE\n  5\n" + h["IMAGE"] + "\n");
    ASSERT_NE(image, std::string::npos);
    EXPECT_NE(text.find("360\n" + h["RESERVED"] + "\n", image), std::string::npos);
    EXPECT_LT(text.find("360\n" + h["RESERVED"] + "\n", image), text.find("\n  0\n", image + 1));
}

// ERASE of an image takes the reactor the image owns through its 360 with
// it: the drawing saves, with no reactor left and the definition's list of
// reactors naming none that is gone; U gives both back.
TEST_F(KeptHandles, ErasingAnImageTakesItsReactorAndTheDrawingSaves)
{
    auto h = make("links", "links");
    make("source", "links");
    open("links");
    run(L"ERASE", {L"ALL", L""});
    ui.clearTranscript();
    run(L"QSAVE");
    EXPECT_TRUE(said(L"Drawing saved")) << ascii(transcript());
    std::string text = readFile(path("links"));
    EXPECT_EQ(text.find("\n  0\nIMAGEDEF_REACTOR\n"), std::string::npos);
    EXPECT_EQ(definitions(text), 1u);
    EXPECT_EQ(check("links", ""), "errors 0 fixes 0\n");

    run(L"U");
    ui.clearTranscript();
    run(L"QSAVE");
    EXPECT_TRUE(said(L"Drawing saved")) << ascii(transcript());
    EXPECT_EQ(check("links", "links"), "errors 0 fixes 0\nlinks\n" + kLinks);
}

// An object owned through a group kept on an entity the host knows (a
// 360 among a line's own groups) is its line's: read without a repair,
// erased with it.
TEST_F(KeptHandles, AnObjectOwnedThroughAKeptGroupGoesWithItsOwner)
{
    ZcDbDatabase source;
    const ZcDbObjectId line = addEntity(source, new ZcDbLine({0, 0, 0}, {4, 0, 0}));
    ZcDbObjectId record;
    {
        ZcDbDictionary* nod = nullptr;
        ASSERT_EQ(source.getNamedObjectsDictionary(nod, ZcDb::kForWrite), Zcad::eOk);
        auto* x = new ZcDbXrecord;
        ASSERT_EQ(nod->setAt(L"OWNED", x, record), Zcad::eOk);
        x->close();
        nod->close();
    }
    const std::string l = ascii(line.handle().text()), r = ascii(record.handle().text());
    const std::string nod = ascii(source.namedObjectsDictionaryId().handle().text());
    std::string text = save(source);
    // The record's owner is the line, whose 360 names it; the root
    // dictionary no longer does.
    const std::string entry = "  3\nOWNED\n350\n" + r + "\n";
    ASSERT_NE(text.find(entry), std::string::npos);
    text.erase(text.find(entry), entry.size());
    const std::string head = "XRECORD\n  5\n" + r + "\n330\n" + nod + "\n";
    ASSERT_NE(text.find(head), std::string::npos);
    text.replace(text.find(head), head.size(), "XRECORD\n  5\n" + r + "\n330\n" + l + "\n");
    const std::size_t lineSection = text.find("AcDbLine\n", text.find("  5\n" + l + "\n"));
    text.insert(lineSection + 9, "360\n" + r + "\n");

    ZcDbDatabase back(false);
    host::DxfError err;
    std::vector<host::DxfError> repairs;
    ASSERT_EQ(host::readDxf(back, text, err, &repairs), Zcad::eOk) << err.text();
    EXPECT_TRUE(repairs.empty()) << repairs.front().text();
    ZcDbObjectId backLine, backRecord;
    ASSERT_EQ(back.getZcDbObjectId(backLine, false, line.handle()), Zcad::eOk);
    ASSERT_EQ(back.getZcDbObjectId(backRecord, false, record.handle()), Zcad::eOk);
    ZcDbEntity* e = nullptr;
    ASSERT_EQ(zcdbOpenObject(e, backLine, ZcDb::kForWrite), Zcad::eOk);
    EXPECT_EQ(e->erase(), Zcad::eOk);
    e->close();
    EXPECT_TRUE(backRecord.isErased());
    host::Auditor audit;
    audit.run(back);
    EXPECT_FALSE(audit.hasErrors()) << audit.report();
    EXPECT_EQ(save(back).find("XRECORD\n  5\n" + r + "\n"), std::string::npos);
}

// COPYBASE and PASTECLIP, into another drawing and into the same one: every
// handle the copies hold names the copied object (the image's reactor, the
// line a polyline's 1005 and record name), extension dictionaries go with
// their entities, the image finds its definition in the drawing pasted into
// (made there when missing), and the image and the wipeout move with the
// rest. U takes the paste back whole.
TEST_F(KeptHandles, CopyBaseAndPasteClipMapEveryHandleOntoTheCopies)
{
    make("links", "links");
    make("layers", "layers");
    struct Case {
        const char* name;
        const char* into; // the drawing pasted into, or null for the same
        std::string before, after;
    };
    const Case cases[] = {
        {"IntoAnotherDrawing", "layers", "", kPasted},
        {"IntoTheSameDrawing", nullptr, kLinks, kLinks + kPasted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("links");
        run(L"COPYBASE", {L"0,0", L"ALL", L""});
        if (c.into)
            open(c.into);
        run(L"PASTECLIP", {L"1000,1000"});
        EXPECT_FALSE(said(L"stay at the clipboard's place")) << ascii(transcript());
        const std::string pasted = std::string(c.name) + "-pasted";
        saveAs(pasted);
        EXPECT_EQ(check(pasted, "links"), "errors 0 fixes 0\nlinks\n" + c.after);
        EXPECT_EQ(definitions(readFile(path(pasted))), 1u);

        run(L"U");
        const std::string undone = std::string(c.name) + "-undone";
        saveAs(undone);
        EXPECT_EQ(check(undone, "links"), "errors 0 fixes 0\nlinks\n" + c.before);
        run(L"CLOSE");
        if (c.into)
            run(L"CLOSE");
    }
}

// WBLOCK and the insertion of a drawing as a block carry the same: the
// image's definition comes into the new drawing's image dictionary, and the
// handles name the copies, whether the inserted drawing is kept or gives up
// its entities.
TEST_F(KeptHandles, WblockAndInsertTakeWhatTheEntitiesNameWithThem)
{
    make("links", "links");
    make("layers", "layers");
    struct Case {
        const char* name;
        DrawingCopy way;
    };
    for (const Case& c :
         {Case{"Wblock", DrawingCopy::Wblock}, Case{"InsertKept", DrawingCopy::InsertKept},
          Case{"InsertGivenUp", DrawingCopy::InsertGivenUp}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZcDbDatabase> target =
            copiedDrawing(c.way, wide("links"), wide("layers"), L"BASE");
        ASSERT_TRUE(target);
        const std::string where = c.way == DrawingCopy::Wblock ? "links" : "links:BASE";
        const std::string name = std::string(c.name) + "-saved";
        ASSERT_EQ(target->saveAs(wide(name).c_str()), Zcad::eOk) << ascii(target->lastFileError());
        EXPECT_EQ(check(name, where), "errors 0 fixes 0\n" + where + "\n" + kLinks);
        EXPECT_EQ(definitions(readFile(path(name))), 1u);
    }
}

} // namespace

// DxfKeepTest.cpp - drawings of other programs keep what they hold. Each
// case's drawing, written by ezdxf (data/keep_make.py) in the versions and
// forms the case allows, opens with what it needs repaired told, is saved,
// and the independent library finds in the saved drawing every group of
// every entity and object of the source, as it was but for what the case
// repairs, and audits it clean (data/ezdxf_groups.py). What was saved then
// reads back without a repair and saves to the same text.
#include "EzdxfSession.h"

#include <gtest/gtest.h>

#include "HostUi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

using namespace hosttest;

namespace {

// The hexadecimal text of binary data of n bytes counting up from first,
// as keep_make.py makes it.
std::string countingBytes(std::size_t n, unsigned first = 0)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned b = (first + unsigned(i)) % 256;
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The comparison's lines for binary data of n bytes from first, read as one
// group of the code and written as the format's chunks of at most 127 bytes.
std::vector<std::string> cutIntoChunks(const std::string& type, int code, std::size_t n,
                                       unsigned first)
{
    const std::string head = type + ": ", group = std::to_string(code) + " ";
    std::vector<std::string> lines = {head + "- " + group + countingBytes(n, first)};
    for (std::size_t at = 0; at < n; at += 127)
        lines.push_back(head + "+ " + group +
                        countingBytes(std::min<std::size_t>(127, n - at), first + unsigned(at)));
    return lines;
}

template <class... Lists> std::vector<std::string> joinedLines(const Lists&... lists)
{
    std::vector<std::string> out;
    (out.insert(out.end(), lists.begin(), lists.end()), ...);
    return out;
}

struct KeepCase {
    const char* name; // the case of keep_make.py
    std::vector<const char*> versions;
    bool binary; // also written as binary DXF
    // Each repair the open tells, by a part of its text, in order.
    std::vector<std::string> repairs;
    // What the comparison finds beyond a clean audit, one line each.
    std::vector<std::string> differences;
};

const std::vector<KeepCase>& cases()
{
    static const std::vector<KeepCase> table = {
        {"hatch_patterns", {"R2000", "R2018"}, true, {}, {}},
        {"xref_blocks", {"R12", "R2000", "R2018"}, true, {}, {}},
        {"heavy_polylines", {"R12", "R2000", "R2018"}, true, {}, {}},
        {"mtext_columns", {"R2000", "R2007", "R2018"}, true, {}, {}},
        {"hatch_associative", {"R2000", "R2018"}, true, {}, {}},
        {"dimstyle_arrows", {"R12", "R14", "R2000", "R2018"}, true, {}, {}},
        {"minsert_no_rows",
         {"R12", "R2000", "R2018"},
         true,
         {"array of block references with no rows (71 0); read as one"},
         {"INSERT[TREE]: - 71 0", "INSERT[TREE]: + 71 1"}},
        {"small_fields",
         {"R12", "R2000", "R2018"},
         true,
         {"dimension names block '*D1', which the drawing does not define; its picture is drawn "
          "anew",
          "dimension names block '*D2', which the drawing does not define; kept, with an empty "
          "block of the name for other programs to fill"},
         {}},
        // Types the host keeps as read but moves: kept as they are.
        {"shapes", {"R2018"}, true, {}, {}},
        // Chunks longer than the format's 127 bytes, as ezdxf writes them,
        // are kept and written in the format's chunks; the one of 127 stays.
        {"xdata_binary",
         {"R2000", "R2018"},
         false,
         {},
         joinedLines(cutIntoChunks("LINE", 1004, 128, 0), cutIntoChunks("LINE", 1004, 1000, 0x40))},
        // A record's data keeps a 1001 and every group after it in its
        // order; its 310 chunk of 300 bytes is written in the format's.
        {"xrecord_codes",
         {"R2000", "R2018"},
         false,
         {},
         cutIntoChunks("XRECORD (file)", 310, 300, 0)},
    };
    return table;
}

struct KeepRun {
    const KeepCase* row;
    std::string version;
    bool binary;
};

// The run's name in the test's, rather than its bytes.
void PrintTo(const KeepRun& run, std::ostream* out)
{
    *out << run.row->name << " " << run.version << (run.binary ? " binary" : " text");
}

std::vector<KeepRun> runs()
{
    std::vector<KeepRun> out;
    for (const KeepCase& c : cases())
        for (const char* v : c.versions)
            for (bool binary : {false, true})
                if (!binary || c.binary)
                    out.push_back({&c, v, binary});
    return out;
}

std::string python(const std::string& script, const std::string& args, int& status)
{
    return shell("/usr/bin/python3 " SUITE_TEST_DATA_DIR "/" + script + " " + args + " 2>&1",
                 status);
}

std::string joined(const std::vector<std::wstring>& lines)
{
    std::string out;
    for (const std::wstring& l : lines)
        out += host::wideToUtf8(l) + "\n";
    return out;
}

// What every drawing the host saves holds beyond its source, in the form
// AutoCAD writes: the block of paper space begins and ends in paper space.
const char* const kHostForms[] = {"BLOCK[*Paper_Space]: + 67 1", "ENDBLK[*Paper_Space]: + 67 1"};

// The comparison's lines less the host's own forms.
std::string withoutHostForms(const std::string& found)
{
    std::string out;
    std::istringstream in(found);
    for (std::string line; std::getline(in, line);)
        if (std::find(std::begin(kHostForms), std::end(kHostForms), line) == std::end(kHostForms))
            out += line + "\n";
    return out;
}

// The names and values keep_make.py prints, "NAME VALUE" a line.
std::map<std::string, std::string> printed(const std::string& out)
{
    std::map<std::string, std::string> values;
    std::istringstream in(out);
    std::string name, value;
    while (in >> name >> value)
        values[name] = value;
    return values;
}

// The case's drawing in the folder; what keep_make.py printed.
std::map<std::string, std::string> makeCase(const std::string& name, const std::string& version,
                                            const std::filesystem::path& file)
{
    int status = 0;
    std::string out =
        python("keep_make.py", name + " " + version + " text " + file.string(), status);
    EXPECT_EQ(status, 0) << out;
    return printed(out);
}

class DxfKeep : public ::testing::TestWithParam<KeepRun> {};

} // namespace

TEST_P(DxfKeep, SavedDrawingHoldsEveryGroupOfTheSource)
{
    const KeepRun& run = GetParam();
    TempDir dir("keep");
    const std::filesystem::path source = dir.path() / "source.dxf",
                                saved = dir.path() / "saved.dxf";
    int status = 0;
    std::string made = python("keep_make.py",
                              std::string(run.row->name) + " " + run.version + " " +
                                  (run.binary ? "bin " : "text ") + source.string(),
                              status);
    ASSERT_EQ(status, 0) << made;

    ZcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(source.wstring().c_str()), Zcad::eOk) << ascii(db.lastFileError());
    const std::vector<std::wstring> repairs = db.lastReadRepairs();
    ASSERT_EQ(repairs.size(), run.row->repairs.size()) << joined(repairs);
    for (std::size_t i = 0; i < repairs.size(); ++i)
        EXPECT_NE(ascii(repairs[i]).find(run.row->repairs[i]), std::string::npos)
            << joined(repairs);
    host::Auditor audit;
    audit.run(db);
    EXPECT_FALSE(audit.hasErrors()) << audit.report();
    ASSERT_EQ(db.saveAs(saved.wstring().c_str()), Zcad::eOk) << ascii(db.lastFileError());

    std::string expected = "errors 0 fixes 0\n";
    for (const std::string& d : run.row->differences)
        expected += d + "\n";
    std::string found = python("ezdxf_groups.py", source.string() + " " + saved.string(), status);
    ASSERT_EQ(status, 0) << found;
    EXPECT_EQ(withoutHostForms(found), expected);

    // What was saved is a drawing the host takes as it is, and saves again
    // to the same text.
    ZcDbDatabase again(false);
    ASSERT_EQ(again.readDwgFile(saved.wstring().c_str()), Zcad::eOk)
        << ascii(again.lastFileError());
    EXPECT_EQ(joined(again.lastReadRepairs()), "");
    std::string text;
    host::writeDxf(again, text);
    EXPECT_EQ(firstDifference(text, readFile(saved)), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DxfKeep, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<KeepRun>& i) {
                             return std::string(i.param.row->name) + "_" + i.param.version +
                                    (i.param.binary ? "_binary" : "_text");
                         });

// In a session: what LIST tells of a polyline fitted by a spline is the curve
// it shows, its fit points, not the frame it was fitted to; saved, the
// drawing holds what the file did.
class DxfKeepSession : public HostAppTest {};

TEST_F(DxfKeepSession, ListOfASplineFitPolylineMeasuresTheFitCurve)
{
    const std::filesystem::path source = dir / "contours.dxf", saved = dir / "saved.dxf";
    std::map<std::string, std::string> made = makeCase("heavy_polylines", "R2000", source);
    ASSERT_EQ(run(L"OPEN", {host::utf8ToWide(source.string())}), RTNORM);
    run(L"LIST", {L"ALL", L""});
    const std::string listed = host::wideToUtf8(transcript());
    const std::size_t at = listed.find("Handle: " + made["spline"] + " ");
    ASSERT_NE(at, std::string::npos) << listed;
    const std::size_t length = listed.find("Length: ", at);
    ASSERT_NE(length, std::string::npos) << listed;
    EXPECT_NEAR(std::stod(listed.substr(length + 8)), std::stod(made["spline_length"]), 1e-4)
        << listed.substr(at, 400);
    EXPECT_NE(listed.find("cubic spline fit", at), std::string::npos) << listed.substr(at, 400);

    ASSERT_EQ(run(L"SAVEAS", {host::utf8ToWide(saved.string())}), RTNORM);
    int status = 0;
    EXPECT_EQ(
        withoutHostForms(python("ezdxf_groups.py", source.string() + " " + saved.string(), status)),
        "errors 0 fixes 0\n");
}

// The active viewport's drawing aids and proportions survive a session's
// save of a view nobody moved.
TEST_F(DxfKeepSession, QsaveKeepsTheViewportOfTheDrawing)
{
    const std::filesystem::path source = dir / "site.dxf", saved = dir / "saved.dxf";
    makeCase("small_fields", "R2018", source);
    ASSERT_EQ(run(L"OPEN", {host::utf8ToWide(source.string())}), RTNORM);
    ASSERT_EQ(run(L"SAVEAS", {host::utf8ToWide(saved.string())}), RTNORM);
    int status = 0;
    const std::string found =
        python("ezdxf_groups.py", source.string() + " " + saved.string(), status);
    EXPECT_EQ(found.find("VPORT"), std::string::npos) << found;
}

namespace {

// Copies of what other programs drew: the links of an associative hatch and
// the places of the types the host keeps as read but knows the geometry of.
class DxfKeepCopies : public EzdxfSessionTest {
protected:
    void make(const std::string& kase, const std::string& name)
    {
        makeCase(kase, "R2018", path(name));
    }
    // The drawing copied from base with COPYBASE and pasted at 100,50 into
    // a new drawing, saved as pasted; then each pasted entity turned 90
    // degrees about 100,50 and scaled by 2 there, saved as turned.
    void pasteAndTurn(const std::string& name, const wchar_t* base)
    {
        pasteIntoNew(name, base);
        const ZcGePoint3d at(100, 50, 0);
        transformAll(ZcGeMatrix3d::scaling(2.0, at) *
                     ZcGeMatrix3d::rotation(M_PI / 2, ZcGeVector3d::kZAxis, at));
        saveAs("turned");
    }
    // The drawing copied from base with COPYBASE and pasted at 100,50 into
    // a new drawing, every entity moved, saved as pasted.
    void pasteIntoNew(const std::string& name, const wchar_t* base)
    {
        open(name);
        run(L"COPYBASE", {base, L"ALL", L""});
        run(L"NEW");
        ui.clearTranscript();
        run(L"PASTECLIP", {L"100,50"});
        EXPECT_FALSE(said(L"stay at the clipboard's place")) << ascii(transcript());
        saveAs("pasted");
    }
    // The mirror about the line x = at.
    static ZcGeMatrix3d mirrorAbout(double at)
    {
        ZcGeMatrix3d m;
        m.entry[0][0] = -1;
        m.entry[0][3] = 2 * at;
        return m;
    }
    // Each entity of model space transformed by m.
    void transformAll(const ZcGeMatrix3d& m)
    {
        ZcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
        const std::vector<ZcDbObjectId> ids = ms->entityIds();
        ms->close();
        for (const ZcDbObjectId& id : ids) {
            ZcDbEntity* e = nullptr;
            ASSERT_EQ(zcdbOpenObject(e, id, ZcDb::kForWrite), Zcad::eOk);
            EXPECT_EQ(e->transformBy(m), Zcad::eOk) << ascii(e->isA()->name());
            e->close();
        }
    }
    // What ezdxf finds for the request, with no finding of its audit.
    std::string foundClean(const std::string& name, const std::string& request) const
    {
        const std::string out = check(name, request);
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), "errors 0 fixes 0\n") << out;
        return out.substr(out.find('\n', out.find('\n') + 1) + 1);
    }
};

// The hatch and its boundary of the source, at 0,0, and their copies at
// 100,0: each hatch names the boundary that names it.
const std::string kHatch = "LWPOLYLINE at 0.0,0.0 reactor HATCH at 0.0,0.0 back\n"
                           "HATCH at 0.0,0.0 associative 1; names LWPOLYLINE at 0.0,0.0 back\n";
const std::string kHatchCopy =
    "LWPOLYLINE at 100.0,0.0 reactor HATCH at 100.0,0.0 back\n"
    "HATCH at 100.0,0.0 associative 1; names LWPOLYLINE at 100.0,0.0 back\n";
// The hatch copied without its boundary: no longer associative.
const std::string kHatchAlone = "HATCH at 100.0,0.0 associative 0\n";

// COPYBASE and PASTECLIP of an associative hatch, within its drawing and
// into another, with its boundary and without: a copy is linked to the
// copy of its boundary, or, where that was not copied, is no longer
// associative; no link on either side names an object that does not name
// it back.
TEST_F(DxfKeepCopies, PastedHatchesAreLinkedToTheirCopiedBoundaries)
{
    make("hatch_associative", "hatch");
    struct Case {
        const char* name;
        bool anotherDrawing;
        const wchar_t* selection; // ALL, or L for the hatch alone (drawn last)
        std::string after;
    };
    const Case cases[] = {
        {"SameDrawing", false, L"ALL", kHatch + kHatchCopy},
        {"SameDrawingHatchAlone", false, L"L", kHatch + kHatchAlone},
        {"AnotherDrawing", true, L"ALL", kHatchCopy},
        {"AnotherDrawingHatchAlone", true, L"L", kHatchAlone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("hatch");
        run(L"COPYBASE", {L"0,0", c.selection, L""});
        if (c.anotherDrawing)
            run(L"NEW");
        run(L"PASTECLIP", {L"100,0"});
        saveAs(c.name);
        EXPECT_EQ(foundClean(c.name, "hatches"), c.after);
        run(L"CLOSE");
        if (c.anotherDrawing)
            run(L"CLOSE");
    }
}

// WBLOCK and the insertion of a drawing as a block, kept or given up: the
// same links, in the new drawing and in the block.
TEST_F(DxfKeepCopies, WblockAndInsertLinkHatchesToTheirCopiedBoundaries)
{
    make("hatch_associative", "hatch");
    make("minsert_no_rows", "target");
    struct Case {
        const char* name;
        DrawingCopy way;
        bool hatchAlone;
        std::string after;
    };
    const std::string alone = "HATCH at 0.0,0.0 associative 0\n";
    const Case cases[] = {
        {"Wblock", DrawingCopy::Wblock, false, kHatch},
        {"WblockHatchAlone", DrawingCopy::Wblock, true, alone},
        {"InsertKept", DrawingCopy::InsertKept, false, kHatch},
        {"InsertGivenUp", DrawingCopy::InsertGivenUp, false, kHatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZcDbDatabase> target = copiedDrawing(
            c.way, wide("hatch"), wide("target"), L"PARCEL",
            [&](const ZcDbEntity& e) { return !c.hatchAlone || ZcDbHatch::cast(&e); });
        ASSERT_TRUE(target);
        ASSERT_EQ(target->saveAs(wide(c.name).c_str()), Zcad::eOk)
            << ascii(target->lastFileError());
        EXPECT_EQ(foundClean(c.name, c.way == DrawingCopy::Wblock ? "hatches" : "hatches:PARCEL"),
                  c.after);
    }
}

// The numbers of ezdxf_check.py's places, by name.
std::map<std::string, std::vector<double>> placesIn(const std::string& found)
{
    std::map<std::string, std::vector<double>> out;
    std::istringstream lines(found);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::istringstream values(line.substr(colon + 1));
        std::vector<double>& numbers = out[line.substr(0, colon)];
        for (double v; values >> v;)
            numbers.push_back(v);
    }
    return out;
}

// Where each shape of keep_make.py's shapes lies when pasted at 100,50 (the
// clipboard's base at 0,0), and then turned 90 degrees about 100,50 and
// scaled by 2 there, as worked out by hand: a point p pasted is p +
// (100,50); turned and scaled, 100,50 + 2 (-dy, dx) of its offset (dx, dy)
// from there, and z doubled. Directions turn and keep their length; the
// multiline's scale and distances along its miters double; the hatch's
// pattern turns, doubles and stays laid from 100,50.
struct Place {
    const char* name;
    std::vector<double> pasted, turned;
};
const double kHalfRoot2 = 0.70710678118654757;
const double kAnsi31 = 1.1225320152; // ANSI31's offset at scale 0.5
const Place kPlaces[] = {
    {"SPLINE control 0", {100, 50, 0}, {100, 50, 0}},
    {"SPLINE control 1", {110, 60, 0}, {80, 70, 0}},
    {"SPLINE control 2", {120, 50, 0}, {100, 90, 0}},
    {"SPLINE control 3", {130, 60, 0}, {80, 110, 0}},
    {"SPLINE fit 1", {115, 55, 0}, {90, 80, 0}},
    {"SPLINE fit 2", {130, 60, 0}, {80, 110, 0}},
    {"SPLINE start tangent", {1, 0, 0}, {0, 1, 0}},
    {"SPLINE end tangent", {0, 1, 0}, {-1, 0, 0}},
    {"RAY start", {101, 52, 0}, {96, 52, 0}},
    {"RAY direction", {1, 0, 0}, {0, 1, 0}},
    {"XLINE start", {103, 54, 0}, {92, 56, 0}},
    {"XLINE direction", {0, 1, 0}, {-1, 0, 0}},
    {"MLINE scale", {1}, {2}},
    {"MLINE vertex 0", {100, 50, 0}, {100, 50, 0}},
    {"MLINE vertex 1", {110, 50, 0}, {100, 70, 0}},
    {"MLINE vertex 2", {110, 60, 0}, {80, 70, 0}},
    {"MLINE direction 0", {1, 0, 0}, {0, 1, 0}},
    {"MLINE direction 1", {0, 1, 0}, {-1, 0, 0}},
    {"MLINE miter 1", {-kHalfRoot2, kHalfRoot2, 0}, {-kHalfRoot2, -kHalfRoot2, 0}},
    {"MLINE miter 2", {-1, 0, 0}, {0, -1, 0}},
    {"MLINE params 1", {0, 0, -2 * kHalfRoot2, 0}, {0, 0, -4 * kHalfRoot2, 0}},
    {"MESH vertex 1", {105, 50, 0}, {100, 60, 0}},
    {"MESH vertex 2", {100, 55, 0}, {90, 50, 0}},
    {"MESH vertex 3", {100, 50, 5}, {100, 50, 10}},
    {"HATCH vertex 0", {100, 50}, {100, 50}},
    {"HATCH vertex 1", {110, 50}, {100, 70}},
    {"HATCH vertex 2", {110, 60}, {80, 70}},
    {"HATCH pattern", {0, 0.5}, {90, 1}},
    {"HATCH line 0", {45, 100, 50, -kAnsi31, kAnsi31}, {135, 100, 50, -2 * kAnsi31, -2 * kAnsi31}},
};

// COPYBASE and PASTECLIP into another drawing move splines, rays,
// construction lines, multilines, meshes and a patterned hatch with the
// rest; turned and scaled, they turn and scale. Each place against the
// table worked out by hand.
TEST_F(DxfKeepCopies, PastedShapesMoveTurnAndScaleWithTheRest)
{
    make("shapes", "shapes");
    pasteAndTurn("shapes", L"0,0");

    const auto pasted = placesIn(foundClean("pasted", "places"));
    const auto turned = placesIn(foundClean("turned", "places"));
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.name);
        ASSERT_EQ(pasted.count(p.name), 1u);
        ASSERT_EQ(turned.count(p.name), 1u);
        const std::vector<double>&a = pasted.at(p.name), &b = turned.at(p.name);
        ASSERT_EQ(a.size(), p.pasted.size());
        ASSERT_EQ(b.size(), p.turned.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i], p.pasted[i], 1e-9) << "pasted, value " << i;
            EXPECT_NEAR(b[i], p.turned[i], 1e-9) << "turned, value " << i;
        }
    }
}

// WBLOCK and the insertion of a drawing as a block, kept or given up, of
// what other programs draw: a layer with a description and a
// transparency, records in an extension dictionary (one with extended data
// of its own, one whose data holds a 1001 and pointers after it),
// dimensions kept as read and hatches bounded by edges. Each drawing saves
// (its audit finds every application its extended data names registered),
// ezdxf audits it clean, and every copy holds its source's groups with each
// pointer naming an object of the drawing it is in (ezdxf_copies.py).
TEST_F(DxfKeepCopies, WblockAndInsertBringWhatForeignEntitiesName)
{
    make("foreign_copy", "foreign");
    make("minsert_no_rows", "target");
    // What the copies are compared with: the source as the host writes it.
    {
        ZcDbDatabase source(false);
        ASSERT_EQ(source.readDwgFile(wide("foreign").c_str()), Zcad::eOk);
        ASSERT_EQ(source.saveAs(wide("source").c_str()), Zcad::eOk);
    }
    const std::string records = " --records LAYER:KERB,DIMSTYLE:SURVEY_DIM,APPID:SURVEY,"
                                "APPID:SURVEY_NOTE,APPID:AcAecLayerStandard,APPID:AcCmTransparency";
    struct Case {
        const char* name;
        DrawingCopy way;
        const char* copies; // where ezdxf_copies.py finds them
    };
    const Case cases[] = {
        {"Wblock", DrawingCopy::Wblock, ""},
        {"InsertKept", DrawingCopy::InsertKept, " --block SURVEY"},
        {"InsertGivenUp", DrawingCopy::InsertGivenUp, " --block SURVEY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZcDbDatabase> target =
            copiedDrawing(c.way, wide("foreign"), wide("target"), L"SURVEY");
        ASSERT_TRUE(target);
        ASSERT_EQ(target->saveAs(wide(c.name).c_str()), Zcad::eOk)
            << ascii(target->lastFileError());
        int status = 0;
        EXPECT_EQ(python("ezdxf_copies.py",
                         path("source").string() + " " + path(c.name).string() + c.copies + records,
                         status),
                  "errors 0 fixes 0\n");
    }
}

// What a copy of keep_make.py's title_fields holds of what its objects own
// (ezdxf_owned.py): the title block's record with its data and draw order,
// its BLOCK's data, the parcel's vertex and each attribute with its field,
// and nothing that names an object the drawing does not hold.
const char* const kTitleOwned = "errors 0 fixes 0\n"
                                "BLOCK_RECORD TITLE: TITLE_DATA XRECORD ACAD_SORTENTS "
                                "SORTENTSTABLE; data TITLE_APP; its BLOCK's BLOCK_APP\n"
                                "VERTEX: VERTEX_NOTE XRECORD\n"
                                "ATTRIB DATE: ACAD_FIELD TEXT FIELD _text (FIELD AcVar)\n"
                                "ATTRIB SHEET: ACAD_FIELD TEXT FIELD _text (FIELD AcVar)\n"
                                "ATTRIB AREA: ACAD_FIELD TEXT FIELD _text (FIELD AcObjProp)\n";

// WBLOCK and the insertion of a drawing as a block, kept or given up, of a
// title block whose attributes hold fields and a parcel with a vertex that
// owns a record, the source deleted before the target is saved: each copy
// brings its own of what its source owned (each attribute its field, the
// vertex its record, the block its record and data), the saved drawing is
// audited clean by the host and ezdxf, names nothing it does not hold, and
// reads back without a repair.
TEST_F(DxfKeepCopies, WblockAndInsertBringWhatAttributesVerticesAndBlocksOwn)
{
    make("title_fields", "title");
    make("minsert_no_rows", "target");
    for (DrawingCopy way :
         {DrawingCopy::Wblock, DrawingCopy::InsertKept, DrawingCopy::InsertGivenUp}) {
        const std::string name = way == DrawingCopy::Wblock       ? "Wblock"
                                 : way == DrawingCopy::InsertKept ? "InsertKept"
                                                                  : "InsertGivenUp";
        SCOPED_TRACE(name);
        // The source is read, copied and deleted inside.
        std::unique_ptr<ZcDbDatabase> target =
            copiedDrawing(way, wide("title"), wide("target"), L"SURVEY");
        ASSERT_TRUE(target);
        ASSERT_EQ(target->saveAs(wide(name).c_str()), Zcad::eOk) << ascii(target->lastFileError());
        int status = 0;
        EXPECT_EQ(python("ezdxf_owned.py", path(name).string(), status), kTitleOwned);
        ZcDbDatabase again(false);
        ASSERT_EQ(again.readDwgFile(wide(name).c_str()), Zcad::eOk);
        EXPECT_EQ(joined(again.lastReadRepairs()), "");
    }
}

// How a value of ezdxf_check.py's places moves: a point (of the plane, or
// with its z), a displacement (of the plane, or with its z: turned and
// scaled), a direction (turned), a
// length (scaled), an angle in degrees (turned, within a turn, or, for the
// end of an arc, kept that far from its start), or not at all.
enum class Moves { Point2, Point3, Vector2, Vector3, Direction, Length, Angle, ArcEnd, Same };

// The places of foreign_copy's hatches bounded by edges, dimensions kept as
// read and extended data, and how each of their numbers moves.
struct ForeignPlace {
    const char* name;
    std::vector<Moves> moves;
};
const ForeignPlace kForeignPlaces[] = {
    {"LINE SURVEY 1010", {Moves::Same, Moves::Same, Moves::Same}},
    {"LINE SURVEY 1011", {Moves::Point3}},
    {"LINE SURVEY 1012", {Moves::Vector3}},
    {"LINE SURVEY 1013", {Moves::Direction}},
    {"LINE SURVEY 1041", {Moves::Length}},
    {"LINE SURVEY 1042", {Moves::Length}},
    {"HATCH SOLID edge 0 centre", {Moves::Point2}},
    {"HATCH SOLID edge 0 radius", {Moves::Length}},
    {"HATCH SOLID edge 0 angles", {Moves::Angle, Moves::ArcEnd, Moves::Same}},
    {"HATCH ANSI31 edge 0 start", {Moves::Point2}},
    {"HATCH ANSI31 edge 2 end", {Moves::Point2}},
    {"HATCH ANSI31 pattern", {Moves::Angle, Moves::Length}},
    {"HATCH ANSI31 line 0", {Moves::Angle, Moves::Point2, Moves::Vector2}},
    {"DIMENSION linear defpoint", {Moves::Point3}},
    {"DIMENSION linear text_midpoint", {Moves::Point3}},
    {"DIMENSION linear defpoint3", {Moves::Point3}},
    {"DIMENSION linear angle", {Moves::Angle}},
    {"DIMENSION linear picture line", {Moves::Point3, Moves::Point3}},
    {"DIMENSION radius defpoint4", {Moves::Point3}},
    {"DIMENSION radius picture line", {Moves::Point3, Moves::Point3}},
    {"DIMENSION angular3p defpoint2", {Moves::Point3}},
    {"DIMENSION angular3p defpoint4", {Moves::Point3}},
    {"DIMENSION angular3p picture line", {Moves::Point3, Moves::Point3}},
};

// The numbers of a place moved: pasted (its clipboard's base 5000,3000 at
// 100,50), or then turned 90 degrees about 100,50 and scaled by 2 there.
std::vector<double> movedPlace(const std::vector<Moves>& moves, const std::vector<double>& v,
                               bool turned)
{
    std::vector<double> out;
    std::size_t i = 0;
    for (Moves m : moves) {
        const std::size_t n = m == Moves::Point2 || m == Moves::Vector2 ? 2
                              : m == Moves::Point3 || m == Moves::Vector3 || m == Moves::Direction
                                  ? 3
                                  : 1;
        if (i + n > v.size())
            return {};
        const double x = v[i], y = n > 1 ? v[i + 1] : 0.0, z = n > 2 ? v[i + 2] : 0.0;
        std::vector<double> to;
        switch (m) {
        case Moves::Point2:
        case Moves::Point3:
            to = turned ? std::vector<double>{100 - 2 * (y - 50), 50 + 2 * (x - 100), 2 * z}
                        : std::vector<double>{x - 4900, y - 2950, z};
            break;
        case Moves::Vector2:
        case Moves::Vector3:
            to = turned ? std::vector<double>{-2 * y, 2 * x, 2 * z} : std::vector<double>{x, y, z};
            break;
        case Moves::Direction:
            to = turned ? std::vector<double>{-y, x, z} : std::vector<double>{x, y, z};
            break;
        case Moves::Length:
            to = {turned ? 2 * x : x};
            break;
        case Moves::Angle:
            to = {turned ? std::fmod(x + 90, 360) : x};
            break;
        case Moves::ArcEnd:
            to = {turned ? x + 90 : x};
            break;
        case Moves::Same:
            to = {x};
            break;
        }
        out.insert(out.end(), to.begin(), to.begin() + std::ptrdiff_t(n));
        i += n;
    }
    return i == v.size() ? out : std::vector<double>{};
}

// COPYBASE and PASTECLIP into another drawing move what other programs
// draw with the rest: a hatch bounded by a circle and one bounded by lines
// with its pattern, dimensions kept as read with their pictures, and the
// points and distances of extended data as the format says (a plain point,
// 1010, stays); turned and scaled, they turn and scale. Each place against
// the source's moved by hand.
TEST_F(DxfKeepCopies, PastedForeignShapesMoveTurnAndScaleWithTheRest)
{
    make("foreign_copy", "foreign");
    pasteAndTurn("foreign", L"5000,3000");

    const auto source = placesIn(foundClean("foreign", "places"));
    const auto pasted = placesIn(foundClean("pasted", "places"));
    const auto turned = placesIn(foundClean("turned", "places"));
    for (const ForeignPlace& p : kForeignPlaces) {
        SCOPED_TRACE(p.name);
        ASSERT_EQ(source.count(p.name), 1u);
        ASSERT_EQ(pasted.count(p.name), 1u);
        ASSERT_EQ(turned.count(p.name), 1u);
        const std::vector<double> once = movedPlace(p.moves, source.at(p.name), false);
        const std::vector<double> twice = movedPlace(p.moves, once, true);
        ASSERT_EQ(once.size(), source.at(p.name).size());
        const std::vector<double>&a = pasted.at(p.name), &b = turned.at(p.name);
        ASSERT_EQ(a.size(), once.size());
        ASSERT_EQ(b.size(), twice.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i], once[i], 1e-9) << "pasted, value " << i;
            EXPECT_NEAR(b[i], twice[i], 1e-9) << "turned, value " << i;
        }
    }
}

// COPYBASE and PASTECLIP into another drawing of dimensions of every kind
// in styles with a measurement scale, a suffix, a rounding and a decimal
// comma: each shows the text it showed (its picture comes with it); turned,
// then mirrored, each still does: the aligned kind, which the host draws
// anew then, in its style's form of the measurement, the others with their
// pictures.
TEST_F(DxfKeepCopies, PastedDimensionsSayWhatTheirStylesSay)
{
    make("dimension_styles", "dims");
    pasteIntoNew("dims", L"0,0");
    transformAll(ZcGeMatrix3d::rotation(M_PI / 2, ZcGeVector3d::kZAxis, ZcGePoint3d(100, 50, 0)));
    saveAs("turned");
    transformAll(mirrorAbout(100));
    saveAs("mirrored");

    const std::string source = foundClean("dims", "dimtexts");
    EXPECT_NE(
        source.find("DIMENSION aligned SCALED: 13320; height 0.5; arrows _ARCHTICK _ARCHTICK\n"),
        std::string::npos)
        << source;
    for (const char* name : {"pasted", "turned", "mirrored"})
        EXPECT_EQ(foundClean(name, "dimtexts"), source) << name;
}

// What a transform does to a value of extended data, by its code: a world
// position (1011) is moved, a displacement (1012) turned and scaled, a
// direction (1013) turned, a distance (1041) and a scale factor (1042)
// scaled; a plain point (1010) stays.
std::vector<double> transformedXdata(int code, const std::vector<double>& v, const ZcGeMatrix3d& m)
{
    const double scale = (m * ZcGeVector3d(1, 0, 0)).length();
    if (code == 1041 || code == 1042)
        return {v.at(0) * scale};
    if (code == 1010)
        return v;
    const ZcGeVector3d x(v.at(0), v.at(1), v.at(2));
    ZcGeVector3d to = code == 1011 ? (m * (ZcGePoint3d::kOrigin + x)).asVector() : m * x;
    if (code == 1013)
        to *= x.length() / to.length();
    return {to.x, to.y, to.z};
}

// COPYBASE and PASTECLIP into another drawing of an entity of each type the
// host keeps as read, each with extended data of an application of its own
// (keep_make.py's kept_xdata): every application comes registered, and,
// pasted, moved, turned, scaled and mirrored, every point, displacement,
// direction and distance of the extended data is where the transform puts
// it.
TEST_F(DxfKeepCopies, KeptTypesBringTheirExtendedDataWhereTheTransformPutsIt)
{
    make("kept_xdata", "kept");
    const std::vector<std::string> apps = {"K_SPLINE",
                                           "K_RAY",
                                           "K_XLINE",
                                           "K_MLINE",
                                           "K_MESH",
                                           "K_IMAGE",
                                           "K_PDFUNDERLAY",
                                           "K_MULTILEADER",
                                           "K_DIMENSION_RADIUS",
                                           "K_DIMENSION_DIAMETER",
                                           "K_DIMENSION_ORDINATE",
                                           "K_DIMENSION_ANGULAR3P"};
    pasteIntoNew("kept", L"0,0");
    const ZcGePoint3d at(110, 70, 0);
    struct Step {
        const char* name;
        ZcGeMatrix3d m;
    };
    const Step steps[] = {
        {"pasted", ZcGeMatrix3d::translation(ZcGeVector3d(100, 50, 0))},
        {"moved", ZcGeMatrix3d::translation(ZcGeVector3d(10, 20, 0))},
        {"turned", ZcGeMatrix3d::rotation(M_PI / 2, ZcGeVector3d::kZAxis, at)},
        {"scaled", ZcGeMatrix3d::scaling(2.0, at)},
        {"mirrored", mirrorAbout(110)},
    };
    const auto source = placesIn(foundClean("kept", "extended"));
    ASSERT_EQ(source.size(), apps.size() * 6);
    std::map<std::string, std::vector<double>> leaderSource;
    for (const auto& [name, values] : placesIn(foundClean("kept", "places")))
        if (name.rfind("MULTILEADER", 0) == 0 && name.find(" K_") == std::string::npos)
            leaderSource.emplace(name, values);
    ASSERT_EQ(leaderSource.size(), 4u);
    ZcGeMatrix3d total;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (std::string(step.name) != "pasted") {
            transformAll(step.m);
            saveAs(step.name);
        }
        total = step.m * total;
        const std::string registered = foundClean(step.name, "apps");
        for (const std::string& app : apps)
            EXPECT_NE(registered.find("\n" + app + "\n"), std::string::npos) << app;
        const auto found = placesIn(foundClean(step.name, "extended"));
        for (const auto& [name, values] : source) {
            ASSERT_EQ(found.count(name), 1u) << name;
            const std::vector<double> want =
                transformedXdata(std::stoi(name.substr(name.rfind(' ') + 1)), values, total);
            const std::vector<double>& got = found.at(name);
            ASSERT_EQ(got.size(), want.size()) << name;
            for (std::size_t i = 0; i < want.size(); ++i)
                EXPECT_NEAR(got[i], want[i], 1e-9) << name << ", value " << i;
        }
        // The multileader's own points go with it (the others' are
        // PastedShapesMoveTurnAndScaleWithTheRest's).
        const auto leader = placesIn(foundClean(step.name, "places"));
        for (const auto& [name, values] : leaderSource) {
            ASSERT_EQ(leader.count(name), 1u) << name;
            const std::vector<double> want = transformedXdata(1011, values, total);
            for (std::size_t i = 0; i < want.size(); ++i)
                EXPECT_NEAR(leader.at(name).at(i), want[i], 1e-9) << name << ", value " << i;
        }
    }
}

} // namespace

// DxfTextReadTest.cpp - how the reader takes the text of a file: every real
// as std::from_chars reads it, bit for bit, and a large file (read in
// parts side by side) to the same drawing and the same faults, with the
// same lines, as a small one, with the reader's threads or without, from
// memory or from the disk.
#include "DxfTestDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace hosttest;

namespace {

std::uint64_t bits(double v)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// A drawing of n points, saved, with the values of their coordinates
// (three a point) replaced by the texts given.
std::string pointsWithTexts(const std::vector<std::string>& texts,
                            std::vector<ZcDbHandle>* handles = nullptr)
{
    ZcDbDatabase db;
    for (std::size_t i = 0; i < texts.size(); i += 3) {
        ZcDbObjectId id = addEntity(db, new ZcDbPoint({1, 2, 3}));
        if (handles)
            handles->push_back(id.handle());
    }
    const std::string text = save(db);
    const std::string marker = "AcDbPoint\n";
    std::string out;
    std::size_t from = 0, k = 0;
    for (std::size_t at = text.find(marker, text.find("ENTITIES"));
         at != std::string::npos && k < texts.size(); at = text.find(marker, from)) {
        std::size_t pos = at + marker.size();
        out.append(text, from, pos - from);
        for (int c = 0; c < 3; ++c) {
            std::size_t codeEnd = text.find('\n', pos) + 1;
            std::size_t valueEnd = text.find('\n', codeEnd);
            out.append(text, pos, codeEnd - pos);
            out += k < texts.size() ? texts[k++] : text.substr(codeEnd, valueEnd - codeEnd);
            out += '\n';
            pos = valueEnd + 1;
        }
        from = pos;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// Texts of reals in the forms writers give them, and their edges.
std::vector<std::string> realTexts()
{
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.0",
                                      "0.000",
                                      "1.",
                                      ".5",
                                      "-.5",
                                      " 1.25 ",
                                      "\t-3\t",
                                      "523456.789",
                                      "0.1",
                                      "0.30000000000000004",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "-9007199254740993.0",
                                      "1234567890123456789",
                                      "12345678901234567890",
                                      "123456789012345678.9",
                                      "1e22",
                                      "1e23",
                                      "1.5e-21",
                                      "1.5e-22",
                                      "12e-22",
                                      "1E+05",
                                      "1e-0005",
                                      "1e0001",
                                      "4.9e-324",
                                      "2.2250738585072014e-308",
                                      "1.7976931348623157e308",
                                      "000000000000000000000012.5",
                                      "0.0000000000000000000000001",
                                      "8.000000000000001",
                                      "-1.0000000000000002",
                                      "5e-1",
                                      "7.e3",
                                      "2.5E-3",
                                      "+0.25",
                                      "+.5",
                                      " +1e3"};
    std::mt19937_64 random(2026);
    auto pick = [&](int lo, int hi) { return int(random() % unsigned(hi - lo + 1)) + lo; };
    while (texts.size() < 60000) {
        std::string t = pick(0, 3) == 0 ? "-" : "";
        int digits = pick(1, 21);
        int point = pick(-1, digits);
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                t += '.';
            t += char('0' + pick(d == 0 && pick(0, 4) ? 1 : 0, 9));
        }
        if (pick(0, 3) == 0) {
            t += pick(0, 1) ? 'e' : 'E';
            int sign = pick(0, 2);
            t += sign == 0 ? "-" : sign == 1 ? "+" : "";
            t += std::to_string(pick(0, pick(0, 5) ? 25 : 280));
        }
        texts.push_back(t);
    }
    while (texts.size() % 3)
        texts.push_back("0");
    return texts;
}

std::string trimmed(const std::string& t)
{
    std::size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
}

} // namespace

TEST(DxfTextRead, RealsReadBitForBitAsTheStandardLibraryReadsThem)
{
    const std::vector<std::string> texts = realTexts();
    std::vector<ZcDbHandle> handles;
    const std::string text = pointsWithTexts(texts, &handles);
    ZcDbDatabase back(false);
    host::DxfError err;
    ASSERT_EQ(host::readDxf(back, text, err), Zcad::eOk) << err.text();
    int wrong = 0;
    for (std::size_t i = 0; i < texts.size() && wrong < 10; ++i) {
        std::string t = trimmed(texts[i]);
        if (t.size() > 1 && t[0] == '+') // which some writers give, and the library does not take
            t.erase(0, 1);
        double want = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), want);
        ASSERT_TRUE(r.ec == std::errc() && r.ptr == t.data() + t.size()) << t;
        ZcDbObjectId id;
        ASSERT_EQ(back.getZcDbObjectId(id, false, handles[i / 3]), Zcad::eOk);
        ZcDbPoint* p = nullptr;
        ASSERT_EQ(zcdbOpenObject(p, id, ZcDb::kForRead), Zcad::eOk);
        double got = p->position()[int(i % 3)];
        p->close();
        if (bits(got) != bits(want)) {
            ++wrong;
            ADD_FAILURE() << "'" << texts[i] << "' read as " << got << ", not " << want;
        }
    }
}

// Whatever the order of a file's objects, each handle finds its own, and
// the objects made after the reading take handles the file has not: the
// entities of a drawing read from the last to the first.
TEST(DxfTextRead, HandlesFindTheirObjectsWhateverTheirOrderInTheFile)
{
    ZcDbDatabase db;
    std::vector<ZcDbHandle> handles;
    for (int i = 0; i < 20000; ++i)
        handles.push_back(addEntity(db, new ZcDbPoint({double(i), 0, 0})).handle());
    const std::string text = save(db);
    const std::string record = "  0\nPOINT\n";
    const std::size_t first = text.find(record, text.find("ENTITIES"));
    const std::size_t end = text.find("  0\nENDSEC\n", first);
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::vector<std::string> records;
    for (std::size_t at = first; at < end;) {
        const std::size_t next = std::min(text.find(record, at + 1), end);
        records.push_back(text.substr(at, next - at));
        at = next;
    }
    ASSERT_EQ(records.size(), handles.size());
    std::string reversed = text.substr(0, first);
    for (auto r = records.rbegin(); r != records.rend(); ++r)
        reversed += *r;
    reversed += text.substr(end);

    ZcDbDatabase back(false);
    host::DxfError err;
    ASSERT_EQ(host::readDxf(back, reversed, err), Zcad::eOk) << err.text();
    std::uint64_t top = 0;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        ZcDbObjectId id;
        ASSERT_EQ(back.getZcDbObjectId(id, false, handles[i]), Zcad::eOk) << i;
        ZcDbPoint* p = nullptr;
        ASSERT_EQ(zcdbOpenObject(p, id, ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(p->position().x, double(i));
        p->close();
        top = std::max(top, handles[i].value());
    }
    const ZcDbObjectId made = addEntity(back, new ZcDbPoint({-1, 0, 0}));
    EXPECT_GT(made.handle().value(), top);
}

TEST(DxfTextRead, RealsNoReaderTakesAreRefusedWithTheirLine)
{
    for (const char* bad : {"+-1.5", "++1", "+", "1e", "1e+", "1.2.3", "--1", "-", ".", "1e400",
                            "-1e400", "nan", "+inf", "0x10", "", "1 5", "1,5", "1.5x"}) {
        const std::string text = pointsWithTexts({"1", bad, "3"});
        const std::size_t at = text.find("AcDbPoint\n", text.find("ENTITIES"));
        ZcDbDatabase back(false);
        host::DxfError err;
        ASSERT_EQ(host::readDxf(back, text, err), Zcad::eBadDxfFile) << bad;
        EXPECT_EQ(err.message, "invalid number '" + std::string(bad) + "' for group code 20")
            << bad;
        EXPECT_EQ(err.line, lineAt(text, at) + 3) << bad;
    }
}

// Integers as writers give them: with a sign, or in the form of a real
// without a fraction; anything else is no integer.
TEST(DxfTextRead, IntegersInTheFormsWritersGiveThem)
{
    struct Case {
        const char* text;
        int colour; // -1: refused
    };
    const Case cases[] = {{"3", 3},   {" 4 ", 4},   {"+5", 5},    {"1.0", 1},
                          {"6.", 6},  {"7.000", 7}, {"1.5", -1},  {"1e2", -1},
                          {".0", -1}, {"+-1", -1},  {"1..0", -1}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = "  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n  8\n0\n 62\n" +
                                 std::string(c.text) +
                                 "\n 10\n1.0\n 20\n2.0\n 30\n0.0\n  0\nENDSEC\n  0\nEOF\n";
        ZcDbDatabase back(false);
        host::DxfError err;
        if (c.colour < 0) {
            ASSERT_EQ(host::readDxf(back, text, err), Zcad::eBadDxfFile);
            EXPECT_EQ(err.text(),
                      "line 9: invalid integer '" + std::string(c.text) + "' for group code 62");
            continue;
        }
        ASSERT_EQ(host::readDxf(back, text, err), Zcad::eOk) << err.text();
        ZcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(zcdbOpenObject(ms, back.modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
        ZcDbEntity* e = nullptr;
        ASSERT_EQ(zcdbOpenObject(e, ms->entityIds().at(0), ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(e->colorIndex(), c.colour);
        e->close();
        ms->close();
    }
}

// Large enough to be read in parts: its largest handle in the last, with
// the header's seed set below it, so that the handles the reader gives
// come after the largest of every part.
TEST(DxfTextRead, ALargeFileReadsAsOneAndFailsWhereItFails)
{
    ZcDbDatabase db;
    for (int i = 0; i < 100000; ++i)
        addEntity(db, new ZcDbPoint({i * 0.5, i * 0.25, 1.0 / (i + 1)}));
    std::string text = save(db);
    ASSERT_GT(text.size(), std::size_t(8) << 20);
    const std::string seed = "$HANDSEED\n  5\n";
    const std::size_t seedAt = text.find(seed) + seed.size();
    text.replace(seedAt, text.find('\n', seedAt) - seedAt, "1");
    {
        ZcDbDatabase back(false);
        host::DxfError err;
        ASSERT_EQ(host::readDxf(back, text, err), Zcad::eOk) << err.text();
        EXPECT_EQ(back.handseed().value(), db.handseed().value());
    }

    // Lines after the end of the file, many megabytes of them, are no
    // groups and no fault.
    const std::string junk = [] {
        std::string j;
        while (j.size() < (std::size_t(16) << 20))
            j += "not a group\n";
        return j;
    }();
    struct Case {
        const char* name;
        double where; // share of the file after which the change is made
        double again; // and again after this share (0: once)
        const char* find;
        std::string replace; // "<end>": the file ends after `find`
        const char* message; // empty: the file reads, with a repair at the line
        int lineShift;       // of the line told, from the line where `find` starts
    };
    const Case cases[] = {
        {"bad code early", 0.2, 0, "AcDbPoint\n 10\n", "AcDbPoint\n1x\n", "invalid group code '1x'",
         1},
        {"bad code late", 0.9, 0, "AcDbPoint\n 10\n", "AcDbPoint\n1x\n", "invalid group code '1x'",
         1},
        {"two faults: the first told", 0.3, 0.8, "AcDbPoint\n 10\n", "AcDbPoint\n99999\n",
         "invalid group code '99999'", 1},
        {"code without its value at the end", 0.99, 0, "AcDbPoint\n 10\n", "<end>",
         "unexpected end of file: group code 10 without its value", 1},
        {"text after the end of file", 0, 0, "  0\nEOF\n", "  0\nEOF\n" + junk, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string changed = text;
        int line = 0;
        // The later change first: the line told is the earlier's.
        std::vector<double> shares{c.where};
        if (c.again > 0)
            shares.insert(shares.begin(), c.again);
        for (double share : shares) {
            std::size_t pos = changed.find(c.find, std::size_t(double(changed.size()) * share));
            ASSERT_NE(pos, std::string::npos);
            line = lineAt(changed, pos) + c.lineShift;
            if (c.replace == "<end>")
                changed.resize(pos + std::strlen(c.find));
            else
                changed.replace(pos, std::strlen(c.find), c.replace);
        }
        ZcDbDatabase back(false);
        host::DxfError err;
        std::vector<host::DxfError> repairs;
        const bool read = host::readDxf(back, changed, err, &repairs) == Zcad::eOk;
        if (!*c.message) {
            ASSERT_TRUE(read) << err.text();
            ASSERT_EQ(repairs.size(), 1u);
            EXPECT_EQ(repairs[0].line, line);
            EXPECT_EQ(repairs[0].message, "text after the end of file; ignored");
            continue;
        }
        ASSERT_FALSE(read);
        EXPECT_EQ(err.message, c.message);
        EXPECT_EQ(err.line, line);
    }
}

namespace {

struct Outcome {
    bool read = false;
    host::DxfError err;
    std::vector<host::DxfError> repairs;
    std::string saved; // the drawing read, written again
};

// The text read from memory, or from the file it is written to (when
// file is given).
Outcome readWithThreads(const std::string& text, bool threads,
                        const std::filesystem::path* file = nullptr)
{
    ReadThreads scope(threads);
    Outcome o;
    ZcDbDatabase back(false);
    if (file) {
        std::ofstream(*file, std::ios::binary) << text;
        o.read = host::readDxfFile(back, file->wstring(), o.err, &o.repairs) == Zcad::eOk;
    } else {
        o.read = host::readDxf(back, text, o.err, &o.repairs) == Zcad::eOk;
    }
    if (o.read)
        o.saved = save(back);
    return o;
}

} // namespace

// The groups of a large text file are split on a thread of their own, ahead
// of the objects made of them, and its plain entities are read on others:
// the drawing, its repairs and its faults (the cursor's and the builder's
// own, early, late and at the very end, a record first named late, a fault
// of an entity read aside before one of the calling thread's) are those of
// the reading on one thread. Read from the disk, through windows of a few
// megabytes, they are those of the text in memory.
TEST(DxfTextRead, ALargeFileReadsTheSameWithOrWithoutThreads)
{
    ZcDbDatabase db;
    buildTestDrawing(db);
    for (int i = 0; i < 60000; ++i) {
        addEntity(db, new ZcDbPoint({i * 0.5, i * 0.25, 1.0 / (i + 1)}));
        if (i % 2)
            addEntity(db, new ZcDbLine({i * 1.0, 0, 0}, {i * 1.0, 2.5, 0.125}));
    }
    const std::string text = save(db);
    ASSERT_GT(text.size(), std::size_t(8) << 20);
    TempDir dir("dxf-large");
    const std::filesystem::path file = dir.path() / "large.dxf";

    struct Case {
        const char* name;
        double where; // share of the file after which the change is made
        const char* find;
        const char* replace; // "<end>": the file ends after `find`
        const char* message; // empty: the file reads
        int lineShift;       // of the line told, from the line where `find` starts
        // The start of the repair told at that line (null: none).
        const char* repair = nullptr;
        // A second change, after the first (0: none).
        double again = 0;
        const char* againFind = "";
        const char* againReplace = "";
    };
    const Case cases[] = {
        {"as written", 0, "", "", "", 0},
        {"a layer first named late", 0.6, "  8\n0\n100\nAcDbPoint\n", "  8\nLATE\n100\nAcDbPoint\n",
         "", 0},
        {"an invalid layer name late", 0.6, "  8\n0\n100\nAcDbLine\n", "  8\nA<B\n100\nAcDbLine\n",
         "", 0, "layer name 'A<B' is not valid; read as '0'"},
        {"an empty handle late", 0.7, "  0\nPOINT\n  5\n", "  0\nPOINT\n  5\n\n999\n", "", 0,
         "POINT: empty handle; given #"},
        {"a handle already used late", 0.7, "  0\nPOINT\n  5\n", "  0\nPOINT\n  5\n1\n999\n", "", 0,
         "POINT: handle '1' already used by an earlier object; given #"},
        {"a fault read aside before one of the calling thread's", 0.5, "AcDbPoint\n 10\n",
         "AcDbPoint\n 10\n1x5\n 10\n", "invalid number '1x5' for group code 10", 1, nullptr, 0.5002,
         "  0\nPOINT\n", "  0\nPO INT\n"},
        {"text after the end of file", 0, "  0\nEOF\n", "  0\nEOF\nnot a group\n", "", 2,
         "text after the end of file; ignored"},
        {"bad code early", 0.05, "AcDbPoint\n 10\n", "AcDbPoint\n1x\n", "invalid group code '1x'",
         1},
        {"bad code late", 0.95, "AcDbPoint\n 10\n", "AcDbPoint\n1x\n", "invalid group code '1x'",
         1},
        {"code without its value at the end", 0.99, "AcDbPoint\n 10\n", "<end>",
         "unexpected end of file: group code 10 without its value", 1},
        {"no EOF, a comment last", 0, "  0\nEOF\n", "999\na note\n", "", 2,
         "end of file without its EOF; read as ended there"},
        {"bad object type late", 0.9, "  0\nPOINT\n", "  0\nPO INT\n",
         "invalid object type 'PO INT'", 0},
        {"bad number late", 0.97, "AcDbPoint\n 10\n", "AcDbPoint\n 10\n1x5\n 10\n",
         "invalid number '1x5' for group code 10", 1},
        {"number out of range late", 0.97, "AcDbPoint\n 10\n", "AcDbPoint\n 10\n1e999\n 10\n",
         "invalid number '1e999' for group code 10", 1},
        {"infinite number early", 0.03, "AcDbPoint\n 10\n", "AcDbPoint\n 10\ninf\n 10\n",
         "invalid number 'inf' for group code 10", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string changed = text;
        int line = 0;
        if (c.again > 0) {
            const std::size_t pos =
                changed.find(c.againFind, std::size_t(double(changed.size()) * c.again));
            ASSERT_NE(pos, std::string::npos);
            changed.replace(pos, std::strlen(c.againFind), c.againReplace);
        }
        if (*c.find) {
            const std::size_t pos =
                std::string(c.find) == "  0\nEOF\n"
                    ? changed.rfind(c.find)
                    : changed.find(c.find, std::size_t(double(changed.size()) * c.where));
            ASSERT_NE(pos, std::string::npos);
            line = lineAt(changed, pos) + c.lineShift;
            if (std::string(c.replace) == "<end>")
                changed.resize(pos + std::strlen(c.find));
            else
                changed.replace(pos, std::strlen(c.find), c.replace);
        }
        const Outcome ahead = readWithThreads(changed, true);
        for (const auto& [way, alone] :
             {std::pair("alone", readWithThreads(changed, false)),
              std::pair("from the disk", readWithThreads(changed, true, &file))}) {
            SCOPED_TRACE(way);
            EXPECT_EQ(ahead.read, alone.read);
            EXPECT_EQ(ahead.err.line, alone.err.line);
            EXPECT_EQ(ahead.err.message, alone.err.message);
            ASSERT_EQ(ahead.repairs.size(), alone.repairs.size());
            for (std::size_t i = 0; i < ahead.repairs.size(); ++i)
                EXPECT_EQ(ahead.repairs[i].text(), alone.repairs[i].text());
            EXPECT_TRUE(ahead.saved == alone.saved);
        }
        if (*c.message) {
            EXPECT_FALSE(ahead.read);
            EXPECT_EQ(ahead.err.message, c.message);
            EXPECT_EQ(ahead.err.line, line);
        } else {
            ASSERT_TRUE(ahead.read) << ahead.err.text();
            EXPECT_FALSE(ahead.saved.empty());
            auto told = std::find_if(ahead.repairs.begin(), ahead.repairs.end(),
                                     [&](const host::DxfError& r) { return r.line == line; });
            if (!c.repair) {
                EXPECT_TRUE(told == ahead.repairs.end()) << told->text();
            } else {
                ASSERT_TRUE(told != ahead.repairs.end());
                EXPECT_EQ(told->message.substr(0, std::strlen(c.repair)), c.repair);
            }
        }
    }

    // Its lines ended in carriage returns alone, as old Macintosh writers
    // end them: the same drawing.
    std::string returns = text;
    std::replace(returns.begin(), returns.end(), '\n', '\r');
    const Outcome ahead = readWithThreads(returns, true);
    ASSERT_TRUE(ahead.read) << ahead.err.text();
    EXPECT_TRUE(ahead.saved == readWithThreads(text, false).saved);
    EXPECT_TRUE(ahead.saved == readWithThreads(returns, false).saved);
}

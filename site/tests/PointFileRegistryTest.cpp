// PointFileRegistryTest.cpp - the registry of point-file readers, and one
// suite run over every registered reader: each reads its samples to exactly
// their points, identifies its own sample and declines the others', and
// turns empty, binary, truncated and other formats' files into a clear
// result, never a crash or a half-made point, with the point list agreeing
// with the drawing.
//
// A reader's samples are site/tests/data/<name in lower case>/, each with
// the points it must give beside it (<name>.points) and the answers to its
// prompts (<name>.answers); the first file is the reader's sample. A new
// format adds its folder and is covered here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PointFileFormats.h"
#include "ReaderTestSupport.h"

using sitetest::SiteTest;

namespace {

std::string lower(const wchar_t* name)
{
    std::string out;
    for (const wchar_t* p = name; *p; ++p)
        out += static_cast<char>(std::tolower(static_cast<int>(*p)));
    return out;
}

// The sample of a format: the first file of its folder, in name order.
std::string sampleOf(const PointFileFormat& f)
{
    const std::vector<std::filesystem::path> files = sitetest::samplesOf(lower(f.name));
    return files.empty() ? std::string() : sitetest::fileBytes(files.front());
}

bool generic(const PointFileFormat& f)
{
    return (f.flags & kPointFileGeneric) != 0;
}

} // namespace

TEST(PointFileRegistry, RegistrationIsOrderedIdempotentAndRefusesRepeats)
{
    registerAllPointFileFormats();
    const std::size_t n = pointFileFormats().size();
    registerAllPointFileFormats();
    EXPECT_EQ(pointFileFormats().size(), n);
    ASSERT_GE(n, 3u);
    // Generic text lists come after every reader with a signature.
    bool genericSeen = false;
    for (const PointFileFormat& f : pointFileFormats()) {
        EXPECT_FALSE(genericSeen && !generic(f)) << lower(f.name);
        genericSeen = genericSeen || generic(f);
    }
    PointFileFormat again = *findPointFileFormat(L"nez");
    EXPECT_EQ(registerPointFileFormat(again), 23);
    again.name = L"";
    EXPECT_EQ(registerPointFileFormat(again), 3);
    EXPECT_EQ(pointFileFormats().size(), n);
}

TEST(PointFileRegistry, ReaderByExtension)
{
    registerAllPointFileFormats();
    const struct {
        const wchar_t* path;
        const wchar_t* reader;
    } rows[] = {
        {L"C:\\survey\\site.NEZ", L"NEZ"},
        {L"/data/a.csv", L"CSV"},
        {L"b.enz", L"ENZ"},
        {L"field.xyz", L"NEZ"},
        {L"noextension", L"NEZ"},
        {L"dir.enz\\file", L"NEZ"},
        {L"survey.gsi", L"GSI"},
        {L"job.SDR", L"SDR"},
        {L"a.elt", L"ELTA"},
        {L"a.raw", L"ELTA"},
        {L"a.geo", L"GEO"},
        {L"a.idx", L"IDX"},
        {L"a.gps", L"LEICA-GPS"},
        {L"a.nkn", L"NKN"},
        {L"a.gt5", L"GT5"},
        {L"a.Gt7", L"GT7"},
        {L"a.red", L"RED"},
        // No command reads M5 or NMEA files by their extension.
        {L"a.m5", L"NEZ"},
        {L"a.llq", L"NEZ"},
        {L"a.and", L"NEZ"},
    };
    for (const auto& r : rows) {
        const PointFileFormat* f = pointFileFormatForPath(r.path);
        ASSERT_NE(f, nullptr) << r.path;
        EXPECT_STREQ(f->name, r.reader) << r.path;
    }
}

// The readers claiming the extension look at the first bytes and the best
// answer reads; when none of them knows the content every reader looks;
// the fallback comes last. One extension covers the four SDR readers: the
// first 101 lines tell which.
TEST(PointFileRegistry, ReaderByExtensionAndContent)
{
    registerAllPointFileFormats();
    auto lines = [](int n, const std::string& line) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += line + "\r\n";
        return out;
    };
    const std::string header3 = "00NMSDR33 V04-04.02\r\n";
    const std::string header2 = "00NMSDR20 V03-05\r\n";
    const std::string m5 = "For M5|Adr     7|PI1 CURB                      |Y         100.000 m   "
                           "|X         200.000 m   |Z          10.000 m   |\r\n";
    const struct {
        const char* name;
        const wchar_t* path;
        std::string head;
        const wchar_t* reader;
    } rows[] = {
        {"an M5 file named for no reader", L"survey.m5", m5, L"M5"},
        {"a GSI file saved as text", L"job.txt",
         "110001+00000012 81..00+00001000 82..00+00002000 83..00+00003000 \r\n", L"GSI"},
        {"a coordinate list with a header", L"a.nez", "PNO N E Z\r\n1 100.0 200.0 30.0\r\n",
         L"NEZ"},
        {"comma-separated content without an extension", L"points", "1,100.0,200.0,30.0\r\n",
         L"CSV"},
        {"nothing any reader knows goes to the fallback", L"notes.txt", "hello world\r\n", L"NEZ"},
        {"an extension's reader reads what no reader knows", L"empty.gsi", "", L"GSI"},
        {"SDR33 with a coordinate record early", L"a.sdr",
         header3 + lines(3, "02TP0001") + "08TP0002 1 2 3\r\n", L"SDR33-COORD"},
        {"SDR33 with the coordinate record at line 150", L"a.sdr",
         header3 + lines(148, "02TP0001") + "08TP0002 1 2 3\r\n", L"SDR33"},
        {"a coordinate record at line 101 still counts", L"a.sdr",
         header2 + lines(99, "09F1") + "26RO 1 2\r\n", L"SDR-COORD"},
        {"SDR2x observations", L"a.SDR", header2 + lines(5, "09F1 0001 0002"), L"SDR"},
        {"SDR2x with coordinates", L"a.sdr", header2 + "08IC0003 1 2 3\r\n", L"SDR-COORD"},
        {"an SDR file without a header is version 2", L"a.sdr", "08TP0002 1 2 3\r\n", L"SDR-COORD"},
        {"a short header line", L"a.sdr", "00NM\r\n08TP0002\r\n", L"SDR-COORD"},
        {"a line that is no record ends the look", L"a.sdr",
         header3 + std::string(600, 'x') + "\r\n08TP0002\r\n", L"SDR33"},
        {"an empty SDR file", L"a.sdr", "", L"SDR"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const PointFileFormat* f = choosePointFileFormat(r.path, r.head);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->name, r.reader);
    }
}

class PointFileSuite : public sitetest::ReaderTest {};

TEST_F(PointFileSuite, EveryReaderReadsItsSamplesToTheirPoints)
{
    registerAllPointFileFormats();
    for (const PointFileFormat& f : pointFileFormats()) {
        const std::vector<std::filesystem::path> files = sitetest::samplesOf(lower(f.name));
        ASSERT_FALSE(files.empty()) << "no sample in tests/data/" << lower(f.name);
        for (const std::filesystem::path& file : files) {
            const std::vector<sitetest::Pt> want = sitetest::expectedPoints(file);
            if (want.empty())
                continue; // a file without its list of points
            SCOPED_TRACE(file.filename().string());
            const sitetest::Outcome o =
                readText(&f, sitetest::fileBytes(file), sitetest::sampleAnswers(file));
            EXPECT_EQ(o.result.status, 0);
            EXPECT_EQ(o.result.error, L"");
            EXPECT_EQ(o.result.created, static_cast<int>(want.size()));
            EXPECT_TRUE(sitetest::samePoints(o.points, want, 1e-6));
        }
    }
}

TEST_F(PointFileSuite, EachIdentifiesItsOwnSampleAndDeclinesTheOthers)
{
    registerAllPointFileFormats();
    const std::vector<std::string> foreign = {
        "",
        std::string("\x00\x01\x02\xff\xfe binary", 12),
        "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1027\r\n",
    };
    for (const PointFileFormat& f : pointFileFormats()) {
        SCOPED_TRACE(lower(f.name));
        const std::string own = sampleOf(f);
        ASSERT_NE(f.identify, nullptr);
        EXPECT_NE(f.identify(own), PointFileMatch::No);
        for (const std::string& text : foreign)
            EXPECT_EQ(f.identify(text), PointFileMatch::No);
        // A generic list's test is weak: it may say Maybe to any table of
        // numbers, which the order of the registry settles.
        for (const PointFileFormat& other : pointFileFormats()) {
            if (&other == &f)
                continue;
            if (!generic(f))
                EXPECT_EQ(f.identify(sampleOf(other)), PointFileMatch::No) << lower(other.name);
            else
                EXPECT_NE(f.identify(sampleOf(other)), PointFileMatch::Yes) << lower(other.name);
        }
        if (!generic(f)) {
            const PointFileFormat* found = identifyPointFileFormat(own);
            ASSERT_NE(found, nullptr);
            EXPECT_STREQ(found->name, f.name);
        }
    }
}

namespace {

// The text cut at a byte, and the name of the cut.
struct Cut {
    std::string name;
    std::string text;
};

// Cuts through the last record and through the middle of the file.
std::vector<Cut> cutsOf(const std::string& sample)
{
    std::string text = sample;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::size_t lastStart = text.find_last_of('\n') + 1;
    const std::size_t last = text.size() - lastStart;
    return {
        {"a quarter into the last line", text.substr(0, lastStart + last / 4)},
        {"halfway through the last line", text.substr(0, lastStart + last / 2)},
        {"three quarters into the last line", text.substr(0, lastStart + 3 * last / 4)},
        {"halfway through the file", sample.substr(0, sample.size() / 2)},
    };
}

} // namespace

TEST_F(PointFileSuite, BadInputGivesAClearResultAndNoHalfMadePoint)
{
    registerAllPointFileFormats();
    for (const PointFileFormat& f : pointFileFormats()) {
        SCOPED_TRACE(lower(f.name));
        const std::filesystem::path sample = sitetest::samplesOf(lower(f.name)).front();
        const std::vector<std::wstring> answers = sitetest::sampleAnswers(sample);
        const sitetest::Outcome whole = readText(&f, sitetest::fileBytes(sample), answers);

        const sitetest::Outcome empty = readText(&f, "");
        EXPECT_EQ(empty.result.error, L"파일에 측점이 없습니다.");
        EXPECT_TRUE(empty.points.empty());

        static const char kBinary[] = "\x00\x01\x02\xff\xfe\x80\x81 binary\r\n\xfe\xff";
        const sitetest::Outcome binary = readText(&f, std::string(kBinary, sizeof kBinary - 1));
        EXPECT_FALSE(binary.result.error.empty());
        EXPECT_TRUE(binary.points.empty());

        for (const Cut& cut : cutsOf(sitetest::fileBytes(sample))) {
            SCOPED_TRACE(cut.name);
            const sitetest::Outcome o = readText(&f, cut.text, answers);
            // Every point but the one of the record the cut went through is
            // a point of the whole file, whole; the cut record gives at most
            // one more. (A number cut short in a free-format line is still a
            // number: that record's point may then differ from the whole
            // file's; fixed-width records are refused, as their own tests
            // show.)
            ASSERT_LE(o.points.size(), whole.points.size());
            if (!o.points.empty()) {
                const std::vector<sitetest::Pt> before(o.points.begin(), o.points.end() - 1);
                const std::vector<sitetest::Pt> same(
                    whole.points.begin(),
                    whole.points.begin() + static_cast<std::ptrdiff_t>(before.size()));
                EXPECT_TRUE(sitetest::samePoints(before, same));
            }
            for (const sitetest::Pt& p : o.points)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p;
        }

        // Other formats' files: whatever this reader makes of them is made
        // whole and listed.
        for (const PointFileFormat& other : pointFileFormats()) {
            if (&other == &f)
                continue;
            SCOPED_TRACE("the sample of " + lower(other.name));
            const sitetest::Outcome o = readText(&f, sampleOf(other));
            for (const sitetest::Pt& p : o.points)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p;
            EXPECT_TRUE(!o.points.empty() || !o.result.error.empty());
        }
    }
}

TEST_F(SiteTest, NezExtractOfTheSampleSite)
{
    const std::wstring path =
        host::utf8ToWide(std::string(SUITE_TEST_DATA_DIR) + "/nez/site_extract.nez");
    ASSERT_EQ(site->openNez(path.c_str(), db()), 0);
    ASSERT_EQ(site->GetNOfPts(), 20);
    const SurvPoint first = read(site->pointHandles[0].str());
    EXPECT_STREQ(first.pointNo, L"1");
    EXPECT_DOUBLE_EQ(first.y, 451000.741);
    EXPECT_DOUBLE_EQ(first.x, 201016.837);
    EXPECT_DOUBLE_EQ(first.z, 102.813);
    EXPECT_STREQ(first.code, L"GND");
}

TEST_F(SiteTest, KoreanCodesInCodePage949)
{
    const std::wstring path =
        host::utf8ToWide(std::string(SUITE_TEST_DATA_DIR) + "/nez/korean_codes_cp949.nez");
    ASSERT_EQ(site->openNez(path.c_str(), db()), 0);
    ASSERT_EQ(site->GetNOfPts(), 3);
    EXPECT_STREQ(read(site->pointHandles[0].str()).code, L"맨홀");
    EXPECT_STREQ(read(site->pointHandles[1].str()).code, L"가로등 기초");
    EXPECT_EQ(SiteUtil::isTableObject(L"LAYER", L"가로등 기초", db()), 1);
    const std::wstring out = scratch.file("back.nez");
    ASSERT_EQ(site->saveNez(site->pointHandles, out.c_str()), 0);
    std::ifstream in(std::filesystem::path(SUITE_TEST_DATA_DIR) / "nez/korean_codes_cp949.nez",
                     std::ios::binary);
    EXPECT_EQ(scratch.read("back.nez"), std::string(std::istreambuf_iterator<char>(in), {}));
}

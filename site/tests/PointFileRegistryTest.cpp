// PointFileRegistryTest.cpp - the registry of point-file readers, and one
// suite run over every registered reader: each identifies its own sample
// and declines the others', reads its sample, and turns empty or truncated
// input into a reported problem, never a crash or a half-made point.
//
// A reader's sample is site/tests/data/<name in lower case>/ (the first
// file there); a new format adds its sample folder and is covered here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PointFileFormats.h"
#include "SiteTestSupport.h"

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
    const std::filesystem::path dir = std::filesystem::path(SUITE_TEST_DATA_DIR) / lower(f.name);
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    if (files.empty())
        return {};
    std::ifstream in(files.front(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sample cut in the middle of its last line.
std::string truncated(const std::string& sample)
{
    std::string text = sample;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::size_t lastStart = text.find_last_of('\n') + 1;
    return text.substr(0, lastStart + (text.size() - lastStart) / 2);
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
    };
    for (const auto& r : rows) {
        const PointFileFormat* f = pointFileFormatForPath(r.path);
        ASSERT_NE(f, nullptr) << r.path;
        EXPECT_STREQ(f->name, r.reader) << r.path;
    }
}

TEST_F(SiteTest, EveryRegisteredReaderBehavesOnItsSampleAndOnBadInput)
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
        ASSERT_FALSE(own.empty()) << "no sample in tests/data/" << lower(f.name);
        ASSERT_NE(f.identify, nullptr);
        EXPECT_NE(f.identify(own), PointFileMatch::No);
        for (const std::string& text : foreign)
            EXPECT_EQ(f.identify(text), PointFileMatch::No);
        for (const PointFileFormat& other : pointFileFormats()) {
            if (&other != &f && !(generic(f) && generic(other))) {
                EXPECT_EQ(f.identify(sampleOf(other)), PointFileMatch::No) << lower(other.name);
            }
        }

        site->closeNez();
        const PointFileReadResult whole = f.read(*site, scratch.write("own", own).c_str(), db());
        EXPECT_EQ(whole.status, 0);
        EXPECT_TRUE(whole.error.empty());
        EXPECT_GT(whole.created, 0);

        site->closeNez();
        const PointFileReadResult empty = f.read(*site, scratch.write("empty", "").c_str(), db());
        EXPECT_FALSE(empty.error.empty());
        EXPECT_EQ(empty.created, 0);
        EXPECT_EQ(site->GetNOfPts(), 0);

        site->closeNez();
        const PointFileReadResult cut =
            f.read(*site, scratch.write("cut", truncated(own)).c_str(), db());
        EXPECT_FALSE(cut.error.empty());
        EXPECT_LT(cut.created, whole.created);
        for (const CString& h : site->pointHandles)
            read(h.str()); // every point made is whole and readable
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

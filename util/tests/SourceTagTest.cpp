// SourceTagTest.cpp - the source tag as it is written and as stored drawings
// hold it: the groups built for each kind of writer, and the reading of
// groups in either order of their entries.
#include "SourceTag.h"

#include "COpenObject.h"
#include "HostText.h"
#include "SiteUtil.h"
#include "UtilTestSupport.h"

namespace {

using utiltest::Chain;

Chain group(std::initializer_list<std::wstring> entries, const wchar_t* app = L"QUARVELO")
{
    Chain c{{1001, app}, {1002, L"{"}};
    for (const std::wstring& e : entries)
        c.emplace_back(1000, e);
    c.emplace_back(1002, L"}");
    return c;
}

// A chain of 1001, 1002 and 1000 groups as the host stores them.
host::RbChain chainFrom(const Chain& groups)
{
    host::RbChain chain;
    for (const auto& [code, text] : groups)
        chain.addString(code, text.c_str());
    return chain;
}

TEST(SourceTag, BuildsTheGroupOfEachWriter)
{
    using qv::tag::Order;
    struct Row {
        const char* name;
        const wchar_t* app;
        int source;
        const wchar_t* id;
        const wchar_t* point;
        std::vector<std::wstring> more;
        Order order;
        Chain expected;
    };
    const Row rows[] = {
        {"a code alone",
         nullptr,
         srcCodeLine,
         nullptr,
         nullptr,
         {},
         Order::idThenPoint,
         group({L"SOURCE=112"})},
        {"the drafting order",
         nullptr,
         srcTblText,
         L"T1",
         L"2F",
         {},
         Order::idThenPoint,
         group({L"SOURCE=4002", L"ID=T1", L"POINT=2F"})},
        {"the site creators' order",
         nullptr,
         srcAnnotCode,
         L"A9",
         L"2F",
         {},
         Order::pointThenId,
         group({L"SOURCE=107", L"POINT=2F", L"ID=A9"})},
        {"a plain entity keeps its id",
         nullptr,
         srcPlain,
         L"K",
         L"",
         {},
         Order::idThenPoint,
         group({L"ID=K"})},
        {"a segment's keys follow its code",
         L"QVX",
         srcSegment,
         nullptr,
         nullptr,
         {L"PT1=1A", L"PT2=1B", L"BRK=0"},
         Order::idThenPoint,
         group({L"SOURCE=100", L"PT1=1A", L"PT2=1B", L"BRK=0"}, L"QVX")},
        {"a survey point has keys and no code",
         L"",
         srcNone,
         nullptr,
         nullptr,
         {L"CODE=", L"PNO=7", L"ATTRIB=0"},
         Order::idThenPoint,
         group({L"CODE=", L"PNO=7", L"ATTRIB=0"})},
        {"codes 0 and 1 with nothing else write no group",
         nullptr,
         srcPlain,
         L"",
         nullptr,
         {},
         Order::pointThenId,
         {}},
    };
    for (const Row& row : rows) {
        const host::RbChain tag =
            qv::tag::buildTag(row.app, row.source, row.id, row.point, row.more, row.order);
        EXPECT_EQ(tag.status(), Zcad::eOk) << row.name;
        EXPECT_EQ(utiltest::chainOf(tag.get()), row.expected) << row.name;
    }
}

// Tags as drawings hold them, written before there was one writer: the
// walk over a tag gives the strings of the application's group alone, in
// their stored order whichever order the entries stand in, and the source
// code is the first SOURCE entry wherever it stands.
TEST(SourceTag, ReadsTheStoredOrdersAlike)
{
    struct Row {
        const char* name;
        Chain stored;
        bool found;
        int source;
        std::vector<std::wstring> strings;
    };
    const Row rows[] = {
        {"site order",
         group({L"SOURCE=104", L"POINT=2F", L"ID=A9"}),
         true,
         104,
         {L"SOURCE=104", L"POINT=2F", L"ID=A9"}},
        {"drafting order",
         group({L"SOURCE=104", L"ID=A9", L"POINT=2F"}),
         true,
         104,
         {L"SOURCE=104", L"ID=A9", L"POINT=2F"}},
        {"code last",
         group({L"POINT=2F", L"ID=A9", L"SOURCE=104"}),
         true,
         104,
         {L"POINT=2F", L"ID=A9", L"SOURCE=104"}},
        {"behind another application's group",
         [] {
             Chain c = group({L"SOURCE=9", L"ID=X"}, L"OTHER");
             const Chain own = group({L"ID=A9", L"SOURCE=104", L"POINT=2F"});
             c.insert(c.end(), own.begin(), own.end());
             return c;
         }(),
         true,
         104,
         {L"ID=A9", L"SOURCE=104", L"POINT=2F"}},
        {"application name in another case",
         group({L"SOURCE=104", L"POINT=2F", L"ID=A9"}, L"quarvelo"),
         true,
         104,
         {L"SOURCE=104", L"POINT=2F", L"ID=A9"}},
        {"a survey point has no code",
         group({L"CODE=TN", L"PNO=3", L"ATTRIB=260"}),
         true,
         0,
         {L"CODE=TN", L"PNO=3", L"ATTRIB=260"}},
        {"the first of repeated entries",
         group({L"SOURCE=4", L"ID=1", L"SOURCE=5"}),
         true,
         4,
         {L"SOURCE=4", L"ID=1", L"SOURCE=5"}},
        {"keys are matched in their case",
         group({L"source=4", L"Id=1"}),
         true,
         0,
         {L"source=4", L"Id=1"}},
        {"only another application", group({L"SOURCE=104"}, L"OTHER"), false, 0, {}},
        {"no data", {}, false, 0, {}},
    };
    for (const Row& row : rows) {
        // Stored on an entity of a drawing, as the tags are read.
        ZcDbDatabase db;
        auto* line = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 0, 0));
        if (!row.stored.empty()) {
            const host::RbChain chain = chainFrom(row.stored);
            ASSERT_EQ(line->setXData(chain.get()), Zcad::eOk) << row.name;
        }
        ZcDbObjectId id;
        ASSERT_EQ(SiteUtil::appendEntity(id, line, nullptr, &db, true), 0) << row.name;
        EXPECT_EQ(SiteUtil::getEntSource(id), row.source) << row.name;
        COpenObject open(id, ZcDb::kForRead);
        std::vector<std::wstring> strings;
        EXPECT_EQ(qv::tag::visitTagStrings(open.pObj, nullptr,
                                           [&](std::string_view s) {
                                               strings.push_back(hostUtf8ToWideLossy(s));
                                               return true;
                                           }),
                  row.found)
            << row.name;
        EXPECT_EQ(strings, row.strings) << row.name;
    }
}

// The stored text is UTF-8 where the database keeps it and wide where a
// chain holds it: both read one number, and a number no int holds is no
// code (2^32 + 201 is not taken for 201).
TEST(SourceTag, ReadsTheCodeAlikeFromStoredAndWideText)
{
    struct Row {
        const wchar_t* wide;
        const char* narrow;
        bool isSource;
        int code;
    } rows[] = {
        {L"SOURCE=202", "SOURCE=202", true, 202},
        {L"SOURCE= -12", "SOURCE= -12", true, -12},
        {L"SOURCE=7b", "SOURCE=7b", true, 7},
        {L"SOURCE=", "SOURCE=", true, 0},
        {L"SOURCE=\u00e95",
         "SOURCE=\xc3\xa9"
         "5",
         true, 0},
        {L"SOURCE=+0201", "SOURCE=+0201", true, 201},
        {L"SOURCE=2147483647", "SOURCE=2147483647", true, 2147483647},
        {L"SOURCE=-2147483648", "SOURCE=-2147483648", true, -2147483647 - 1},
        {L"SOURCE=2147483648", "SOURCE=2147483648", true, 0},
        {L"SOURCE=4294967497", "SOURCE=4294967497", true, 0},
        {L"SOURCE=-4294967095", "SOURCE=-4294967095", true, 0},
        {L"SOURCE=18446744073709551817", "SOURCE=18446744073709551817", true, 0},
        {L"SOURCE 5", "SOURCE 5", false, -1},
        {L"Source=5", "Source=5", false, -1},
    };
    for (const Row& row : rows) {
        int wide = -1, narrow = -1;
        EXPECT_EQ(qv::tag::readSource(row.wide, wide), row.isSource) << row.narrow;
        EXPECT_EQ(qv::tag::readSource(std::string_view(row.narrow), narrow), row.isSource)
            << row.narrow;
        EXPECT_EQ(wide, row.code) << row.narrow;
        EXPECT_EQ(narrow, row.code) << row.narrow;
    }
    EXPECT_EQ(qv::tag::annotationEntry(srcAnnotNorth, L"2F"), L"SOURCE=103,2F");
}

// A selection filter on the SOURCE entry finds only the one spelling the
// writer makes; the others must be read one by one.
TEST(SourceTag, KnowsTheWritersSpellingOfAnEntry)
{
    EXPECT_TRUE(qv::tag::isSourceEntry("SOURCE=201", 201));
    EXPECT_TRUE(qv::tag::isSourceEntry("SOURCE=-3", -3));
    for (const char* other : {"SOURCE=0201", "SOURCE= 201", "SOURCE=201 ", "SOURCE=2010",
                              "source=201", "SOURCE=4294967497"})
        EXPECT_FALSE(qv::tag::isSourceEntry(other, 201)) << other;
}

// The annotation record's entries as stored drawings hold them.
TEST(SourceTag, ReadsAnAnnotationEntry)
{
    struct Row {
        const wchar_t* text;
        bool read;
        int code;
        const wchar_t* handle;
    } rows[] = {
        {L"SOURCE=103,2F", true, 103, L"2F"},      {L"source=106,1A0", true, 106, L"1A0"},
        {L"SOURCE=107,", true, 107, L""},          {L"SOURCE=108,2F\nFSIZE=1", true, 108, L"2F"},
        {L"SOURCE=4294967400,2F", true, 0, L"2F"}, {L"SOURCE=,2F", true, 0, L"2F"},
        {L"SOURCE=103", false, -1, L"old"},        {L"SOURCE=103\n,2F", false, -1, L"old"},
        {L"FSIZE=2.5,3,3", false, -1, L"old"},     {L"SOURC", false, -1, L"old"},
    };
    for (const Row& row : rows) {
        int code = -1;
        std::wstring handle = L"old";
        EXPECT_EQ(qv::tag::readAnnotationEntry(row.text, code, handle), row.read) << row.text;
        EXPECT_EQ(code, row.code) << row.text;
        EXPECT_EQ(handle, row.handle) << row.text;
    }
}

} // namespace

// DnxSourceTest.cpp - source tags: the exact extended data the key=value
// store writes and reads, appending to a tag, and selecting and erasing
// entities by source, id and text; the progress meter of those loops.
#include <functional>

#include "DnxTestSupport.h"

namespace {

using dnxtest::Chain;
using dnxtest::tag;

// Exercises the key=value strings that DNXUtil keeps in an entity's extended data, and the
// selections and erasures that rest on them. Most tests start from lineWith(), which turns a Chain
// into a resbuf list, attaches it to a new line and gives back the line's id. The library call
// under test then changes or reads that data, and the result is read back as a whole Chain, so a
// lost or misplaced item shows as well as a wrong one. Selections are compared by handle text,
// because selected() frees the set it reads. Each resbuf list built here is released here too,
// after the library call.
class DnxSource : public dnxtest::DnxTest {
protected:
    // A line with the given extended data of QUARVELO (registered first).
    ZcDbObjectId lineWith(const Chain& data)
    {
        const std::wstring h = add(new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 1, 0)));
        const ZcDbObjectId id = idOf(h);
        // An empty chain ends here, so the line stays wholly without extended data instead of
        // getting an empty list.
        if (data.empty())
            return id;
        resbuf* head = nullptr;
        resbuf* tail = nullptr;
        for (const auto& [code, text] : data) {
            // zcutBuildList takes its values as variadic arguments, so a 1040 item must be passed
            // as a real double and its text is converted first. "2.5" goes in as 2.5 and later
            // reads back as "2.500000".
            resbuf* rb = code == 1040 ? zcutBuildList(1040, std::stod(text), 0)
                                      : zcutBuildList(code, text.c_str(), 0);
            (tail ? tail->rbnext : head) = rb;
            // The first item becomes the head and each later one hangs on the item before it, so
            // the list keeps the order of the Chain.
            tail = rb;
        }
        EXPECT_EQ(DNXUtil::addXData(id, head), 0);
        // addXData leaves the list to its caller, so it is released here whether or not the call
        // succeeded.
        zcutRelRb(head);
        return id;
    }
    std::vector<std::wstring> selected(ads_name ss)
    {
        return handlesOf(ss); // frees the set
    }
    std::wstring handle(const ZcDbObjectId& id) { return id.handle().text(); }
};

TEST_F(DnxSource, KeyValueStringsAreSetInTheirGroupAndNothingElseIsLost)
{
    // before and after are the complete data of the application, braces included, so a case also
    // proves what the call leaves alone.
    struct Case {
        const char* name;
        Chain before;
        const wchar_t* key;
        const wchar_t* value;
        Chain after;
    };
    // The key is compared without letter case, but the caller's spelling is what gets stored: key
    // "id" with value "9" turns "ID=7" into "id=9". With K=1, X=2, k=3 and key "K", both the first
    // and the third string become "K=0" and X=2 keeps its place between them.
    const Case cases[] = {
        {"an entity without data gets a group of one string",
         {},
         L"ELEV",
         L"12.5",
         tag({L"ELEV=12.5"})},
        {"a key is replaced in place, letter case ignored, as the caller writes it",
         tag({L"ID=7", L"NAME=A"}), L"id", L"9", tag({L"id=9", L"NAME=A"})},
        {"a new key goes just before the closing brace; other groups stay",
         {{1001, L"QUARVELO"},
          {1002, L"{"},
          {1000, L"SOURCE=4000"},
          {1040, L"2.5"},
          {1002, L"}"},
          {1000, L"AFTER=1"}},
         L"NAME",
         L"B",
         {{1001, L"QUARVELO"},
          {1002, L"{"},
          {1000, L"SOURCE=4000"},
          {1040, L"2.500000"},
          {1000, L"NAME=B"},
          {1002, L"}"},
          {1000, L"AFTER=1"}}},
        {"every string of the key is replaced", tag({L"K=1", L"X=2", L"k=3"}), L"K", L"0",
         tag({L"K=0", L"X=2", L"K=0"})},
        {"a string without a key never matches", tag({L"=5", L""}), L"", L"1",
         tag({L"=5", L"", L"=1"})},
        {"data without a group gets one around its strings",
         {{1001, L"QUARVELO"}, {1000, L"A=1"}},
         L"a",
         L"2",
         tag({L"a=2"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own line, so no data carries over from the case before.
        const ZcDbObjectId id = lineWith(c.before);
        EXPECT_EQ(DNXUtil::appendStrXData(id, c.key, c.value), 0);
        EXPECT_EQ(xdata(id, L"QUARVELO"), c.after);
    }
    // A null id is answered with the host's error code, not with 0.
    EXPECT_EQ(DNXUtil::appendStrXData(ZcDbObjectId(), L"A", L"1"), Zcad::eNullObjectId);
}

TEST_F(DnxSource, StringValuesAreReadByTheirExactKeyIntoABufferOfKnownSize)
{
    // NAMES stands beside NAME to show that the whole key up to the equals sign must match, not
    // just its beginning.
    const ZcDbObjectId id = lineWith(tag({L"SOURCE=4000", L"NAME=Left bank", L"NAMES=x"}));
    // The starting text shows that a key that is not found leaves the buffer as it was, rather
    // than emptying it.
    wchar_t buffer[32] = L"untouched";
    EXPECT_EQ(DNXUtil::getStrXData(id, L"name", buffer), 0) << "letter case counts";
    EXPECT_STREQ(buffer, L"untouched");
    // The result is the number of characters copied without the terminator, 9 for "Left bank", so
    // 0 means that nothing was read.
    EXPECT_EQ(DNXUtil::getStrXData(id, L"NAME", buffer), 9);
    EXPECT_STREQ(buffer, L"Left bank");
    // A buffer too small takes what fits, terminated.
    wchar_t small[5] = L"";
    // Five elements hold four characters and the terminator, hence "Left" and a result of 4.
    EXPECT_EQ(DNXUtil::getStrXData(id, L"NAME", small), 4);
    EXPECT_STREQ(small, L"Left");
    // A stated size of 0 leaves no room even for a terminator, so the call must report 0
    // characters.
    EXPECT_EQ(DNXUtil::getStrXData(id, L"NAME", small, 0), 0);
    EXPECT_EQ(DNXUtil::getStrXData(ZcDbObjectId(), L"NAME", buffer), 0);
}

TEST_F(DnxSource, AppendedItemsJoinTheExistingGroupAndTheCallersChainStaysItsOwn)
{
    struct Case {
        const char* name;
        Chain before;
        Chain added;
        Chain after;
    };
    // Only the items of the added chain go in: its own 1001 and braces are dropped when a group
    // already exists, so SOURCE=4000 plus A=1 and B=2 gives one group of three strings. A chain
    // that does not start with an application is ignored, yet the call still returns 0.
    const Case cases[] = {
        {"a whole group joins inside the braces", tag({L"SOURCE=4000"}), tag({L"A=1", L"B=2"}),
         tag({L"SOURCE=4000", L"A=1", L"B=2"})},
        {"items without braces join inside them too",
         tag({L"SOURCE=4000"}),
         {{1001, L"QUARVELO"}, {1000, L"A=1"}},
         tag({L"SOURCE=4000", L"A=1"})},
        {"without data the chain is set as it is", {}, tag({L"A=1"}), tag({L"A=1"})},
        {"a chain without an application adds nothing",
         tag({L"SOURCE=4000"}),
         {{1000, L"A=1"}},
         tag({L"SOURCE=4000"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZcDbObjectId id = lineWith(c.before);
        resbuf* head = nullptr;
        resbuf* tail = nullptr;
        for (const auto& [code, text] : c.added) {
            resbuf* rb = zcutBuildList(code, text.c_str(), 0);
            (tail ? tail->rbnext : head) = rb;
            tail = rb;
        }
        EXPECT_EQ(DNXUtil::appXData(id, head), 0);
        EXPECT_EQ(xdata(id, L"QUARVELO"), c.after);
        // The list must still read as it was built: appXData may neither take over its items nor
        // relink them into the entity's data, or the release below would free memory in use
        // elsewhere.
        EXPECT_EQ(testsupport::chainOf(head), c.added);
        zcutRelRb(head);
    }
}

TEST_F(DnxSource, SettingDataRegistersItsApplication)
{
    // The line carries no data at first, so what is read back below can only come from the call
    // under test.
    const ZcDbObjectId id = lineWith({});
    resbuf* data = zcutBuildList(-3, 1001, L"SECTIONS", 1000, L"X=1", 0);
    EXPECT_EQ(DNXUtil::addXData(id, data, L"SECTIONS"), 0) << "a leading -3 is skipped";
    zcutRelRb(data);
    EXPECT_EQ(xdata(id, L"SECTIONS"), (Chain{{1001, L"SECTIONS"}, {1000, L"X=1"}}));
    resbuf* read = DNXUtil::getXData(id, L"SECTIONS");
    EXPECT_EQ(testsupport::chainOf(read), (Chain{{1001, L"SECTIONS"}, {1000, L"X=1"}}));
    zcutRelRb(read);
    // Without a name getXData does not fall back on another application's data: the line holds
    // only SECTIONS, so the answer is null and there is nothing to release.
    EXPECT_EQ(DNXUtil::getXData(id), nullptr);
}

// The lines differ in one respect each, so an entity wrongly taken or left out points to the rule
// that was broken. Selections run first, since the erasures at the end remove what they look for.
TEST_F(DnxSource, EntitiesAreSelectedAndErasedBySourceIdAndText)
{
    const ZcDbObjectId a = lineWith(tag({L"SOURCE=4000", L"ID=A"}));
    const ZcDbObjectId idx = lineWith(tag({L"SOURCE=4000", L"IDX=A"}));
    const ZcDbObjectId design = lineWith(tag({L"SOURCE=4001", L"ID=A"}));
    const ZcDbObjectId plain = lineWith(tag({L"ID=A"}));
    const ZcDbObjectId point = lineWith(tag({L"CODE=BM", L"PNO=7", L"ATTRIB=0"}));
    const ZcDbObjectId named = lineWith(tag({L"SOURCE=4000", L"ID=B", L"NAME=Left"}));
    // Two SOURCE entries on one line: a selection by 4000 finds it, but an erasure needs every
    // source of the entity to be in its list.
    const ZcDbObjectId mixed = lineWith(tag({L"SOURCE=4000", L"SOURCE=9999"}));
    add(new ZcDbLine(ZcGePoint3d(5, 5, 0), ZcGePoint3d(6, 6, 0))); // no data at all

    struct Case {
        const char* name;
        std::function<int(ads_name)> select;
        std::vector<ZcDbObjectId> expected;
    };
    // The source must match as well as the text. "SOURCE=4" with source 4000 takes a, idx, named
    // and mixed, but not design, whose "SOURCE=4001" also begins with that text.
    const Case cases[] = {
        {"source and id, letter case ignored; IDX= is no id",
         [](ads_name ss) { return DNXUtil::selectEntBySrcId(CadSrc(4000), L"a", ss); },
         {a}},
        {"code 1 writes no SOURCE entry, so it selects nothing",
         [](ads_name ss) { return DNXUtil::selectEntBySrcId(srcPlain, L"A", ss); },
         {}},
        {"a string beginning with the text",
         [](ads_name ss) { return DNXUtil::selectEntBySrcFindStr(CadSrc(4000), L"NAME=", ss); },
         {named}},
        {"the SOURCE entry itself counts as a string",
         [](ads_name ss) { return DNXUtil::selectEntBySrcFindStr(CadSrc(4000), L"SOURCE=4", ss); },
         {a, idx, named, mixed}},
        {"the text compares with letter case",
         [](ads_name ss) { return DNXUtil::selectEntBySrcFindStr(CadSrc(4000), L"name=", ss); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads_name ss;
        const int n = c.select(ss);
        ASSERT_EQ(n, static_cast<int>(c.expected.size()));
        std::vector<std::wstring> want;
        for (const ZcDbObjectId& id : c.expected)
            want.push_back(handle(id));
        // Only a selection that found something has a set to read and free; with a count of 0 the
        // name must be nil.
        if (n > 0)
            EXPECT_EQ(selected(ss), want);
        else
            EXPECT_TRUE(ads_name_nil(ss));
    }
    // The old entry must be gone afterwards: this form replaces the vector's contents, so two
    // matches give a size of 2 and not 3.
    std::vector<CString> handles{L"stale"};
    EXPECT_EQ(DNXUtil::selectEntBySrcFindStr(CadSrc(4000), L"ID=", handles), 2);
    ASSERT_EQ(handles.size(), 2u);
    // The vector runs from the newest entity to the oldest, the reverse of the order expected of
    // the sets above.
    EXPECT_EQ(handles[0].str(), handle(named)) << "last to first";
    EXPECT_EQ(handles[1].str(), handle(a));

    // The id is matched without letter case here too, so "b" erases the line tagged ID=B.
    DNXUtil::deleteEntBySrcId(CadSrc(4000), L"b");
    EXPECT_TRUE(named.isErased());
    const CadSrc codes[] = {CadSrc(4000), CadSrc(4001)};
    // The result is not a count: three lines go in this call and it returns 1, as it does for an
    // empty drawing.
    EXPECT_EQ(DNXUtil::deleteEntBySource(codes, 2, true), 1);
    EXPECT_TRUE(a.isErased());
    EXPECT_TRUE(idx.isErased());
    EXPECT_TRUE(design.isErased());
    EXPECT_FALSE(plain.isErased()) << "no SOURCE entry";
    EXPECT_FALSE(point.isErased()) << "survey points stay";
    EXPECT_FALSE(mixed.isErased()) << "one of its sources is not listed";
    // Of eight lines one went by id and three by source, which leaves plain, point, mixed and the
    // line without data.
    EXPECT_EQ(entities().size(), 4u);
}

TEST_F(DnxSource, AnEmptyDrawingSelectsNothingAndRestoresTheStatusBar)
{
    ads_name ss;
    EXPECT_EQ(DNXUtil::selectEntBySrcId(CadSrc(4000), L"A", ss), 0);
    EXPECT_EQ(DNXUtil::selectEntBySrcFindStr(CadSrc(4000), L"A", ss), 0);
    std::vector<CString> handles;
    EXPECT_EQ(DNXUtil::selectEntBySrcFindStr(CadSrc(4000), L"A", handles), 0);
    const CadSrc codes[] = {CadSrc(4000)};
    EXPECT_EQ(DNXUtil::deleteEntBySource(codes, 1, true), 1);
    // Each meter that was started must also be ended, on the paths that find nothing as well, or
    // the status bar would keep showing progress.
    EXPECT_EQ(ui.events(host::UiEventKind::ProgressStart).size(),
              ui.events(host::UiEventKind::ProgressEnd).size());
    EXPECT_FALSE(ui.progressActive());
}

} // namespace

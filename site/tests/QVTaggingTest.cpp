// QVTaggingTest.cpp - the QUARVELO blocks of survey points and segments:
// what the builders write and what the readers accept, older forms included.
#include "QVTagging.h"

#include <gtest/gtest.h>

#include "SitePrivate.h"
#include "ZcDbEntities.h"

#include <string>
#include <variant>
#include <vector>

namespace {

using Item = std::pair<int, std::variant<std::wstring, int>>;

// A chain of (group code, text or integer) items.
resbuf* chainOf(const std::vector<Item>& items)
{
    // tail holds the address of the link to fill next: head at first, then the rbnext of the item
    // just added. This keeps the table's order and needs no special case for the first item. An
    // empty list gives a null chain.
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (const Item& it : items) {
        // zcutBuildList stops at the 0 argument, so each call makes a single item. The value goes
        // through a variadic call, which is why text and integers need separate calls: the
        // argument's type has to fit the group code.
        resbuf* rb = nullptr;
        if (const auto* text = std::get_if<std::wstring>(&it.second))
            rb = zcutBuildList(it.first, text->c_str(), 0);
        else
            rb = zcutBuildList(it.first, std::get<int>(it.second), 0);
        *tail = rb;
        tail = &rb->rbnext;
    }
    // The caller owns the chain and releases it with zcutRelRb.
    return head;
}

} // namespace

// A plus sign counts when there is text on both sides of it, so "A++B" is a multiple code, while
// "A+", "+B" and a lone "+" are not. A null code counts as a single one.
TEST(QVTagging, MultiCodeBitFollowsTheCode)
{
    const struct {
        const wchar_t* code;
        bool multi;
    } rows[] = {{L"A+B", true}, {L"A++B", true}, {L"W+F+G", true}, {L"A+", false},
                {L"+B", false}, {L"AB", false},  {L"+", false},    {nullptr, false}};
    for (const auto& r : rows) {
        // Starting from 0 shows that the bit gets set. Starting with the bit already in the word
        // shows that a single code clears it, and attrNoTin rides along to show that other bits
        // survive.
        for (int before : {0, attrMultiCode | attrNoTin}) {
            const int after = qvMultiCodeAttrib(r.code, before);
            EXPECT_EQ((after & attrMultiCode) != 0, r.multi) << (r.code ? r.code : L"(null)");
            // With the multi-code bit masked out on both sides, the rest of the word must be
            // unchanged.
            EXPECT_EQ(after & ~attrMultiCode, before & ~attrMultiCode);
        }
    }
}

TEST(QVTagging, PointBlockIsWrittenInTheCurrentForm)
{
    // The null first argument still gives a 1001 item of QUARVELO, and the null number gives an
    // empty PNO entry, not a missing one.
    resbuf* xdata = qvPointXData(nullptr, L"MH", nullptr, 260);
    std::vector<std::wstring> texts;
    // Reading rstring from every item is right here because the whole block is text, the attribute
    // word included: 260 is stored as "ATTRIB=260", not as an integer item.
    for (const resbuf* rb = xdata; rb; rb = rb->rbnext)
        texts.push_back(std::to_wstring(rb->restype) + L" " + rb->resval.rstring);
    zcutRelRb(xdata);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"1001 QUARVELO", L"1002 {", L"1000 CODE=MH",
                                                L"1000 PNO=", L"1000 ATTRIB=260", L"1002 }"}));

    // An entry holds at most the 255 characters of an extended-data string.
    const std::wstring longCode(300, L'C'), longNumber(260, L'7');
    // The limit covers the key as well as the value. "CODE=" takes 5 of the 255 characters and
    // leaves 250 for the code; "PNO=" takes 4 and leaves 251 for the number. Both inputs are
    // longer than that.
    xdata = qvPointXData(nullptr, longCode.c_str(), longNumber.c_str(), -5);
    // Two steps pass the application name and the opening brace and land on the CODE entry; PNO
    // and ATTRIB follow it.
    const resbuf* rb = xdata->rbnext->rbnext;
    EXPECT_EQ(std::wstring(rb->resval.rstring), L"CODE=" + std::wstring(250, L'C'));
    EXPECT_EQ(std::wstring(rb->rbnext->resval.rstring), L"PNO=" + std::wstring(251, L'7'));
    EXPECT_STREQ(rb->rbnext->rbnext->resval.rstring, L"ATTRIB=-5");
    zcutRelRb(xdata);
}

TEST(QVTagging, PointBlockReading)
{
    // Both texts are longer than what a read point keeps: 32 characters of the code and 15 of the
    // number.
    const std::wstring code40(40, L'C'), number20(20, L'7');
    // In the older form a key stands alone and the next item is its value, so PNO followed by the
    // integer 7 reads as "7". Where ok is false, the code, number and attrib columns are fillers
    // that nothing compares.
    const struct {
        const char* name;
        std::vector<Item> items;
        bool ok;
        std::wstring code;
        std::wstring number;
        int attrib;
    } rows[] = {
        {"EmptyValues",
         {{1000, L"CODE="}, {1000, L"PNO=12"}, {1000, L"ATTRIB="}},
         true,
         L"",
         L"12",
         0},
        {"Current",
         {{1000, L"CODE=W+F"}, {1000, L"PNO=A1"}, {1000, L"ATTRIB=129"}},
         true,
         L"W+F",
         L"A1",
         129},
        {"LongTextsCut",
         {{1000, L"CODE=" + code40}, {1000, L"PNO=" + number20}},
         true,
         code40.substr(0, 32).c_str(),
         number20.substr(0, 15).c_str(),
         0},
        {"LaterKeyWins", {{1000, L"PNO=1"}, {1000, L"PNO=2"}}, true, L"", L"2", 0},
        {"ValueEndsAtLineFeed", {{1000, L"CODE=MH\nrest"}}, true, L"MH", L"", 0},
        {"KeysCountCase", {{1000, L"code=MH"}, {1000, L"Pno=3"}}, true, L"", L"", 0},
        {"OtherItemsPassedOver",
         {{1002, L"{"}, {1070, 5}, {1000, L"CODE=X"}, {1000, L"SOURCE=3"}},
         true,
         L"X",
         L"",
         0},
        {"OlderForm",
         {{1000, L"CODE"}, {1000, L"MH"}, {1000, L"PNO"}, {1071, 7}, {1000, L"ATTRIB"}, {1071, 1}},
         true,
         L"MH",
         L"7",
         1},
        {"OlderNumberAsText", {{1000, L"PNO"}, {1000, L"B2"}}, true, L"", L"B2", 0},
        {"OlderAttribTooEarly",
         {{1000, L"ATTRIB"}, {1071, 1}, {1000, L"CODE"}, {1000, L"MH"}},
         false,
         L"",
         L"",
         0},
        {"OlderCodeWithoutValue", {{1000, L"CODE"}, {1071, 3}}, false, L"", L"", 0},
        {"OlderNumberAtTheEnd", {{1000, L"PNO"}}, false, L"", L"", 0},
    };
    for (const auto& r : rows) {
        resbuf* chain = chainOf(r.items);
        // A new point for each row means that a key absent from the block must leave its default,
        // an empty text or 0, and nothing carries over from the row before.
        SurvPoint pt;
        EXPECT_EQ(qvReadPointXData(chain, pt), r.ok) << r.name;
        // The chain goes before the point is compared, so the point must hold its own copy of the
        // texts.
        zcutRelRb(chain);
        if (!r.ok)
            continue;
        EXPECT_EQ(std::wstring(pt.code), r.code) << r.name;
        EXPECT_EQ(std::wstring(pt.pointNo), r.number) << r.name;
        EXPECT_EQ(pt.attrib, r.attrib) << r.name;
    }
}

// The in-place reader against the chain reader on the same stored block:
// the same code, number and attribute word, or a hand-over to the chain
// where the block needs it.
TEST(QVTagging, InPlaceReadingMatchesTheChain)
{
    using site::BlockRead;
    const std::wstring code40(40, L'C');
    // how is the answer the in-place reader must give. A known key standing alone, such as PNO
    // after "CODE=A", hands the whole block over to the chain reader. A lone word that is no key,
    // such as NOTE, does not.
    const struct {
        const char* name;
        std::vector<Item> items;
        BlockRead how;
    } rows[] = {
        {"Current",
         {{1000, L"CODE=W+F"}, {1000, L"PNO=A1"}, {1000, L"ATTRIB=129"}},
         BlockRead::kRead},
        {"EmptyValues", {{1000, L"CODE="}, {1000, L"PNO="}, {1000, L"ATTRIB="}}, BlockRead::kRead},
        {"LongCodeCut",
         {{1000, L"CODE=" + code40}, {1000, L"PNO=1234567890123456789"}},
         BlockRead::kRead},
        {"Hangul",
         {{1000, L"CODE=도로+측구"}, {1000, L"PNO=측점1"}, {1000, L"ATTRIB=3"}},
         BlockRead::kRead},
        {"HangulCut", {{1000, L"CODE=" + std::wstring(40, L'가')}}, BlockRead::kRead},
        {"AttribSpacesAndSign", {{1000, L"ATTRIB=  -12xyz"}}, BlockRead::kRead},
        {"AttribOverflow", {{1000, L"ATTRIB=99999999999999999999"}}, BlockRead::kRead},
        {"AttribNotANumber", {{1000, L"ATTRIB=x1"}}, BlockRead::kRead},
        {"ValueEndsAtLineFeed",
         {{1000, L"CODE=MH\nrest"}, {1000, L"ATTRIB=5\n6"}},
         BlockRead::kRead},
        {"SecondEqualsSignInValue", {{1000, L"CODE=A=B"}}, BlockRead::kRead},
        {"LaterKeyWins", {{1000, L"PNO=1"}, {1000, L"PNO=2"}}, BlockRead::kRead},
        {"KeysCountCase", {{1000, L"code=MH"}, {1000, L"Pno=3"}}, BlockRead::kRead},
        {"OtherItemsPassedOver",
         {{1002, L"{"},
          {1070, 5},
          {1000, L"CODE=X"},
          {1000, L"SOURCE=3"},
          {1000, L"NOTE"},
          {1002, L"}"}},
         BlockRead::kRead},
        {"OlderForm",
         {{1000, L"CODE"}, {1000, L"MH"}, {1000, L"PNO"}, {1071, 7}, {1000, L"ATTRIB"}, {1071, 1}},
         BlockRead::kUseChain},
        {"OlderKeyAfterCurrentOnes",
         {{1000, L"CODE=A"}, {1000, L"PNO"}, {1000, L"B2"}},
         BlockRead::kUseChain},
        {"OlderFormBroken", {{1000, L"ATTRIB"}, {1071, 1}}, BlockRead::kUseChain},
        // Whatever the host stores for a character that is no text reads back the same.
        {"LoneSurrogate", {{1000, std::wstring(L"CODE=A") + wchar_t(0xD800)}}, BlockRead::kRead},
    };
    for (const auto& r : rows) {
        // Extended data must open with the 1001 item naming its application, so it goes before the
        // row's items.
        std::vector<Item> items{{1001, std::wstring(L"QUARVELO")}};
        items.insert(items.end(), r.items.begin(), r.items.end());
        resbuf* chain = chainOf(items);
        ZcDbPoint point;
        ASSERT_EQ(point.setXData(chain), Zcad::eOk) << r.name;
        zcutRelRb(chain);

        SurvPoint byChain;
        // The chain reader gets the block as read back from the point, not the chain built above.
        // Both readers then see what the host really stored, which matters for the lone surrogate.
        resbuf* stored = point.xData(L"QUARVELO");
        const bool chainRead = qvReadPointXData(stored, byChain);
        zcutRelRb(stored);
        SurvPoint inPlace;
        ASSERT_EQ(site::readPointBlock(point, L"QUARVELO", inPlace), r.how) << r.name;
        // After a hand-over there is nothing to compare, and the chain reader may refuse the block
        // too, as it does an older ATTRIB that comes before its code.
        if (r.how != BlockRead::kRead)
            continue;
        EXPECT_TRUE(chainRead) << r.name;
        // The table holds no expected values: the two readers just have to agree.
        // PointBlockReading pins down what the values are.
        EXPECT_EQ(std::wstring(inPlace.code), byChain.code) << r.name;
        EXPECT_EQ(std::wstring(inPlace.pointNo), byChain.pointNo) << r.name;
        EXPECT_EQ(inPlace.attrib, byChain.attrib) << r.name;
    }
}

TEST(QVTagging, InPlaceReadingSeesOnlyItsApplication)
{
    ZcDbPoint point;
    SurvPoint pt;
    EXPECT_EQ(site::readPointBlock(point, L"QUARVELO", pt), site::BlockRead::kNoBlock);
    // This block has a CODE entry of its own, so a reader that ignored the application name would
    // return X instead of leaving the code empty.
    resbuf* other = zcutBuildList(1001, L"OTHER", 1000, L"CODE=X", 0);
    ASSERT_EQ(point.setXData(other), Zcad::eOk);
    zcutRelRb(other);
    EXPECT_EQ(site::readPointBlock(point, L"QUARVELO", pt), site::BlockRead::kNoBlock);
    EXPECT_STREQ(pt.code, L"");
    // The application name is matched as the host matches it, ignoring case.
    resbuf* mine = zcutBuildList(1001, L"QUARVELO", 1000, L"CODE=MH", 0);
    ASSERT_EQ(point.setXData(mine), Zcad::eOk);
    zcutRelRb(mine);
    EXPECT_EQ(site::readPointBlock(point, L"quarvelo", pt), site::BlockRead::kRead);
    EXPECT_STREQ(pt.code, L"MH");
}

TEST(QVTagging, SegmentBlock)
{
    // A round trip: what the builder writes for two handles and a set break flag must come back
    // unchanged.
    resbuf* xdata = qvSegmentXData(L"QUARVELO", L"1A", L"2B", true);
    ConnectData rec;
    EXPECT_EQ(qvReadSegmentXData(xdata, rec), 0);
    zcutRelRb(xdata);
    EXPECT_STREQ(rec.pt1Handle, L"1A");
    EXPECT_STREQ(rec.pt2Handle, L"2B");
    EXPECT_TRUE(rec.brk);

    // A result of 0 means both handles were found, RTNONE that one is missing. In the older form a
    // handle counts only as a 1005 item, so the plain text D after PT2 is not taken.
    const struct {
        const char* name;
        std::vector<Item> items;
        int result;
        const wchar_t* pt1;
        const wchar_t* pt2;
        bool brk;
    } rows[] = {
        {"NoSecondPoint", {{1000, L"PT1=A"}, {1000, L"BRK=1"}}, RTNONE, L"A", L"", true},
        {"BrkOnlyWhenOne",
         {{1000, L"PT1=A"}, {1000, L"PT2=B"}, {1000, L"BRK=2"}},
         0,
         L"A",
         L"B",
         false},
        {"OlderForm",
         {{1000, L"PT1"}, {1005, L"C"}, {1000, L"PT2"}, {1005, L"D"}},
         0,
         L"C",
         L"D",
         false},
        {"OlderFormWithoutHandle",
         {{1000, L"PT1"}, {1005, L"C"}, {1000, L"PT2"}, {1000, L"D"}},
         RTNONE,
         L"C",
         L"",
         false},
    };
    for (const auto& r : rows) {
        resbuf* chain = chainOf(r.items);
        // The record is compared even when the result is RTNONE, because what was found before the
        // gap is kept: PT1=A with BRK=1 and no PT2 still gives A and a set flag.
        ConnectData c;
        EXPECT_EQ(qvReadSegmentXData(chain, c), r.result) << r.name;
        zcutRelRb(chain);
        EXPECT_EQ(std::wstring(c.pt1Handle), r.pt1) << r.name;
        EXPECT_EQ(std::wstring(c.pt2Handle), r.pt2) << r.name;
        EXPECT_EQ(c.brk, r.brk) << r.name;
    }
}

// QVTypesTest.cpp - the comparisons and copies of the shared value types.
#include "QVTypes.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Mind the order: this helper takes the code before the number, while set takes the number first.
// The index is assigned separately because set does not touch it.
SurvPoint makePoint(int index, double x, double y, double z, const wchar_t* code,
                    const wchar_t* number, const wchar_t* handle)
{
    SurvPoint p;
    p.set(x, y, z, number, code, 0, handle);
    p.index = index;
    return p;
}

// The operator returns an int, so the expected bool is turned into 1 or 0 before the comparison.
struct SurvPointCase {
    const char* name;
    SurvPoint other;
    bool equal;
};

TEST(QVTypes, SurvPointEquality)
{
    const SurvPoint base = makePoint(4, 100.0, 200.0, 50.0, L"Wall", L"p12", L"1A2B");
    const SurvPointCase cases[] = {
        {"identical", makePoint(4, 100.0, 200.0, 50.0, L"Wall", L"p12", L"1A2B"), true},
        {"code and number differ in case only",
         makePoint(4, 100.0, 200.0, 50.0, L"WALL", L"P12", L"1A2B"), true},
        {"handle differs in case", makePoint(4, 100.0, 200.0, 50.0, L"Wall", L"p12", L"1a2b"),
         false},
        {"index differs", makePoint(5, 100.0, 200.0, 50.0, L"Wall", L"p12", L"1A2B"), false},
        {"z off by 1.1e-6", makePoint(4, 100.0, 200.0, 50.0 + 1.1e-6, L"Wall", L"p12", L"1A2B"),
         false},
        {"codes differ", makePoint(4, 100.0, 200.0, 50.0, L"Wal", L"p12", L"1A2B"), false},
    };
    for (const SurvPointCase& c : cases)
        EXPECT_EQ(base == c.other, c.equal ? 1 : 0) << c.name;
}

TEST(QVTypes, SurvPointToleranceIsInclusive)
{
    // 0 and 1e-6 differ by exactly the double 1e-6.
    SurvPoint a = makePoint(0, 0.0, 0.0, 0.0, L"", L"", L"");
    // Each coordinate is off by the full 1e-6, a distance of about 1.7e-6, and the points are
    // still equal: the tolerance applies to the coordinates one by one, not to the distance.
    SurvPoint b = makePoint(0, 1e-6, -1e-6, 1e-6, L"", L"", L"");
    SurvPoint c = makePoint(0, 1.1e-6, 0.0, 0.0, L"", L"", L"");
    EXPECT_EQ(a == b, 1);
    EXPECT_EQ(a == c, 0);
}

TEST(QVTypes, SurvPointSetAndCopy)
{
    SurvPoint p;
    p.index = 7;
    // The null pointer stands in the place of the code and must come out as an empty text.
    p.set(1.0, 2.0, 3.0, L"N1", nullptr, 0x81, L"ABC");
    EXPECT_EQ(p.index, 7) << "set keeps the index";
    EXPECT_STREQ(p.code, L"");
    EXPECT_STREQ(p.pointNo, L"N1");
    EXPECT_EQ(p.attrib, 0x81);

    // Texts longer than their arrays are cut to the width less one.
    const std::wstring longCode(40, L'C'), longNumber(20, L'7'), longHandle(20, L'F');
    // Inputs of 20, 40 and 20 characters are cut to 15, 32 and 16, which leaves room for the
    // closing null in each array.
    p.set(0, 0, 0, longNumber.c_str(), longCode.c_str(), 0, longHandle.c_str());
    EXPECT_EQ(std::wcslen(p.code), 32u);
    EXPECT_EQ(std::wcslen(p.pointNo), 15u);
    EXPECT_EQ(std::wcslen(p.handle), 16u);

    SurvPoint copy(p);
    EXPECT_EQ(copy == p, 1);
    EXPECT_EQ(copy.index, p.index);
}

TEST(QVTypes, SurvPointOrderIsXThenY)
{
    // The two points with x = 1 come first, d (y 3) before b (y 9), then those with x = 2, c (y 1)
    // before a (y 5). This gives "dbca".
    std::vector<SurvPoint> points = {
        makePoint(0, 2, 5, 0, L"", L"a", L""), makePoint(1, 1, 9, 0, L"", L"b", L""),
        makePoint(2, 2, 1, 0, L"", L"c", L""), makePoint(3, 1, 3, 0, L"", L"d", L"")};
    std::sort(points.begin(), points.end(),
              [](const SurvPoint& a, const SurvPoint& b) { return a < b; });
    std::wstring order;
    for (const SurvPoint& p : points)
        order += p.pointNo;
    EXPECT_EQ(order, L"dbca");
}

TEST(QVTypes, DP4CompareAndOrder)
{
    DP4 r(10.0, 3.0, 0.0, 0.0);
    // A DP4 is compared with a plain number by its first value. The difference here is 9e-5, below
    // the limit of 1e-4, which is itself excluded, unlike the inclusive tolerances of SurvPoint.
    EXPECT_EQ(r == 10.00009, 1);
    // Measured from 0 so that the difference is exactly the double 1e-4, with no rounding that
    // could tip the result.
    EXPECT_EQ(DP4(0.0, 0, 0, 0) == 1e-4, 0) << "a difference of exactly 1e-4 is not equal";
    EXPECT_EQ(DP4(1, 2, 0, 0) < DP4(1, 3, 0, 0), 1);
    EXPECT_EQ(DP4(1, 3, 0, 0) < DP4(1, 2, 0, 0), 0);
    // The first value decides and the second only breaks ties: 0.5 comes before 1 although 9 is
    // greater than 0.
    EXPECT_EQ(DP4(0.5, 9, 0, 0) < DP4(1, 0, 0, 0), 1);
    DP4 empty;
    EXPECT_EQ(empty.tag, 0);
    EXPECT_EQ(empty.ref, 0);
}

TEST(QVTypes, TPolyVertexIgnoresElevation)
{
    // Zeros apart from the elevation make the differences below exact. The limits are 1e-6 for the
    // first two values and 1e-5 for the last.
    const TPolyVertex v(0.0, 0.0, 100.0, 0.0);
    EXPECT_EQ(v == TPolyVertex(0.0, 0.0, -3.0, 0.0), 1) << "elevation is not compared";
    EXPECT_EQ(v == TPolyVertex(1e-6, -1e-6, 100.0, 1e-5), 1) << "the tolerances are inclusive";
    EXPECT_EQ(v == TPolyVertex(0.0, 2e-6, 100.0, 0.0), 0);
    EXPECT_EQ(v == TPolyVertex(0.0, 0.0, 100.0, 2e-5), 0);
}

// Builds a stored record or a search key alike; an empty text leaves that handle open in a key.
ConnectData segment(const wchar_t* line, const wchar_t* p1, const wchar_t* p2, bool brk = false)
{
    ConnectData c;
    qv::text::copyText(c.lineHandle, line);
    qv::text::copyText(c.pt1Handle, p1);
    qv::text::copyText(c.pt2Handle, p2);
    c.brk = brk;
    return c;
}

TEST(QVTypes, ConnectDataIsASearchKey)
{
    // The stored record stands on the left and the key on the right. Empty handles in the key
    // match anything, while filled ones must agree in place: points 11 and 12 find the record, 12
    // and 11 do not.
    const ConnectData stored = segment(L"A0", L"11", L"12", true);
    struct Case {
        const char* name;
        ConnectData key;
        bool match;
    } cases[] = {
        {"all empty matches every record", segment(L"", L"", L""), true},
        {"first point only", segment(L"", L"11", L""), true},
        {"point pair without the line", segment(L"", L"11", L"12"), true},
        {"pair in the other order", segment(L"", L"12", L"11"), false},
        {"break flag is not compared", segment(L"A0", L"11", L"12", false), true},
        {"handles compare exactly", segment(L"a0", L"11", L"12"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stored == c.key, c.match ? 1 : 0) << c.name;
}

TEST(QVTypes, DefaultsAndAnnotationCopy)
{
    // Declared without an initializer, so the empty text and the zeros must come from the type
    // itself; plain members would hold leftover memory.
    CCodeTemplate entry;
    EXPECT_STREQ(entry.code, L"");
    EXPECT_EQ(entry.color, 0);
    EXPECT_EQ(entry.scaleX, 0.0);

    PtAnnotParm parm;
    EXPECT_EQ(parm.showNorth, 0);
    EXPECT_EQ(parm.point.index, 0);
    parm.point = makePoint(3, 1, 2, 3, L"K", L"9", L"2F");
    parm.textHeight = 2.5;
    // The copy must carry the nested point, with its texts and index, as well as the plain values.
    PtAnnotParm copy(parm);
    EXPECT_EQ(copy.point == parm.point, 1);
    EXPECT_EQ(copy.textHeight, 2.5);

    // The pointer must start as null, so that an entry not yet filled can be recognised.
    BatCurvInfo info;
    EXPECT_EQ(info.ptr, nullptr);
    EXPECT_EQ(info.value1, 0.0);
}

} // namespace

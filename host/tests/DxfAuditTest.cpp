// DxfAuditTest.cpp - the auditor finds what a damaged drawing file left in
// the database, by code; fixing repairs what can be repaired and a second
// audit then finds nothing.
#include "DxfTestDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace hosttest;

namespace {
struct Damage {
    const char* name;
    const char*
        find; // {P} {X} {G} {MS} stand for the point, xrecord, group and model space handles
    const char* replace; // what goes in its place
    host::AuditCode code;
    bool fixable;
};

std::string fill(std::string s, const TestDrawing& t, const ZcDbDatabase& db)
{
    auto sub = [&](const char* key, const ZcDbHandle& h) {
        for (std::size_t at; (at = s.find(key)) != std::string::npos;)
            s.replace(at, std::strlen(key), ascii(h.text()));
    };
    sub("{P}", t.point);
    sub("{X}", t.xrecord);
    sub("{G}", t.group);
    sub("{MS}", db.modelSpaceId().handle());
    return s;
}

std::vector<host::AuditCode> codes(const std::vector<host::AuditFinding>& f)
{
    std::vector<host::AuditCode> c;
    for (const auto& x : f)
        c.push_back(x.code);
    return c;
}
} // namespace

class DxfAudit : public ::testing::TestWithParam<Damage> {};

TEST_P(DxfAudit, FindsTheDamageAndFixesWhatCanBeFixed)
{
    const Damage& d = GetParam();
    ZcDbDatabase source;
    TestDrawing t = buildTestDrawing(source);
    std::string text;
    host::writeDxf(source, text);
    std::string find = fill(d.find, t, source), replace = fill(d.replace, t, source);
    std::size_t at = text.find(find, text.find("ENTITIES"));
    ASSERT_NE(at, std::string::npos) << find;
    text.replace(at, find.size(), replace);

    ZcDbDatabase db(false);
    host::DxfError err;
    ASSERT_EQ(host::readDxf(db, text, err), Zcad::eOk) << err.text();
    host::Auditor look;
    look.run(db);
    EXPECT_EQ(codes(look.errors()), std::vector<host::AuditCode>{d.code}) << look.report();
    EXPECT_TRUE(look.fixes().empty());

    host::Auditor fix(true);
    fix.run(db);
    if (d.fixable) {
        EXPECT_EQ(codes(fix.fixes()), std::vector<host::AuditCode>{d.code}) << fix.report();
        EXPECT_FALSE(fix.hasErrors()) << fix.report();
        host::Auditor again;
        again.run(db);
        EXPECT_FALSE(again.hasErrors()) << again.report();
    } else {
        EXPECT_EQ(codes(fix.errors()), std::vector<host::AuditCode>{d.code}) << fix.report();
        EXPECT_TRUE(fix.fixes().empty()) << fix.report();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DxfAudit,
    ::testing::Values(Damage{"DictionaryEntryOfNothing", "  3\nQUARVELO_DATA\n",
                             "  3\nGHOST\n350\nFFFF\n  3\nQUARVELO_DATA\n",
                             host::AuditCode::DanglingDictionaryEntry, true},
                      Damage{"GroupMemberOfNothing", "340\n{P}\n", "340\n{P}\n340\nFFFE\n",
                             host::AuditCode::DanglingGroupMember, true},
                      Damage{"UnregisteredApplication", "1001\nSURVEY\n", "1001\nGHOSTAPP\n",
                             host::AuditCode::UnregisteredXDataApp, true},
                      Damage{"DrawOrderOfNothing", "AcDbSortentsTable\n330\n{MS}\n",
                             "AcDbSortentsTable\n330\n{MS}\n331\nFFFD\n  5\nFFFD\n",
                             host::AuditCode::DanglingSortentsEntry, true},
                      Damage{"OwnerThatDoesNotExist", "  5\n{X}\n330\n",
                             "  5\n{X}\n330\nFFFC\n330\n", host::AuditCode::MissingOwner, false},
                      Damage{"CircleWithoutRadius", " 40\n2.5\n  0\nARC", " 40\n0.0\n  0\nARC",
                             host::AuditCode::DegenerateGeometry, false},
                      Damage{"PolylineOfOneVertex", "  0\nPOINT\n",
                             "  0\nLWPOLYLINE\n  5\nFFF0\n100\nAcDbEntity\n  "
                             "8\n0\n100\nAcDbPolyline\n 90\n1\n 70\n0\n 10\n1.0\n 20\n"
                             "2.0\n  0\nPOINT\n",
                             host::AuditCode::TooFewVertices, false}),
    [](const ::testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

TEST(DxfAuditDatabase, NamesAndNumbersAreChecked)
{
    ZcDbDatabase db;
    buildTestDrawing(db);
    std::string text;
    host::writeDxf(db, text);
    // A layer whose name no program accepts, and a line through infinity.
    std::size_t at = text.find("HIDDEN-LAYER");
    text.replace(at, 12, "HIDDEN<LAYER");
    ZcDbDatabase back(false);
    host::DxfError err;
    ASSERT_EQ(host::readDxf(back, text, err), Zcad::eOk) << err.text();
    auto* line = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(INFINITY, 0, 0));
    addEntity(back, line);
    host::Auditor a(true);
    a.run(back);
    std::vector<host::AuditCode> found = codes(a.errors());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<host::AuditCode>{host::AuditCode::InvalidName,
                                                   host::AuditCode::NotFinite}))
        << a.report();
    EXPECT_NE(a.report().find("E306 #"), std::string::npos) << a.report();
}

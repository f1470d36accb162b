// SourceTagTest.cpp - one drawing tagged by the site library's creators, by
// the drafting library's, and with the tags stored drawings hold: each reads
// back alike through the tag reader, the site library's source code and the
// drafting library's selection by source and id.
#include <algorithm>

#include "DnxTestSupport.h"
#include "SiteUtil.h"
#include "SourceTag.h"

namespace {

class SourceTag : public dnxtest::DnxTest {
protected:
    // A line with a group of QUARVELO set as it stands.
    ZcDbObjectId storedLine(std::initializer_list<std::wstring> entries)
    {
        const ZcDbObjectId id = idOf(add(new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 1, 0))));
        host::RbChain chain;
        for (const auto& [code, text] : dnxtest::tag(entries))
            chain.addString(code, text.c_str());
        EXPECT_EQ(DNXUtil::addXData(id, chain.get()), 0);
        return id;
    }
};

TEST_F(SourceTag, SiteAndDraftingTagsAndStoredOnesReadAlike)
{
    const double at[3] = {5, 5, 0}, to[3] = {9, 5, 0};
    ZcDbObjectId siteText, siteLine;
    ASSERT_EQ(SiteUtil::createGenText(at, L"12.50", 1.0, 0.0, 0, 0, L"TX", nullptr, 256,
                                      srcAnnotElev, L"2F", L"A9", nullptr, db(), &siteText),
              0);
    ASSERT_EQ(DNXUtil::createGenText(at, L"12.50", 1.0, 0.0, 0, 0, L"TX", nullptr, 256,
                                     srcAnnotElev, L"2F", nullptr, L"A9", nullptr, db()),
              0);
    const ZcDbObjectId draftingText = last();
    ASSERT_EQ(SiteUtil::createLine(at, to, L"LN", srcXSectGround, nullptr, db(), &siteLine), 0);
    ASSERT_EQ(DNXUtil::createLine(5, 5, 0, 9, 5, 0, L"LN", srcXSectGround, nullptr, nullptr,
                                  nullptr, db()),
              0);
    const ZcDbObjectId draftingLine = last();
    // Written before there was one writer: the site creators put POINT
    // before ID, the drafting creators ID before POINT.
    const ZcDbObjectId storedSite = storedLine({L"SOURCE=104", L"POINT=2F", L"ID=A9"});
    const ZcDbObjectId storedDrafting = storedLine({L"SOURCE=104", L"ID=A9", L"POINT=2F"});

    const qv::tag::Tag annotation{srcAnnotElev, L"A9", L"2F", {}};
    const qv::tag::Tag ground{srcXSectGround, L"", L"", {}};
    struct Row {
        const char* name;
        ZcDbObjectId id;
        qv::tag::Tag expected;
    } rows[] = {
        {"site text", siteText, annotation},
        {"drafting text", draftingText, annotation},
        {"stored in the site order", storedSite, annotation},
        {"stored in the drafting order", storedDrafting, annotation},
        {"site line", siteLine, ground},
        {"drafting line", draftingLine, ground},
    };
    for (const Row& row : rows) {
        qv::tag::Tag tag;
        EXPECT_TRUE(qv::tag::readTag(row.id, tag)) << row.name;
        EXPECT_EQ(tag, row.expected) << row.name;
        EXPECT_EQ(SiteUtil::getEntSource(row.id), row.expected.source) << row.name;
    }

    ads_name ss;
    EXPECT_EQ(DNXUtil::selectEntBySrcId(srcAnnotElev, L"A9", ss), 4);
    const std::vector<std::wstring> selected = handlesOf(ss);
    for (const ZcDbObjectId& id : {siteText, draftingText, storedSite, storedDrafting})
        EXPECT_NE(std::find(selected.begin(), selected.end(), id.handle().text()), selected.end())
            << "selected by source and id";
}

} // namespace

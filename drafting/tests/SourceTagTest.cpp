// SourceTagTest.cpp - one drawing tagged by the site library's creators, by
// the drafting library's, and with the tags stored drawings hold: each reads
// back alike through the site library's source code, the drafting
// library's key=value store and its selection by source and id.
#include <algorithm>
#include <cwchar>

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

    struct Row {
        const char* name;
        ZcDbObjectId id;
        int source;
        const wchar_t* idText;
        const wchar_t* point;
    } rows[] = {
        {"site text", siteText, srcAnnotElev, L"A9", L"2F"},
        {"drafting text", draftingText, srcAnnotElev, L"A9", L"2F"},
        {"stored in the site order", storedSite, srcAnnotElev, L"A9", L"2F"},
        {"stored in the drafting order", storedDrafting, srcAnnotElev, L"A9", L"2F"},
        {"site line", siteLine, srcXSectGround, L"", L""},
        {"drafting line", draftingLine, srcXSectGround, L"", L""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SiteUtil::getEntSource(row.id), row.source) << row.name;
        // The key=value store of the tag reads the entries wherever they stand.
        wchar_t value[64] = L"";
        EXPECT_EQ(DNXUtil::getStrXData(row.id, L"ID", value, 64), int(std::wcslen(row.idText)))
            << row.name;
        EXPECT_EQ(std::wstring(value), row.idText) << row.name;
        value[0] = L'\0';
        EXPECT_EQ(DNXUtil::getStrXData(row.id, L"POINT", value, 64), int(std::wcslen(row.point)))
            << row.name;
        EXPECT_EQ(std::wstring(value), row.point) << row.name;
    }

    ads_name ss;
    EXPECT_EQ(DNXUtil::selectEntBySrcId(srcAnnotElev, L"A9", ss), 4);
    const std::vector<std::wstring> selected = handlesOf(ss);
    for (const ZcDbObjectId& id : {siteText, draftingText, storedSite, storedDrafting})
        EXPECT_NE(std::find(selected.begin(), selected.end(), id.handle().text()), selected.end())
            << "selected by source and id";
}

} // namespace

// SiteWorkTest.cpp - the survey database object: the current-object
// reference and its defaults.
#include "CSiteWork.h"

#include <gtest/gtest.h>

// Uses no fixture, because SiteTest already holds a CSiteWork and the current object would then
// not be null at the start.
TEST(SiteWork, ConstructionPublishesAndDestructionWithdraws)
{
    EXPECT_EQ(GetQVMain(), nullptr);
    {
        CSiteWork site;
        EXPECT_EQ(GetQVMain(), &site);
        EXPECT_STREQ(site.appName, L"QUARVELO");
        EXPECT_TRUE(site.seg3D);
        EXPECT_EQ(site.option2, 4);
    }
    EXPECT_EQ(GetQVMain(), nullptr);
}

// ---------------------------------------------------------------------------

#include "HostRegistry.h"
#include "SitePrivate.h"
#include "SiteTestSupport.h"

using sitetest::SiteTest;

TEST_F(SiteTest, DistancePrecisionLivesInTheRegistry)
{
    // 3 is the default while the registry holds no value.
    EXPECT_EQ(site->GetDistPrec(), 3); // no key yet
    site->SetDistPrec(5);
    // A fresh object can know the 5 only from the registry.
    EXPECT_EQ(CSiteWork().GetDistPrec(), 5);
    // The old object is destroyed before the new one is constructed; a plain assignment would do
    // it the other way round, and both steps change the current object.
    site.reset();
    site = std::make_unique<CSiteWork>();
    EXPECT_EQ(site->distPrec, 5);

    // A key that cannot be written keeps the value in memory only.
    hostRegistrySetReadOnly(HKEY_CURRENT_USER, true);
    site->SetDistPrec(2);
    hostRegistrySetReadOnly(HKEY_CURRENT_USER, false);
    EXPECT_EQ(site->distPrec, 2);
    // GetDistPrec reads the registry again, where the refused write left the 5, while distPrec
    // holds the 2.
    EXPECT_EQ(site->GetDistPrec(), 5);
}

TEST_F(SiteTest, PointersInTheRegistry)
{
    int object = 0;
    void* ptr = nullptr;
    EXPECT_FALSE(CSiteWork::RegGetPointer(L"Main", ptr));
    ASSERT_TRUE(CSiteWork::RegSetPointer(L"Main", &object));
    EXPECT_TRUE(CSiteWork::RegGetPointer(L"Main", ptr));
    EXPECT_EQ(ptr, &object);
    // A null pointer can be stored, but reading it back counts as not found and leaves the
    // caller's variable alone.
    ASSERT_TRUE(CSiteWork::RegSetPointer(L"Zero", nullptr));
    void* kept = &object;
    EXPECT_FALSE(CSiteWork::RegGetPointer(L"Zero", kept));
    EXPECT_EQ(kept, &object);
}

TEST_F(SiteTest, InformationLabelStaysInsideTheView)
{
    HWND label = nullptr;
    ASSERT_EQ(SiteUtil::ArxZoomExt(), 0);
    site->ShowInfoLbl(0, 0, L"N 100.000\nE 200.000", label);
    ASSERT_NE(label, nullptr);
    const site::InfoLabelState* state = site::infoLabelState(label);
    ASSERT_NE(state, nullptr);
    // Each line of text is 16 high and each character 8 wide; both lines have 9 characters.
    EXPECT_EQ(state->height, 32); // two lines
    EXPECT_EQ(state->width, 9 * 8);
    EXPECT_EQ(state->text, L"N 100.000\nE 200.000");
    const HWND first = label;
    // Wider than the view: placed at 10, its left edge 15 further.
    site->ShowInfoLbl(0, 0, std::wstring(300, L'x').c_str(), label);
    EXPECT_EQ(label, first);
    EXPECT_EQ(site::infoLabelState(label)->left, 25);
    EXPECT_TRUE(said(L"[Dialog \"InfoLabel\"]"));
}

// SiteWorkTest.cpp - the survey database object: the current-object
// reference and its defaults.
#include "CSiteWork.h"

#include <gtest/gtest.h>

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

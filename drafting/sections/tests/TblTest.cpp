// TblTest.cpp - the quantity table model: the built-in items and table, the
// extents of its lines, stored variable numbers and deep copies.
#include "CTbl.h"

#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::wstring> strings(const CTbl& t)
{
    std::vector<std::wstring> out;
    for (const CString& s : t.TmpStrList)
        out.emplace_back(s.GetString());
    return out;
}

TEST(TblModel, BuiltInItemsAreFoundByTheirCode)
{
    CTbl t;
    EXPECT_EQ(t.GetNoByFlag(1), -1) << "an empty list knows no code";
    t.GetDefaultCalcName();
    EXPECT_STREQ(t.CalcName, L"기본계산항목");
    ASSERT_EQ(t.NAreaNames, 15);
    ASSERT_EQ(t.AreaNames.size(), 15u);
    const struct {
        int flag, position;
    } cases[] = {{1, 6}, {2, 12}, {1008, 14}, {3, 0}, {-1, 11}, {7, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(t.GetNoByFlag(c.flag), c.position) << "code " << c.flag;
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(t.AreaNames[i]->No, i);

    // The item without a calculation (position 11) is left out.
    EXPECT_EQ(t.GetAreaNames(), 14);
    EXPECT_EQ(t.NTmpStr, 14);
    const std::vector<std::wstring> names = strings(t);
    EXPECT_EQ(names.front(), L"(+)지반-수평");
    EXPECT_EQ(names[6], L"절토");
    EXPECT_EQ(names[11], L"성토") << "the names close up over the empty item";
    EXPECT_EQ(names.back(), L"계획-오른쪽고");

    // Asking again replaces the items rather than adding to them.
    t.GetDefaultCalcName();
    EXPECT_EQ(t.NAreaNames, 15);
}

TEST(TblModel, BuiltInTable)
{
    CTbl t;
    std::wcscpy(t.Align, L"BR");
    t.Scale = 3;
    t.ZeroMode = 1;
    t.GetDefaultCalcName();
    t.AddALine(DP4(100, 100, 200, 200)); // replaced, extents included
    t.SetTableInfo();

    EXPECT_EQ(t.NLines, 22);
    EXPECT_EQ(t.Lines.size(), 22u);
    EXPECT_EQ(t.NTexts, 10);
    EXPECT_EQ(t.Texts.size(), 10u);
    EXPECT_DOUBLE_EQ(t.MinX, 0);
    EXPECT_DOUBLE_EQ(t.MinY, -8);
    EXPECT_DOUBLE_EQ(t.MaxX, 14);
    EXPECT_DOUBLE_EQ(t.MaxY, 0);
    EXPECT_STREQ(t.CalcName, L"기본계산항목");
    for (const DP4* l : t.Lines) {
        EXPECT_EQ(l->tag, -1);
        EXPECT_EQ(l->ref, 0);
    }
    const DP4& last = *t.Lines.back();
    EXPECT_EQ(std::vector<double>({last.first, last.second, last.third, last.fourth}),
              std::vector<double>({0, 0, 0, -8}));

    const CTblTxt& ground = *t.Texts[6];
    EXPECT_STREQ(ground.Text, L"$95_지반고");
    EXPECT_EQ(ground.VarNo, 95);
    EXPECT_STREQ(ground.Style, L"Standard");
    EXPECT_DOUBLE_EQ(ground.Height, 0.7);
    EXPECT_DOUBLE_EQ(ground.X, 7.37363);
    EXPECT_DOUBLE_EQ(ground.Y, -2.86632);
    EXPECT_EQ(ground.Extra, 0);
    EXPECT_EQ(ground.Decimals, 3);
    EXPECT_EQ(t.Texts[0]->VarNo, -1);
    EXPECT_STREQ(t.Texts[0]->Text, L"스테이션");

    EXPECT_EQ(t.GetTblNames(), 5);
    EXPECT_EQ(strings(t), (std::vector<std::wstring>{L"$91_(No.156+3.123)", L"$95_지반고",
                                                     L"$96_계획고", L"$6_토사", L"$12_노체"}));

    // What the table definition does not hold stays.
    EXPECT_STREQ(t.Align, L"BR");
    EXPECT_DOUBLE_EQ(t.Scale, 3);
    EXPECT_EQ(t.ZeroMode, 1);
    EXPECT_EQ(t.NAreaNames, 15);
}

TEST(TblModel, LineExtentsStartAfreshAfterTheListWasEmptied)
{
    CTbl t;
    t.AddALine(DP4(-10, 10, 30, -20, 7, 9));
    EXPECT_EQ(t.Lines[0]->tag, -1);
    EXPECT_EQ(t.Lines[0]->ref, 0);
    EXPECT_DOUBLE_EQ(t.MinX, -10);
    EXPECT_DOUBLE_EQ(t.MaxY, 10);

    t.ClearTblLine();
    EXPECT_EQ(t.NLines, 0);
    EXPECT_DOUBLE_EQ(t.MinX, -10) << "cleared lines keep their extents";
    EXPECT_DOUBLE_EQ(t.MinY, -20);

    // The first line sets the extents from its start point, so the old
    // extents do not survive; the reversed line still widens both ways.
    t.AddALine(DP4(2, -1, 5, -3));
    EXPECT_DOUBLE_EQ(t.MinX, 2);
    EXPECT_DOUBLE_EQ(t.MinY, -3);
    EXPECT_DOUBLE_EQ(t.MaxX, 5);
    EXPECT_DOUBLE_EQ(t.MaxY, -1);
    t.AddALine(DP4(6, -4, 1, 0.5));
    EXPECT_DOUBLE_EQ(t.MinX, 1);
    EXPECT_DOUBLE_EQ(t.MinY, -4);
    EXPECT_DOUBLE_EQ(t.MaxX, 6);
    EXPECT_DOUBLE_EQ(t.MaxY, 0.5);
    EXPECT_EQ(t.NLines, 2);
}

TEST(TblModel, TextVariableNumbersAsStored)
{
    const struct {
        int given, stored;
    } cases[] = {{999, -1}, {-5, -1}, {-9999, -1}, {0, 0}, {95, 95}, {1000, 1000}};
    CTbl t;
    for (const auto& c : cases) {
        CTblTxt text;
        text.VarNo = c.given;
        text.Extra = 42;
        std::wcscpy(text.Text, L"$1_x");
        t.AddAText(text);
        EXPECT_EQ(t.Texts.back()->VarNo, c.stored) << "given " << c.given;
        EXPECT_EQ(t.Texts.back()->Extra, 42);
        EXPECT_STREQ(t.Texts.back()->Text, L"$1_x");
    }
    EXPECT_EQ(t.NTexts, 6);
    t.ClearTblTexts();
    EXPECT_EQ(t.NTexts, 0);
    EXPECT_TRUE(t.Texts.empty());
}

TEST(TblModel, CopiesAreDeep)
{
    CTbl original;
    original.GetDefaultCalcName();
    original.SetTableInfo();
    original.GetTblNames();
    std::wcscpy(original.Align, L"MR");
    original.StaInterval = 25;
    original.DrawMaxY = 7;

    CTbl* clone = original.Clone();
    ASSERT_NE(clone, nullptr);
    CTbl assigned;
    assigned.AddALine(DP4(1, 2, 3, 4));
    assigned = original;
    for (const CTbl* copy :
         {static_cast<const CTbl*>(clone), static_cast<const CTbl*>(&assigned)}) {
        EXPECT_EQ(copy->NLines, 22);
        EXPECT_EQ(copy->NTexts, 10);
        EXPECT_EQ(copy->NAreaNames, 15);
        EXPECT_EQ(copy->NTmpStr, 5);
        EXPECT_STREQ(copy->Align, L"MR");
        EXPECT_DOUBLE_EQ(copy->StaInterval, 25);
        EXPECT_DOUBLE_EQ(copy->DrawMaxY, 7);
        EXPECT_DOUBLE_EQ(copy->MinY, -8);
        EXPECT_NE(copy->Lines[0], original.Lines[0]);
        EXPECT_NE(copy->Texts[0], original.Texts[0]);
        EXPECT_NE(copy->AreaNames[0], original.AreaNames[0]);
    }

    // Changing or emptying a copy leaves the original whole.
    clone->Texts[6]->Text[0] = L'#';
    clone->Lines[0]->first = 99;
    DeleteCTbl(clone);
    assigned.ClearTblTexts();
    EXPECT_STREQ(original.Texts[6]->Text, L"$95_지반고");
    EXPECT_DOUBLE_EQ(original.Lines[0]->first, 0);
    EXPECT_EQ(original.NTexts, 10);
}

TEST(TblModel, FactoriesGiveTheDefaults)
{
    CTbl* t = CreateCTbl();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->NLines + t->NTexts + t->NAreaNames + t->NTmpStr, 0);
    EXPECT_DOUBLE_EQ(t->StaInterval, 20);
    EXPECT_STREQ(t->Align, L"TL");
    EXPECT_STREQ(t->ZeroText, L"_");
    EXPECT_EQ(t->ZeroMode, -1);
    EXPECT_EQ(t->StaForm, -1);
    EXPECT_DOUBLE_EQ(t->TextSize, 1);
    EXPECT_STREQ(t->CalcName, L"");
    DeleteCTbl(t);
    DeleteCTbl(nullptr);

    CTblTxt* text = CreateCTblTxt();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->VarNo, -1);
    EXPECT_EQ(text->Extra, -1);
    EXPECT_EQ(text->Decimals, 3);
    EXPECT_DOUBLE_EQ(text->Height, 1);
    DeleteCTblTxt(text);
    CTblAreaName* item = CreateCTblAreaName();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->No, -1);
    EXPECT_EQ(item->Flag, 0);
    DeleteCTblAreaName(item);
    CTblInfo* info = CreateCTblInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_DOUBLE_EQ(info->Values[49], 0);
    EXPECT_DOUBLE_EQ(info->Sta, 0);
    DeleteCTblInfo(info);
    DeleteCTblTxt(nullptr);
    DeleteCTblInfo(nullptr);
    DeleteCTblAreaName(nullptr);
}

} // namespace

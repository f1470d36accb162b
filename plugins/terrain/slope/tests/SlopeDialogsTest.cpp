// SlopeDialogsTest.cpp - SlpClrEdt with its colour legend and SlpRptInfo
// with the report information: what OK writes, that Cancel writes nothing,
// the reset to the default colours, and class colours read from the
// settings file.
#include "HostFormat.h"
#include "SlopeCommandTestSupport.h"
#include "SlopeSettings.h"

namespace {

using namespace slopecmd;
using namespace slopecmdtest;

// Runs the colour and report information commands with scripted answers and compares the settings
// file before and after. The answers are queued first, because the command consumes them while it
// runs. Class colours are also read directly, to pin down which values fall back to the default.
class SlopeDialogsTest : public SlopeCommandTest {
protected:
    std::vector<std::wstring> colourKeys() const
    {
        std::vector<std::wstring> out;
        // Runs one past 18, the last class the dialog writes, so that a stray Color19 would show;
        // a missing key gives an empty text.
        for (int i = 0; i <= 19; ++i)
            out.push_back(settingValue(L"ClassColor", hostFormat(L"Color%d", i).c_str()));
        return out;
    }
};

TEST_F(SlopeDialogsTest, ClassColoursFallBackToTheDefaultList)
{
    struct Case {
        const wchar_t* value; // null: key missing
        int colour;
    };
    // Class 3 defaults to 150. " 12x" gives 12, as the leading space is skipped and reading stops
    // at x; 300 is above 255 and falls back.
    const Case cases[] = {{nullptr, 150}, {L"", 150},  {L"7", 7},     {L" 12x", 12},
                          {L"abc", 150},  {L"0", 150}, {L"300", 150}, {L"255", 255}};
    for (const Case& c : cases) {
        setting(L"ClassColor", L"Color3", c.value ? c.value : L"");
        // A null value removes the key, whereas the empty text written above leaves it present.
        if (!c.value)
            WritePrivateProfileStringW(L"ClassColor", L"Color3", nullptr, ini.c_str());
        EXPECT_EQ(readClassColor(ini, 3), c.colour) << (c.value ? c.value : L"(missing)");
    }
    // The empty path below makes each read fall back: classes up to 8 come from the table, later
    // ones from 10 n + 26, so 9 gives 116.
    const std::pair<int, int> defaults[] = {{0, 2}, {8, 1}, {9, 116}, {18, 206}, {19, 216}};
    for (const auto& [n, colour] : defaults)
        EXPECT_EQ(readClassColor(L"", n), colour) << n;
}

TEST_F(SlopeDialogsTest, ChosenColourIsWrittenOnOk)
{
    // Not a number, so OK is expected to replace it with the default of class 5, which is 45.
    setting(L"ClassColor", L"Color5", L"abc");
    ui.addAnswers({L"#grid view", L"#grid menu 1,2 색상 선택", L"7", L"[확인]"});
    cmdSlpClrEdt(nullptr);
    EXPECT_TRUE(said(L"10.0-15.0"));
    EXPECT_TRUE(said(L"85.0-90.0"));
    EXPECT_FALSE(said(L"90.0-100.0"));
    std::vector<std::wstring> expected;
    for (int i = 0; i <= 18; ++i)
        expected.push_back(hostFormat(L"%d", defaultClassColor(i)));
    expected[2] = L"7";
    expected.push_back(L""); // Color19 is never written
    EXPECT_EQ(colourKeys(), expected);
}

TEST_F(SlopeDialogsTest, CancelWritesNothingAndResetGivesTheDefaults)
{
    setting(L"ClassColor", L"Color0", L"9");
    setting(L"ClassColor", L"Color18", L"99");
    const std::vector<std::wstring> before = colourKeys();
    ui.addAnswers({L"#grid menu 1,0 색상 선택", L"5", L"[초기화]", L"[취소]"});
    cmdSlpClrEdt(nullptr);
    EXPECT_EQ(colourKeys(), before);
    // A right click on the class column offers nothing.
    ui.addAnswers({L"#grid menu 0,1 색상 선택", L"[초기화]", L"[확인]"});
    cmdSlpClrEdt(nullptr);
    const std::vector<std::wstring> after = colourKeys();
    EXPECT_EQ(after[0], L"2");
    // Class 17 gives 10 * 17 + 26 = 196, while Color18 keeps its 99 through the reset.
    EXPECT_EQ(after[17], L"196");
    EXPECT_EQ(after[18], L"99");
}

TEST_F(SlopeDialogsTest, ReportInformationIsEditedInTheSettingsFile)
{
    setting(L"SlopeInfo", L"Worker", L"김작성");
    ui.addAnswers({L"#소재지 :=경기도 가평군", L"#팩스 :=031-000-0000", L"[확인]"});
    cmdSlpRptInfo(nullptr);
    EXPECT_TRUE(said(L"김작성"));
    EXPECT_EQ(settingValue(L"SlopeInfo", L"SiteAdress"), L"경기도 가평군");
    EXPECT_EQ(settingValue(L"SlopeInfo", L"Fax"), L"031-000-0000");
    EXPECT_EQ(settingValue(L"SlopeInfo", L"Worker"), L"김작성");

    ui.addAnswers({L"#소재지 :=다른 곳", L"[취소]"});
    cmdSlpRptInfo(nullptr);
    EXPECT_EQ(settingValue(L"SlopeInfo", L"SiteAdress"), L"경기도 가평군");

    // Without the survey database there is no settings file to edit.
    site.reset();
    cmdSlpRptInfo(nullptr);
    cmdSlpClrEdt(nullptr);
    // One message from each of the two commands.
    EXPECT_EQ(count(L"메인 DB 가 없습니다."), 2u);
}

} // namespace

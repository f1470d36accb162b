// AddPtWindowTest.cpp - the add-point window worked from the input between
// commands: what it proposes, where it puts a point (picked, or by distance
// and azimuth from a base point), the precision, the segments to the point
// it added before, its refusals; the write lock and the editor's input
// given back on every way out; several windows held by the module.
#include <cmath>
#include <numbers>
#include <optional>

#include "AddPtDlg.h"
#include "HostFormat.h"
#include "SiteWorkMessages.h"
#include "SiteModule.h"
#include "SiteModuleFixture.h"
#include "SiteWindows.h"
#include "ZcApDocManager.h"

namespace {

// Prefix of a script line that acts on the add-point window: the title equals
// sitemsg::kAddPtCaption, and the trailing space parts it from the action that w() appends.
constexpr const wchar_t* kWindow = L"~window 측점정보입력창 ";

class AddPtWindowTest : public SiteModuleTest {
protected:
    // An action on the add-point window.
    static std::wstring w(const std::wstring& action) { return kWindow + action; }

    // Looks the number up in the survey database's point list at the time of the call. A nonzero
    // return of getPtByEigen becomes an empty optional, so a test can assert that the point is
    // there before it reads it.
    std::optional<SurvPoint> listed(const wchar_t* number)
    {
        SurvPoint pt;
        if (site()->getPtByEigen(number, site()->pointHandles, pt) != 0)
            return std::nullopt;
        return pt;
    }
    // The object snap setting, or -1 when the host cannot give it.
    int osmode() const
    {
        resbuf rb;
        return zcedGetVar(L"OSMODE", &rb) == RTNORM ? rb.resval.rint : -1;
    }
    // Locks and the editor's input are back where they were.
    void expectBalanced()
    {
        EXPECT_EQ(app->currentDocument()->lockMode(), ZcAp::kNotLocked);
        // Compares two counts, so a path that never handed the input over passes as well as one
        // that gave it back.
        EXPECT_EQ(count(L"hands the input to the drawing editor"), count(L"takes the input back"));
    }
};

TEST_F(AddPtWindowTest, OpeningProposesTheLastCodeAndTheNextNumber)
{
    struct Case {
        const char* name;
        const char* points; // NEZ
        const wchar_t* code;
        const wchar_t* last;
        const wchar_t* next;
    };
    // The next number keeps the prefix and raises the digits: P7 gives P8. In the third case
    // Stein-1 is the last row, yet 2 is taken as the last point and 3 is proposed. The fourth
    // spells the code in lower case and expects the same skipping, which leaves the proposal of an
    // empty list.
    const Case cases[] = {
        {"an empty list", "", L"", L"", L"1"},
        {"the last point's code and number", "1 100 200 10 GND\r\nP7 110 205 11 EP\r\n", L"EP",
         L"P7", L"P8"},
        {"Steiner points are passed over",
         "1 100 200 10 GND\r\n2 110 205 11 GND\r\nStein-1 120 190 12 Stein\r\n", L"GND", L"2",
         L"3"},
        {"only Steiner points", "Stein-1 120 190 12 stein\r\n", L"", L"", L"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new drawing for each case: its load brings the lists in step with it, so the points of
        // the case before do not influence the proposal.
        app->newDocument();
        if (*c.points != '\0')
            import("p.nez", c.points);
        // Cleared after the import, so that the lines looked for below come from this opening of
        // the window.
        ui.clearTranscript();
        script({L"AddPt"});
        for (const std::wstring& line : {hostFormat(L"#218 edit \"코드 입력\" = \"%s\"", c.code),
                                         hostFormat(L"#217 edit = \"%s\", read-only", c.last),
                                         hostFormat(L"#219 edit \"측번 입력\" = \"%s\"", c.next),
                                         std::wstring(L"#220 edit \"지반고 입력\" = \"0\""),
                                         std::wstring(L"#212 edit \"거리[m] :\" = \"\", disabled")})
            EXPECT_TRUE(said(line)) << host::wideToUtf8(line) << "\n"
                                    << host::wideToUtf8(transcript());
        // The module holds any number of add-point windows; closing this one leaves the next case
        // a single window to address.
        script({w(L"[닫기]")});
    }
}

TEST_F(AddPtWindowTest, ByDistanceAndAzimuthFromAPickedBase)
{
    struct Case {
        const wchar_t* azimuth;
        const wchar_t* distance;
        double x, y;
    };
    // The azimuth field reads degrees, minutes and seconds as D.MMSS: 45.3000 is 45 degrees 30
    // minutes, hence 45.5 here and not 45.3.
    const double a = 45.5 * std::numbers::pi / 180.0;
    // Azimuths run clockwise from the y axis, so x takes the sine and y the cosine. From base
    // (100, 200), 90 degrees and 10 give (110, 200); 180 degrees and 2.5 give (100, 197.5). The
    // 45.3000 case comes to 107.133 and 207.009 after rounding to three decimals.
    const Case cases[] = {
        {L"90.0000", L"10", 110.0, 200.0},
        {L"0", L"10", 100.0, 210.0},
        {L"45.3000", L"10", std::round((100.0 + 10.0 * std::sin(a)) * 1000.0) / 1000.0,
         std::round((200.0 + 10.0 * std::cos(a)) * 1000.0) / 1000.0},
        {L"180", L"2.5", 100.0, 197.5},
    };
    releaseTestLocks();
    // The box stays ticked for the whole loop, which keeps the distance and azimuth fields enabled
    // for the cases.
    script({L"AddPt", w(L"#203=1")});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(host::wideToUtf8(c.azimuth));
        const std::wstring number = L"D" + std::to_wstring(++n);
        // The fields are filled before the add button is pressed; the last line answers the base
        // point prompt that the button brings up.
        script({w(L"#219=" + number), w(L"#212=" + std::wstring(c.distance)),
                w(L"#228=" + std::wstring(c.azimuth)), w(L"#220=5"), w(L"[추가]"), L"100,200"});
        const std::optional<SurvPoint> pt = listed(number.c_str());
        ASSERT_TRUE(pt) << host::wideToUtf8(transcript());
        EXPECT_DOUBLE_EQ(pt->x, c.x);
        EXPECT_DOUBLE_EQ(pt->y, c.y);
        EXPECT_DOUBLE_EQ(pt->z, 5.0) << "the elevation typed, not the base point's";
    }
    EXPECT_TRUE(said(L"기준점을 선택하시오: 100,200"));
    EXPECT_TRUE(boxes().empty());
    expectBalanced();
    // Clearing the box empties and disables both fields.
    script({w(L"#203=0")});
    EXPECT_TRUE(said(L"#212 edit \"거리[m] :\" = \"\", disabled"));
    EXPECT_TRUE(said(L"#228 edit \"방위각[DMS] :\" = \"\", disabled"));
}

TEST_F(AddPtWindowTest, ThePrecisionRoundsThePositionAndTheElevation)
{
    struct Case {
        int precision;
        double x, z;
    };
    // A precision of 2 still gives three decimals: 1.234567 becomes 1.235, as with 3. Above that
    // the precision counts as it is, so 4 gives 1.2346 and 5 gives 1.23457.
    const Case cases[] = {
        {4, 1.2346, 3.1416}, {5, 1.23457, 3.14159}, {2, 1.235, 3.142}, {3, 1.235, 3.142}};
    releaseTestLocks();
    script({L"AddPt"});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.precision);
        // Changed while the window is already open: the expected values hold only if the window
        // reads the precision when it adds, not when it opens.
        site()->SetDistPrec(c.precision);
        const std::wstring number = L"R" + std::to_wstring(++n);
        script({w(L"#219=" + number), w(L"#220=3.1415926"), w(L"[추가]"), L"1.234567,2.5"});
        const std::optional<SurvPoint> pt = listed(number.c_str());
        ASSERT_TRUE(pt);
        EXPECT_DOUBLE_EQ(pt->x, c.x);
        EXPECT_DOUBLE_EQ(pt->y, 2.5);
        EXPECT_DOUBLE_EQ(pt->z, c.z);
    }
    site()->SetDistPrec(3);
}

TEST_F(AddPtWindowTest, EachPointJoinsThePointThisWindowAddedBefore)
{
    import("site.nez");
    releaseTestLocks();
    // Box 202 turns on the joining of points by segments. The code CL names the segment's layer
    // through sitemsg::kSegmentLayer, which makes it L_CL.
    script({L"AddPt", w(L"#202=1"), w(L"#218=CL"), w(L"#219=10"), w(L"[추가]"), L"0,0"});
    ASSERT_TRUE(listed(L"10"));
    EXPECT_TRUE(site()->segments.empty()) << "the first point after opening stands alone";

    script({w(L"#219=11"), w(L"[추가]"), L"10,0"});
    ASSERT_EQ(site()->segments.size(), 1u);
    EXPECT_EQ(std::wstring(site()->segments[0].pt1Handle), listed(L"10")->handle);
    EXPECT_EQ(std::wstring(site()->segments[0].pt2Handle), listed(L"11")->handle);
    EXPECT_EQ(testsupport::entitiesOfType(db(), L"LINE", L"L_CL").size(), 1u);

    // A point listed meanwhile by someone else is not the one joined.
    const std::wstring more = writeFile("more.nez", "50 500 500 1 GND\r\n");
    // The window stays open while this command lists point 50, so the newest point of the list and
    // the window's own last point now differ.
    script({L"OpenNez2", more});
    ASSERT_TRUE(listed(L"50"));
    script({w(L"#219=12"), w(L"#218="), w(L"[추가]"), L"20,0"});
    // The new segment runs from 11 to 12; joining to the end of the list would have given 50 to
    // 12.
    ASSERT_EQ(site()->segments.size(), 2u);
    EXPECT_EQ(std::wstring(site()->segments[1].pt1Handle), listed(L"11")->handle);
    EXPECT_EQ(std::wstring(site()->segments[1].pt2Handle), listed(L"12")->handle);
    EXPECT_EQ(testsupport::entitiesOfType(db(), L"LINE", L"0").size(), 1u)
        << "without a code the current layer";
    // The form is ready for the next point.
    EXPECT_TRUE(said(L"#217 edit = \"12\", read-only"));
    EXPECT_TRUE(said(L"#219 edit \"측번 입력\" = \"13\""));
    expectBalanced();
}

TEST_F(AddPtWindowTest, RefusalsChangeNothingAndGiveEverythingBack)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> lines;
        const wchar_t* box; // null: none
        UINT type;
    };
    // The number and elevation cases supply no pick, as those fields are refused before the
    // drawing is asked. The distance and azimuth cases supply a base point first. The last case
    // fails latest, after its pick: a layer name may not contain the character <.
    const Case cases[] = {
        {"no number", {w(L"#219="), w(L"[추가]")}, sitemsg::kCheckPointNo, MB_ICONERROR},
        {"a number used in other letters",
         {w(L"#219=p1"), w(L"[추가]")},
         sitemsg::kPointNoUsed,
         MB_TOPMOST | MB_ICONINFORMATION},
        {"an elevation in letters",
         {w(L"#220=abc"), w(L"[추가]")},
         sitemsg::kCheckElevation,
         MB_ICONERROR},
        {"an elevation with a decimal comma",
         {w(L"#220=12,5"), w(L"[추가]")},
         sitemsg::kCheckElevation,
         MB_ICONERROR},
        {"the pick cancelled", {w(L"[추가]"), L"~esc"}, nullptr, 0},
        {"no distance",
         {w(L"#203=1"), w(L"#228=10"), w(L"[추가]"), L"0,0"},
         sitemsg::kCheckDistance,
         MB_ICONERROR},
        {"a distance with a decimal comma",
         {w(L"#203=1"), w(L"#212=12,5"), w(L"#228=10"), w(L"[추가]"), L"0,0"},
         sitemsg::kCheckDistance,
         MB_ICONERROR},
        {"an azimuth that is no number",
         {w(L"#203=1"), w(L"#212=5"), w(L"#228=N45E"), w(L"[추가]"), L"0,0"},
         sitemsg::kCheckAzimuth,
         MB_ICONERROR},
        {"the base point cancelled",
         {w(L"#203=1"), w(L"#212=5"), w(L"#228=10"), w(L"[추가]"), L"~esc"},
         nullptr,
         0},
        {"a code that names no layer",
         {w(L"#218=A<B"), w(L"[추가]"), L"5,5"},
         sitemsg::kAddPointError,
         MB_ICONERROR},
    };
    import("p.nez", "P1 100 200 10 GND\r\n");
    releaseTestLocks();
    const int snapBefore = osmode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes and transcript are emptied for each case, so that the single box expected below is
        // this case's own.
        ui.clearEvents();
        ui.clearTranscript();
        // N1 is an unused number, so a case that does not set field 219 itself is refused for the
        // field it is about.
        script({L"AddPt", w(L"#219=N1")});
        script(c.lines);
        // The one point is the imported P1. List and drawing are both counted, since a failed
        // addition must leave no entity behind either.
        EXPECT_EQ(site()->GetNOfPts(), 1);
        EXPECT_EQ(surveyPointHandles(db()).size(), 1u);
        if (c.box != nullptr) {
            ASSERT_EQ(boxes().size(), 1u) << host::wideToUtf8(transcript());
            EXPECT_EQ(boxes()[0].text, c.box);
            EXPECT_EQ(boxes()[0].value, c.type);
        } else {
            EXPECT_TRUE(boxes().empty());
        }
        expectBalanced();
        // Picking may change the object snap meanwhile; a refusal or a cancelled pick has to end
        // with the user's setting.
        EXPECT_EQ(osmode(), snapBefore);
        // The window is still there, fields as they were.
        script({w(L"#219=N2")});
        EXPECT_FALSE(said(L"is hidden")) << host::wideToUtf8(transcript());
        EXPECT_FALSE(said(L"No window"));
        script({w(L"[닫기]")});
    }
}

TEST_F(AddPtWindowTest, TheModuleHoldsEveryWindowAndEachForgetsOnlyItself)
{
    // The command library linked here, with the survey database of the
    // loaded module.
    siteplugin::siteMainSlot() = site();
    // The commands called directly use this program's own slot, which was pointed at the loaded
    // module's database above; cmdAddPt finds its survey database there.
    siteplugin::cmdAddPt();
    siteplugin::CAddPtInputDataDlg* first = siteplugin::newestAddPtWindow();
    siteplugin::cmdAddPt();
    siteplugin::CAddPtInputDataDlg* second = siteplugin::newestAddPtWindow();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(siteplugin::addPtWindowCount(), 2);
    // Destroying the window makes it report itself gone to the module. The pointer first must not
    // be used after this.
    first->DestroyWindow();
    EXPECT_EQ(siteplugin::newestAddPtWindow(), second) << "closing the older keeps the newest";
    EXPECT_EQ(siteplugin::addPtWindowCount(), 1);
    siteplugin::cmdAddPt();
    EXPECT_EQ(siteplugin::addPtWindowCount(), 2);
    // Two windows are open again here, so this shows that closing copes with more than one while
    // each removes itself from the list being emptied.
    siteplugin::closeSiteWindows();
    EXPECT_EQ(siteplugin::addPtWindowCount(), 0);
    EXPECT_EQ(siteplugin::newestAddPtWindow(), nullptr);
    // The slot merely borrowed the database, which the loaded module owns and deletes at its
    // unload, so it is cleared and not deleted.
    siteplugin::siteMainSlot() = nullptr;
}

TEST_F(AddPtWindowTest, UnloadingTheModuleClosesItsWindows)
{
    script({L"AddPt", L"PtList"});
    // Unloading runs closeSiteWindows while the window and the palette set are both open.
    ASSERT_TRUE(app->unloadModule(siteModulePath()));
    // Addresses both windows after the unload; the host's answer that none is open shows they went
    // with the module.
    script({w(L"#219=X"), L"~window 측점데이터 [측점갱신]"});
    EXPECT_TRUE(said(L"No window \"측점정보입력창\" is open."));
    EXPECT_TRUE(said(L"No window \"측점데이터\" is open."));
}

} // namespace

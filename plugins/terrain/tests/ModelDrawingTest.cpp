// ModelDrawingTest.cpp - the terrain model built in one drawing and met in
// another that does not hold its points: the commands that would draw the
// model there or store it refuse and name the model's drawing, a save
// stores none of it, and Triangulate makes the model the drawing's own,
// which U gives back to the first drawing.
#include <string>
#include <vector>

#include "CDtm.h"
#include "DtmMessages.h"
#include "DtmPluginTestSupport.h"
#include "HostFormat.h"
#include "UndoTestSupport.h"

namespace {

class ModelDrawingTest : public undotest::SuiteSessionTest {
protected:
    void SetUp() override
    {
        SuiteSessionTest::SetUp();
        first = app->currentDocument();
        script({L"OpenSurvPointFile", sampleSite(), L"Triangulate"});
        ASSERT_GT(GetQVDtm()->getNOfTri(), 4000);
    }

    // Boxes that refuse the model of the drawing titled title.
    std::size_t refusals(const std::wstring& title) const
    {
        const std::wstring text = hostFormat(dtmmsg::kModelOfOtherDrawing, title);
        std::size_t n = 0;
        for (const host::UiEvent& e : boxes())
            n += e.text == text && (e.value & MB_ICONMASK) == MB_ICONERROR;
        return n;
    }
    int deletedTriangles() const
    {
        CDtm* m = GetQVDtm();
        int n = 0;
        for (int t = 0; t < m->getNOfTri(); ++t)
            n += m->isTriDeleted(t);
        return n;
    }
    static ZcApDocument* doc() { return zcDocManagerPtr()->curDocument(); }

    ZcApDocument* first = nullptr;
};

TEST_F(ModelDrawingTest, CommandsThatDrawOrStoreTheModelRefuseInADrawingWithoutItsPoints)
{
    struct Row {
        const char* name;
        std::vector<std::wstring> lines;
    };
    // clang-format off
    const Row rows[] = {
        {"TriToFace", {L"TriToFace"}},
        {"Contour", {L"Contour"}},
        {"DelTri", {L"DelTri"}},
        {"DelTriB", {L"DelTriB"}},
        {"Brkline P", {L"Brkline", L"P"}},
        {"HatchTri", {L"HatchTri"}},
        {"EdtHatchTri", {L"EdtHatchTri"}},
        {"SlpRun", {L"SlpRun"}},
        {"SlpEdtArea", {L"SlpEdtArea"}},
        {"SlpAnnot", {L"SlpAnnot"}},
    };
    // clang-format on
    const std::wstring firstTitle = first->docTitle();
    script({L"NEW"});
    ASSERT_NE(doc(), first);
    const int triangles = GetQVDtm()->getNOfTri();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t before = refusals(firstTitle);
        script(row.lines);
        EXPECT_EQ(ui.pendingAnswers(), 0u) << "the command asked for nothing more";
        EXPECT_EQ(refusals(firstTitle), before + 1);
        EXPECT_TRUE(handles().empty()) << "nothing was drawn into the new drawing";
        EXPECT_FALSE(dtmtest::hasRecord(db(), L"DTM_TRIDELDICT"));
        EXPECT_EQ(GetQVDtm()->getNOfTri(), triangles);
        EXPECT_EQ(deletedTriangles(), 0);
    }
    // Its own drawing takes the model as before.
    ASSERT_EQ(zcDocManagerPtr()->setCurDocument(first), Zcad::eOk);
    script({L"TriToFace"});
    EXPECT_EQ(refusals(firstTitle), std::size(rows));
    EXPECT_EQ(dtmtest::faces(db()).size(), static_cast<std::size_t>(triangles));
}

// A new drawing takes the points and gives them back with U: its save stores
// none of the first drawing's model, and says so.
TEST_F(ModelDrawingTest, ASaveOfADrawingWithoutThePointsStoresNoneOfTheModel)
{
    const std::wstring firstTitle = first->docTitle();
    script({L"NEW", L"OpenSurvPointFile", sampleSite(), L"U", L"TriToFace", L"SAVEAS",
            file("second.dxf")});
    ASSERT_EQ(GetQVMain()->GetNOfPts(), 0);
    EXPECT_EQ(refusals(firstTitle), 1u);
    EXPECT_TRUE(handles().empty());
    EXPECT_TRUE(said(hostFormat(dtmmsg::kModelNotStored, firstTitle)));
    ZcDbDatabase second(false);
    ASSERT_EQ(second.readDwgFile(file("second.dxf").c_str()), Zcad::eOk);
    EXPECT_FALSE(dtmtest::hasRecord(&second, L"DTM_DICTIONARY", L"TRIANGLES"));
}

TEST_F(ModelDrawingTest, TriangulateMakesTheModelTheDrawingsOwnAndUGivesItBack)
{
    const std::wstring firstTitle = first->docTitle();
    script({L"NEW", L"OpenSurvPointFile", sampleSite(), L"Triangulate", L"TriToFace"});
    ZcApDocument* second = doc();
    const std::wstring secondTitle = second->docTitle();
    EXPECT_EQ(refusals(firstTitle), 0u);
    EXPECT_FALSE(dtmtest::faces(db()).empty());

    // Back before the triangulation: the model is the first drawing's again.
    script({L"U", L"U", L"TriToFace"});
    EXPECT_TRUE(dtmtest::faces(db()).empty());
    EXPECT_EQ(refusals(firstTitle), 1u);
    script({L"REDO", L"TriToFace"});
    EXPECT_EQ(refusals(firstTitle), 1u);
    EXPECT_FALSE(dtmtest::faces(db()).empty());

    // Now the first drawing meets the second's model, also once the second
    // is closed.
    ASSERT_EQ(zcDocManagerPtr()->setCurDocument(first), Zcad::eOk);
    script({L"TriToFace"});
    EXPECT_EQ(refusals(secondTitle), 1u);
    ASSERT_TRUE(app->closeDocument(second));
    ASSERT_EQ(doc(), first);
    script({L"TriToFace"});
    EXPECT_EQ(refusals(secondTitle), 2u);
    EXPECT_TRUE(dtmtest::faces(db()).empty());
}

} // namespace

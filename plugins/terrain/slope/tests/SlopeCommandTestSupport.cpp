// SlopeCommandTestSupport.cpp - the per-drawing options of the tests and
// the fixture's set-up.
#include "SlopeCommandTestSupport.h"

#include "HostCrt.h"

namespace slopecmdtest {

// Prepares the state that every slope command test starts from and reads back the texts of a
// block. The set-up runs on top of the base fixture's, clears the options record shared with the
// commands, then fills a settings file in the test's folder with the paths that the commands look
// up there.
CDocData& testDocData()
{
    return currentDocData();
}

void SlopeCommandTest::SetUp()
{
    SlopeTest::SetUp();
    testDocData() = CDocData();
    addSlopeDialogTemplates(nullptr);
    // Must be set before the first setting() call, which writes to the file named here.
    ini = wide(dir / "TUVEL.ini");
    wcsncpy_s(site->iniPath, ini.c_str(), _TRUNCATE);
    acad = dir / "acad";
    std::filesystem::create_directories(acad / "TVLX");
    setting(L"AcadLocation", L"Path", wide(acad) + L"/");
    const std::filesystem::path frames =
        std::filesystem::path(SUITE_SOURCE_DIR) / "support" / "frames";
    setting(L"SlpRptFrame", L"Path", wide(frames / "SlopeRptFrame.dwg"));
    setting(L"SlpCalcFrame", L"Path", wide(frames / "SlopeCalcFrame.dwg"));
    setting(L"SlpDrawFrame", L"Path", wide(frames / "SlopeDrawFrame.dwg"));
    bookPath = wide(dir / "slope.xlsx");
}

std::vector<std::wstring> SlopeCommandTest::blockTexts(const ZcDbObjectId& block) const
{
    std::vector<std::wstring> out;
    ZcDbBlockTableRecord* btr = nullptr;
    if (zcdbOpenObject(btr, block, ZcDb::kForRead) != Zcad::eOk)
        return out;
    const std::vector<ZcDbObjectId> ids = btr->entityIds();
    btr->close();
    for (const ZcDbObjectId& id : ids) {
        ZcDbText* t = nullptr;
        // Opening as ZcDbText fails for entities of other types, so they are skipped.
        if (zcdbOpenObject(t, id, ZcDb::kForRead) == Zcad::eOk) {
            out.push_back(t->textStringConst());
            t->close();
        }
    }
    return out;
}

} // namespace slopecmdtest

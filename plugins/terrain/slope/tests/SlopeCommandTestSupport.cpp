// SlopeCommandTestSupport.cpp - the per-drawing options of the tests and
// the fixture's set-up.
#include "SlopeCommandTestSupport.h"

#include "HostCrt.h"

namespace slopecmdtest {

CDocData& testDocData()
{
    return currentDocData();
}

void SlopeCommandTest::SetUp()
{
    SlopeTest::SetUp();
    testDocData() = CDocData();
    addSlopeDialogTemplates(nullptr);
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

std::vector<ZcDbObjectId> SlopeCommandTest::entities(const wchar_t* type,
                                                     const wchar_t* layer) const
{
    std::vector<ZcDbObjectId> out;
    ZcDbBlockTableRecord* ms = nullptr;
    if (zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForRead) != Zcad::eOk)
        return out;
    const std::vector<ZcDbObjectId> ids = ms->entityIds();
    ms->close();
    for (const ZcDbObjectId& id : ids) {
        ZcDbEntity* e = nullptr;
        if (id.isErased() || zcdbOpenObject(e, id, ZcDb::kForRead) != Zcad::eOk)
            continue;
        if (_wcsicmp(e->isA()->dxfName(), type) == 0 && (!layer || e->layerName() == layer))
            out.push_back(id);
        e->close();
    }
    return out;
}

std::vector<std::wstring> SlopeCommandTest::handles() const
{
    std::vector<std::wstring> out;
    ZcDbBlockTableRecord* ms = nullptr;
    if (zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForRead) != Zcad::eOk)
        return out;
    for (const ZcDbObjectId& id : ms->entityIds())
        if (!id.isErased())
            out.push_back(id.handle().text());
    ms->close();
    return out;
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
        if (zcdbOpenObject(t, id, ZcDb::kForRead) == Zcad::eOk) {
            out.push_back(t->textStringConst());
            t->close();
        }
    }
    return out;
}

} // namespace slopecmdtest

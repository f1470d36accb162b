// PluginAuthorApi.cpp - code of a plug-in of the host, written against the
// libraries' published interfaces alone: it links only the public targets,
// includes the exported headers by name and uses the public members with
// the types the interfaces give them.
//
// Most of what it proves is that it compiles: a header moved out of reach,
// or a public member or signature whose type changed, breaks the build of
// this file. What runs needs no drawing; exit status 0 when every check
// holds, each failed check is printed.
#include <cstdio>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

// The survey database and the terrain model.
#include "CDtm.h"
#include "CSiteWork.h"
// The slope analysis.
#include "CSlopeManager.h"
// The drafting library: its utilities and grid table, and the cross
// sections, quantity tables, scale rod, small section sheets, table cells
// and spreadsheet exchange.
#include "CCrossSectE.h"
#include "CMSExcel.h"
#include "CPole.h"
#include "CPyo.h"
#include "CTbl.h"
#include "CTinySect.h"
#include "DNXUtil.h"
#include "DP4Cell.h"

namespace {

template <class Member, class Expected> constexpr bool kIs = std::is_same_v<Member, Expected>;

// ---- The survey database's public members, read and written directly ------

static_assert(kIs<decltype(CSiteWork::pDoc), ZcApDocument*>);
static_assert(kIs<decltype(CSiteWork::appName), wchar_t[15]>);
static_assert(kIs<decltype(CSiteWork::installDir), wchar_t[260]>);
static_assert(kIs<decltype(CSiteWork::codeTablePath), wchar_t[260]>);
static_assert(kIs<decltype(CSiteWork::iniPath), wchar_t[260]>);
static_assert(kIs<decltype(CSiteWork::pointHandles), std::vector<CString>>);
static_assert(kIs<decltype(CSiteWork::handleToIndex), std::map<std::wstring, int>>);
static_assert(kIs<decltype(CSiteWork::codeTable), std::vector<CCodeTemplate>>);
static_assert(kIs<decltype(CSiteWork::segments), std::vector<ConnectData>>);
static_assert(kIs<decltype(CSiteWork::breakList), std::vector<ConnectData>>);
static_assert(kIs<decltype(CSiteWork::reserved), int>);
static_assert(kIs<decltype(CSiteWork::layerElevMark), wchar_t[33]>);
static_assert(kIs<decltype(CSiteWork::layerSpare2), wchar_t[33]>);
static_assert(kIs<decltype(CSiteWork::symbolDir), wchar_t[260]>);
static_assert(kIs<decltype(CSiteWork::pointFileName), CString>);
static_assert(kIs<decltype(CSiteWork::seg3D), bool>);
static_assert(kIs<decltype(CSiteWork::option3), int>);
static_assert(kIs<decltype(CSiteWork::distPrec), int>);
static_assert(kIs<decltype(&GetQVMain), CSiteWork* (*)()>);
static_assert(std::is_invocable_r_v<bool, decltype(&CSiteWork::RegSetPointer), wchar_t*, void*>);
static_assert(std::is_invocable_r_v<bool, decltype(&CSiteWork::RegGetPointer), wchar_t*, void*&>);

// What a plug-in does with the handle map: enter, find and walk it in handle
// order, as with any ordered map.
int listedAfter(CSiteWork& site, const std::wstring& handle, int index)
{
    site.handleToIndex[handle] = index;
    if (site.handleToIndex.find(handle) == site.handleToIndex.end())
        return -1;
    int after = 0;
    for (auto it = site.handleToIndex.upper_bound(handle); it != site.handleToIndex.end(); ++it)
        ++after;
    std::map<std::wstring, int>& map = site.handleToIndex;
    return map.count(handle) == 1 ? after : -1;
}

// ---- The terrain model -----------------------------------------------------

static_assert(kIs<decltype(CDtm::points), std::vector<DtmPoint>>);
static_assert(kIs<decltype(CDtm::triangles), int*>);
static_assert(kIs<decltype(CDtm::neighbours), int*>);
static_assert(kIs<decltype(CDtm::nTri), int>);
static_assert(kIs<decltype(CDtm::nEdges), int>);
static_assert(kIs<decltype(CDtm::drawMode), int>);
static_assert(kIs<decltype(DtmPoint::id), int>);
static_assert(kIs<decltype(DtmPoint::flags), int>);
static_assert(kIs<decltype(DtmPoint::z), double>);
static_assert(kIs<decltype(&GetQVDtm), CDtm* (*)()>);
static_assert(kIs<decltype(&SetQVDtm), void (*)(CDtm*)>);
static_assert(kIs<decltype(&CDtm::getNOfPts), int (CDtm::*)()>);
static_assert(kIs<decltype(&CDtm::getMainLayer), CString& (CDtm::*)()>);
static_assert(std::is_invocable_r_v<int, decltype(&CDtm::getPtIndex), CDtm&, wchar_t*>);
static_assert(
    std::is_invocable_r_v<bool, decltype(&CDtm::AddPtBrkline), CDtm&, wchar_t*, wchar_t*>);
static_assert(!std::is_copy_constructible_v<CDtm>);

// ---- The slope manager, its regions and cells ------------------------------

static_assert(kIs<decltype(CSlopeManager::sortMethod), CSlopeManager::eCellSort>);
static_assert(kIs<decltype(CSlopeManager::calcMethod), CSlopeManager::eCalcMethod>);
static_assert(kIs<decltype(CSlopeManager::cellAnnot), CSlopeManager::eCellAnnot>);
static_assert(kIs<decltype(CSlopeManager::outerCellShow), CSlopeManager::eOuterCellShow>);
static_assert(kIs<decltype(CSlopeManager::cellWidth), double>);
static_assert(kIs<decltype(CSlopeManager::arrowRatio), double>);
static_assert(kIs<decltype(CSlopeManager::regions), std::vector<CSlopeRegion*>>);
static_assert(kIs<decltype(CSlopeManager::gridCells), std::vector<CCell>>);
static_assert(kIs<decltype(CSlopeManager::activeCells), std::vector<CCell>>);
static_assert(kIs<decltype(CSlopeManager::firstNumber), std::int32_t>);
static_assert(kIs<decltype(CSlopeManager::useEffectiveBnd), bool>);
static_assert(kIs<decltype(CCell::effectiveArea), double>);
static_assert(kIs<decltype(CCell::nOfCont), std::int32_t>);
static_assert(kIs<decltype(CCell::nOfTri), std::int32_t>);
static_assert(kIs<decltype(CCell::triArea), double>);
static_assert(kIs<decltype(&GetQVSlope), CSlopeManager* (*)()>);

// ---- The drafting library ---------------------------------------------------

static_assert(kIs<decltype(&DNXUtil::round), double (*)(double, int)>);
static_assert(kIs<decltype(&CreateCPyo), CPyo* (*)()>);
static_assert(kIs<decltype(&DeleteCPyo), void (*)(CPyo*)>);
static_assert(kIs<decltype(CPyo::TextScale), double>);
static_assert(kIs<decltype(CPyo::LineMinY), double>);

// The cross sections and their quantity table.
static_assert(kIs<decltype(&CreateCCrossSectE), CCrossSectE* (*)()>);
static_assert(kIs<decltype(&DeleteCCrossSectE), void (*)(CCrossSectE*)>);
static_assert(kIs<decltype(CCrossSectE::Tbl), CTbl*>);
static_assert(kIs<decltype(CCrossSectE::TblPath), wchar_t[1024]>);
static_assert(kIs<decltype(CCrossSectE::NStations), int>);
static_assert(kIs<decltype(CCrossSectE::EscLayer), wchar_t[256]>);
static_assert(kIs<decltype(CXStaE::Info), CTblInfo>);
static_assert(kIs<decltype(CXStaE::Opt), CXDispOptE>);
static_assert(kIs<decltype(CXDispOptE::TblAlign), wchar_t[4]>);
static_assert(kIs<decltype(CXPointE::Flag), int>);
static_assert(kIs<decltype(CTbl::Align), wchar_t[3]>);
static_assert(kIs<decltype(CTblInfo::Values), double[50]>);
static_assert(kIs<decltype(CTblInfo::StaText), wchar_t[80]>);
static_assert(kIs<decltype(&CreateCTbl), CTbl* (*)()>);
static_assert(kIs<decltype(&DeleteCTbl), void (*)(CTbl*)>);
// The scale rod, the small section sheet, the spreadsheet exchange.
static_assert(kIs<decltype(&DeleteCPole), void (*)(CPole*)>);
static_assert(kIs<decltype(CTinySect::StaList), std::vector<double>>);
static_assert(kIs<decltype(CTinySect::FileName), CString>);
static_assert(kIs<decltype(CTinySect::ReservedInt1), unsigned int>);
static_assert(kIs<decltype(&CreateCTinySect), CTinySect* (*)()>);
static_assert(kIs<decltype(&CreateCMSExcel), CMSExcel* (*)()>);
static_assert(kIs<decltype(&DeleteCMSExcel), void (*)(CMSExcel*)>);
// Cells of drawn and worksheet tables are values.
static_assert(std::is_copy_assignable_v<DP4CELL> && std::is_copy_assignable_v<DP4TXT> &&
              std::is_copy_assignable_v<DP4CELLInfo>);

int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

} // namespace

int main()
{
    // The geometry library's rounding, carried by the drafting library.
    check(DNXUtil::round(2.5, 0) == 3.0 && DNXUtil::round(-2.5, 0) == -3.0 &&
              DNXUtil::round(1234.5, -2) == 1200.0,
          "DNXUtil::round rounds halves away from zero");

    // A small section sheet held by value, as the exported constructor
    // allows, and another through the factory pair.
    CTinySect bySheet;
    bySheet.FileName = L"none.esc";
    CTinySect copy = bySheet;
    check(copy.FileName == L"none.esc" && copy.NStations == 0, "CTinySect copies by value");
    CTinySect* made = CreateCTinySect();
    check(made != nullptr && made->Cols == 3 && made->Rows == 3, "CreateCTinySect");
    DeleteCTinySect(made);

    // A cross-section set: its stations stand in chainage order.
    CCrossSectE* set = CreateCCrossSectE();
    check(set != nullptr, "CreateCCrossSectE");
    if (set != nullptr) {
        set->AddStation(40.0);
        set->AddStation(20.0);
        check(set->NStations == 2 && set->Stations[0]->Sta == 20.0 && set->Tbl != nullptr,
              "CCrossSectE::AddStation");
        DeleteCCrossSectE(set);
    }

    // Compiled, not run: it needs a survey database of a running host.
    int (*volatile fillsTheMap)(CSiteWork&, const std::wstring&, int) = &listedAfter;
    (void)fillsTheMap;
    return failures == 0 ? 0 : 1;
}

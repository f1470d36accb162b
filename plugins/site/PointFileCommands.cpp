// PointFileCommands.cpp - the commands that move survey points between
// point files, the drawing and the survey database, and that store, remove
// and read back the lists in the drawing's TOPO_DICTIONARY.
//
// The readers, the NEZ writer, the list builders and the store belong to
// the site-work library and report their own failures; the commands choose
// and call them and print what they did.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "CIntVarSet.h"
#include "CSiteWork.h"
#include "HostFileDialog.h"
#include "PointFileChoice.h"
#include "PointFileFormats.h"
#include "SiteMessages.h"
#include "SiteModule.h"
#include "SiteUtil.h"
#include "ZcApDocManager.h"
#include "ZcEd.h"

namespace siteplugin {

namespace {

ZcDbDatabase* workingDb()
{
    return zcdbHostApplicationServices()->workingDatabase();
}

// Lets the view show what it had before a long read starts.
void repaintView()
{
    if (CWnd* view = zcedGetZcadDwgView())
        view->UpdateWindow();
}

void zoomExtents()
{
    CIntVarSet echo(L"CMDECHO", 0);
    zcedCommand(RTSTR, L"_ZOOM", RTSTR, L"E", RTNONE);
}

// The full path the user chose in an open-file dialog, nothing on cancel.
std::optional<CString> askPointFile(const wchar_t* title, const wchar_t* filter)
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    filter);
    dlg.m_ofn.lpstrTitle = title;
    dlg.m_ofn.nFilterIndex = 1;
    if (dlg.DoModal() != IDOK)
        return std::nullopt;
    return dlg.GetPathName();
}

bool equalsNoCase(std::wstring_view a, std::wstring_view b)
{
    auto fold = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](wchar_t x, wchar_t y) { return fold(x) == fold(y); });
}

void readSdr(CSiteWork& site, SdrReader reader, const SdrLook& look, const CString& path,
             ZcDbDatabase* db)
{
    switch (reader) {
    case SdrReader::Sdr:
        site.openSdrFile(path, db);
        break;
    case SdrReader::SdrCoord:
        site.openSdrCoorFile(path, db);
        break;
    case SdrReader::Sdr33:
        site.openSdr33File(path, look.coordRecords ? 1 : 0, db);
        break;
    }
}

void printCount(const wchar_t* heading, const wchar_t* countFormat, int count)
{
    zcutPrintf(heading);
    zcutPrintf(countFormat, count);
}

// The decimals of the drawing's length units: LUPREC with decimal units
// (LUNITS 2), else 4.
int drawingDistPrec()
{
    if (SiteUtil::getIntVar(L"LUNITS") != 2)
        return 4;
    const int prec = SiteUtil::getIntVar(L"LUPREC");
    return prec >= 0 ? prec : 4;
}

} // namespace

// ---- Commands ---------------------------------------------------------------

void cmdOpenSurvPointFile()
{
    CSiteWork* site = siteMain();
    if (site == nullptr)
        return;
    // An import always starts from an empty list: a second file would mix
    // two surveys under one numbering.
    if (site->GetNOfPts() > 0) {
        AfxMessageBox(sitemsg::kPointsExist, MB_TOPMOST | MB_ICONINFORMATION);
        return;
    }
    const std::optional<CString> path =
        askPointFile(sitemsg::kOpenPointFileTitle, sitemsg::kPointFileFilter);
    if (!path)
        return;
    const PointFileFormat* reader = readerForPath(path->GetString());
    // One extension covers the SDR files of three layouts: the header and
    // the first records tell which reader reads this one.
    const bool sdr = equalsNoCase(fileExtension(path->GetString()), L"sdr");
    const SdrLook look = sdr ? lookIntoSdr(path->GetString()) : SdrLook{};
    zcdbRegApp(site->appName);
    repaintView();
    site->closeNez();
    // The readers show their own failures; the count printed next tells the rest.
    if (sdr)
        readSdr(*site, sdrReaderFor(look), look, *path, workingDb());
    else if (reader != nullptr)
        reader->read(*site, *path, workingDb());
    else
        (void)site->openNez(*path, workingDb());
    zcutPrintf(sitemsg::kPointsImported, site->GetNOfPts());
    zoomExtents();
    // The drawing the points went into is the one whose saves store them.
    site->SetPDoc(zcDocManagerPtr()->curDocument());
}

void cmdOpenNez2()
{
    CSiteWork* site = siteMain();
    if (site == nullptr)
        return;
    const std::optional<CString> path =
        askPointFile(sitemsg::kOpenNezTitle, sitemsg::kOpenNezFilter);
    if (!path)
        return;
    repaintView();
    // A failed undo mark costs only the undo step; the command goes on.
    (void)SiteUtil::setUndoMark();
    // The reader shows its own failure; the count printed next tells the rest.
    (void)site->openNez(*path, workingDb());
    zoomExtents();
}

void cmdSaveNez()
{
    CSiteWork* site = siteMain();
    if (site == nullptr)
        return;
    site->SetDistPrec(drawingDistPrec());
    CFileDialog dlg(FALSE, L"nez", nullptr, OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    sitemsg::kSaveNezFilter);
    dlg.m_ofn.lpstrTitle = sitemsg::kSaveNezTitle;
    dlg.m_ofn.lpstrDefExt = L"nez";
    if (dlg.DoModal() != IDOK)
        return;
    const CString path = dlg.GetPathName();
    // saveNez reports its own failures.
    (void)site->saveNez(site->pointHandles, path);
}

void cmdGetTopo()
{
    CSiteWork* site = siteMain();
    if (site == nullptr)
        return;
    const int points = site->extractSurvPoints();
    printCount(sitemsg::kCollectingPoints, sitemsg::kCollectedCount, points);
    const int segments = site->extractSegments(nullptr);
    printCount(sitemsg::kCollectingSegments, sitemsg::kCollectedCount, segments);
}

void cmdImportTopo()
{
    CSiteWork* site = siteMain();
    if (site == nullptr)
        return;
    site->clearPointList();
    zcutPrintf(sitemsg::kCollectingPoints);
    zcutPrintf(sitemsg::kImportedPointsCount, site->importPoints());
    zcutPrintf(sitemsg::kCollectingSegments);
    zcutPrintf(sitemsg::kImportedSegmentsCount, site->importSegments());
}

void cmdAddTopoData()
{
    CSiteWork* site = siteMain();
    if (site == nullptr || site->GetNOfPts() == 0) {
        AfxMessageBox(sitemsg::kNoPointData, MB_ICONERROR);
        return;
    }
    const int rc = site->appendTopoData(workingDb());
    if (rc == 0)
        zcutPrintf(sitemsg::kDataStored);
    else
        zcutPrintf(sitemsg::kDataStoreError, rc);
}

void cmdDelTopoData()
{
    CSiteWork* site = siteMain();
    if (site == nullptr)
        return;
    const int rc = site->removeTopoData(workingDb());
    if (rc == 0)
        zcutPrintf(sitemsg::kDataRemoved);
    else
        zcutPrintf(sitemsg::kDataRemoveError, rc);
}

void cmdReadTopoData()
{
    CSiteWork* site = siteMain();
    if (site == nullptr) {
        AfxMessageBox(sitemsg::kNoMainDb, MB_ICONERROR);
        return;
    }
    if (site->readTopoData(workingDb()) != 0) {
        zcutPrintf(sitemsg::kNoTopoData);
        return;
    }
    zcutPrintf(sitemsg::kTopoDataCounts, site->GetNOfPts(), static_cast<int>(site->segments.size()),
               static_cast<int>(site->breakList.size()));
}

} // namespace siteplugin

// PointFileCommands.cpp - the commands that move survey points between
// point files, the drawing and the survey database, and that store, remove
// and read back the lists in the drawing's TOPO_DICTIONARY.
//
// The readers, the NEZ writer, the list builders and the store belong to
// the site-work library. A point file is read through the library's
// registry alone, which chooses the reader by the extension and the file's
// first bytes; the readers print what they met on the command line and
// return the failure that ends a read, which the command shows.
#include <optional>
#include <string>

#include "CIntVarSet.h"
#include "CSiteWork.h"
#include "CommandGuard.h"
#include "HostFileDialog.h"
#include "PointFileFormats.h"
#include "SiteWorkMessages.h"
#include "SiteModule.h"
#include "SiteUtil.h"
#include "WorkingDb.h"
#include "ZcApDocManager.h"
#include "ZcEd.h"

namespace siteplugin {

namespace {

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

// The failure a read returned, in the box of its reader.
void showReadFailure(const PointFileReadResult& result)
{
    if (result.boxText.empty())
        return;
    if (result.boxCaption.empty())
        AfxMessageBox(result.boxText.c_str(), result.boxFlags);
    else
        MessageBoxW(nullptr, result.boxText.c_str(), result.boxCaption.c_str(),
                    MB_OK | result.boxFlags);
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
    zcdbRegApp(site->appName);
    repaintView();
    site->closeNez();
    // The reader prints what it met; the count printed next tells the rest.
    showReadFailure(readPointFile(*site, *path, qv::db::workingDb()));
    // A read that memory stopped has said so, and keeps the points made up
    // to there, listed as the drawing holds them.
    if (plugincommon::memoryRanOut())
        plugincommon::keepWorkAfterMemoryFailure();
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
    registerAllPointFileFormats();
    if (const PointFileFormat* nez = findPointFileFormat(L"NEZ"))
        showReadFailure(nez->read(*site, *path, qv::db::workingDb()));
    if (plugincommon::memoryRanOut())
        plugincommon::keepWorkAfterMemoryFailure();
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
    const int rc = site->appendTopoData(qv::db::workingDb());
    if (rc == 0) {
        zcutPrintf(sitemsg::kDataStored);
        return;
    }
    zcutPrintf(sitemsg::kDataStoreError, rc);
    // A store that failed half way has taken the old records away with it:
    // the drawing keeps the store it had before the command.
    plugincommon::rollBackCommand();
}

void cmdDelTopoData()
{
    CSiteWork* site = siteMain();
    if (site == nullptr)
        return;
    const int rc = site->removeTopoData(qv::db::workingDb());
    if (rc == 0) {
        zcutPrintf(sitemsg::kDataRemoved);
        return;
    }
    zcutPrintf(sitemsg::kDataRemoveError, rc);
    // One record gone and the other kept would be read back as a store
    // without its segments: both stay.
    plugincommon::rollBackCommand();
}

void cmdReadTopoData()
{
    CSiteWork* site = siteMain();
    if (site == nullptr) {
        AfxMessageBox(sitemsg::kNoMainDb, MB_ICONERROR);
        return;
    }
    if (site->readTopoData(qv::db::workingDb()) != 0) {
        zcutPrintf(sitemsg::kNoTopoData);
        return;
    }
    zcutPrintf(sitemsg::kTopoDataCounts, site->GetNOfPts(), static_cast<int>(site->segments.size()),
               static_cast<int>(site->breakList.size()));
}

} // namespace siteplugin

// SmallCommands.cpp - point deletion and the commands that need no window of
// their own: the command list, the entity data print-out, undo back to the
// last mark and the help placeholder.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CIntVarSet.h"
#include "CSiteWork.h"
#include "HostRbChain.h"
#include "PtSelCodeDlg.h"
#include "SiteWorkMessages.h"
#include "SiteModule.h"
#include "SiteResources.h"
#include "SiteUtil.h"
#include "ZcEd.h"
#include "ZcRx.h"

namespace siteplugin {

namespace {

enum DelPtsMode { kByCode = 0, kByUser = 1, kAll = 2 };

} // namespace

void cmdDelPts()
{
    CSiteWork* site = siteMain();
    if (site == nullptr)
        return;
    zcedInitGet(RSG_NONULL, sitemsg::kDelPtsKeywords);
    wchar_t answer[32] = {};
    if (zcedGetKword(sitemsg::kDelPtsPrompt, answer) != RTNORM)
        return;
    std::vector<CString> chosen;
    int rc = 0;
    if (qv::text::sameTextNoCase(answer, L"C")) {
        CPtSelCodeDlg dialog(zcedGetZcadFrame(), siteModuleInstance());
        if (dialog.DoModal() != IDOK)
            return;
        rc = site->selectSurvPointsEx(chosen, kByCode, dialog.code);
    } else if (qv::text::sameTextNoCase(answer, L"G")) {
        rc = site->selectSurvPointsEx(chosen, kByUser, nullptr);
    } else if (qv::text::sameTextNoCase(answer, L"A")) {
        rc = site->selectSurvPointsEx(chosen, kAll, nullptr);
    } else {
        return;
    }
    if (rc == RTCAN)
        return;
    if (chosen.empty()) {
        AfxMessageBox(sitemsg::kNoPointChosen, MB_TOPMOST | MB_ICONERROR);
        return;
    }

    ProgressMeterGuard meter;
    meter.start();
    const long long n = static_cast<long long>(chosen.size());
    int deleted = 0;
    // The list and its map are brought up to date once, at the end of the
    // loop (also after ESC or a throw), not once a point.
    site::PointDeletion deletion(*site);
    for (long long i = 0; i < n; ++i) {
        meter.setProgress(i + 1, n);
        // A point that a segment still uses, or that the drawing no longer
        // holds, stays and is not counted.
        if (site->deleteASurvPts(chosen[static_cast<std::size_t>(i)]) == 0)
            ++deleted;
        if (zcedUsrBrk())
            break;
    }
    deletion.finish();
    zcutPrintf(sitemsg::kPointsDeleted, static_cast<int>(n), deleted);
    if (deleted > 0)
        AfxMessageBox(sitemsg::kRebuildTinAdvice, MB_TOPMOST | MB_ICONINFORMATION);
    chosen.clear();
}

void cmdCmdList()
{
    ZcEdCommandStack* stack =
        ZcEdCommandStack::cast(zcrxSysRegistry()->at(L"ZCAD_REGISTERED_COMMANDS"));
    if (stack == nullptr)
        return;
    std::vector<std::wstring> lines;
    std::unique_ptr<ZcEdCommandIterator> it(stack->iterator());
    for (; it && !it->done(); it->next()) {
        const std::wstring group = it->commandGroup();
        if (group == L"OMDTUVLSite" || group == L"OMDTUVLDtm")
            lines.push_back(group + L": " + it->command()->localName());
    }
    // Plain character-code order: upper-case names come first in a group.
    std::sort(lines.begin(), lines.end());
    for (const std::wstring& line : lines)
        zcutPrintf(sitemsg::kCommandLine, line.c_str());
}

void cmdQEntity()
{
    ads_name entity;
    ads_point picked;
    if (zcedEntSel(sitemsg::kPickEntity, entity, picked) != RTNORM)
        return;
    const host::RbChain data(
        zcdbEntGetX(entity, host::RbChain(zcutBuildList(RTSTR, L"*", 0)).get()));
    SiteUtil::printDxf(data.get());
}

void cmdUI()
{
    CIntVarSet echo(L"CMDECHO", 0);
    zcedCommand(RTSTR, L"_UNDO", RTSTR, L"_B", RTSTR, L"", RTNONE);
}

void cmdTUVLHelp() {}

} // namespace siteplugin

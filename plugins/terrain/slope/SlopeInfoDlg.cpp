// SlopeInfoDlg.cpp - SlpRptInfo and its dialog: the site and company
// information that the report sheets and the workbook print.
#include "SlopeCommands.h"

#include "CSiteWork.h"
#include "DtmMessages.h"
#include "HostProfile.h"
#include "SlopeDialogs.h"
#include "SlopeSettings.h"

using namespace slopecmd;

namespace {

struct InfoKey {
    int control;
    const wchar_t* key;
};
// In the order the values are written back.
constexpr InfoKey kInfoKeys[] = {
    {220, L"SiteAdress"},    {202, L"Submit"},  {211, L"Worker"},
    {212, L"Admit"},         {225, L"Company"}, {221, L"Register"},
    {219, L"CompanyAdress"}, {222, L"Tel"},     {223, L"Fax"},
};

} // namespace

CSlopeReport::CSlopeReport(std::wstring ini, CWnd* parent, HINSTANCE resource)
    : CZcUiDialog(IDD, parent, resource), mIni(std::move(ini))
{
}

BOOL CSlopeReport::OnInitDialog()
{
    CZcUiDialog::OnInitDialog();
    for (const InfoKey& k : kInfoKeys)
        SetDlgItemText(k.control, readSetting(mIni, L"SlopeInfo", k.key).c_str());
    return TRUE;
}

void CSlopeReport::OnOK()
{
    for (const InfoKey& k : kInfoKeys) {
        CString text;
        GetDlgItemText(k.control, text);
        WritePrivateProfileStringW(L"SlopeInfo", k.key, text.GetString(), mIni.c_str());
    }
    CZcUiDialog::OnOK();
}

void cmdSlpRptInfo(CDtm*)
{
    CSiteWork* site = GetQVMain();
    // Without the survey database there is no settings file to edit.
    if (!site) {
        AfxMessageBox(dtmmsg::kNoMainDb, MB_ICONERROR);
        return;
    }
    CSlopeReport dialog(site->iniPath);
    dialog.DoModal();
}

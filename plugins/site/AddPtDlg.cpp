// AddPtDlg.cpp - the add-point window.
//
// The window works outside any command: the drawing changes only between a
// write lock of the current document and its unlock, and the input goes to
// the drawing editor only between BeginEditorCommand and
// CompleteEditorCommand. Both pairs are held by scope guards, so that every
// way out (a refusal, a cancelled pick, a failed write) gives them back.
#include "AddPtDlg.h"

#include <cmath>
#include <numbers>

#include "CIntVarSet.h"
#include "CSiteWork.h"
#include "DecimalText.h"
#include "EditStep.h"
#include "ErrorBox.h"
#include "SiteWorkMessages.h"
#include "SiteModule.h"
#include "SiteResources.h"
#include "SiteUtil.h"
#include "SiteWindows.h"
#include "TrigoAngle.h"
#include "TrigoNumber.h"
#include "ZcEd.h"

namespace siteplugin {

namespace {

// The running object snaps of the pick: all of them.
constexpr int kPickSnapModes = 15359;

bool isSteinerCode(const wchar_t* code)
{
    return qv::text::sameTextNoCase(code, L"Stein");
}

// The input with the drawing editor for the length of a scope.
class EditorInput {
public:
    explicit EditorInput(CZcUiDialog& dialog) : mDialog(dialog) { mDialog.BeginEditorCommand(); }
    ~EditorInput() { mDialog.CompleteEditorCommand(); }
    EditorInput(const EditorInput&) = delete;
    EditorInput& operator=(const EditorInput&) = delete;

private:
    CZcUiDialog& mDialog;
};

CString itemText(const CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
}

} // namespace

CAddPtInputDataDlg::CAddPtInputDataDlg(CWnd* parent, HINSTANCE resource)
    : CZcUiDialog(kAddPtTemplate, parent, resource)
{
}

CAddPtInputDataDlg::~CAddPtInputDataDlg() = default;

BEGIN_MESSAGE_MAP(CAddPtInputDataDlg, CZcUiDialog)
ON_BN_CLICKED(addpt::kByDistance, &CAddPtInputDataDlg::OnByDistance)
ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CAddPtInputDataDlg::OnKeepFocus)
END_MESSAGE_MAP()

BOOL CAddPtInputDataDlg::OnInitDialog()
{
    CZcUiDialog::OnInitDialog();
    // A survey point holds so much: longer input is cut where it is typed.
    if (DlgItem<CEdit> code(*this, addpt::kCode); code.get())
        code.get()->SetLimitText(kMaxCode);
    if (DlgItem<CEdit> number(*this, addpt::kNumber); number.get())
        number.get()->SetLimitText(kMaxPointNo);

    // The last point that is not a Steiner point of the triangulation
    // proposes the code and the next number.
    CString lastNumber;
    if (CSiteWork* site = siteMain()) {
        for (auto it = site->pointHandles.rbegin(); it != site->pointHandles.rend(); ++it) {
            SurvPoint pt;
            if (site->getPointData(*it, pt) != 0 || isSteinerCode(pt.code))
                continue;
            SetDlgItemText(addpt::kLastCode, pt.code);
            SetDlgItemText(addpt::kCode, pt.code);
            SetDlgItemText(addpt::kLastNumber, pt.pointNo);
            lastNumber = pt.pointNo;
            break;
        }
        wchar_t next[16] = {};
        site->NextEigen(lastNumber, next);
        SetDlgItemText(addpt::kNumber, next);
    }
    SetDlgItemText(addpt::kElevation, L"0");
    CheckDlgButton(addpt::kConnect, BST_UNCHECKED);
    CheckDlgButton(addpt::kByDistance, BST_UNCHECKED);
    GetDlgItem(addpt::kDistance)->EnableWindow(FALSE);
    GetDlgItem(addpt::kAzimuth)->EnableWindow(FALSE);
    centreOverDrawing(*this);
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CAddPtInputDataDlg::OnByDistance()
{
    const bool on = IsDlgButtonChecked(addpt::kByDistance) == BST_CHECKED;
    if (!on) {
        SetDlgItemText(addpt::kDistance, L"");
        SetDlgItemText(addpt::kAzimuth, L"");
    }
    GetDlgItem(addpt::kDistance)->EnableWindow(on);
    GetDlgItem(addpt::kAzimuth)->EnableWindow(on);
}

LRESULT CAddPtInputDataDlg::OnKeepFocus(WPARAM, LPARAM)
{
    return TRUE;
}

void CAddPtInputDataDlg::OnOK()
{
    try {
        addPoint();
    } catch (...) {
        reportWindowFailure(L"AddPt");
    }
}

void CAddPtInputDataDlg::OnCancel()
{
    DestroyWindow();
}

void CAddPtInputDataDlg::PostNcDestroy()
{
    forgetAddPtWindow(this);
    delete this;
}

bool CAddPtInputDataDlg::askPosition(bool connect, double& x, double& y)
{
    CSiteWork& site = *siteMain();
    ads_point picked = {0.0, 0.0, 0.0};
    if (IsDlgButtonChecked(addpt::kByDistance) == BST_CHECKED) {
        {
            CIntVarSet snap(L"OSMODE", kPickSnapModes);
            EditorInput input(*this);
            if (zcedGetPoint(nullptr, sitemsg::kPickBasePoint, picked) != RTNORM)
                return false;
        }
        const CString distanceText = itemText(*this, addpt::kDistance);
        const std::optional<double> distance = parseDecimal(distanceText.str());
        if (!distance) {
            plugincommon::errorBox(sitemsg::kCheckDistance);
            return false;
        }
        const CString azimuthText = itemText(*this, addpt::kAzimuth);
        const std::optional<double> azimuth = parseDecimal(azimuthText.str());
        if (!azimuth) {
            plugincommon::errorBox(sitemsg::kCheckAzimuth);
            return false;
        }
        const double a = DMSToDEG(*azimuth) * std::numbers::pi / 180.0;
        x = picked[0] + std::sin(a) * *distance;
        y = picked[1] + std::cos(a) * *distance;
        return true;
    }
    // The rubber band starts at the point this window added last, while it
    // is still listed in this drawing.
    SurvPoint previous;
    const bool band = connect && mAdded > 0 && !site.pointHandles.empty() &&
                      mPreviousDoc == zcDocManagerPtr()->curDocument() &&
                      site.getPtIndex(mPrevious) >= 0 &&
                      site.getPointData(mPrevious, previous) == 0;
    ads_point base = {previous.x, previous.y, previous.z};
    CIntVarSet snap(L"OSMODE", kPickSnapModes);
    EditorInput input(*this);
    if (zcedGetPoint(band ? base : nullptr, sitemsg::kPickNewPoint, picked) != RTNORM)
        return false;
    x = picked[0];
    y = picked[1];
    return true;
}

bool CAddPtInputDataDlg::writePoint(CSiteWork& site, double x, double y, double elevation,
                                    const CString& code, const CString& number, bool connect)
{
    // One step of undo: the point, its segment and the lists that list them.
    EditStep step;
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    const int decimals = coordinateDecimals(site.GetDistPrec());
    x = NFormat(x, decimals);
    y = NFormat(y, decimals);
    const double z = NFormat(elevation, decimals);

    CString layer = code;
    if (layer.IsEmpty()) {
        wchar_t* current = SiteUtil::getCLayer(db);
        if (current != nullptr) {
            layer = current;
            zcutDelBuffer(current);
        }
    }
    wchar_t handle[17] = {};
    if (SiteUtil::createPoint(x, y, z, layer, code, number, nullptr, handle, db) != 0) {
        plugincommon::errorBox(sitemsg::kAddPointError);
        return false;
    }
    SurvPoint pt;
    pt.index = site.GetNOfPts();
    qv::text::copyText(pt.handle, handle);
    qv::text::copyText(pt.code, code);
    qv::text::copyText(pt.pointNo, number);
    pt.attrib = 0;
    pt.x = x;
    pt.y = y;
    pt.z = z;
    site.enlistPt(pt);

    if (connect && mAdded > 0 && mPreviousDoc == step.document() &&
        site.getPtIndex(mPrevious) >= 0) {
        CString segmentLayer = layer;
        if (!code.IsEmpty())
            segmentLayer.Format(sitemsg::kSegmentLayer, code.GetString());
        // A previous point that cannot be read any more leaves the new
        // point on its own.
        (void)site.addSegment(mPrevious, CString(handle), segmentLayer, false, false);
    }
    mPrevious = handle;
    mPreviousDoc = step.document();
    ++mAdded;
    zcedRedraw(nullptr, 0);
    return true;
}

void CAddPtInputDataDlg::addPoint()
{
    CSiteWork* site = siteMain();
    if (site == nullptr)
        return;
    const CString code = itemText(*this, addpt::kCode);
    const CString number = itemText(*this, addpt::kNumber);
    if (number.IsEmpty()) {
        plugincommon::errorBox(sitemsg::kCheckPointNo);
        return;
    }
    SurvPoint same;
    if (site->getPtByEigen(number, site->pointHandles, same) == 0) {
        AfxMessageBox(sitemsg::kPointNoUsed, MB_TOPMOST | MB_ICONINFORMATION);
        return;
    }
    const std::optional<double> elevation = parseDecimal(itemText(*this, addpt::kElevation).str());
    if (!elevation) {
        plugincommon::errorBox(sitemsg::kCheckElevation);
        return;
    }
    const bool connect = IsDlgButtonChecked(addpt::kConnect) == BST_CHECKED;
    double x = 0.0, y = 0.0;
    if (!askPosition(connect, x, y))
        return;

    if (!writePoint(*site, x, y, *elevation, code, number, connect))
        return;
    SetDlgItemText(addpt::kLastNumber, number);
    wchar_t next[16] = {};
    site->NextEigen(number, next);
    SetDlgItemText(addpt::kNumber, next);
    GotoDlgCtrl(GetDlgItem(addpt::kElevation));
}

} // namespace siteplugin

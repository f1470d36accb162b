// AddPtDlg.h - the add-point window: a modeless window that stays open
// between commands and adds survey points one at a time, at a picked
// position or at a distance and azimuth from a picked base point, each
// joined to the one added before it in the same window when asked.
#ifndef PLUGINS_SITE_ADDPTDLG_H
#define PLUGINS_SITE_ADDPTDLG_H

#include "CString.h"
#include "HostDialog.h"

class CSiteWork;
class ZcApDocument;

namespace siteplugin {

class CAddPtInputDataDlg : public CZcUiDialog {
public:
    // The window's object deletes itself when its window is destroyed.
    explicit CAddPtInputDataDlg(CWnd* parent = nullptr, HINSTANCE resource = nullptr);
    ~CAddPtInputDataDlg() override;

protected:
    BOOL OnInitDialog() override;
    // Enter and the add button add a point; Escape and the close button
    // close the window.
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void OnByDistance();
    LRESULT OnKeepFocus(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void addPoint();
    // The position picked, or given by distance and azimuth from a picked
    // base point; false when the user gave none or a text is wrong (said).
    bool askPosition(bool connect, double& x, double& y);
    // Makes, lists and joins the point under the document's write lock;
    // false after the message of a failed creation.
    bool writePoint(CSiteWork& site, double x, double y, double elevation, const CString& code,
                    const CString& number, bool connect);

    // Points added through this window since it opened.
    int mAdded = 0;
    // The point this window added last and the document it went into: the
    // next point is joined to it, never to a point someone else listed
    // meanwhile.
    CString mPrevious;
    ZcApDocument* mPreviousDoc = nullptr;
};

} // namespace siteplugin

#endif // PLUGINS_SITE_ADDPTDLG_H

// PtSelCodeDlg.h - the code dialog: asks for a feature code, typed or taken
// from a survey point picked in the drawing (or named by its number).
#ifndef PLUGINS_SITE_PTSELCODEDLG_H
#define PLUGINS_SITE_PTSELCODEDLG_H

#include "CString.h"
#include "HostDialog.h"

namespace siteplugin {

class CPtSelCodeDlg : public CZcUiDialog {
public:
    explicit CPtSelCodeDlg(CWnd* parent = nullptr, HINSTANCE resource = nullptr);
    ~CPtSelCodeDlg() override;

    // The code typed, at most 1024 characters; set when the dialog ends
    // with OK.
    CString code;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPick();
    LRESULT OnKeepFocus(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

} // namespace siteplugin

#endif // PLUGINS_SITE_PTSELCODEDLG_H

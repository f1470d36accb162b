// BandDialogs.h - the two dialogs of the elevation-band commands: the band
// options (SOLID hatches, 3D faces) and the band interval.
#ifndef PLUGINS_TERRAIN_BANDS_BANDDIALOGS_H
#define PLUGINS_TERRAIN_BANDS_BANDDIALOGS_H

#include "HostDialog.h"

// The templates of both dialogs, registered among the module's resources;
// the module shell calls it once at initialisation.
void addBandDialogTemplates(HINSTANCE module);

// What to draw of the bands. After OK, hatch and faces hold the two check
// boxes (hatch checked and faces cleared at the start).
class CTriOpt : public CZcUiDialog {
public:
    enum { IDD = 127 };
    explicit CTriOpt(CWnd* parent = nullptr, HINSTANCE resource = nullptr);

    bool hatch = true;
    bool faces = false;
    CButton hatchBox;
    CButton facesBox;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// The band interval in metres, shown with "%g"; after OK the typed value
// (a text that is no number reads as 0).
class CHTGapDlg : public CZcUiDialog {
public:
    enum { IDD = 202 };
    explicit CHTGapDlg(CWnd* parent = nullptr, HINSTANCE resource = nullptr);

    double interval = 0.0;
    CEdit intervalEdit;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};

#endif // PLUGINS_TERRAIN_BANDS_BANDDIALOGS_H

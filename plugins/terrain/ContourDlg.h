// ContourDlg.h - the contour settings dialog of the terrain plug-in: the
// survey points' elevation range shown, the contour range and the main
// contour interval asked for; the index interval follows as five main
// intervals.
#ifndef PLUGINS_TERRAIN_CONTOURDLG_H
#define PLUGINS_TERRAIN_CONTOURDLG_H

#include "HostDialog.h"

// The dialog's template (resource 105), registered among the module's
// resources; the module shell calls it once at initialisation.
void addContourDialogTemplate(HINSTANCE module);

class CContDlg : public CZcUiDialog {
public:
    enum { IDD = 105 };

    // resource: the module whose template to use (null: the one that has it).
    explicit CContDlg(CWnd* parent = nullptr, HINSTANCE resource = nullptr);

    // Set before DoModal; after OK, minimum, maximum and mainInterval hold
    // the user's values (a text that is no number reads as 0).
    double lowestElevation = 0.0;  // of the survey points, shown only
    double highestElevation = 0.0; // of the survey points, shown only
    double minimum = 0.0;
    double maximum = 0.0;
    double mainInterval = 1.0;
    double indexInterval = 5.0; // always 5 x mainInterval

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnIntervalChange();
    void OnIntervalKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    void takeInterval();
};

#endif // PLUGINS_TERRAIN_CONTOURDLG_H

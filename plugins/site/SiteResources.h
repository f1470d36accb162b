// SiteResources.h - the survey-point plug-in's resources: its dialog
// templates (the add-point window, the code dialog, the point-list
// palette's page) with their control ids, and its icon, registered under
// the module's instance handle.
#ifndef PLUGINS_SITE_SITERESOURCES_H
#define PLUGINS_SITE_SITERESOURCES_H

#include "HostDialog.h"

namespace siteplugin {

// Templates.
inline constexpr UINT kAddPtTemplate = 107;
inline constexpr UINT kSelCodeTemplate = 109;
inline constexpr UINT kPtListTemplate = 132;
// The icon of the pick buttons.
inline constexpr int kPickIcon = 200;

// Controls of the add-point window.
namespace addpt {
inline constexpr int kConnect = 202;    // check box: join each new point to the previous one
inline constexpr int kCode = 218;       // code of the new point, also its layer
inline constexpr int kNumber = 219;     // point number of the new point
inline constexpr int kLastNumber = 217; // read-only: the number last added
inline constexpr int kElevation = 220;
inline constexpr int kLastCode = 216;   // hidden, read-only: the code of the last point at opening
inline constexpr int kByDistance = 203; // check box: place by distance and azimuth
inline constexpr int kDistance = 212;
inline constexpr int kAzimuth = 228; // packed degrees-minutes-seconds, clockwise from north
} // namespace addpt

// Controls of the code dialog.
namespace selcode {
inline constexpr int kPick = 200; // take the code of a picked survey point
inline constexpr int kCode = 216;
} // namespace selcode

// Controls of the point-list palette's page.
namespace ptlist {
inline constexpr int kGrid = 275; // placeholder the grid takes the place of
inline constexpr int kPick = 200; // pick a point and find its row
inline constexpr int kAdd = 201;
inline constexpr int kModify = 215;
inline constexpr int kDelete = 216;
inline constexpr int kRefill = 202;
inline constexpr int kSort = 208;
} // namespace ptlist

// Longest code and point number a survey point holds (its record's limits).
inline constexpr int kMaxCode = 32;
inline constexpr int kMaxPointNo = 15;

// Registers the three templates among module's resources.
void addSiteDialogTemplates(HINSTANCE module);

// The module's instance handle while it is loaded (null before and after):
// its templates are looked up there first.
HINSTANCE siteModuleInstance();
void setSiteModuleInstance(HINSTANCE module);

} // namespace siteplugin

#endif // PLUGINS_SITE_SITERESOURCES_H

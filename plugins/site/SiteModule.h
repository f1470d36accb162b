// SiteModule.h - what the sources of the survey-point plug-in share: the
// survey database the module owns, and the command handlers that its
// command table names.
#ifndef PLUGINS_SITE_SITEMODULE_H
#define PLUGINS_SITE_SITEMODULE_H

class CSiteWork;

namespace siteplugin {

// The survey database created at initialisation, null before, after the
// unload, or when it could not be made.
CSiteWork* siteMain();
// Where the module shell keeps that database: set at initialisation, cleared
// at the unload.
CSiteWork*& siteMainSlot();

// Point files and the stored lists.
void cmdOpenSurvPointFile();
void cmdOpenNez2();
void cmdSaveNez();
void cmdGetTopo();
void cmdImportTopo();
void cmdAddTopoData();
void cmdDelTopoData();
void cmdReadTopoData();

// Point deletion and the small commands.
void cmdDelPts();
void cmdCmdList();
void cmdQEntity();
void cmdUI();
void cmdTUVLHelp();

// The windows of the plug-in.
void cmdAddPt();
void cmdPtList();

} // namespace siteplugin

#endif // PLUGINS_SITE_SITEMODULE_H

// Commands.h - helpers shared by the host's own commands, and their
// handlers.
#ifndef HOST_APP_COMMANDS_H
#define HOST_APP_COMMANDS_H

#include <string>
#include <vector>

#include "AppInternal.h"
#include "host/DbUtil.h"

namespace host {

Application& app();
Editor& editor();
ZcDbDatabase* curDb();
void printCancel();
// Appends a new entity to model space with the current layer, colour and
// linetype; the null id (entity deleted) when it cannot be appended.
ZcDbObjectId addEntity(ZcDbEntity* entity);
// "Select objects:" without filter; false when nothing was chosen.
bool selectObjects(std::vector<ZcDbObjectId>& ids);

// File commands.
void cmdNew();
void cmdOpen();
void cmdQSave();
void cmdSaveAs();
void cmdClose();
void cmdQuit();
// Drawing commands.
void cmdPoint();
void cmdLine();
void cmdPline();
void cmdCircle();
void cmdText();
void cmdErase();
void cmdLayer();
void cmdList();
// View and edit commands.
void cmdZoom();
void cmdUndo();
void cmdU();
void cmdRedo();
void cmdRedraw();
void cmdRegen();
void cmdLimits();
void cmdDrawOrder();
void cmdHatchToBack();
void cmdPedit();
void cmdCopyBase();
void cmdPasteClip();
// Host commands.
void cmdSetvar();
void cmdCommands();
void cmdZrx();
void cmdZrxLoad();
void cmdZrxUnload();

} // namespace host

#endif // HOST_APP_COMMANDS_H

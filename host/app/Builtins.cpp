// Builtins.cpp - the table of the host's own commands.
#include "Commands.h"

#include "HostFormat.h"
#include "host/Selection.h"

namespace host {

namespace {

// Puts a fixed table of commands on the command stack as one group, takes the group off again as a
// whole, and holds small helpers for command code. The helpers build on one another: the current
// application gives the editor, the editor gives the database, and new entities go into that
// database's model space. They look these up afresh on each call, so a result follows whichever
// drawing is current then.
constexpr const wchar_t* kGroup = L"HOST";

struct Builtin {
    const wchar_t* name;
    ZcRxFunctionPtr function;
    std::int32_t flags;
};

// Commands that work without an open drawing carry ZCRX_CMD_SESSION. The
// undo commands manage the undo groups themselves; saving records what it
// writes as a save's, not as a step of its own (Application::saveDocument).
const Builtin kBuiltins[] = {
    {L"NEW", cmdNew, ZCRX_CMD_SESSION},
    {L"OPEN", cmdOpen, ZCRX_CMD_SESSION},
    {L"QSAVE", cmdQSave, ZCRX_CMD_UNDO_NONE},
    {L"SAVE", cmdSaveAs, ZCRX_CMD_UNDO_NONE},
    {L"SAVEAS", cmdSaveAs, ZCRX_CMD_UNDO_NONE},
    {L"CLOSE", cmdClose, ZCRX_CMD_UNDO_NONE},
    {L"QUIT", cmdQuit, ZCRX_CMD_SESSION},
    {L"EXIT", cmdQuit, ZCRX_CMD_SESSION},
    {L"POINT", cmdPoint, 0},
    {L"LINE", cmdLine, 0},
    {L"PLINE", cmdPline, 0},
    {L"CIRCLE", cmdCircle, 0},
    {L"TEXT", cmdText, 0},
    {L"-TEXT", cmdText, 0},
    {L"DTEXT", cmdText, 0},
    {L"ERASE", cmdErase, 0},
    {L"LAYER", cmdLayer, 0},
    {L"-LAYER", cmdLayer, 0},
    {L"LIST", cmdList, 0},
    {L"ZOOM", cmdZoom, 0},
    {L"UNDO", cmdUndo, ZCRX_CMD_UNDO_NONE},
    {L"U", cmdU, ZCRX_CMD_UNDO_NONE},
    {L"REDO", cmdRedo, ZCRX_CMD_UNDO_NONE},
    {L"REDRAW", cmdRedraw, 0},
    {L"REDRAWALL", cmdRedraw, 0},
    {L"REGEN", cmdRegen, 0},
    {L"REGENALL", cmdRegen, 0},
    {L"LIMITS", cmdLimits, 0},
    {L"DRAWORDER", cmdDrawOrder, 0},
    {L"HATCHTOBACK", cmdHatchToBack, 0},
    {L"PEDIT", cmdPedit, 0},
    {L"COPYBASE", cmdCopyBase, 0},
    {L"PASTECLIP", cmdPasteClip, 0},
    {L"SETVAR", cmdSetvar, ZCRX_CMD_SESSION},
    {L"COMMANDS", cmdCommands, ZCRX_CMD_SESSION},
    {L"ZRX", cmdZrx, ZCRX_CMD_SESSION},
    {L"ZRXLOAD", cmdZrxLoad, ZCRX_CMD_SESSION},
    {L"ZRXUNLOAD", cmdZrxUnload, ZCRX_CMD_SESSION},
};

} // namespace

void registerBuiltinCommands()
{
    ZcEdCommandStack* stack = zcedRegCmds;
    // The same name is passed as both the global and the local one, so a command has no separate
    // translated name.
    for (const Builtin& b : kBuiltins)
        stack->addCommand(kGroup, b.name, b.name, b.flags, b.function);
}

void unregisterBuiltinCommands()
{
    // Removal goes by group name, so it must be the name used at registration.
    zcedRegCmds->removeGroup(kGroup);
}

// ---------------------------------------------------------------------------
Application& app()
{
    // Dereferenced unchecked: an Application must exist before this or a helper built on it is
    // called.
    return *Application::current();
}
Editor& editor()
{
    return app().editor();
}
ZcDbDatabase* curDb()
{
    return editor().db();
}
void printCancel()
{
    app().ui().print(L"*Cancel*");
}

// The caller gives the entity up: without a database it is deleted here and a null id comes back.
ZcDbObjectId addEntity(ZcDbEntity* entity)
{
    ZcDbDatabase* db = curDb();
    if (!db) {
        delete entity;
        return {};
    }
    // These overwrite a layer, colour or linetype the caller set earlier.
    entity->setLayer(db->clayer());
    entity->setColor(db->cecolor());
    entity->setLinetype(db->celtype());
    return appendToModelSpace(db, entity);
}

// True means ids holds at least one object; RTNORM with an empty list gives false, with no message
// printed here.
bool selectObjects(std::vector<ZcDbObjectId>& ids)
{
    int rc = selectObjectsPrompt(editor(), false, nullptr, ids);
    if (rc == RTCAN)
        printCancel();
    return rc == RTNORM && !ids.empty();
}

} // namespace host

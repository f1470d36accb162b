// HostApp.h - the running host: documents, plug-in modules, the command
// loop, the start-up script and the cadhost program.
//
// One Application runs at a time; while it lives every ZRX function (ZcEd.h,
// ZcApDocManager.h, ZcRx.h) works on it. A test makes one with a recording
// user interface:
//
//   host::RecordingUi ui({L"0,0", L"10,0", L""});      // answers, one per line
//   host::Application app(ui);                         // no document yet
//   app.newDocument();                                 // Drawing1, current
//   app.runCommand(L"LINE");                           // answers from ui
//   ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
//   ui.transcript();                                   // what the user saw
//
// Folders: the install folder is the folder of the running program (the
// host's executable: cadhost, or a test binary) unless set; the support
// folder is "Support" in the install folder (found ignoring letter case, so
// "support" serves too) unless set. The start-up script is zwcad.lsp in the
// support folder. A module named without a folder is looked for in the
// install folder, then the support folder, then the current folder.
#ifndef HOST_HOSTAPP_H
#define HOST_HOSTAPP_H

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HostUi.h"
#include "ZcApDocManager.h"
#include "ZcDbDatabase.h"
#include "host_export.h"

namespace host {

struct HostOptions {
    std::wstring installDir; // empty: the folder of the running program
    std::wstring supportDir; // empty: <installDir>/Support
};

struct ModuleInfo {
    std::wstring path; // as loaded (absolute)
    std::wstring name; // file name
    bool unloadable = false;
    bool mdiAware = false;
};

// A temporary vector of the current document (zcedGrDraw, zcedGrVecs).
struct TempVector {
    ZcGePoint3d from, to;
    int color = 0;
    bool highlight = false;
};

class Editor;
class ModuleManager;

// Whether window, crossing, polygon and fence selections and picks use the
// spatial index of model space. Auto (the default): when the database
// reports its changes (HostDbObserver.h), which the host's database does, so
// the index is used. Never scans the whole drawing (a reference for tests
// and measurements); Always uses the index even without the reports.
enum class SelectionIndexMode { Auto, Always, Never };
HOST_EXPORT void setSelectionIndexMode(SelectionIndexMode mode);

class HOST_EXPORT Application {
public:
    explicit Application(UserInterface& ui, HostOptions options = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The running host, null when none runs.
    static Application* current();
    UserInterface& ui() const { return mUi; }
    const std::wstring& installDir() const { return mInstallDir; }
    const std::wstring& supportDir() const { return mSupportDir; }

    // ---- Documents. Each returns null (after reporting) on failure; the
    // document made or opened becomes current and the loaded modules hear
    // kLoadDwgMsg.
    ZcApDocument* newDocument();
    // A ".dwg" name is read as ".dxf". A drawing that cannot be read is
    // reported and nothing changes.
    ZcApDocument* openDocument(const std::wstring& path);
    // Writes the document's drawing (kSaveMsg first) to path, or to its own
    // file name when path is empty, and says which file it wrote; false
    // (after reporting) on failure or when an untitled drawing gets no path.
    bool saveDocument(ZcApDocument* doc, const std::wstring& path = {});
    // A save the user asked for (QSAVE, SAVEAS) of the drawing titled so,
    // done or not; whether the session's last save did not happen, and the
    // title of its drawing (cadhost's exit status and last word). Takes no
    // memory to note a save missed: the title is empty when there was none
    // for it.
    void noteSaveAsked(const std::wstring& title, bool done) noexcept;
    bool saveMissed() const { return mSaveMissed; }
    const std::wstring& missedSave() const { return mMissedSave; }
    // Modules hear kUnloadDwgMsg, then the document is destroyed; another
    // open document becomes current.
    bool closeDocument(ZcApDocument* doc);
    ZcApDocument* currentDocument() const;
    std::vector<ZcApDocument*> documents() const;

    // ---- Modules.
    // Loads a plug-in module: found as described above, its interface version
    // checked, kInitAppMsg then kLoadDwgMsg for each open drawing. A failure
    // is reported ("Cannot load module ...") and false returned.
    bool loadModule(const std::wstring& path);
    // kUnloadDwgMsg for each open drawing, kUnloadAppMsg, then the library is
    // closed; commands the module left registered are removed. False when
    // the module is not loaded or is locked.
    bool unloadModule(const std::wstring& nameOrPath);
    std::vector<ModuleInfo> modules() const;

    // ---- Commands.
    // Runs one command line as typed at the command prompt (a command name,
    // a system variable name or a parenthesised expression); its answers
    // come from the user interface. Returns RTNORM, RTCAN or RTERROR.
    int runCommand(const std::wstring& line);
    // The command loop: "Command: " prompts until the end of the input or
    // QUIT. Returns true when the input ran to its end or QUIT ended it.
    bool runCommandLoop();
    // Reads the start-up script (zwcad.lsp in the support folder, or path)
    // and runs it: top-level forms in order, then S::STARTUP. Returns false
    // when the file is missing (silently) or could not be read.
    bool runStartupScript(const std::wstring& path = {});
    // True once QUIT ran.
    bool quitRequested() const { return mQuit; }
    // Called around each command the command loop runs, with the command as
    // typed (cadhost's --timings); an empty function is not called. A
    // command cut short by the end of the input gets no call after it.
    struct CommandHooks {
        std::function<void(const std::wstring& command)> before;
        std::function<void()> after;
    };
    void setCommandHooks(CommandHooks hooks) { mHooks = std::move(hooks); }

    // ---- Inspection, for tests and the host's own commands.
    Editor& editor() const { return *mEditor; }
    // Temporary vectors of the current document.
    std::vector<TempVector> temporaryGraphics() const;
    // Entities of the current document highlighted with zcedRedraw (mode 3)
    // and not yet unhighlighted (mode 4), in the order they were highlighted.
    std::vector<ZcDbObjectId> highlightedEntities() const;

    // Internal.
    ModuleManager& moduleManager() const { return *mModules; }
    void requestQuit() { mQuit = true; }

private:
    UserInterface& mUi;
    std::wstring mInstallDir, mSupportDir;
    std::unique_ptr<Editor> mEditor;
    std::unique_ptr<ModuleManager> mModules;
    int mNextDrawingNumber = 1;
    bool mQuit = false;
    bool mSaveMissed = false; // the last save asked for did not happen
    std::wstring mMissedSave; // the title of its drawing
    CommandHooks mHooks;
    friend class Editor;
};

// The cadhost program: cadhost [options] [drawing.dxf] [--script file].
// Reads answers from input (or the script file), writes the transcript to
// output, and to errors what a script's user must not miss: the input ending
// at a prompt that then is cancelled, and a last save that did not happen.
// Returns the exit status (cadhostUsage(): 0 when the input ran to its end
// or QUIT ended the session, 1 when the script cannot be read, 2 for wrong
// options, 3 when a command kept asking after the input had ended, 4 when
// the last save the input asked for did not happen).
HOST_EXPORT int cadhostRun(const std::vector<std::string>& args, std::istream& input,
                           std::ostream& output, std::ostream& errors);
// The same with the error output on std::cerr.
HOST_EXPORT int cadhostRun(const std::vector<std::string>& args, std::istream& input,
                           std::ostream& output);
// The text of cadhost --help.
HOST_EXPORT std::string cadhostUsage();

} // namespace host

#endif // HOST_HOSTAPP_H

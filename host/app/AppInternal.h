// AppInternal.h - what the parts of the running host share internally:
// the document manager's state, the module manager, the command runner,
// the start-up interpreter and the built-in commands.
#ifndef HOST_APP_APPINTERNAL_H
#define HOST_APP_APPINTERNAL_H

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "HostApp.h"
#include "ZcApDocManager.h"
#include "ZcRx.h"
#include "host/Editor.h"

struct ZcApDocManager::Impl {
    std::vector<std::unique_ptr<ZcApDocument>> docs;
    ZcApDocument* current = nullptr;
    // The open documents in the order they were last made current, the
    // current one last: closing the current one goes back to the one the
    // user worked in before it, not to the one opened last.
    std::vector<ZcApDocument*> used;
    std::vector<ZcApDocManagerReactor*> reactors;
    // Text queued by sendStringToExecute, run at the command prompt.
    std::deque<std::wstring> pending;

    bool isOpen(const ZcApDocument* doc) const
    {
        for (const auto& d : docs)
            if (d.get() == doc)
                return true;
        return false;
    }
    // doc is current now: it goes to the end of the order of use.
    void noteUsed(ZcApDocument* doc)
    {
        used.erase(std::remove(used.begin(), used.end(), doc), used.end());
        used.push_back(doc);
    }
    // Calls f for each reactor, also when reactors come and go meanwhile.
    template <class F> void notify(F f)
    {
        std::vector<ZcApDocManagerReactor*> copy = reactors;
        for (ZcApDocManagerReactor* r : copy)
            if (std::find(reactors.begin(), reactors.end(), r) != reactors.end())
                f(r);
    }
};

namespace host {

// Thrown by a built-in command that has said why it failed, to be taken
// back whole without another word (the command runner undoes what it
// recorded since it began).
struct CommandTakenBack {};

// The host's own work on a document for the length of a scope: loading,
// saving and closing it, and a module's message about it. Its drawing may
// be written meanwhile as in a command (the platform tells modules of these
// events in the document's own context). Null: nothing.
class HostWork {
public:
    explicit HostWork(ZcApDocument* doc);
    ~HostWork();
    HostWork(const HostWork&) = delete;
    HostWork& operator=(const HostWork&) = delete;

private:
    ZcApDocument* mDoc;
};

// The host's own work on drawings that is no change of theirs: a module
// starting or ending, a drawing loaded or made current. Modules answer it by
// keeping what they hold in step with the drawing (they register their
// application names, rebuild their lists from its entities), which writes to
// it but is done again at every load. For the length of a scope each
// document given keeps the changed state it had: an unchanged drawing is not
// marked changed by that work, and a changed one stays changed.
class UnchangedByHostWork {
public:
    explicit UnchangedByHostWork(const std::vector<ZcApDocument*>& docs);
    ~UnchangedByHostWork();
    UnchangedByHostWork(const UnchangedByHostWork&) = delete;
    UnchangedByHostWork& operator=(const UnchangedByHostWork&) = delete;

private:
    std::vector<ZcApDocument*> mUnchanged; // the documents unchanged at the start
};

// The write gate of the running host (host_drawing/WriteGate.h): a
// document's drawing is written only from a command running in it, under a
// lock, or during the host's own work on it; eLockViolation otherwise. A
// database of no document is anyone's.
Zcad::ErrorStatus documentWriteGate(const ZcDbDatabase* db);

class ModuleManager {
public:
    explicit ModuleManager(Application& app);
    ~ModuleManager();
    ModuleManager(const ModuleManager&) = delete;
    ModuleManager& operator=(const ModuleManager&) = delete;

    bool load(const std::wstring& path);
    // False when the module is not loaded, or is locked and force is false.
    bool unload(const std::wstring& nameOrPath, bool force = false);
    // Unloads every module, the last loaded first.
    void unloadAll();
    // Sends a message to every module in load order; the names of those
    // whose handler answered other than kRetOK (or failed).
    std::vector<std::wstring> sendAll(int msg, void* packet);
    std::vector<ModuleInfo> list() const;

    // The dynamic linker's declarations; appId is the packet of kInitAppMsg.
    bool setUnlocked(void* appId, bool unlocked);
    bool setMdiAware(void* appId, bool aware);
    bool isLocked(const std::wstring& name) const;

    struct Module;

private:
    Module* find(const std::wstring& nameOrPath) const;
    Module* byAppId(void* appId) const;
    int send(Module& m, int msg, void* packet);
    std::wstring resolve(const std::wstring& path) const;
    Application& mApp;
    std::vector<std::unique_ptr<Module>> mModules;
};

// The line that tells of "<name>.saved" beside the drawing at the native
// path drawing (shown as shown), left by a save cut short while it copied
// into it, and which of the two is newer; empty when there is none.
std::wstring cutSaveNotice(const std::string& drawing, const std::wstring& shown);

// Runs one command by the name typed (with "_" and "." prefixes); nested
// commands take their answers from the editor's answer list and open no
// undo group of their own. RTNORM, RTCAN, RTERROR (unknown command). When
// the name cannot be run (no command or variable of that name, or a
// command that needs a drawing while none is open), refused, when given,
// receives what the command line said of it.
int runCommandNamed(Application& app, const std::wstring& name, bool nested,
                    std::wstring* refused = nullptr);
// Shows a system variable and asks for its new value (the command a
// variable's name runs).
int editSysVar(Application& app, const std::wstring& name);
// Runs commands from an answer list (zcedCommand): the first text is a
// command name, the rest its answers; answers left over start the next command.
int runTokens(Application& app, std::vector<Token> tokens);
// Runs the text queued by sendStringToExecute.
void runPendingStrings(Application& app);

// Registers the host's own commands in the group "HOST" (and removes them).
void registerBuiltinCommands();
void unregisterBuiltinCommands();

// Evaluates LISP forms: the start-up script's forms and expressions typed at
// the command prompt. source names the text in messages; false after an
// error (reported).
bool evalLisp(Application& app, const std::wstring& text, const std::wstring& source);
// Calls the function S::STARTUP when one was defined; false when none was.
bool callStartupFunction(Application& app);

} // namespace host

#endif // HOST_APP_APPINTERNAL_H

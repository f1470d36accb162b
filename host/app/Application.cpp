// Application.cpp - the running host: documents, the command runner, the
// command loop and the start-up script.
#include "HostApp.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "HostFormat.h"
#include "HostPath.h"
#include "HostText.h"
#include "ZcStatusBar.h"
#include "AppInternal.h"
#include "host/DbUtil.h"
#include "host/DialogResources.h"
#include "host/SysVars.h"
#include "host/UiInternal.h"
#include "host/WindowActions.h"
#include "host_base/AtomicFile.h"
#include "host_base/FileProblems.h"
#include "host_drawing/WriteGate.h"

namespace host {

namespace {

Application* gCurrent = nullptr;

ZcApDocManager::Impl& docs()
{
    return zcDocManagerPtr()->impl();
}

std::wstring fileNameOf(const std::wstring& path)
{
    std::size_t k = path.find_last_of(L"/\\");
    return k == std::wstring::npos ? path : path.substr(k + 1);
}

// The folder of the running program.
std::wstring programFolder()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return hostPathToWide(std::filesystem::current_path(ec).string());
    return hostPathToWide(exe.parent_path().string());
}

// "Support" beside the program, found ignoring letter case.
std::wstring supportFolderIn(const std::wstring& install)
{
    std::error_code ec;
    std::filesystem::path dir(hostPathBytes(install));
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_directory(ec) &&
            equalsNoCase(hostPathToWide(entry.path().filename().string()), L"Support"))
            return hostPathToWide(entry.path().string());
    return install + L"/Support";
}

std::wstring absolutePath(const std::wstring& path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(hostNativePath(path), ec);
    return hostPathToWide(
        (ec ? std::filesystem::path(hostNativePath(path)) : p).lexically_normal().string());
}

// A view showing the whole drawing, or the limits of an empty one.
View extentsView(ZcDbDatabase* db)
{
    View v;
    if (!db)
        return v;
    db->updateExt();
    ZcGePoint3d lo = db->extmin(), hi = db->extmax();
    if (lo.x > hi.x || lo.y > hi.y) {
        ZcGePoint2d a = db->limmin(), b = db->limmax();
        lo = ZcGePoint3d(a.x, a.y, 0);
        hi = ZcGePoint3d(b.x, b.y, 0);
    }
    double w = hi.x - lo.x, h = hi.y - lo.y;
    v.center = ZcGePoint2d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
    v.height = std::max(h, w * kScreenHeight / kScreenWidth);
    if (!(v.height > 0))
        v.height = 1.0;
    return v;
}

} // namespace

// ---------------------------------------------------------------------------
Application::Application(UserInterface& ui, HostOptions options) : mUi(ui)
{
    if (gCurrent)
        throw std::logic_error("only one host application may run at a time");
    gCurrent = this;
    setCurrentUi(&ui);
    setWindowDirectives(&windowDirective);
    hostplatform::setFileProblemSink(
        [this](const std::string& line) { mUi.print(L"\n" + hostPathToWide(line) + L"."); });
    mInstallDir = options.installDir.empty() ? programFolder() : absolutePath(options.installDir);
    mSupportDir = options.supportDir.empty() ? supportFolderIn(mInstallDir)
                                             : absolutePath(options.supportDir);
    EditorLinks links;
    links.currentDocument = [] {
        ZcApDocument* d = zcDocManagerPtr()->curDocument();
        return d ? &d->state() : nullptr;
    };
    links.drawingView = [] { return zdsw_zcadDocWnd(); };
    mEditor = std::make_unique<Editor>(*this, std::move(links));
    mModules = std::make_unique<ModuleManager>(*this);
    zcedGetApplicationStatusBar()->reset();
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
    setWriteGate(&documentWriteGate);
    registerBuiltinCommands();
}

Application::~Application()
{
    // The platform's order at the end: modules hear that the host quits,
    // the drawings close, then the modules unload.
    mModules->sendAll(ZcRx::kQuitMsg, nullptr);
    while (!docs().docs.empty())
        closeDocument(docs().docs.back().get());
    mModules->unloadAll();
    unregisterBuiltinCommands();
    docs().pending.clear();
    clearResourceHandles();
    zcedGetApplicationStatusBar()->reset();
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
    mModules.reset();
    mEditor.reset();
    setWriteGate(nullptr);
    setWindowDirectives(nullptr);
    hostplatform::setFileProblemSink({});
    setCurrentUi(nullptr);
    gCurrent = nullptr;
}

Application* Application::current()
{
    return gCurrent;
}

// ---------------------------------------------------------------------------
// Documents.
namespace {

ZcApDocument* adopt(Application& app, std::unique_ptr<ZcDbDatabase> db, std::wstring path,
                    std::wstring title, std::unique_ptr<ZcApDocument> doc)
{
    DocumentState& st = doc->state();
    st.db = std::move(db);
    st.path = std::move(path);
    st.title = std::move(title);
    initDocVars(st);
    if (!loadView(st))
        st.view = st.path.empty() ? View() : extentsView(st.db.get());
    ZcApDocument* d = doc.get();
    docs().docs.push_back(std::move(doc));
    HostWork work(d);
    // A drawing just read or made is unchanged, whatever the modules do to
    // know it.
    UnchangedByHostWork unchanged({d});
    docs().notify([&](ZcApDocManagerReactor* r) { r->documentCreated(d); });
    zcDocManagerPtr()->activateDocument(d);
    app.moduleManager().sendAll(ZcRx::kLoadDwgMsg, d);
    return d;
}

} // namespace

ZcApDocument* Application::newDocument()
{
    auto db = std::make_unique<ZcDbDatabase>(true);
    std::wstring title = hostFormat(L"Drawing%d.dxf", mNextDrawingNumber++);
    return adopt(*this, std::move(db), {}, title,
                 std::unique_ptr<ZcApDocument>(new ZcApDocument()));
}

ZcApDocument* Application::openDocument(const std::wstring& path)
{
    std::wstring full = absolutePath(drawingPath(path));
    for (const auto& d : docs().docs)
        if (d->state().path == full) {
            zcDocManagerPtr()->activateDocument(d.get());
            return d.get();
        }
    std::string native = hostResolvePath(full);
    if (!hostPathTaken(native)) {
        mUi.print(hostFormat(L"\nCannot open drawing \"%s\": file not found.", full));
        return nullptr;
    }
    full = hostPathToWide(native);
    auto db = std::make_unique<ZcDbDatabase>(false);
    Zcad::ErrorStatus es = db->readDwgFile(full.c_str());
    if (es != Zcad::eOk) {
        std::wstring why = db->lastFileError();
        if (why.empty())
            why = es == Zcad::eFileAccessErr ? L"it cannot be read"
                                             : L"it is not a drawing the host can read";
        mUi.print(hostFormat(L"\nCannot open drawing \"%s\": %s.", full, why));
        if (const std::wstring cut = cutSaveNotice(native, full); !cut.empty())
            mUi.print(cut);
        return nullptr;
    }
    for (const std::wstring& repair : db->lastReadRepairs())
        mUi.print(hostFormat(L"\nDrawing \"%s\" repaired: %s.", full, repair));
    if (const std::wstring cut = cutSaveNotice(native, full); !cut.empty())
        mUi.print(cut);
    return adopt(*this, std::move(db), full, fileNameOf(full),
                 std::unique_ptr<ZcApDocument>(new ZcApDocument()));
}

bool Application::saveDocument(ZcApDocument* doc, const std::wstring& path)
{
    if (!doc || !docs().isOpen(doc))
        return false;
    DocumentState& st = doc->state();
    std::wstring target = path.empty() ? st.path : path;
    if (target.empty()) {
        mUi.print(hostFormat(L"\nDrawing \"%s\" has no file name yet.", st.title));
        return false;
    }
    target = absolutePath(drawingPath(target));
    // Modules write their data for the document being saved while it is
    // the current one, as they expect.
    ZcApDocument* before = zcDocManagerPtr()->curDocument();
    // Saving is no use of the drawing: the order in which the user worked
    // in the drawings stays as it was.
    const std::vector<ZcApDocument*> used = docs().used;
    if (before != doc)
        zcDocManagerPtr()->setCurDocument(doc);
    Zcad::ErrorStatus es = Zcad::eOk;
    std::vector<std::wstring> refused;
    {
        HostWork work(doc);
        // What the modules store and the file's own updates are recorded as
        // a save's: U takes them back with the command before them, so that
        // no later undo leaves a store its dictionary does not list. Inside
        // a command they belong to the command; inside the user's UNDO
        // BEgin group they are a save's all the same.
        struct SaveGroup {
            ZcDbDatabase* db;
            bool recorded;
            ~SaveGroup()
            {
                if (recorded)
                    db->endUndoGroup();
            }
        } group{st.db.get(), st.db->beginSaveUndoGroup() == Zcad::eOk};
        try {
            // A module that could not store its data in the drawing stops
            // the save: the file keeps what it held rather than lose it.
            refused = mModules->sendAll(ZcRx::kSaveMsg, doc);
            if (refused.empty()) {
                storeView(st);
                es = st.db->saveAs(target.c_str());
            }
        } catch (const std::bad_alloc&) {
            es = Zcad::eOutOfMemory;
        }
    }
    if (before && before != doc && docs().isOpen(before)) {
        zcDocManagerPtr()->setCurDocument(before);
        docs().used = used;
    }
    if (!refused.empty()) {
        std::wstring names = refused.front();
        for (std::size_t i = 1; i < refused.size(); ++i)
            names += L", " + refused[i];
        mUi.print(hostFormat(refused.size() == 1
                                 ? L"\nCannot save drawing \"%s\": module %s could not store its "
                                   L"data in it; the file is left as it was."
                                 : L"\nCannot save drawing \"%s\": modules %s could not store "
                                   L"their data in it; the file is left as it was.",
                             target, names));
        return false;
    }
    if (es != Zcad::eOk) {
        std::wstring why = es == Zcad::eOutOfMemory ? std::wstring() : st.db->lastFileError();
        if (why.empty())
            why = es == Zcad::eOutOfMemory
                      ? L"there is not enough memory to write it; the file is left as it was"
                      : L"the file cannot be written";
        mUi.print(hostFormat(L"\nCannot save drawing \"%s\": %s.", target, why));
        return false;
    }
    st.path = target;
    st.title = fileNameOf(target);
    try {
        mUi.print(hostFormat(L"\nDrawing saved to \"%s\".", target));
    } catch (const std::bad_alloc&) {
        // Written all the same: the save is done, only its line is missing.
    }
    return true;
}

void Application::noteSaveAsked(const std::wstring& title, bool done) noexcept
{
    mSaveMissed = !done;
    try {
        mMissedSave = done ? std::wstring() : title;
    } catch (const std::bad_alloc&) {
        mMissedSave.clear();
    }
}

bool Application::closeDocument(ZcApDocument* doc)
{
    if (!doc || !docs().isOpen(doc))
        return false;
    {
        HostWork work(doc);
        mModules->sendAll(ZcRx::kUnloadDwgMsg, doc);
        docs().notify([&](ZcApDocManagerReactor* r) { r->documentToBeDestroyed(doc); });
    }
    auto& list = docs().docs;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d.get() == doc; });
    std::unique_ptr<ZcApDocument> dying = std::move(*it);
    list.erase(it);
    auto& used = docs().used;
    used.erase(std::remove(used.begin(), used.end(), doc), used.end());
    if (docs().current == doc) {
        docs().current = nullptr;
        zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
        // Back to the drawing in use before the one closed.
        if (!used.empty())
            zcDocManagerPtr()->activateDocument(used.back());
        else if (!list.empty())
            zcDocManagerPtr()->activateDocument(list.back().get());
    }
    dying.reset();
    return true;
}

ZcApDocument* Application::currentDocument() const
{
    return zcDocManagerPtr()->curDocument();
}

std::vector<ZcApDocument*> Application::documents() const
{
    std::vector<ZcApDocument*> out;
    for (const auto& d : docs().docs)
        out.push_back(d.get());
    return out;
}

std::vector<TempVector> Application::temporaryGraphics() const
{
    DocumentState* d = mEditor->doc();
    return d ? d->graphics.all() : std::vector<TempVector>();
}

std::vector<ZcDbObjectId> Application::highlightedEntities() const
{
    DocumentState* d = mEditor->doc();
    return d ? d->highlighted : std::vector<ZcDbObjectId>();
}

// ---------------------------------------------------------------------------
// Modules.
bool Application::loadModule(const std::wstring& path)
{
    return mModules->load(path);
}
bool Application::unloadModule(const std::wstring& nameOrPath)
{
    return mModules->unload(nameOrPath);
}
std::vector<ModuleInfo> Application::modules() const
{
    return mModules->list();
}

// ---------------------------------------------------------------------------
// Commands.
int editSysVar(Application& app, const std::wstring& name)
{
    Editor& ed = app.editor();
    UserInterface& ui = app.ui();
    int type = sysVarType(name);
    SysValue v;
    if (type == RTNONE || !getSysVar(ed, name, v)) {
        ui.print(type == RTNONE ? hostFormat(L"\nUnknown variable \"%s\".", upperCase(name))
                                : std::wstring(L"\nNo drawing is open."));
        return RTERROR;
    }
    std::wstring up = upperCase(name);
    if (sysVarReadOnly(name)) {
        ui.print(hostFormat(L"\n%s = %s (read only)", up, formatSysValue(v)));
        return RTNORM;
    }
    for (;;) {
        std::wstring answer;
        int rc = askString(
            hostFormat(L"\nEnter new value for %s <%s>: ", up, formatSysValue(v, false)).c_str(),
            answer);
        if (rc != RTNORM) {
            ui.print(L"*Cancel*");
            return RTCAN;
        }
        if (trimmed(answer).empty())
            return RTNORM;
        std::optional<SysValue> nv = parseSysValue(type, answer);
        if (nv && setSysVar(ed, name, *nv) == RTNORM)
            return RTNORM;
        ed.refuseAnswer(hostFormat(L"\nInvalid value for %s.", up));
    }
}

int runCommandNamed(Application& app, const std::wstring& typed, bool nested, std::wstring* refused)
{
    Editor& ed = app.editor();
    UserInterface& ui = app.ui();
    std::wstring name = trimmed(typed);
    while (!name.empty() && (name[0] == L'.' || name[0] == L'\''))
        name.erase(0, 1);
    // "_.UNDO" is "._UNDO" written the other way round: both name the
    // built-in command by its global name.
    if (name.size() > 1 && name[0] == L'_' && name[1] == L'.')
        name.erase(1, 1);
    if (name.empty())
        return RTNORM;
    ZcEdCommandStack* stack = zcedRegCmds;
    ZcEdCommand* cmd = name[0] == L'_' ? stack->lookupGlobalCmd(name.c_str())
                                       : stack->lookupCmd(name.c_str(), false);
    if (!cmd && name[0] == L'_')
        cmd = stack->lookupLocalCmd(name.substr(1).c_str());
    std::wstring bare = name[0] == L'_' ? name.substr(1) : name;
    // What the command line says of a name it cannot run.
    auto cannotRun = [&](std::wstring said) {
        ui.print(L"\n" + said);
        if (refused)
            *refused = std::move(said);
        return RTERROR;
    };
    if (!cmd) {
        // A system variable's name asks for its new value.
        if (sysVarType(bare) == RTNONE)
            return cannotRun(hostFormat(L"Unknown command \"%s\".", upperCase(bare)));
        // A new value kept in the drawing is a step of undo like a command.
        ZcDbDatabase* db = ed.doc() ? ed.doc()->db.get() : nullptr;
        const bool began = db && !db->isUndoGroupOpen() && db->beginUndoStep() == Zcad::eOk;
        const int rc = editSysVar(app, bare);
        if (began)
            db->endUndoStep();
        return rc;
    }

    ZcRxFunctionPtr fn = cmd->functionAddr();
    bool session = (cmd->commandFlags() & ZCRX_CMD_SESSION) != 0;
    DocumentState* st = ed.doc();
    if (!st && !session)
        return cannotRun(
            hostFormat(L"Command %s needs an open drawing.", upperCase(cmd->localName())));
    if (nested && ed.cmdEcho())
        ui.print(hostFormat(L"\nCommand: %s", bare));
    // A command run from code inside another command belongs to it: its
    // changes go to the same undo group.
    if (nested && st && st->commandDepth > 0) {
        fn();
        return ed.tokensExhausted() ? RTCAN : RTNORM;
    }

    ZcApDocument* doc = st ? st->doc : nullptr;
    ZcDbDatabase* db = st ? st->db.get() : nullptr;
    bool undo = db && !(cmd->commandFlags() & ZCRX_CMD_UNDO_NONE);
    std::size_t graphicsBefore = st ? st->graphics.size() : 0;
    // The command is one step of undo; a group the user opened with UNDO
    // BEgin takes its changes instead.
    bool began = undo && !db->isUndoGroupOpen() && db->beginUndoStep() == Zcad::eOk;
    const int groupsAtStart = began ? db->numUndoGroups() : 0;
    if (st)
        ++st->commandDepth;
    int result = RTNORM;
    // A command that failed on its way is taken back whole, as one step of
    // undo is: a paste cut short by memory leaves no part of the paste. Its
    // groups (those recorded since it began) are undone and forgotten; an
    // object it left open keeps them, and the drawing as the command left
    // it.
    auto takeBack = [&] {
        if (!began || !doc || !zcDocManagerPtr()->impl().isOpen(doc))
            return;
        while (db->numUndoGroups() > groupsAtStart) {
            if (db->isUndoGroupOpen()) {
                db->endUndoGroup();
                continue;
            }
            if (db->undoLastGroup() != Zcad::eOk)
                return;
        }
    };
    auto finish = [&] {
        // The command may have closed its own document.
        if (!doc || !zcDocManagerPtr()->impl().isOpen(doc))
            return;
        --st->commandDepth;
        if (began)
            db->endUndoStep();
        if (st->graphics.size() != graphicsBefore)
            ui.graphicsSummary(st->graphics.size());
        if (ui.progressActive())
            ui.progressEnd();
    };
    // Says why the command stopped (null: a failure of no known kind); where
    // even that finds no memory, the session goes on without the line.
    auto stopped = [&](const char* why) {
        try {
            ui.print(why ? hostFormat(L"\nCommand %s stopped: %s.", upperCase(cmd->localName()),
                                      utf8ToWide(why))
                         : hostFormat(L"\nCommand %s stopped by an unexpected failure.",
                                      upperCase(cmd->localName())));
        } catch (const std::bad_alloc&) {
        }
    };
    try {
        fn();
    } catch (const SessionAbort&) {
        finish();
        throw;
    } catch (const CommandTakenBack&) {
        takeBack();
        result = RTERROR;
    } catch (const std::bad_alloc&) {
        stopped("there is not enough memory");
        takeBack();
        result = RTERROR;
    } catch (const std::exception& e) {
        stopped(e.what() ? e.what() : "");
        takeBack();
        result = RTERROR;
    } catch (...) {
        stopped(nullptr);
        takeBack();
        result = RTERROR;
    }
    finish();
    if (nested && result == RTNORM && ed.tokensExhausted())
        result = RTCAN;
    return result;
}

int runTokens(Application& app, std::vector<Token> tokens)
{
    Editor& ed = app.editor();
    int result = RTNORM;
    while (!tokens.empty()) {
        Token first = tokens.front();
        tokens.erase(tokens.begin());
        if (first.kind != Token::Kind::Text)
            return RTERROR;
        std::wstring name = trimmed(first.text);
        if (name.empty())
            continue; // Enter at the command prompt does nothing here
        ed.pushTokens(std::move(tokens));
        int rc;
        try {
            rc = name[0] == L'(' ? (evalLisp(app, name, L"command") ? RTNORM : RTERROR)
                                 : runCommandNamed(app, name, true);
        } catch (...) {
            ed.popTokens();
            throw;
        }
        bool exhausted = ed.tokensExhausted();
        tokens = ed.popTokens();
        if (rc == RTERROR)
            return RTERROR;
        if (exhausted || rc == RTCAN) {
            result = RTCAN;
            break;
        }
    }
    return result;
}

void runPendingStrings(Application& app)
{
    auto& pending = zcDocManagerPtr()->impl().pending;
    while (!pending.empty()) {
        std::wstring text = pending.front();
        pending.pop_front();
        // Blanks and line ends end the answers, as typing them would.
        std::vector<Token> tokens;
        std::wstring cur;
        for (wchar_t c : text + L"\n") {
            if (c == L' ' || c == L'\n' || c == L'\r') {
                Token t;
                t.text = cur;
                tokens.push_back(t);
                cur.clear();
            } else {
                cur += c;
            }
        }
        while (!tokens.empty() && tokens.back().text.empty())
            tokens.pop_back();
        runTokens(app, std::move(tokens));
    }
}

namespace {

// A command line as typed. One read from the input that the command prompt
// cannot run is refused (UserInterface::refuseLine); the session goes on.
int runLine(Application& app, const std::wstring& line, bool fromInput)
{
    std::wstring t = trimmed(line);
    int rc = RTNORM;
    if (!t.empty()) {
        if (t[0] == L'(') {
            rc = evalLisp(app, t, L"command line") ? RTNORM : RTERROR;
        } else {
            std::wstring refused;
            rc = runCommandNamed(app, t, false, &refused);
            if (fromInput && !refused.empty())
                app.ui().refuseLine(L"the command prompt", refused);
        }
    }
    runPendingStrings(app);
    return rc;
}

} // namespace

int Application::runCommand(const std::wstring& line)
{
    return runLine(*this, line, false);
}

bool Application::runCommandLoop()
{
    std::wstring last;
    try {
        for (;;) {
            runPendingStrings(*this);
            if (mQuit)
                break;
            Answer a = mUi.commandPrompt(L"\nCommand: ");
            if (a.kind == Answer::Kind::End)
                break;
            if (a.kind == Answer::Kind::Cancel) {
                mUi.print(L"*Cancel*");
                continue;
            }
            std::wstring t = trimmed(a.text);
            if (t.empty()) {
                // Enter repeats the last command, as on the command line.
                if (last.empty())
                    continue;
                t = last;
                mUi.print(t);
            }
            if (mHooks.before)
                mHooks.before(t);
            runLine(*this, t, true);
            if (mHooks.after)
                mHooks.after();
            if (t[0] != L'(')
                last = t;
        }
    } catch (const SessionAbort&) {
        mUi.print(L"\nThe input ended while a command kept asking; the session stops.");
        return false;
    }
    return true;
}

bool Application::runStartupScript(const std::wstring& path)
{
    std::wstring file = path.empty() ? mSupportDir + L"/zwcad.lsp" : path;
    std::string native = hostResolvePath(file);
    if (!hostPathTaken(native))
        return false;
    std::string bytes;
    HostNotAFile notAFile = HostNotAFile::None;
    if (hostplatform::readWholeFile(native, bytes, &notAFile) != 0) {
        mUi.print(
            notAFile == HostNotAFile::None
                ? hostFormat(L"\nCannot read the start-up script \"%s\".", hostPathToWide(native))
                : hostFormat(L"\nCannot read the start-up script \"%s\": it is %s, not a "
                             L"file.",
                             hostPathToWide(native), hostPathToWide(hostNotAFileText(notAFile))));
        return false;
    }
    // The launcher writes the script in the ANSI code page; UTF-8 is
    // accepted as well.
    std::wstring text = utf8ToWide(bytes);
    if (text.find(L'\uFFFD') != std::wstring::npos)
        text = hostBytesToWideLossy(hostAnsiCodePage(), bytes);
    try {
        evalLisp(*this, text, fileNameOf(hostPathToWide(native)));
        callStartupFunction(*this);
    } catch (const SessionAbort&) {
        mUi.print(L"\nThe input ended while the start-up script kept asking.");
    }
    return true;
}

} // namespace host

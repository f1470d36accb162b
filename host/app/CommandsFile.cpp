// CommandsFile.cpp - NEW, OPEN, QSAVE, SAVEAS, CLOSE, QUIT and AUDIT.
#include <filesystem>
#include <system_error>

#include "HostDxf.h"
#include "HostFileDialog.h"
#include "HostFormat.h"
#include "HostPath.h"
#include "Commands.h"
#include "host/SysVars.h"
#include "host_drawing/DrawingFiles.h"

namespace host {

namespace {

bool fileDialogWanted()
{
    SysValue v;
    return getSysVar(editor(), L"FILEDIA", v) && v.i != 0;
}

// A drawing name from the command line or, with FILEDIA 1, the file dialog.
// Empty when cancelled.
std::optional<std::wstring> askDrawingName(const wchar_t* prompt, bool open,
                                           const std::wstring& def)
{
    if (fileDialogWanted()) {
        CFileDialog dlg(open ? TRUE : FALSE, L"dxf", def.c_str(),
                        open ? DWORD(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY)
                             : DWORD(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY),
                        L"Drawing (*.dxf)|*.dxf|Drawing (*.dwg)|*.dwg|All files (*.*)|*.*||");
        if (dlg.DoModal() != IDOK)
            return std::nullopt;
        return dlg.GetPathName().str();
    }
    std::wstring text;
    std::wstring p =
        def.empty() ? std::wstring(prompt) + L": " : hostFormat(L"%s <%s>: ", prompt, def);
    if (askString(p.c_str(), text) != RTNORM) {
        printCancel();
        return std::nullopt;
    }
    text = trimmed(text);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
        text = text.substr(1, text.size() - 2);
    if (text.empty())
        text = def;
    if (text.empty())
        return std::nullopt;
    return text;
}

bool fileExists(const std::wstring& path)
{
    std::error_code ec;
    return std::filesystem::exists(hostResolvePath(drawingPath(path)), ec);
}

// Yes/No at the command line; the default when Enter is given.
bool askYesNo(const wchar_t* prompt, bool def)
{
    std::wstring kw;
    int rc = askKeyword(prompt, L"Yes No", kw);
    if (rc == RTNONE)
        return def;
    return rc == RTNORM && kw == L"Yes";
}

// A drawing whose file someone else changed since this session read or
// last saved it is replaced only when the user says so; so is a file that
// appeared under the name a new drawing was given (askNew). False when the
// user says No.
bool mayReplaceOnDisk(ZcApDocument* doc, const std::wstring& path, bool askNew)
{
    ZcDbDatabase* db = doc->database();
    const std::wstring target = drawingPath(path);
    bool ask = false;
    std::wstring question;
    if (drawingFileChangedOnDisk(*db, target)) {
        ask = true;
        question = hostFormat(L"\nDrawing %s was changed on disk after this session opened or last "
                              L"saved it. Replace it with this drawing? [Yes/No] <No>: ",
                              target);
    } else if (askNew && *db->filename() == L'\0' && fileExists(target)) {
        ask = true;
        question =
            hostFormat(L"\nA drawing named %s already exists. Replace it? [Yes/No] <No>: ", target);
    }
    if (!ask)
        return true;
    if (!askYesNo(question.c_str(), false)) {
        app().ui().print(hostFormat(
            L"\nDrawing \"%s\" was not saved; the file on disk is left as it is.", target));
        return false;
    }
    acceptDrawingFileOnDisk(*db);
    return true;
}

bool saveAsCommand(bool quick)
{
    ZcApDocument* doc = app().currentDocument();
    if (!doc)
        return false;
    DocumentState& st = doc->state();
    if (quick && !st.path.empty())
        return mayReplaceOnDisk(doc, st.path, true) && app().saveDocument(doc);
    std::wstring def = st.path.empty() ? st.title : st.path;
    std::optional<std::wstring> name = askDrawingName(L"\nEnter file name", false, def);
    if (!name)
        return false;
    std::wstring target = typedDrawingPath(*name, false);
    if (!fileDialogWanted() && target != st.path && fileExists(target) &&
        !askYesNo(
            hostFormat(L"\nA drawing named %s already exists. Replace it? [Yes/No] <No>: ", target)
                .c_str(),
            false))
        return false;
    return mayReplaceOnDisk(doc, target, false) && app().saveDocument(doc, target);
}

// The session keeps whether the last save asked for was done: a script
// whose last save did not happen ends so (cadhost's exit status). The save
// counts as missed until it is done, so that one stopped on its way (memory
// that ran out outside the writing itself) is one that did not happen.
void noteSave(bool quick)
{
    static const std::wstring kNoTitle;
    ZcApDocument* doc = app().currentDocument();
    const std::wstring& title = doc ? doc->state().title : kNoTitle;
    app().noteSaveAsked(title, false);
    const bool done = saveAsCommand(quick);
    app().noteSaveAsked(title, done);
}

} // namespace

void cmdNew()
{
    app().newDocument();
}

void cmdOpen()
{
    std::optional<std::wstring> name = askDrawingName(L"\nEnter name of drawing to open", true, {});
    if (!name)
        return;
    const std::wstring path = typedDrawingPath(*name, true);
    // A name typed where no drawing is refuses the line, as the open dialog
    // refuses it: the commands after it would work on another drawing.
    const bool typed = !fileDialogWanted();
    if (!app().openDocument(path) && typed && !fileExists(path))
        editor().answerRefused(L"file not found");
}

void cmdQSave()
{
    noteSave(true);
}
void cmdSaveAs()
{
    noteSave(false);
}

void cmdClose()
{
    ZcApDocument* doc = app().currentDocument();
    if (!doc)
        return;
    if (doc->isModified() &&
        !askYesNo(hostFormat(L"\nDrawing %s has unsaved changes. Discard them? [Yes/No] <No>: ",
                             doc->docTitle())
                      .c_str(),
                  false))
        return;
    app().closeDocument(doc);
}

void cmdQuit()
{
    int changed = 0;
    for (ZcApDocument* d : app().documents())
        if (d->isModified())
            ++changed;
    if (changed &&
        !askYesNo(
            hostFormat(
                L"\n%d drawing(s) have unsaved changes. Discard them and quit? [Yes/No] <No>: ",
                changed)
                .c_str(),
            false))
        return;
    app().requestQuit();
}

// The drawing's audit, and with Yes its repairs (auditDrawing): each
// finding told with what was done, as one step of undo.
void cmdAudit()
{
    ZcDbDatabase* db = curDb();
    if (!db)
        return;
    std::wstring kw;
    int rc = askKeyword(L"\nFix any errors detected? [Yes/No] <N>: ", L"Yes No", kw);
    if (rc != RTNORM && rc != RTNONE) {
        printCancel();
        return;
    }
    const bool fix = rc == RTNORM && kw == L"Yes";
    const DrawingAudit audit = auditDrawing(*db, fix);
    for (const std::string& line : audit.fixed)
        app().ui().print(hostFormat(L"\n%s.", utf8ToWide(line)));
    for (const std::string& line : audit.errors)
        app().ui().print(hostFormat(L"\n%s%s.", utf8ToWide(line), fix ? L"; not fixed" : L""));
    app().ui().print(hostFormat(L"\nTotal errors found %d fixed %d",
                                int(audit.fixed.size() + audit.errors.size()),
                                int(audit.fixed.size())));
}

} // namespace host

// FileDialog.cpp - the common file dialog answered from the input.
#include "HostFileDialog.h"

#include <filesystem>
#include <system_error>

#include "HostPath.h"
#include "HostUi.h"
#include "host/Editor.h"

using namespace host;

namespace {

// Whether a file is at the path, in its Windows and its native form. A loop
// of symbolic links is there too: its reader refuses it and says what it is.
bool fileThere(const wchar_t* windowsForm, const std::filesystem::path& native)
{
    return PathFileExistsW(windowsForm) != FALSE || hostPathTaken(native);
}

bool askToReplace(HWND owner, const std::filesystem::path& native, const std::wstring& title)
{
    const std::wstring name = hostPathToWide(native.filename().string());
    return MessageBoxW(owner, (name + L" already exists.\nDo you want to replace it?").c_str(),
                       title.c_str(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

} // namespace

bool hostConfirmReplace(const wchar_t* path, const wchar_t* title)
{
    if (!path)
        return false;
    const std::filesystem::path native(hostNativePath(path));
    if (!fileThere(path, native))
        return true;
    return askToReplace(nullptr, native, title ? title : L"Save As");
}

CFileDialog::CFileDialog(BOOL openFileDialog, const wchar_t* defExt, const wchar_t* fileName,
                         DWORD flags, const wchar_t* filter, CWnd*, DWORD, BOOL)
    : mOpen(openFileDialog != FALSE), mDefExt(defExt), mFileName(fileName), mFilter(filter)
{
    m_ofn.Flags = flags;
    attachNewHandle();
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal()
{
    UserInterface* ui = currentUi();
    if (!ui)
        return IDCANCEL;
    std::wstring title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (mOpen ? L"Open" : L"Save As");
    std::wstring defExt = m_ofn.lpstrDefExt ? m_ofn.lpstrDefExt : mDefExt.str();
    for (;;) {
        FileDialogRequest r;
        r.open = mOpen;
        r.title = title;
        r.filter = mFilter.str();
        r.defaultExt = defExt;
        r.initialName = mFileName.str();
        r.flags = m_ofn.Flags;
        std::optional<std::wstring> answer = ui->fileDialog(r);
        if (!answer)
            return IDCANCEL;
        // A relative name is taken in the working folder, as the desktop's
        // dialog takes it in the folder it shows.
        std::filesystem::path native(hostNativePath(*answer));
        std::error_code ec;
        native = std::filesystem::absolute(native, ec).lexically_normal();
        if (!defExt.empty() && !native.has_extension())
            native += "." + wideToUtf8(defExt);
        // The caller gets the path in the form its code was written for;
        // the user reads it as this system names it.
        std::wstring windowsForm = hostWindowsPath(native.string());
        const std::wstring shown = hostPathToWide(native.string());
        const bool exists = fileThere(windowsForm.c_str(), native);
        if (mOpen && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
            MessageBoxW(m_hWnd,
                        (shown + L"\nFile not found.\nCheck the file name and try again.").c_str(),
                        title.c_str(), MB_OK | MB_ICONWARNING);
            // A script cannot see the box: asking again would take its next
            // lines, its commands, for file names.
            ui->notice(L"the file \"" + shown + L"\" was not found; the file dialog \"" + title +
                       L"\" is cancelled.");
            ui->refuseLine(L"the file dialog \"" + title + L"\"", L"File not found.");
            return IDCANCEL;
        }
        if (!mOpen && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && exists &&
            !askToReplace(m_hWnd, native, title))
            continue;
        mPath = CString(windowsForm);
        return IDOK;
    }
}

CString CFileDialog::GetPathName() const
{
    return mPath;
}

CString CFileDialog::GetFileName() const
{
    int k = std::max(mPath.ReverseFind(L'\\'), mPath.ReverseFind(L'/'));
    return mPath.Mid(k + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int k = name.ReverseFind(L'.');
    return k < 0 ? CString() : name.Mid(k + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int k = name.ReverseFind(L'.');
    return k < 0 ? name : name.Left(k);
}

CString CFileDialog::GetFolderPath() const
{
    int k = std::max(mPath.ReverseFind(L'\\'), mPath.ReverseFind(L'/'));
    return k < 0 ? CString() : mPath.Left(k);
}

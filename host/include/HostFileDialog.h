// HostFileDialog.h - the framework's common file dialog, answered from the
// input of the running host.
//
// DoModal writes the dialog to the transcript and takes the path from the
// next answer line (a blank line, ESC or the end of the input cancel). A
// relative path is taken from the current folder. An open dialog with
// OFN_FILEMUSTEXIST refuses a file that does not exist and asks again; a
// save dialog with OFN_OVERWRITEPROMPT asks whether to replace an existing
// file; the default extension is added to a name without one. Paths are
// handed out in the host's Windows form (HostPath.h).
#ifndef HOST_HOSTFILEDIALOG_H
#define HOST_HOSTFILEDIALOG_H

#include "CString.h"
#include "HostWindow.h"
#include "host_export.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000

struct OPENFILENAMEW {
    DWORD Flags = 0;
    const wchar_t* lpstrTitle = nullptr;
    DWORD nFilterIndex = 1;
    const wchar_t* lpstrInitialDir = nullptr;
    const wchar_t* lpstrDefExt = nullptr;
};

// Asks what a save dialog with OFN_OVERWRITEPROMPT asks of a file that
// exists ("<name> already exists. Do you want to replace it?", Yes/No, in a
// box captioned title, "Save As" when null), for a caller that saves under
// another name than the dialog gave. True when the file at path (Windows
// form) does not exist or the answer is Yes.
HOST_EXPORT bool hostConfirmReplace(const wchar_t* path, const wchar_t* title = nullptr);

class HOST_EXPORT CFileDialog : public CWnd {
public:
    // filter: "description|pattern|...||" as the framework takes it.
    explicit CFileDialog(BOOL openFileDialog, const wchar_t* defExt = nullptr,
                         const wchar_t* fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         const wchar_t* filter = nullptr, CWnd* parent = nullptr, DWORD size = 0,
                         BOOL vistaStyle = TRUE);
    ~CFileDialog() override;
    // IDOK with a path, IDCANCEL.
    virtual INT_PTR DoModal();
    // The full path, "C:\dir\name.ext" form.
    CString GetPathName() const;
    // The file name with its extension.
    CString GetFileName() const;
    // The extension without its point.
    CString GetFileExt() const;
    // The file name without extension.
    CString GetFileTitle() const;
    CString GetFolderPath() const;

    OPENFILENAMEW m_ofn;

private:
    bool mOpen;
    CString mDefExt, mFileName, mFilter, mTitle, mPath;
};

#endif // HOST_HOSTFILEDIALOG_H

// StandInModule.cpp - a stand-in for a plug-in that the start-up script
// loads, for the end-to-end test of the launcher until the real plug-ins are
// built.
//
// Built twice: as TUVLSiteWork.zrx (STANDIN_SITE_WORK), which also takes the
// survey-point plug-in's part in the start-up script's life: at each drawing
// load it deletes the launcher's script and puts back a script of the user's
// that the launcher kept aside; and as TUVLDtm.zrx. Each says on the command
// line when it is loaded and offers one command that answers.
#include "HostPath.h"
#include "HostProfile.h"
#include "ZcRxZrxApp.h"

#include <cstdio>
#include <string>

#ifndef STANDIN_NAME
#error "STANDIN_NAME names the module stood in for"
#endif

namespace {

#ifdef STANDIN_SITE_WORK
// The first bytes of the launcher's script: its first three lines.
bool isLaunchersScript(const std::wstring& path)
{
    std::string signature =
        ";;;" + std::string(76, '-') + "\r\n(defun S::STARTUP ()\r\n    (setvar \"CMDECHO\" 0)\r\n";
    std::FILE* f = hostOpenFile(path, "rb");
    if (f == nullptr)
        return false;
    std::string head(signature.size(), '\0');
    std::size_t n = std::fread(head.data(), 1, head.size(), f);
    std::fclose(f);
    return n == signature.size() && head == signature;
}

void retireStartupScript()
{
    wchar_t windows[2048] = {};
    GetWindowsDirectoryW(windows, 2048);
    const std::wstring ini = std::wstring(windows) + L"\\TUVEL.ini";
    wchar_t location[2048] = {};
    GetPrivateProfileStringW(L"AcadLocation", L"Path", L"XXX", location, 2048, ini.c_str());
    const std::wstring script = std::wstring(location) + L"Support\\zwcad.lsp";
    if (isLaunchersScript(script))
        DeleteFileW(script.c_str());
    const std::wstring backup = script + L".tuvel-backup";
    if (PathFileExistsW(backup.c_str()) && !PathFileExistsW(script.c_str()))
        std::rename(hostResolvePath(backup).c_str(), hostNativePath(script).c_str());
}
#endif

class CStandInApp : public ZcRxZrxApp {
public:
    ZcRx::AppRetCode OnInitApp(void* pkt) override
    {
        ZcRx::AppRetCode r = ZcRxZrxApp::OnInitApp(pkt);
        zcutPrintf(L"\n%s stand-in loaded", STANDIN_NAME);
        return r;
    }
    ZcRx::AppRetCode OnLoadDwg(void* pkt) override
    {
#ifdef STANDIN_SITE_WORK
        retireStartupScript();
#endif
        return ZcRxZrxApp::OnLoadDwg(pkt);
    }
    static void Answer()
    {
        zcutPrintf(L"\n%s stand-in answers", STANDIN_NAME);
    }
};

} // namespace

ZCED_ZRXCOMMAND_ENTRY(L"STANDIN", L"_" STANDIN_COMMAND, STANDIN_COMMAND, ZCRX_CMD_MODAL,
                      &CStandInApp::Answer)
IMPLEMENT_ZRX_ENTRYPOINT(CStandInApp)

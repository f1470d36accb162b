// ZcRxZrxApp.h - the module shell every plug-in of the suite is built on:
// the application classes that turn the host's numbered messages into
// handler calls, the command table gathered from the module's image, and
// the two exported entry functions.
//
// A module declares its application class and its commands in one source
// file:
//
//   class CMyApp : public ZcRxZrxApp {
//   public:
//       ZcRx::AppRetCode OnInitApp(void* pkt) override
//       {
//           ZcRx::AppRetCode r = ZcRxZrxApp::OnInitApp(pkt); // template part first
//           ... the module's own part ...
//           return r;
//       }
//       static void MyCommand();
//   };
//   ZCED_ZRXCOMMAND_ENTRY(L"MYGROUP", L"_MyCommand", L"MyCommand", ZCRX_CMD_MODAL,
//   &CMyApp::MyCommand) IMPLEMENT_ZRX_ENTRYPOINT(CMyApp)
//
// The entries land in the image section "ZRXCOMMA" of the module; the
// application registers them with the command stack at kInitAppMsg in the
// order they are written in the file, and removes them, in the same order,
// at kUnloadAppMsg. (Keep them in one file: entries of several files are
// registered file after file in link order.)
#ifndef HOST_ZCRXZRXAPP_H
#define HOST_ZCRXZRXAPP_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ZcEd.h"
#include "ZcRx.h"

// One command of a module's table.
struct ZcRxCommandEntry {
    const wchar_t* group;
    const wchar_t* globalName;
    const wchar_t* localName; // null: the global name without its leading "_"
    std::int32_t flags;
    ZcRxFunctionPtr handler;
    ZcEdUIContext* uiContext;
    int localNameId; // resource identifier of the local name, -1 (the host has no string tables)
    int order;       // position in the file, for the registration order
};

// The linker gives each module its own bounds of the section; they are weak
// so that a module without commands still links.
extern "C" {
extern ZcRxCommandEntry* const __start_ZRXCOMMA[] __attribute__((weak, visibility("hidden")));
extern ZcRxCommandEntry* const __stop_ZRXCOMMA[] __attribute__((weak, visibility("hidden")));
}

#define ZCRX_CONCAT_(a, b) a##b
#define ZCRX_CONCAT(a, b) ZCRX_CONCAT_(a, b)
#define ZCED_ZRXCOMMAND_ENTRY_N(n, group, globalName, localName, flags, handler)                   \
    static ZcRxCommandEntry ZCRX_CONCAT(zcrxCommandEntry_, n) = {                                  \
        group, globalName, localName, flags, handler, nullptr, -1, n};                             \
    static ZcRxCommandEntry* const ZCRX_CONCAT(zcrxCommandEntryPtr_, n)                            \
        __attribute__((section("ZRXCOMMA"), used)) = &ZCRX_CONCAT(zcrxCommandEntry_, n);
#define ZCED_ZRXCOMMAND_ENTRY(group, globalName, localName, flags, handler)                        \
    ZCED_ZRXCOMMAND_ENTRY_N(__COUNTER__, group, globalName, localName, flags, handler)

// The database part of the application: instance handle and the two flags
// the module declares to the dynamic linker. Every handler returns kRetOK.
class ZcRxDbxApp {
public:
    ZcRxDbxApp() = default;
    virtual ~ZcRxDbxApp() = default;
    ZcRxDbxApp(const ZcRxDbxApp&) = delete;
    ZcRxDbxApp& operator=(const ZcRxDbxApp&) = delete;

    // Messages 1 to 15 in message order, then message 0, then the hook.
    virtual ZcRx::AppRetCode OnInitApp(void* pkt)
    {
        m_hdllInstance = static_cast<HINSTANCE>(pkt);
        if (ZcRxDynamicLinker* linker = zcrxDynamicLinker) {
            if (m_bUnlocked)
                linker->unlockApplication(pkt);
            if (m_bMDIAware)
                linker->registerAppMDIAware(pkt);
        }
        RegisterServerComponents();
        return ZcRx::kRetOK;
    }
    virtual ZcRx::AppRetCode OnUnloadApp(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode OnLoadDwg(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode OnUnloadDwg(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode OnInvokeFunction(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode On_kCfgMsg(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode On_kEndMsg(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode On_kQuitMsg(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode OnSave(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode On_kDependencyMsg(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode On_kNoDependencyMsg(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode On_kOleUnloadAppMsg(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode On_kPreQuitMsg(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode On_kInitDialogMsg(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode On_kEndDialogMsg(void*) { return ZcRx::kRetOK; }
    virtual ZcRx::AppRetCode On_kNullMsg(void*) { return ZcRx::kRetOK; }
    virtual void RegisterServerComponents() {}

    // Messages 1 to 15 reach their handlers, 0 its own; anything else
    // returns kRetOK without reaching a handler.
    int dispatch(int msg, void* pkt)
    {
        switch (msg) {
        case ZcRx::kNullMsg:
            return On_kNullMsg(pkt);
        case ZcRx::kInitAppMsg:
            return OnInitApp(pkt);
        case ZcRx::kUnloadAppMsg:
            return OnUnloadApp(pkt);
        case ZcRx::kLoadDwgMsg:
            return OnLoadDwg(pkt);
        case ZcRx::kUnloadDwgMsg:
            return OnUnloadDwg(pkt);
        case ZcRx::kInvkSubrMsg:
            return OnInvokeFunction(pkt);
        case ZcRx::kCfgMsg:
            return On_kCfgMsg(pkt);
        case ZcRx::kEndMsg:
            return On_kEndMsg(pkt);
        case ZcRx::kQuitMsg:
            return On_kQuitMsg(pkt);
        case ZcRx::kSaveMsg:
            return OnSave(pkt);
        case ZcRx::kDependencyMsg:
            return On_kDependencyMsg(pkt);
        case ZcRx::kNoDependencyMsg:
            return On_kNoDependencyMsg(pkt);
        case ZcRx::kOleUnloadAppMsg:
            return On_kOleUnloadAppMsg(pkt);
        case ZcRx::kPreQuitMsg:
            return On_kPreQuitMsg(pkt);
        case ZcRx::kInitDialogMsg:
            return On_kInitDialogMsg(pkt);
        case ZcRx::kEndDialogMsg:
            return On_kEndDialogMsg(pkt);
        default:
            return ZcRx::kRetOK;
        }
    }

    HINSTANCE GetModuleInstance() const { return m_hdllInstance; }

protected:
    HINSTANCE m_hdllInstance = nullptr;
    bool m_bUnlocked = true;
    bool m_bMDIAware = true;
};

// The editor part: registers the module's command table.
class ZcRxZrxApp : public ZcRxDbxApp {
public:
    ZcRx::AppRetCode OnInitApp(void* pkt) override
    {
        ZcRx::AppRetCode r = ZcRxDbxApp::OnInitApp(pkt);
        ZcEdCommandStack* stack = zcedRegCmds;
        if (!stack)
            return r;
        for (const ZcRxCommandEntry* e : commandEntries()) {
            const wchar_t* local = e->localName ? e->localName : localFromGlobal(e->globalName);
            HINSTANCE res = (e->flags & ZCRX_CMD_SESSION) ? nullptr : m_hdllInstance;
            stack->addCommand(e->group, e->globalName, local, e->flags, e->handler, e->uiContext,
                              -1, res, nullptr);
        }
        return r;
    }
    ZcRx::AppRetCode OnUnloadApp(void* pkt) override
    {
        if (ZcEdCommandStack* stack = zcedRegCmds)
            for (const ZcRxCommandEntry* e : commandEntries())
                stack->removeCmd(e->group, e->globalName);
        return ZcRxDbxApp::OnUnloadApp(pkt);
    }
    ZcRx::AppRetCode OnInvokeFunction(void* pkt) override
    {
        // The module defines no functions of its own: nothing can match.
        (void)zcedGetFunCode();
        return ZcRxDbxApp::OnInvokeFunction(pkt);
    }

    // The module's command table in file order, null pointers skipped.
    static std::vector<const ZcRxCommandEntry*> commandEntries()
    {
        std::vector<const ZcRxCommandEntry*> out;
        if (__start_ZRXCOMMA && __stop_ZRXCOMMA)
            for (ZcRxCommandEntry* const* p = __start_ZRXCOMMA; p < __stop_ZRXCOMMA; ++p)
                if (*p)
                    out.push_back(*p);
        std::stable_sort(out.begin(), out.end(),
                         [](const ZcRxCommandEntry* a, const ZcRxCommandEntry* b) {
                             return a->order < b->order;
                         });
        return out;
    }

private:
    static const wchar_t* localFromGlobal(const wchar_t* global)
    {
        return global && global[0] == L'_' ? global + 1 : global;
    }
};

#define ZCRX_EXPORT_C extern "C" __attribute__((visibility("default")))

// The application object (built at module start, before the host calls
// the module) and the two functions the host calls.
#define IMPLEMENT_ZRX_ENTRYPOINT(CLASS)                                                            \
    CLASS zcrxApp;                                                                                 \
    ZCRX_EXPORT_C int zcrxGetApiVersion()                                                          \
    {                                                                                              \
        return ZCRX_API_VERSION;                                                                   \
    }                                                                                              \
    ZCRX_EXPORT_C int zcrxEntryPoint(int msg, void* pkt)                                           \
    {                                                                                              \
        return zcrxApp.dispatch(msg, pkt);                                                         \
    }

#endif // HOST_ZCRXZRXAPP_H

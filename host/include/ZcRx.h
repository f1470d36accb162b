// ZcRx.h - run-time objects of the host's plug-in interface: the system
// registry, the dynamic linker, the command stack and the numbered messages
// a plug-in module receives.
//
// A plug-in module is a shared object that exports two C functions:
//   int zcrxGetApiVersion(void)        must return ZCRX_API_VERSION;
//   int zcrxEntryPoint(int msg, void* packet)
// The host sends the messages of ZcRx::AppMsgCode through zcrxEntryPoint:
//   kInitAppMsg     once after loading; packet: the module's application id
//   kLoadDwgMsg     for every open drawing right after kInitAppMsg, and for
//                   each drawing opened or created later; packet: the
//                   ZcApDocument*
//   kSaveMsg        before a drawing is written; packet: the ZcApDocument*
//   kUnloadDwgMsg   when a drawing closes; packet: the ZcApDocument*
//   kQuitMsg        when the host ends, before the drawings close
//   kUnloadAppMsg   last, when the module is unloaded (after kUnloadDwgMsg
//                   for each open drawing); packet: the application id
// The module's handler results are not examined, except that a non-zero
// result of kInitAppMsg is reported and one of kSaveMsg stops the save: the
// module could not store its data in the drawing (and has said why), and
// the file keeps what it held rather than be written without it.
//
// The system registry holds the dynamic linker under ZCRX_DYNAMIC_LINKER
// ("DynamicLinker") and the command stack under ZCRX_COMMAND_DOCK
// ("ZCAD_REGISTERED_COMMANDS"); both exist for the whole process.
#ifndef HOST_ZCRX_H
#define HOST_ZCRX_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "WinTypes.h"
#include "ZcDbDatabase.h"
#include "host_export.h"

#define ZCRX_API_VERSION 132251678
#define ZCRX_DYNAMIC_LINKER L"DynamicLinker"
#define ZCRX_COMMAND_DOCK L"ZCAD_REGISTERED_COMMANDS"

namespace ZcRx {
enum AppMsgCode {
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
    kUnloadDwgMsg = 4,
    kInvkSubrMsg = 5,
    kCfgMsg = 6,
    kEndMsg = 7,
    kQuitMsg = 8,
    kSaveMsg = 9,
    kDependencyMsg = 10,
    kNoDependencyMsg = 11,
    kOleUnloadAppMsg = 12,
    kPreQuitMsg = 13,
    kInitDialogMsg = 14,
    kEndDialogMsg = 15,
    kSuspendMsg = 16,
};
enum AppRetCode { kRetOK = 0, kRetError = 3 };
} // namespace ZcRx

// ---------------------------------------------------------------------------
// Base of the run-time objects (not of database objects).
class HOST_EXPORT ZcRxObject {
public:
    virtual ~ZcRxObject();
    static ZcRxClass* desc();
    virtual const ZcRxClass* isA() const;
    bool isKindOf(const ZcRxClass* c) const { return isA()->isDerivedFrom(c); }
    static ZcRxObject* cast(const ZcRxObject* p) { return const_cast<ZcRxObject*>(p); }

protected:
    ZcRxObject() = default;
};

#define ZCRX_DECLARE_MEMBERS(CLASS)                                                                \
    static ZcRxClass* desc();                                                                      \
    const ZcRxClass* isA() const override;                                                         \
    static CLASS* cast(const ZcRxObject* p)                                                        \
    {                                                                                              \
        return p && p->isKindOf(desc()) ? const_cast<CLASS*>(static_cast<const CLASS*>(p))         \
                                        : nullptr;                                                 \
    }

// Objects by name; the dictionary does not own them.
class HOST_EXPORT ZcRxDictionary : public ZcRxObject {
public:
    ZCRX_DECLARE_MEMBERS(ZcRxDictionary)
    ZcRxDictionary();
    ~ZcRxDictionary() override;
    // Null when absent. Keys compare exactly.
    ZcRxObject* at(const wchar_t* key) const;
    // Stores obj under key and returns the object it replaces (null if none).
    ZcRxObject* atPut(const wchar_t* key, ZcRxObject* obj);
    ZcRxObject* remove(const wchar_t* key);
    bool has(const wchar_t* key) const;
    std::uint32_t numEntries() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

HOST_EXPORT ZcRxDictionary* zcrxSysRegistry();

// ---------------------------------------------------------------------------
// The dynamic linker: what a module declares about itself at kInitAppMsg
// (the packet identifies the module), and loading by name.
class HOST_EXPORT ZcRxDynamicLinker : public ZcRxObject {
public:
    ZCRX_DECLARE_MEMBERS(ZcRxDynamicLinker)
    // The module may be unloaded (a locked module stays until the host ends).
    bool unlockApplication(void* appId);
    bool lockApplication(void* appId);
    bool isApplicationLocked(const wchar_t* moduleName) const;
    // The module works with several open drawings.
    bool registerAppMDIAware(void* appId);
    bool registerAppNotMDIAware(void* appId);
    // Loads or unloads a module by file name (see host::Application).
    bool loadModule(const wchar_t* fileName, bool printIt, bool asCmd = false);
    bool unloadModule(const wchar_t* fileName, bool printIt, bool asCmd = false);
    // File names of the loaded modules in load order.
    std::vector<std::wstring> loadedModuleNames() const;
};

#define zcrxDynamicLinker (ZcRxDynamicLinker::cast(zcrxSysRegistry()->at(ZCRX_DYNAMIC_LINKER)))

// ---------------------------------------------------------------------------
// Commands.
typedef void (*ZcRxFunctionPtr)();
class ZcEdUIContext;

// Command flags.
#define ZCRX_CMD_MODAL 0x00000000
#define ZCRX_CMD_TRANSPARENT 0x00000001
#define ZCRX_CMD_USEPICKSET 0x00000002
#define ZCRX_CMD_REDRAW 0x00000004
#define ZCRX_CMD_NOPERSPECTIVE 0x00000008
#define ZCRX_CMD_NOMULTIPLE 0x00000010
#define ZCRX_CMD_NOTILEMODE 0x00000020
#define ZCRX_CMD_NOPAPERSPACE 0x00000040
#define ZCRX_CMD_NOOEM 0x00000100
#define ZCRX_CMD_UNDEFINED 0x00000200
#define ZCRX_CMD_INPROGRESS 0x00000400
#define ZCRX_CMD_DEFUN 0x00000800
#define ZCRX_CMD_NOHISTORY 0x00008000
#define ZCRX_CMD_SESSION 0x00200000   // runs in the application context; no resource handle is kept
#define ZCRX_CMD_UNDO_NONE 0x01000000 // the host opens no undo group for it (its own undo commands)

class HOST_EXPORT ZcEdCommand : public ZcRxObject {
public:
    ZCRX_DECLARE_MEMBERS(ZcEdCommand)
    ZcEdCommand();
    ~ZcEdCommand() override;
    const wchar_t* globalName() const { return mGlobal.c_str(); }
    const wchar_t* localName() const { return mLocal.c_str(); }
    const wchar_t* groupName() const { return mGroup.c_str(); }
    std::int32_t commandFlags() const { return mFlags; }
    ZcRxFunctionPtr functionAddr() const { return mFunction; }
    ZcEdUIContext* UIContext() const { return mContext; }
    int functionCode() const { return mCode; }
    HINSTANCE resourceHandle() const { return mResource; }

private:
    friend class ZcEdCommandStack;
    std::wstring mGroup, mGlobal, mLocal;
    std::int32_t mFlags = 0;
    ZcRxFunctionPtr mFunction = nullptr;
    ZcEdUIContext* mContext = nullptr;
    int mCode = -1;
    HINSTANCE mResource = nullptr;
};

// Visits every command, group by group from the top of the stack, each
// group's commands in the order they were added.
class HOST_EXPORT ZcEdCommandIterator : public ZcRxObject {
public:
    ZCRX_DECLARE_MEMBERS(ZcEdCommandIterator)
    ~ZcEdCommandIterator() override;
    bool done() const;
    bool next();
    const ZcEdCommand* command() const;
    const wchar_t* commandGroup() const;

private:
    friend class ZcEdCommandStack;
    explicit ZcEdCommandIterator(std::vector<std::shared_ptr<const ZcEdCommand>> cmds)
        : mCmds(std::move(cmds))
    {
    }
    std::vector<std::shared_ptr<const ZcEdCommand>> mCmds;
    std::size_t mPos = 0;
};

// Commands by group. Names compare ignoring case. A group added last sits on
// top: a name that several groups define finds the top group's command.
class HOST_EXPORT ZcEdCommandStack : public ZcRxObject {
public:
    ZCRX_DECLARE_MEMBERS(ZcEdCommandStack)
    ZcEdCommandStack();
    ~ZcEdCommandStack() override;
    // eDuplicateKey when the group already has the global or local name,
    // eInvalidInput for an empty group or global name, a name with a blank,
    // or a null function.
    Zcad::ErrorStatus addCommand(const wchar_t* groupName, const wchar_t* globalName,
                                 const wchar_t* localName, std::int32_t flags,
                                 ZcRxFunctionPtr function, ZcEdUIContext* uiContext = nullptr,
                                 int functionCode = -1, HINSTANCE resourceHandle = nullptr,
                                 ZcEdCommand** cmdOut = nullptr);
    // By global name ("_" in front of the name typed is tried as written and
    // without it), by local name, or both (globalFlag false: local first).
    ZcEdCommand* lookupGlobalCmd(const wchar_t* name);
    ZcEdCommand* lookupLocalCmd(const wchar_t* name);
    ZcEdCommand* lookupCmd(const wchar_t* name, bool globalFlag, bool allGroups = true,
                           bool skipUndefed = false);
    // eKeyNotFound when the group has no such command.
    Zcad::ErrorStatus removeCmd(const wchar_t* groupName, const wchar_t* globalName);
    Zcad::ErrorStatus removeGroup(const wchar_t* groupName);
    Zcad::ErrorStatus popGroupToTop(const wchar_t* groupName);
    // The caller deletes the iterator. It walks a snapshot: commands added
    // or removed meanwhile do not disturb it.
    ZcEdCommandIterator* iterator();
    // Group names from the top of the stack down.
    std::vector<std::wstring> groupNames() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

#define zcedRegCmds (ZcEdCommandStack::cast(zcrxSysRegistry()->at(ZCRX_COMMAND_DOCK)))

#endif // HOST_ZCRX_H

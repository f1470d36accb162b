// Rx.cpp - the system registry, the dynamic linker and the command stack.
#include <algorithm>
#include <map>

#include "ZcRx.h"
#include "AppInternal.h"

using namespace host;

namespace {

// Keeps a process-wide registry that maps names to objects, and places in it the dynamic linker
// and the command stack on first use. The linker's calls are forwarded to the current Application
// or its ModuleManager, and answer false or an empty list when there is no application. The
// command stack holds commands in named groups, the last group in the vector being the top.
// Lookups, group names and iterators run from that top group down, so the order of groups decides
// which of two equally named commands answers. Names with a space or tab are refused when a
// command is added.
bool hasBlank(const wchar_t* s)
{
    for (; s && *s; ++s)
        if (*s == L' ' || *s == L'\t')
            return true;
    return false;
}

} // namespace

// The descriptor is a function-local static, built at the first desc() call. Its initialiser calls
// PARENT::desc(), so the parent's descriptor exists before the child's, whatever class is asked
// for first. Later calls return the same address.
#define ZCRX_DEFINE_MEMBERS(CLASS, PARENT)                                                         \
    ZcRxClass* CLASS::desc()                                                                       \
    {                                                                                              \
        static ZcRxClass c(L## #CLASS, L"", PARENT::desc());                                       \
        return &c;                                                                                 \
    }                                                                                              \
    const ZcRxClass* CLASS::isA() const                                                            \
    {                                                                                              \
        return desc();                                                                             \
    }

ZcRxObject::~ZcRxObject() = default;

ZcRxClass* ZcRxObject::desc()
{
    // Written out by hand because the root has no PARENT to name; the null parent ends the chain
    // of descriptors.
    static ZcRxClass c(L"ZcRxObject", L"", nullptr);
    return &c;
}

const ZcRxClass* ZcRxObject::isA() const
{
    return desc();
}

ZCRX_DEFINE_MEMBERS(ZcRxDictionary, ZcRxObject)
ZCRX_DEFINE_MEMBERS(ZcRxDynamicLinker, ZcRxObject)
ZCRX_DEFINE_MEMBERS(ZcEdCommand, ZcRxObject)
ZCRX_DEFINE_MEMBERS(ZcEdCommandIterator, ZcRxObject)
ZCRX_DEFINE_MEMBERS(ZcEdCommandStack, ZcRxObject)

// ---------------------------------------------------------------------------
struct ZcRxDictionary::Impl {
    // Plain pointers: erasing or replacing an entry does not delete its object. Keys compare
    // exactly, case included, unlike the command names below.
    std::map<std::wstring, ZcRxObject*> entries;
};

ZcRxDictionary::ZcRxDictionary() : mImpl(std::make_unique<Impl>()) {}
// Defaulted here, after Impl is defined, because destroying mImpl needs the complete type.
ZcRxDictionary::~ZcRxDictionary() = default;

ZcRxObject* ZcRxDictionary::at(const wchar_t* key) const
{
    if (!key)
        return nullptr;
    auto it = mImpl->entries.find(key);
    return it == mImpl->entries.end() ? nullptr : it->second;
}

// Returns the object that held the key before, which the caller must now look after. Null means
// that the key was new, held null, or was itself null, in which case nothing is stored.
ZcRxObject* ZcRxDictionary::atPut(const wchar_t* key, ZcRxObject* obj)
{
    if (!key)
        return nullptr;
    // operator[] creates a missing entry with a null pointer, so old comes out null for a new key.
    ZcRxObject*& slot = mImpl->entries[key];
    ZcRxObject* old = slot;
    slot = obj;
    return old;
}

// Takes the entry out and hands the object back undeleted; null when the key is not there.
ZcRxObject* ZcRxDictionary::remove(const wchar_t* key)
{
    if (!key)
        return nullptr;
    auto it = mImpl->entries.find(key);
    if (it == mImpl->entries.end())
        return nullptr;
    ZcRxObject* old = it->second;
    mImpl->entries.erase(it);
    return old;
}

// A key stored with a null object counts as absent here, though numEntries() still counts it.
bool ZcRxDictionary::has(const wchar_t* key) const
{
    return at(key) != nullptr;
}
std::uint32_t ZcRxDictionary::numEntries() const
{
    return std::uint32_t(mImpl->entries.size());
}

ZcRxDictionary* zcrxSysRegistry()
{
    // Kept to the end of the process: modules look them up while they unload.
    static ZcRxDictionary* registry = [] {
        // The lambda runs once, and both services are entered before a caller receives the
        // pointer, so a lookup cannot see a half-filled registry.
        auto* r = new ZcRxDictionary;
        r->atPut(ZCRX_DYNAMIC_LINKER, new ZcRxDynamicLinker);
        r->atPut(ZCRX_COMMAND_DOCK, new ZcEdCommandStack);
        return r;
    }();
    return registry;
}

// ---------------------------------------------------------------------------
namespace {
// Asked afresh on each call rather than cached, since the current application may be absent;
// callers must test for null.
ModuleManager* modules()
{
    Application* app = Application::current();
    return app ? &app->moduleManager() : nullptr;
}
} // namespace

bool ZcRxDynamicLinker::unlockApplication(void* appId)
{
    ModuleManager* m = modules();
    return m && m->setUnlocked(appId, true);
}

bool ZcRxDynamicLinker::lockApplication(void* appId)
{
    ModuleManager* m = modules();
    return m && m->setUnlocked(appId, false);
}

// False also when there is no application or no name, so it does not prove that the module is
// unlocked.
bool ZcRxDynamicLinker::isApplicationLocked(const wchar_t* moduleName) const
{
    ModuleManager* m = modules();
    return m && moduleName && m->isLocked(moduleName);
}

bool ZcRxDynamicLinker::registerAppMDIAware(void* appId)
{
    ModuleManager* m = modules();
    return m && m->setMdiAware(appId, true);
}

bool ZcRxDynamicLinker::registerAppNotMDIAware(void* appId)
{
    ModuleManager* m = modules();
    return m && m->setMdiAware(appId, false);
}

// The two flags are accepted but have no effect. A missing application or null file name gives
// false before any load is tried.
bool ZcRxDynamicLinker::loadModule(const wchar_t* fileName, bool, bool)
{
    Application* app = Application::current();
    return app && fileName && app->loadModule(fileName);
}

bool ZcRxDynamicLinker::unloadModule(const wchar_t* fileName, bool, bool)
{
    Application* app = Application::current();
    return app && fileName && app->unloadModule(fileName);
}

// Returns copies of the paths, so the caller may load or unload modules while walking the list.
std::vector<std::wstring> ZcRxDynamicLinker::loadedModuleNames() const
{
    std::vector<std::wstring> names;
    if (ModuleManager* m = modules())
        for (const ModuleInfo& info : m->list())
            names.push_back(info.path);
    return names;
}

// ---------------------------------------------------------------------------
ZcEdCommand::ZcEdCommand() = default;
ZcEdCommand::~ZcEdCommand() = default;

ZcEdCommandIterator::~ZcEdCommandIterator() = default;
bool ZcEdCommandIterator::done() const
{
    return mPos >= mCmds.size();
}
// Steps first, then tells whether a command is there; at the end it stays put. The first command
// is current before any call, so a loop tests done() before calling next().
bool ZcEdCommandIterator::next()
{
    if (mPos < mCmds.size())
        ++mPos;
    return !done();
}
// The iterator shares ownership of its commands, so the pointer outlasts a removal from the stack,
// but not the iterator's own hold on it.
const ZcEdCommand* ZcEdCommandIterator::command() const
{
    return done() ? nullptr : mCmds[mPos].get();
}
const wchar_t* ZcEdCommandIterator::commandGroup() const
{
    return done() ? nullptr : mCmds[mPos]->groupName();
}

// Group names are unique without regard to case. No group stays empty: addCommand creates one just
// before filling it, and removeCmd erases it with its last command.
struct ZcEdCommandStack::Impl {
    struct Group {
        std::wstring name;
        std::vector<std::shared_ptr<ZcEdCommand>> cmds;
    };
    std::vector<Group> groups; // the top of the stack last

    // The result points into the groups vector, so adding or erasing a group makes it stale.
    Group* group(const wchar_t* name)
    {
        for (Group& g : groups)
            if (equalsNoCase(g.name, name))
                return &g;
        return nullptr;
    }
    // Goes through the groups from the top, and through each group in order of adding; the first
    // match hides those below.
    template <class Pred> ZcEdCommand* find(Pred pred)
    {
        for (auto g = groups.rbegin(); g != groups.rend(); ++g)
            for (const auto& c : g->cmds)
                if (pred(*c))
                    return c.get();
        return nullptr;
    }
};

ZcEdCommandStack::ZcEdCommandStack() : mImpl(std::make_unique<Impl>()) {}
ZcEdCommandStack::~ZcEdCommandStack() = default;

Zcad::ErrorStatus ZcEdCommandStack::addCommand(const wchar_t* groupName, const wchar_t* globalName,
                                               const wchar_t* localName, std::int32_t flags,
                                               ZcRxFunctionPtr function, ZcEdUIContext* uiContext,
                                               int functionCode, HINSTANCE resourceHandle,
                                               ZcEdCommand** cmdOut)
{
    // Cleared before the checks, so a failed call leaves the caller with null.
    if (cmdOut)
        *cmdOut = nullptr;
    // A null local name passes, because hasBlank answers false for null; the global name then
    // stands in for it.
    if (!groupName || !*groupName || !globalName || !*globalName || !function ||
        hasBlank(globalName) || hasBlank(localName) || hasBlank(groupName))
        return Zcad::eInvalidInput;
    std::wstring local = localName && *localName ? localName : globalName;
    Impl::Group* g = mImpl->group(groupName);
    if (g) {
        // Global is compared with global and local with local, within this group alone. Another
        // group may hold the same name, and stack order then decides.
        for (const auto& c : g->cmds)
            if (equalsNoCase(c->mGlobal, globalName) || equalsNoCase(c->mLocal, local))
                return Zcad::eDuplicateKey;
    } else {
        // A new group starts on top of the stack; adding to an existing group does not move it.
        // The pointer is taken after push_back, which may relocate the groups.
        mImpl->groups.push_back({groupName, {}});
        g = &mImpl->groups.back();
    }
    auto cmd = std::make_shared<ZcEdCommand>();
    // Uses the stored spelling, so all commands of a group carry the name its first command gave.
    cmd->mGroup = g->name;
    cmd->mGlobal = globalName;
    cmd->mLocal = local;
    cmd->mFlags = flags;
    cmd->mFunction = function;
    cmd->mContext = uiContext;
    cmd->mCode = functionCode;
    cmd->mResource = resourceHandle;
    g->cmds.push_back(cmd);
    if (cmdOut)
        *cmdOut = cmd.get();
    return Zcad::eOk;
}

ZcEdCommand* ZcEdCommandStack::lookupGlobalCmd(const wchar_t* name)
{
    if (!name || !*name)
        return nullptr;
    std::wstring n = name;
    if (ZcEdCommand* c =
            mImpl->find([&](const ZcEdCommand& x) { return equalsNoCase(x.mGlobal, n); }))
        return c;
    // Tried after the full name has failed, so a command registered as _LINE wins over LINE. One
    // underscore is dropped: __LINE looks for _LINE.
    if (n[0] == L'_') {
        std::wstring bare = n.substr(1);
        return mImpl->find([&](const ZcEdCommand& x) { return equalsNoCase(x.mGlobal, bare); });
    }
    return nullptr;
}

ZcEdCommand* ZcEdCommandStack::lookupLocalCmd(const wchar_t* name)
{
    if (!name || !*name)
        return nullptr;
    std::wstring n = name;
    return mImpl->find([&](const ZcEdCommand& x) { return equalsNoCase(x.mLocal, n); });
}

// Without globalFlag, a local name found in any group goes before a global name, even one in a
// higher group. The last two flags are ignored.
ZcEdCommand* ZcEdCommandStack::lookupCmd(const wchar_t* name, bool globalFlag, bool, bool)
{
    if (globalFlag)
        return lookupGlobalCmd(name);
    if (ZcEdCommand* c = lookupLocalCmd(name))
        return c;
    return lookupGlobalCmd(name);
}

Zcad::ErrorStatus ZcEdCommandStack::removeCmd(const wchar_t* groupName, const wchar_t* globalName)
{
    Impl::Group* g = groupName ? mImpl->group(groupName) : nullptr;
    if (!g || !globalName)
        return Zcad::eKeyNotFound;
    auto it = std::find_if(g->cmds.begin(), g->cmds.end(),
                           [&](const auto& c) { return equalsNoCase(c->mGlobal, globalName); });
    if (it == g->cmds.end())
        return Zcad::eKeyNotFound;
    g->cmds.erase(it);
    // The offset of g from the vector's start is the group's index.
    if (g->cmds.empty())
        mImpl->groups.erase(mImpl->groups.begin() + (g - mImpl->groups.data()));
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcEdCommandStack::removeGroup(const wchar_t* groupName)
{
    Impl::Group* g = groupName ? mImpl->group(groupName) : nullptr;
    if (!g)
        return Zcad::eKeyNotFound;
    mImpl->groups.erase(mImpl->groups.begin() + (g - mImpl->groups.data()));
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcEdCommandStack::popGroupToTop(const wchar_t* groupName)
{
    Impl::Group* g = groupName ? mImpl->group(groupName) : nullptr;
    if (!g)
        return Zcad::eKeyNotFound;
    // Moved out before the erase, which makes g stale. The other groups keep their order: A, B, C
    // with A popped becomes B, C, A.
    Impl::Group moved = std::move(*g);
    mImpl->groups.erase(mImpl->groups.begin() + (g - mImpl->groups.data()));
    mImpl->groups.push_back(std::move(moved));
    return Zcad::eOk;
}

// Takes a snapshot, top group first; later changes to the stack do not alter the list. The caller
// owns the returned iterator.
ZcEdCommandIterator* ZcEdCommandStack::iterator()
{
    std::vector<std::shared_ptr<const ZcEdCommand>> all;
    for (auto g = mImpl->groups.rbegin(); g != mImpl->groups.rend(); ++g)
        for (const auto& c : g->cmds)
            all.push_back(c);
    return new ZcEdCommandIterator(std::move(all));
}

std::vector<std::wstring> ZcEdCommandStack::groupNames() const
{
    std::vector<std::wstring> names;
    for (auto g = mImpl->groups.rbegin(); g != mImpl->groups.rend(); ++g)
        names.push_back(g->name);
    return names;
}

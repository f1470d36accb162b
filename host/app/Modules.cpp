// Modules.cpp - loading plug-in modules with dlopen, their numbered
// messages, and what the host cleans up after a module that forgot to.
#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "HostFormat.h"
#include "HostPath.h"
#include "ZcStatusBar.h"
#include "AppInternal.h"

namespace host {

// The object's address doubles as the application id: load() hands it to the module with the start
// message, and byAppId() recognises it later. It must therefore stay in place while the module is
// loaded, which is why mModules holds pointers.
struct ModuleManager::Module {
    std::wstring path; // as shown
    std::string native;
    std::wstring name;
    void* handle = nullptr;
    int (*entry)(int, void*) = nullptr;
    // Modules start locked; until one declares itself unloadable through setUnlocked(), unload()
    // refuses it unless forced.
    bool unlocked = false;
    bool mdiAware = false;
    std::set<std::pair<std::wstring, std::wstring>> commands; // (group, global) added at start
};

namespace {

using CommandKey = std::pair<std::wstring, std::wstring>;

// A snapshot of the command table. load() takes one before and one after a module starts, and the
// difference is what that module is held to have added.
std::set<CommandKey> registeredCommands()
{
    std::set<CommandKey> out;
    ZcEdCommandStack* stack = zcedRegCmds;
    std::unique_ptr<ZcEdCommandIterator> it(stack->iterator());
    for (; !it->done(); it->next())
        out.insert({it->commandGroup(), it->command()->globalName()});
    return out;
}

// The loaded object a code or data address belongs to.
const void* objectOf(const void* address)
{
    Dl_info info{};
    if (!address || !dladdr(address, &info))
        return nullptr;
    // The load address is the same for each address inside one library, so comparing it tells
    // whether two things belong to the same module.
    return info.dli_fbase;
}

// Reads the first word of the object, where the platform's C++ ABI keeps the vtable pointer of a
// polymorphic class. This traces even a heap object to the library that holds its class; the
// address of the object itself would not.
const void* vtableObject(const void* object)
{
    return object ? objectOf(*static_cast<const void* const*>(object)) : nullptr;
}

std::wstring fileNameOf(const std::wstring& path)
{
    // Takes both kinds of slash: C:\mods\a.zrx gives a.zrx.
    std::size_t k = path.find_last_of(L"/\\");
    return k == std::wstring::npos ? path : path.substr(k + 1);
}

bool exists(const std::string& native)
{
    // The error_code form does not throw: a path that cannot be examined counts as missing. A
    // folder is no match either.
    std::error_code ec;
    return std::filesystem::is_regular_file(native, ec);
}

} // namespace

ModuleManager::ModuleManager(Application& app) : mApp(app) {}
ModuleManager::~ModuleManager()
{
    // Unloading talks to the modules and uses the application's user interface, documents and
    // editor, so these must still be alive when a manager with loaded modules is destroyed.
    unloadAll();
}

// Gives the absolute path of the first candidate that is a file, or an empty string.
std::wstring ModuleManager::resolve(const std::wstring& path) const
{
    if (path.empty())
        return {};
    // A drive letter such as C: counts as a folder too; a path with a folder is tried as given and
    // not looked for elsewhere.
    bool hasFolder =
        path.find_first_of(L"/\\") != std::wstring::npos || (path.size() > 1 && path[1] == L':');
    std::vector<std::wstring> tries;
    if (hasFolder) {
        tries.push_back(path);
    } else {
        // Order of search for a bare name: install folder, support folder, then the name by
        // itself. A file in the install folder hides one of the same name in the support folder.
        if (!mApp.installDir().empty())
            tries.push_back(mApp.installDir() + L"/" + path);
        if (!mApp.supportDir().empty())
            tries.push_back(mApp.supportDir() + L"/" + path);
        tries.push_back(path);
    }
    for (const std::wstring& t : tries) {
        std::string native = hostResolvePath(t);
        if (exists(native)) {
            std::error_code ec;
            std::filesystem::path abs = std::filesystem::absolute(native, ec);
            // Absolute and normalised, so that a/../b.zrx and b.zrx yield one spelling and find()
            // can compare paths as plain text. Symbolic links are not followed.
            return utf8ToWide(
                (ec ? std::filesystem::path(native) : abs).lexically_normal().string());
        }
    }
    return {};
}

// Matches the full path or just the file name, ignoring case. Two files of the same name in
// different folders thus count as one module, and load() refuses the second.
ModuleManager::Module* ModuleManager::find(const std::wstring& nameOrPath) const
{
    std::wstring resolved = resolve(nameOrPath);
    for (const auto& m : mModules)
        if ((!resolved.empty() && m->path == resolved) ||
            equalsNoCase(m->name, fileNameOf(nameOrPath)))
            return m.get();
    return nullptr;
}

ModuleManager::Module* ModuleManager::byAppId(void* appId) const
{
    // The id is compared and not dereferenced, so a pointer that belongs to no loaded module
    // simply finds nothing.
    for (const auto& m : mModules)
        if (m.get() == appId)
            return m.get();
    return nullptr;
}

int ModuleManager::send(Module& m, int msg, void* packet)
{
    // A message about a document is handled in that document's context,
    // any other in the current document's.
    ZcApDocument* doc = zcDocManagerPtr()->curDocument();
    if (msg == ZcRx::kLoadDwgMsg || msg == ZcRx::kUnloadDwgMsg || msg == ZcRx::kSaveMsg)
        doc = static_cast<ZcApDocument*>(packet);
    HostWork work(doc);
    try {
        return m.entry(msg, packet);
    } catch (...) {
        mApp.ui().print(
            hostFormat(L"\nModule \"%s\" failed while handling message %d.", m.name, msg));
        return ZcRx::kRetError;
    }
}

std::vector<std::wstring> ModuleManager::sendAll(int msg, void* packet)
{
    // A module may be unloaded by another's handler: walk a copy.
    std::vector<Module*> all;
    for (const auto& m : mModules)
        all.push_back(m.get());
    std::vector<std::wstring> refused;
    // A copied pointer may be stale by now, so it is looked up among the loaded modules before it
    // is used. Modules loaded by a handler during the walk do not get this message.
    for (Module* m : all)
        if (std::any_of(mModules.begin(), mModules.end(),
                        [&](const auto& x) { return x.get() == m; }) &&
            send(*m, msg, packet) != ZcRx::kRetOK)
            refused.push_back(m->name);
    return refused;
}

// Until the module is in mModules, a failure has to close the library by hand, as Module does not
// do so itself. After that, unload() does the clearing up.
bool ModuleManager::load(const std::wstring& path)
{
    UserInterface& ui = mApp.ui();
    std::wstring resolved = resolve(path);
    if (resolved.empty()) {
        ui.print(hostFormat(L"\nCannot load module \"%s\": file not found.", path));
        return false;
    }
    if (find(resolved)) {
        ui.print(hostFormat(L"\nModule \"%s\" is already loaded.", fileNameOf(resolved)));
        return false;
    }
    auto m = std::make_unique<Module>();
    m->path = resolved;
    m->native = wideToUtf8(resolved);
    m->name = fileNameOf(resolved);
    // RTLD_NOW makes an unresolved symbol fail here with a message instead of at some later call.
    // RTLD_LOCAL keeps the module's symbols out of the lookup for other libraries, so the modules
    // can share the same entry point names.
    m->handle = dlopen(m->native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m->handle) {
        // dlerror() clears the error as it returns it and may give null, so it is called once and
        // checked.
        const char* err = dlerror();
        ui.print(hostFormat(L"\nCannot load module \"%s\": %s.", m->name,
                            utf8ToWide(err ? err : "unknown error")));
        return false;
    }
    auto version = reinterpret_cast<int (*)()>(dlsym(m->handle, "zcrxGetApiVersion"));
    m->entry = reinterpret_cast<int (*)(int, void*)>(dlsym(m->handle, "zcrxEntryPoint"));
    if (!version || !m->entry) {
        ui.print(hostFormat(
            L"\nCannot load module \"%s\": it is no plug-in module (zcrxGetApiVersion or "
            L"zcrxEntryPoint is missing).",
            m->name));
        dlclose(m->handle);
        return false;
    }
    int v = version();
    // Checked before the entry point is first called; the version must be equal, newer ones are
    // refused as well.
    if (v != ZCRX_API_VERSION) {
        ui.print(hostFormat(L"\nCannot load module \"%s\": it was built for interface version %d, "
                            L"this host has %d.",
                            m->name, v, ZCRX_API_VERSION));
        dlclose(m->handle);
        return false;
    }
    Module* mod = m.get();
    // Listed before the start message goes out, so that a module calling setUnlocked() or
    // setMdiAware() from its start handler is found by its id.
    mModules.push_back(std::move(m));
    // A module that starts (and learns of the open drawings) changes none.
    UnchangedByHostWork unchanged(mApp.documents());
    std::set<CommandKey> before = registeredCommands();
    int rc = send(*mod, ZcRx::kInitAppMsg, mod);
    for (const CommandKey& k : registeredCommands())
        if (!before.count(k))
            mod->commands.insert(k);
    if (rc != ZcRx::kRetOK) {
        ui.print(hostFormat(L"\nModule \"%s\" could not start (result %d); it was unloaded.",
                            mod->name, rc));
        // Forced, because a module that failed to start may not have unlocked itself. It still
        // receives the unload messages.
        unload(mod->path, true);
        return false;
    }
    for (ZcApDocument* doc : mApp.documents())
        if (std::any_of(mModules.begin(), mModules.end(),
                        [&](const auto& x) { return x.get() == mod; }))
            send(*mod, ZcRx::kLoadDwgMsg, doc);
    ui.print(hostFormat(L"\nModule \"%s\" loaded.", mod->name));
    return true;
}

// The order is the point: messages and command removal happen while the library is still mapped,
// then what it owns is noted, the library is closed, and what is still registered is taken out.
bool ModuleManager::unload(const std::wstring& nameOrPath, bool force)
{
    UserInterface& ui = mApp.ui();
    Module* m = find(nameOrPath);
    if (!m) {
        ui.print(hostFormat(L"\nModule \"%s\" is not loaded.", fileNameOf(nameOrPath)));
        return false;
    }
    if (!m->unlocked && !force) {
        ui.print(hostFormat(
            L"\nModule \"%s\" cannot be unloaded: it did not declare itself unloadable.", m->name));
        return false;
    }
    {
        UnchangedByHostWork unchanged(mApp.documents());
        // The reverse of loading: first each drawing is taken leave of, then the application.
        for (ZcApDocument* doc : mApp.documents())
            send(*m, ZcRx::kUnloadDwgMsg, doc);
        send(*m, ZcRx::kUnloadAppMsg, m);
    }

    // Whatever the module left behind must not outlive its code. Reactors
    // and panes with static storage leave when the library closes, so
    // what belongs to the module is noted now and checked afterwards.
    std::set<CommandKey> now = registeredCommands();
    // Commands the module has already removed itself are absent from the fresh snapshot and are
    // skipped without a message.
    for (const CommandKey& k : m->commands)
        if (now.count(k)) {
            zcedRegCmds->removeCmd(k.first.c_str(), k.second.c_str());
            ui.print(hostFormat(L"\nModule \"%s\" left command \"%s\" registered; it was removed.",
                                m->name, k.second));
        }
    const void* base = objectOf(reinterpret_cast<const void*>(m->entry));
    std::vector<ZcedFilterWinMsgFn> filters;
    std::vector<ZcApDocManagerReactor*> reactors;
    std::vector<ZcPane*> panes;
    ZcApStatusBar* bar = zcedGetApplicationStatusBar();
    // Without a base nothing may be compared: objectOf() also gives null for addresses it cannot
    // place, and those would all seem to belong to this module.
    if (base) {
        for (ZcedFilterWinMsgFn f : mApp.editor().filters())
            if (objectOf(reinterpret_cast<const void*>(f)) == base)
                filters.push_back(f);
        for (ZcApDocManagerReactor* r : zcDocManagerPtr()->impl().reactors)
            if (vtableObject(r) == base)
                reactors.push_back(r);
        for (int i = 0; i < bar->GetPaneCount(); ++i)
            if (vtableObject(bar->GetPane(i)) == base)
                panes.push_back(bar->GetPane(i));
    }
    // Copied because erase() below destroys the Module, while the messages after it still need the
    // name.
    std::wstring name = m->name;
    dlclose(m->handle);
    mModules.erase(std::find_if(mModules.begin(), mModules.end(),
                                [&](const auto& x) { return x.get() == m; }));
    for (ZcedFilterWinMsgFn f : filters)
        if (mApp.editor().removeFilter(f))
            ui.print(
                hostFormat(L"\nModule \"%s\" left a window-message filter; it was removed.", name));
    // Looked at again after the library is closed: a reactor whose static destructor took it off
    // the list is no longer there and needs neither removal nor message.
    auto& live = zcDocManagerPtr()->impl().reactors;
    for (ZcApDocManagerReactor* r : reactors)
        if (std::find(live.begin(), live.end(), r) != live.end()) {
            zcDocManagerPtr()->removeReactor(r);
            ui.print(hostFormat(L"\nModule \"%s\" left a document reactor; it was removed.", name));
        }
    for (ZcPane* p : panes)
        if (bar->forget(p))
            ui.print(hostFormat(L"\nModule \"%s\" left a status-bar pane; it was removed.", name));
    return true;
}

// The last loaded goes first, so a module leaves before those that were there when it started.
// Force is needed, since a locked module would otherwise stay and the loop would not end.
void ModuleManager::unloadAll()
{
    while (!mModules.empty())
        unload(mModules.back()->path, true);
}

std::vector<ModuleInfo> ModuleManager::list() const
{
    std::vector<ModuleInfo> out;
    for (const auto& m : mModules)
        out.push_back({m->path, m->name, m->unlocked, m->mdiAware});
    return out;
}

// appId is the pointer the module received with its start message; an id that matches no loaded
// module changes nothing and gives false.
bool ModuleManager::setUnlocked(void* appId, bool unlocked)
{
    Module* m = byAppId(appId);
    if (!m)
        return false;
    m->unlocked = unlocked;
    return true;
}

bool ModuleManager::setMdiAware(void* appId, bool aware)
{
    Module* m = byAppId(appId);
    if (!m)
        return false;
    m->mdiAware = aware;
    return true;
}

// False for a name that is not loaded too, so false alone does not mean there is something to
// unload.
bool ModuleManager::isLocked(const std::wstring& name) const
{
    Module* m = find(name);
    return m && !m->unlocked;
}

} // namespace host

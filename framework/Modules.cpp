// The list of loaded plug-in modules and the calls into them.

#include "CModule.h"
#include "basalt.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::mutex g_modulesMutex;
// Owns the loaded modules in load order, so a_GetModule's index follows that order; read and
// written only under g_modulesMutex.
std::vector<std::unique_ptr<CModule>> g_modules;
// Per thread, and set only while one module's Open runs, so LoadingModule names that module to
// registrations made during Open.
thread_local CModule* t_loadingModule = nullptr;

bool IsModuleFile(const fs::directory_entry& entry)
{
    std::error_code ec;
    if (!entry.is_regular_file(ec))
        return false;
    std::string ext = entry.path().extension().string();
    // Compared without case, so ".SO" counts too; a name without an extension gives an empty text
    // and is refused.
    return strcasecmp(ext.c_str(), ".so") == 0;
}

std::vector<fs::path> ModuleFiles(const std::string& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // An error ends the scan quietly; files found before it still load.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsModuleFile(*it))
            files.push_back(it->path());
    // Sorted by path, so the load order and the indices are the same each run, and of two modules
    // with one title the first path wins.
    std::sort(files.begin(), files.end());
    return files;
}

bool IsLoaded(const std::string& title)
{
    std::lock_guard<std::mutex> lock(g_modulesMutex);
    return std::any_of(g_modules.begin(), g_modules.end(),
                       [&](const auto& m) { return strcasecmp(m->GetTitle().c_str(), title.c_str()) == 0; });
}

// Loads one module; its window classes register while it is the loading module.
bool LoadModule(const fs::path& file)
{
    auto module = std::make_unique<CModule>(file.string());
    // Titles are compared without case; a refused module is destroyed when `module` goes out of
    // scope.
    if (IsLoaded(module->GetTitle())) {
        TRACE("Can't load module %s: a module of that name is already loaded\n", file.c_str());
        return false;
    }
    std::string error;
    t_loadingModule = module.get();
    bool opened = module->Open(error);
    t_loadingModule = nullptr;
    if (!opened) {
        // Whatever Open registered before failing is taken back before the module object is
        // destroyed.
        UnregisterModuleClasses(module.get());
        UnregisterModuleTemplates(module.get());
        TRACE("Can't load module %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    // The lock is taken only here, so Open runs unlocked and may itself call a_GetModule and the
    // like.
    std::lock_guard<std::mutex> lock(g_modulesMutex);
    g_modules.push_back(std::move(module));
    return true;
}

std::vector<FNCALLBACK> Callbacks()
{
    // Copied out under the lock, so a_BroadcastModules can call each module without holding it.
    std::vector<FNCALLBACK> callbacks;
    std::lock_guard<std::mutex> lock(g_modulesMutex);
    for (const auto& m : g_modules)
        if (m->GetCallback())
            callbacks.push_back(m->GetCallback());
    return callbacks;
}

}  // namespace

CModule* LoadingModule() { return t_loadingModule; }

int a_LoadLibrarys(const char* folder)
{
    if (!folder) {
        TRACE("a_LoadLibrarys: no folder\n");
        return 0;
    }
    std::string path = a_MakeFullPathName(nullptr, folder);
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        TRACE("a_LoadLibrarys: no folder %s\n", path.c_str());
        return 0;
    }
    int loaded = 0;
    for (const fs::path& file : ModuleFiles(path))
        loaded += LoadModule(file) ? 1 : 0;
    return loaded;
}

CModule* a_GetModule(int i)
{
    std::lock_guard<std::mutex> lock(g_modulesMutex);
    // A negative index or one past the end gives null.
    if (i < 0 || size_t(i) >= g_modules.size())
        return nullptr;
    return g_modules[size_t(i)].get();
}

CModule* a_GetModuleByName(const char* title)
{
    if (!title)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_modulesMutex);
    for (const auto& m : g_modules)
        if (strcasecmp(m->GetTitle().c_str(), title) == 0)
            return m.get();
    return nullptr;
}

FNCALLBACK a_GetModuleCallback(CModule* module) { return module ? module->GetCallback() : nullptr; }

std::string a_GetModuleTitle(CModule* module) { return module ? module->GetTitle() : std::string(); }

std::string a_GetModulePath(CModule* module) { return module ? module->GetPath() : std::string(); }

LRESULT a_BroadcastModules(UINT message, HOSTINFO* root, intptr_t parameter)
{
    // Called without the lock: a module may load lines that ask for modules again.
    LRESULT result = 0;
    for (FNCALLBACK callback : Callbacks())
        if (callback(message, root, parameter) != 0)
            result = 1;
    return result;
}

LRESULT a_BroadcastModulesText(UINT message, HOSTINFO* root, const char* text)
{
    return a_BroadcastModules(message, root, reinterpret_cast<intptr_t>(text));
}

LRESULT a_CallModule(FNCALLBACK callback, UINT message, HOSTINFO* object, const void* data)
{
    return callback ? callback(message, object, reinterpret_cast<intptr_t>(data)) : 0;
}

// A request for 0 bytes asks malloc for 1, so malloc(0)'s null-or-not answer never arises.
void* a_Alloc(size_t bytes) { return malloc(bytes ? bytes : 1); }

void a_Free(void* pointer, const char*, int)
{
    if (pointer)
        free(pointer);
}

void a_UnloadLibrarys()
{
    std::vector<std::unique_ptr<CModule>> modules;
    {
        std::lock_guard<std::mutex> lock(g_modulesMutex);
        // Swapping empties the shared list at once under the lock; unregistering then runs
        // unlocked.
        modules.swap(g_modules);
    }
    // Modules go in reverse load order; each one's classes and templates are unregistered before
    // pop_back destroys it.
    while (!modules.empty()) {
        UnregisterModuleClasses(modules.back().get());
        UnregisterModuleTemplates(modules.back().get());
        modules.pop_back();
    }
}

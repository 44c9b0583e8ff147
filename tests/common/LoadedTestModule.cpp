// In a file of its own, so that only a test program that loads modules links the module loader.
#include "TestSupport.h"

#include <dlfcn.h>

LoadedTestModule::LoadedTestModule(const TempProgramFolder& folder, const std::string& name,
                                   const std::string& subfolder)
{
    folder.installTestModule(name, subfolder);
    if (a_LoadLibrarys(subfolder.c_str()) != 1)
        return;
    m_handle = dlopen(a_GetModulePath(a_GetModuleByName(name.c_str())).c_str(), RTLD_NOW | RTLD_NOLOAD);
}

LoadedTestModule::~LoadedTestModule()
{
    if (m_handle)
        dlclose(m_handle);
    a_UnloadLibrarys();
}

void* LoadedTestModule::RawSymbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

void* LoadedModuleSymbol(const char* module, const char* name)
{
    CModule* loaded = a_GetModuleByName(module);
    if (!loaded)
        return nullptr;
    // The module stays loaded by the framework; this handle only finds its symbols.
    void* handle = dlopen(a_GetModulePath(loaded).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    void* symbol = dlsym(handle, name);
    dlclose(handle);
    return symbol;
}

/*
 * Wraps one plug-in shared library: dlopen maps it and its fnCallback entry, if any, is looked up.
 */
#include "CModule.h"

#include <dlfcn.h>
#include <filesystem>

CModule::CModule(std::string path)
    : m_path(std::move(path)), m_title(std::filesystem::path(m_path).stem().string())
{
}

CModule::~CModule()
{
    if (m_handle)
        dlclose(m_handle);
}

bool CModule::Open(std::string& error)
{
    // Clears any earlier error so the dlerror below reports this dlopen.
    dlerror();
    m_handle = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = dlerror();
        error = reason ? reason : "unknown error";
        return false;
    }
    // A missing symbol leaves the callback null, yet Open still succeeds.
    m_callback = reinterpret_cast<FNCALLBACK>(dlsym(m_handle, "fnCallback"));
    return true;
}

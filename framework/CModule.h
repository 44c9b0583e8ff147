#pragma once
// A loaded plug-in module. Framework-internal: other code sees CModule only as an opaque handle.

#include "HOSTINFO.h"

#include <string>

class CModule {
public:
    explicit CModule(std::string path);
    ~CModule();
    CModule(const CModule&) = delete;
    CModule& operator=(const CModule&) = delete;

    // Maps the module (its static initialisers run now); false with the loader's reason.
    bool Open(std::string& error);

    const std::string& GetPath() const { return m_path; }
    const std::string& GetTitle() const { return m_title; }
    FNCALLBACK GetCallback() const { return m_callback; }

private:
    void* m_handle = nullptr;
    std::string m_path;
    std::string m_title;
    FNCALLBACK m_callback = nullptr;
};

// The module whose static initialisers are running on this thread (null outside a_LoadLibrarys).
CModule* LoadingModule();
// Drops the window classes a module registered (before the module is unmapped).
void UnregisterModuleClasses(const CModule* module);
// Drops the templates a module registered, likewise.
void UnregisterModuleTemplates(const CModule* module);

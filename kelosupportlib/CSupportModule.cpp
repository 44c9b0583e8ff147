#include "CSupportModule.h"

CSupportModule::CSupportModule(std::span<const ControlClass> classes)
{
    for (const ControlClass& control : classes) {
        if (!Register(control.name, control.factory, "KeloSupportLib: window class %s not registered\n"))
            continue;
        for (const BesideClass& beside : control.beside)
            Register(beside.name, beside.factory, beside.failed);
    }
}

bool CSupportModule::Register(const char* name, WINDOWFACTORY factory, const char* failed)
{
    if (!a_RegisterWindowClass(name, factory)) {
        TRACE(failed, name);
        return false;
    }
    m_registered.emplace_back(name);
    return true;
}

// The framework may have dropped the classes already when it unloads the module: then there is
// nothing left to do.
CSupportModule::~CSupportModule()
{
    for (auto it = m_registered.rbegin(); it != m_registered.rend(); ++it)
        a_UnregisterWindowClass(it->c_str());
}

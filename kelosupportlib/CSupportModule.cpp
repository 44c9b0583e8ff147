#include "CSupportModule.h"

CSupportModule::CSupportModule(std::span<const ControlClass> classes)
{
    for (const ControlClass& control : classes) {
        if (a_RegisterWindowClass(control.name, control.factory))
            m_registered.emplace_back(control.name);
        else
            TRACE("KeloSupportLib: window class %s not registered\n", control.name);
    }
}

// The framework may have dropped the classes already when it unloads the module: then there is
// nothing left to do.
CSupportModule::~CSupportModule()
{
    for (auto it = m_registered.rbegin(); it != m_registered.rend(); ++it)
        a_UnregisterWindowClass(it->c_str());
}

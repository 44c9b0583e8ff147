#pragma once
// What the library holds while it is loaded: its window classes. They are registered when the
// module is loaded, so they belong to it, and unregistered when it is unloaded.

#include "CUserControl.h"
#include "basalt.h"

#include <span>
#include <string>
#include <vector>

class CSupportModule {
public:
    // A window class that a control registers beside its own (its pop-up, say): registered, in
    // the order given, only when the control's class was; `failed` is traced when it cannot be.
    struct BesideClass {
        const char* name;
        WINDOWFACTORY factory;
        const char* failed;
    };
    struct ControlClass {
        const char* name;
        WINDOWFACTORY factory;
        const CUserControl::Keywords* keywords;  // the keyword table of the class's objects
        std::span<const BesideClass> beside = {};
    };

    explicit CSupportModule(std::span<const ControlClass> classes);
    ~CSupportModule();
    CSupportModule(const CSupportModule&) = delete;
    CSupportModule& operator=(const CSupportModule&) = delete;

private:
    // Registers a class of the module; false (traced) when it cannot be.
    bool Register(const char* name, WINDOWFACTORY factory, const char* failed);

    std::vector<std::string> m_registered;
};

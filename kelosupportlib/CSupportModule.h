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
    struct ControlClass {
        const char* name;
        WINDOWFACTORY factory;
        const CUserControl::Keywords* keywords;  // the keyword table of the class's objects
    };

    explicit CSupportModule(std::span<const ControlClass> classes);
    ~CSupportModule();
    CSupportModule(const CSupportModule&) = delete;
    CSupportModule& operator=(const CSupportModule&) = delete;

private:
    std::vector<std::string> m_registered;
};

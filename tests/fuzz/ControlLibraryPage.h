#pragma once
// A page of the loaded control library for one fuzz input: the tests' page root and window, the
// library's shared curve-fit engine back at its first state (so no input depends on the ones
// before it), every fit run to its end, and the controls taken down with their windows at the end.

#include "curvefit/CCurveFitEngine.h"
#include "ControlPage.h"
#include "FuzzSupport.h"

#include <dlfcn.h>

#include <cstdlib>

class ControlLibraryPage {
public:
    ControlLibraryPage()
    {
        root.SetName("doc");
        root.m_hWnd = &window;
    }
    ~ControlLibraryPage()
    {
        fuzz::RunQueued();
        // A fit runs whole (a control going would stop it where it is), then the controls go
        // with their windows.
        Engine().WaitForFit();
        fuzz::RunQueued();
        qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        fuzz::RunQueued();
    }
    ControlLibraryPage(const ControlLibraryPage&) = delete;
    ControlLibraryPage& operator=(const ControlLibraryPage&) = delete;

    // A project line, with the load code of a file.
    void Load(const std::string& line) { root.OnLoad(1, reinterpret_cast<long>(line.c_str())); }

private:
    // Before the page's widgets: the application and the module come first.
    static bool Ready()
    {
        fuzz::Prepare();
        fuzz::LoadControlLibrary();
        ResetEngine();
        return true;
    }

    // The module's curve-fit engine, shared by every curve-fit control.
    static CCurveFitEngine& Engine()
    {
        void* module = dlopen(a_GetModulePath(a_GetModuleByName("KeloSupportLib")).c_str(), RTLD_NOW | RTLD_NOLOAD);
        auto shared = module ? reinterpret_cast<CCurveFitEngine* (*)()>(dlsym(module, "CurveFitEngineOfModule")) : nullptr;
        if (module)
            dlclose(module);
        if (!shared)
            abort();
        return *shared();
    }

    // The values a fit starts from are the engine's: no input depends on the ones before it.
    // No fit runs here: the last input waited for its fit.
    static void ResetEngine()
    {
        CCurveFitEngine* engine = &Engine();
        for (int k = 0; k < CCurveFitEngine::PARAMETERS; ++k) {
            engine->SetStartValue(k, 0);
            engine->SetResult(k, 0);
        }
        engine->SetRho(0.4);
        engine->SetEpsilon(1e-8);
    }

    const bool m_ready = Ready();

public:
    PageRoot root;
    PageWindow window{&root};
};

#pragma once
// A page as the program runs it for wall stations: the wall-panel module and the fake matrix
// device module loaded from the program folder's Devices, a root whose window executes lines
// (mfccontrol definitions through the framework, "name*keyword=value" at the named object's
// window), a hand-moved tick count, scripted message boxes and the device's probe; a request of
// one keyword, as other objects send it.

#include "../framework/TestObjects.h"
#include "../modules/Z4700/Z4700Probe.h"
#include "TestSupport.h"
#include "basalt.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <string>

// Finds the keyword (with a prefix when given), then runs the operation on its row.
inline LRESULT Request(HOSTINFO* object, const char* keyword, UINT operation, UINT type, void* value,
                       const char* prefix = nullptr)
{
    REQUESTITEM request{REQ_FIND, 0, TYPE_TEXT, 0, const_cast<char*>(keyword), prefix};
    if (!a_SendObjectRequest(object, &request))
        return 0;
    request.dwOperation = operation;
    request.dwType = type;
    request.pValue = value;
    return a_SendObjectRequest(object, &request);
}

class LineRootWindow : public QWidget, public CObjectWindow {
public:
    explicit LineRootWindow(TestRoot& root) : CObjectWindow(this), m_root(root)
    {
        root.m_hWnd = this;
        resize(800, 600);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_APP_GETHOSTINFO:
            return reinterpret_cast<LRESULT>(static_cast<HOSTINFO*>(&m_root));
        case WM_APP_LINE:
            return Execute(a_LineText(lParam), UINT(wParam));
        default:
            return 0;
        }
    }

    LRESULT Execute(const char* line, UINT code = 1)
    {
        std::string keyword;
        std::string value;
        std::string object;
        if (!line || !a_GetKeyword(line, keyword))
            return 0;
        a_GetParameter(line, value);
        if (keyword == "mfccontrol")
            return a_CreateMFCControl(0, &m_root, this, value.c_str()) != nullptr;
        if (!a_GetObjectName(line, object))
            return 0;
        HOSTINFO* target = a_FindHostinfo(&m_root, object.c_str());
        return target && target->m_hWnd ? a_SendLine(target->m_hWnd, line, code) : 0;
    }

private:
    TestRoot& m_root;
};

class WallStationPage : public ::testing::Test {
protected:
    struct Closer {
        void operator()(void* handle) const { dlclose(handle); }
    };

    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::copy_file(fs::path(KELONET_BIN_DIR) / "Devices" / "Vexo.so", folder.file("Devices/Vexo.so"));
        fs::copy_file(fs::path(TEST_MODULE_DIR) / "Z4700.so", folder.file("Devices/Z4700.so"));
        ASSERT_EQ(a_LoadLibrarys("Devices"), 2);
        device.reset(dlopen(a_GetModulePath(a_GetModuleByName("Z4700")).c_str(), RTLD_NOW | RTLD_NOLOAD));
        ASSERT_NE(device, nullptr);
        auto getProbe = reinterpret_cast<Z4700ProbeFn>(dlsym(device.get(), "Z4700GetProbe"));
        ASSERT_NE(getProbe, nullptr);
        probe = getProbe();
        *probe = Z4700Probe{};
    }
    void TearDown() override
    {
        // The windows run the modules' code: they go before the modules.
        rootWindow.reset();
        a_UnloadLibrarys();
        device.reset();
    }

    LRESULT Line(const std::string& line) { return rootWindow->Execute(line.c_str()); }
    HOSTINFO* Object(const char* name) { return a_FindHostinfo(&root, name); }
    HWND Window(const char* name)
    {
        HOSTINFO* object = Object(name);
        return object ? object->m_hWnd : nullptr;
    }
    // A matrix device on the page.
    void AddDevice(const char* name)
    {
        ASSERT_EQ(Line(std::string("mfccontrol=Z4700 Z4700 \"") + name + "\" 400,0,10x10"), 1);
    }
    // A station on the page, made and fed by its project lines.
    void AddStation(const char* name, int address, const char* connection)
    {
        ASSERT_EQ(Line(std::string("mfccontrol=Vexo Vexo \"") + name + "\" 0,0,10x10"), 1);
        Line(std::string(name) + "*address=" + std::to_string(address));
        Line(std::string(name) + "*connection=" + connection);
    }
    // A pass of the idle service `ms` after one now (which starts the timers of new objects).
    void Poll(uint32_t ms = 100)
    {
        a_OnIdle(&root, nullptr, 0, 0);
        ticks.advance(ms);
        a_OnIdle(&root, nullptr, 0, 0);
    }
    std::string Get(const char* object, const char* keyword)
    {
        std::string value;
        a_GetObjectText(Object(object), keyword, value);
        return value;
    }
    std::string DeviceValue(const std::string& key, const char* device = "Z1")
    {
        auto& values = probe->values[device];
        auto it = values.find(key);
        return it == values.end() ? "<unset>" : it->second;
    }

    TempProgramFolder folder;
    ManualTickSource ticks{100000};
    TraceCollector trace;
    MessageBoxScript boxes;
    TestRoot root;
    std::unique_ptr<LineRootWindow> rootWindow = std::make_unique<LineRootWindow>(root);
    std::unique_ptr<void, Closer> device;
    Z4700Probe* probe = nullptr;
};

#pragma once
// The root's plain LoadLine rate: project lines that set one value of a control object; and its
// bare bound.
#include "CDocumentHost.h"
#include "ObjectWindow.h"
#include "basalt.h"

#include <QWidget>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// A control object that keeps one value; its window never repaints.
class BenchControl : public HOSTINFO {
public:
    long OnLoad(UINT, long line) override
    {
        std::string value;
        if (!a_GetParameter(reinterpret_cast<const char*>(line), value))
            return 0;
        m_value = value;
        return 1;
    }
    long OnMessage(UINT, long request) override
    {
        auto* r = reinterpret_cast<REQUESTITEM*>(request);
        if (r->dwOperation == REQ_FIND)
            return (r->dwIndex = 1);
        if (r->dwOperation == REQ_SET && r->dwType == TYPE_TEXT) {
            m_value = static_cast<const char*>(r->pValue);
            return 1;
        }
        return 0;
    }
    std::string m_value;
};

class BenchWindow : public QWidget, public CObjectWindow {
public:
    explicit BenchWindow(HOSTINFO* parent) : CObjectWindow(this)
    {
        a_InitializeHostinfo(this, &m_object, parent);
    }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_APP_GETHOSTINFO)
            return reinterpret_cast<LRESULT>(&m_object);
        if (message == WM_APP_REQUEST)
            return m_object.OnMessage(0, lParam);
        return 0;
    }
    BenchControl m_object;
};

HWND CreateBenchWindow(const CREATESTRUCT& cs)
{
    return new BenchWindow(static_cast<HOSTINFO*>(cs.lpCreateParams));
}

// Registers the control's window class; call once before the rate is measured.
inline void RegisterBenchControl()
{
    a_RegisterWindowClass("BENCHCTL", &CreateBenchWindow);
}

// Lines per second through the root's LoadLine to the control "Fader1" (created here).
inline double RootLoadLineRate(CDocumentHost& root, int lines)
{
    root.LoadLine("control=0x00000000 BENCHCTL \"Fader1\" 0x50000000 10,10,40x120");
    const auto start = std::chrono::steady_clock::now();
    char line[64];
    for (int i = 0; i < lines; ++i) {
        snprintf(line, sizeof line, "Fader1*gain=%d", i % 100 - 50);
        root.LoadLine(line);
    }
    return lines / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The bound of a line reader: the same lines split by hand at '*' and '=', the object found by
// name in a plain hash map and its value kept; no project code.
inline double BareLoadLineRate(int lines)
{
    std::unordered_map<std::string, std::string> objects{{"Fader1", ""}};
    const auto start = std::chrono::steady_clock::now();
    char line[64];
    for (int i = 0; i < lines; ++i) {
        snprintf(line, sizeof line, "Fader1*gain=%d", i % 100 - 50);
        const std::string_view text(line);
        const size_t star = text.find('*');
        const size_t equals = text.find('=', star);
        const auto object = objects.find(std::string(text.substr(0, star)));
        if (object != objects.end() && text.substr(star + 1, equals - star - 1) == "gain")
            object->second.assign(text.substr(equals + 1));
    }
    return lines / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

#pragma once
// The console benches' objects: a fader whose keyword `gain` takes a value, on the user's layer 1,
// in a window of its own below the root; the bench's project, which has every layer; and the
// user-interface thread's event loop run as in the program.
#include "CDocumentHost.h"
#include "ConsoleProject.h"
#include "ObjectWindow.h"
#include "basalt.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <functional>
#include <string>

class BenchObject : public HOSTINFO {
public:
    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        if (request->dwOperation == REQ_FIND)
            return (request->dwIndex = strcmp(static_cast<char*>(request->pValue), "gain") == 0 ? 1 : 0);
        if (request->dwOperation == REQ_SET && request->dwIndex == 1) {
            m_value = static_cast<char*>(request->pValue);
            return 1;
        }
        return 0;
    }
    std::string m_value;
};

class BenchWindow : public QWidget, public CObjectWindow {
public:
    BenchWindow(HOSTINFO* root, QWidget* parent, const std::string& name) : QWidget(parent), CObjectWindow(this)
    {
        m_object.SetName(name.c_str());
        m_object.m_dwLayers = 1;  // the user's layer
        a_InitializeHostinfo(this, &m_object, root);
        a_AddHostinfo(root, &m_object);
    }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        return message == WM_APP_REQUEST ? m_object.OnMessage(0, long(lParam)) : 0;
    }
    BenchObject m_object;
};

// The bench's project has every layer, so a user's session reaches the objects on his.
class BenchProject : public ConsoleProject {
public:
    uint32_t LayerNumbers() const override { return ~uint32_t(0); }
};

// Runs the user-interface thread's event loop, as in the program, until `done`.
inline void ServeUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(5);
    loop.exec();
}

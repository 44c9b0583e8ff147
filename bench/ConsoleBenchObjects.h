#pragma once
// The console benches' objects: a fader whose keyword `gain` takes a value, on the user's layer 1,
// in a window of its own below the root; the bench's project, which has every layer; the station
// they make with a user table; and the user-interface thread's event loop run as in the program.
#include "CDocumentHost.h"
#include "CRootWindow.h"
#include "CUserTable.h"
#include "ConsoleProject.h"
#include "ObjectWindow.h"
#include "RootWindowProc.h"
#include "basalt.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// The consoles' station: the administrator and `user` (password `userpw`, layer 1) in the user
// table, and eight faders, Fader1 to Fader8, below the root.
class BenchStation {
public:
    static constexpr char USER[] = "user";
    static constexpr char PASSWORD[] = "userpw";
    static constexpr char LOGIN_LINE[] = "doc*login=user,userpw\r\n";  // the console's login as him

    BenchStation()
    {
        users.ApplyLine("Administrator,adminpw,1-32");
        users.ApplyLine(std::string(USER) + "," + PASSWORD + ",1");
        for (int i = 1; i <= 8; ++i)
            m_faders.push_back(std::make_unique<BenchWindow>(&root, &m_window, "Fader" + std::to_string(i)));
    }
    ~BenchStation()
    {
        for (auto& fader : m_faders)
            a_RemoveHostinfo(&root, &fader->m_object);
    }
    BenchStation(const BenchStation&) = delete;
    BenchStation& operator=(const BenchStation&) = delete;

    CUserTable users;
    CDocumentHost root;
    BenchProject project;

private:
    CRootWindow m_window{&root, RootWindowProc(root)};
    std::vector<std::unique_ptr<BenchWindow>> m_faders;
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

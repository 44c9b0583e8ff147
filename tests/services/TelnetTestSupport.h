#pragma once
// Objects for the console to talk to, and the python console client run as a process while the
// test's thread serves the console's requests.

#include "CDocumentHost.h"
#include "CRootWindow.h"
#include "PythonInterpreter.h"
#include "RootWindowProc.h"
#include "RunProgram.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace telnettest {

// Text keywords in a map: "fixed" refuses to be set, "long" reads as 4095 characters. Every
// request notes whether it ran off the user-interface thread, and runs the test's hook first.
class ConsoleObject : public HOSTINFO {
public:
    static constexpr std::array<const char*, 5> KEYWORDS = {"", "gain", "text", "fixed", "long"};

    long OnMessage(UINT, long param) override
    {
        if (!a_IsUiThread())
            offUiThread = true;
        ++requests;
        if (onRequest)
            onRequest();
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        if (!request || request->dwType != TYPE_TEXT || !request->pValue)
            return 0;
        char* text = static_cast<char*>(request->pValue);
        switch (request->dwOperation) {
        case REQ_FIND:
            request->dwIndex = Row(text);
            return request->dwIndex != 0;
        case REQ_GET:
            if (!ValidRow(request->dwIndex))
                return 0;
            snprintf(text, REQUEST_TEXT_SIZE, "%s", Value(request->dwIndex).c_str());
            return 1;
        case REQ_SET:
            if (!ValidRow(request->dwIndex) || std::string(KEYWORDS[request->dwIndex]) == "fixed")
                return 0;
            values[KEYWORDS[request->dwIndex]] = text;
            return 1;
        default:
            return 0;
        }
    }

    std::map<std::string, std::string> values{{"gain", "0"}, {"text", ""}, {"fixed", "42"}};
    std::atomic<bool> offUiThread{false};
    std::atomic<int> requests{0};
    std::function<void()> onRequest;  // runs at the start of every request

private:
    static uint32_t Row(const char* keyword)
    {
        for (uint32_t row = 1; row < KEYWORDS.size(); ++row)
            if (strcmp(KEYWORDS[row], keyword) == 0)
                return row;
        return 0;
    }
    static bool ValidRow(uint32_t row) { return row > 0 && row < KEYWORDS.size(); }
    std::string Value(uint32_t row)
    {
        if (std::string(KEYWORDS[row]) == "long")
            return std::string(REQUEST_TEXT_SIZE - 1, 'x');
        return values[KEYWORDS[row]];
    }
};

// The object's window, a child of `parent`, entered in the root's table under `name`; the object
// below `above` (the root when null).
template <class Object>
class ObjectWindowOf : public QWidget, public CObjectWindow {
public:
    ObjectWindowOf(HOSTINFO* root, QWidget* parent, const std::string& name, HOSTINFO* above = nullptr)
        : QWidget(parent), CObjectWindow(this), m_root(root)
    {
        object.SetName(name.c_str());
        a_InitializeHostinfo(this, &object, above ? above : root);
        a_AddHostinfo(root, &object);
    }
    ~ObjectWindowOf() override { a_RemoveHostinfo(m_root, &object); }

    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        return message == WM_APP_REQUEST ? object.OnMessage(0, long(lParam)) : 0;
    }

    Object object;

private:
    HOSTINFO* m_root;
};

using ConsoleObjectWindow = ObjectWindowOf<ConsoleObject>;

// A root with its window and named objects below it.
class ConsoleTree {
public:
    ConsoleTree() : m_window(&root, RootWindowProc(root)) {}
    ~ConsoleTree()
    {
        // Children first: their windows go with their parents.
        while (!m_objects.empty())
            m_objects.pop_back();
    }

    // An object whose window sits in `parent`'s window (the root's window when empty).
    ConsoleObject& Add(const std::string& name, const std::string& parent = {})
    {
        QWidget* parentWindow = parent.empty() ? static_cast<QWidget*>(&m_window) : Window(parent);
        m_objects.push_back(std::make_unique<ConsoleObjectWindow>(&root, parentWindow, name));
        return m_objects.back()->object;
    }

    ConsoleObject& Object(const std::string& name) { return FindWindow(name)->object; }

    CDocumentHost root;

private:
    ConsoleObjectWindow* FindWindow(const std::string& name)
    {
        for (auto& window : m_objects)
            if (name == window->object.GetName())
                return window.get();
        return nullptr;
    }
    QWidget* Window(const std::string& name) { return FindWindow(name); }

    CRootWindow m_window;
    std::vector<std::unique_ptr<ConsoleObjectWindow>> m_objects;
};

// ---- steps of the python client ---------------------------------------------------------------

inline QString Bytes(const std::string& text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

inline const std::string BANNER = "\r\n*********************\r\nWelcome to Kelo\r\n*********************\r\n";

inline QJsonObject Expect(const std::string& reply)
{
    return QJsonObject{{"expect", Bytes(reply)}};
}

inline QJsonObject Send(const std::string& bytes)
{
    return QJsonObject{{"send", Bytes(bytes)}};
}

// One line typed with CR LF and the reply it must get.
inline QJsonObject Line(const std::string& line, const std::string& reply)
{
    return QJsonObject{{"send", Bytes(line + "\r\n")}, {"expect", Bytes(reply)}};
}

inline QJsonObject Step(const char* key, const QJsonValue& value)
{
    return QJsonObject{{key, value}};
}

// The steps of one client, the banner first.
inline QJsonArray Conversation(std::initializer_list<QJsonObject> steps)
{
    QJsonArray all{Expect(BANNER)};
    for (const QJsonObject& step : steps)
        all.append(step);
    return all;
}

// ---- running the client ------------------------------------------------------------------------

struct ClientRun {
    bool finished = false;
    int exitCode = -1;
    std::string output;
};

// Starts the python client on the clients' steps; the caller serves while it runs.
class ConsoleClient {
public:
    ConsoleClient(uint16_t port, const QJsonArray& clients) : m_script(WriteScript(m_folder, clients)),
        m_process({Python().toStdString(), KELONET_SOURCE_DIR "/tests/services/telnet_conversation.py", "--port",
                   std::to_string(port), "--script", m_script})
    {
    }

    // Serves the console's requests until the client ends (or the time-out, when one is given).
    ClientRun Wait(int timeoutMs = UNTIL_DONE)
    {
        ClientRun run;
        run.finished = a_WaitServing([&] { return m_process.Ended(); }, timeoutMs);
        run.exitCode = run.finished ? m_process.ExitCode() : -1;
        run.output = m_process.Output() + m_process.Errors();
        return run;
    }

    // Blocks without serving until the client printed `marker` (false when it ended first).
    bool WaitForMarker(const std::string& marker, int timeoutMs = UNTIL_DONE)
    {
        return m_process.WaitForOutput(marker, timeoutMs);
    }

private:
    static std::string WriteScript(const QTemporaryDir& folder, const QJsonArray& clients)
    {
        const std::string script = folder.filePath("conversation.json").toStdString();
        std::ofstream(script) << QJsonDocument(clients).toJson().toStdString();
        return script;
    }

    QTemporaryDir m_folder;
    std::string m_script;
    ChildProgram m_process;
};

}  // namespace telnettest

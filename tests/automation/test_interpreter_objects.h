#pragma once
// Objects for the interpreter tests: a project root with its window, an interpreter under it, and
// small object windows with text parameters that record the lines they are given.

#include "CDocumentHost.h"
#include "CInterpreter.h"
#include "CRootWindow.h"
#include "RootWindowProc.h"
#include "TestSupport.h"
#include "basalt.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace interpreter_test {

// A parameter object: answers find, get (only when the value differs from the caller's buffer)
// and set, and keeps every line it is given.
class ParamObject : public HOSTINFO {
public:
    explicit ParamObject(std::vector<std::string> keywords) : m_keywords(std::move(keywords)) {}

    long OnLoad(UINT code, long line) override
    {
        const char* text = reinterpret_cast<const char*>(line);
        std::string keyword;
        std::string value;
        a_GetKeyword(text, keyword);
        a_GetParameter(text, value);
        lines.push_back(text);
        values[keyword] = value;
        return 1;
    }

    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        switch (request->dwOperation) {
        case REQ_FIND:
            ++finds;
            asked.push_back(static_cast<const char*>(request->pValue));
            for (size_t i = 0; i < m_keywords.size(); ++i) {
                if (m_keywords[i] == static_cast<const char*>(request->pValue)) {
                    request->dwIndex = uint32_t(i + 1);
                    return 1;
                }
            }
            return 0;
        case REQ_GET: {
            ++gets;
            if (request->dwIndex == 0 || request->dwIndex > m_keywords.size() || request->dwType != TYPE_TEXT)
                return 0;
            const std::string& value = values[m_keywords[request->dwIndex - 1]];
            auto* buffer = static_cast<char*>(request->pValue);
            if (value == buffer)
                return 0;
            snprintf(buffer, REQUEST_TEXT_SIZE, "%s", value.c_str());
            return 1;
        }
        default:
            return 0;
        }
    }

    std::map<std::string, std::string> values;
    std::vector<std::string> lines;
    std::vector<std::string> asked;  // the keywords looked up, in order
    int finds = 0;
    int gets = 0;

private:
    std::vector<std::string> m_keywords;
};

// The object's window; entering and leaving the tree is announced as the framework does.
class ParamWindow : public QWidget, public CObjectWindow {
public:
    ParamWindow(HOSTINFO* root, const char* name, std::vector<std::string> keywords)
        : CObjectWindow(this), object(std::move(keywords)), m_root(root)
    {
        object.SetName(name);
        a_InitializeHostinfo(this, &object, root);
        a_AddHostinfo(root, &object);
        a_HostinfoCreated(root, &object);
    }
    ~ParamWindow() override
    {
        a_RemoveHostinfo(m_root, &object);
        a_HostinfoDestroyed(m_root, &object);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_APP_REQUEST: return object.OnMessage(0, long(lParam));
        case WM_APP_LINE: return object.OnLoad(UINT(wParam), long(lParam));
        case WM_APP_GETHOSTINFO: return reinterpret_cast<LRESULT>(static_cast<HOSTINFO*>(&object));
        case WM_APP_DISPLAYNAME:
            if (displayName.empty())
                return 0;
            snprintf(reinterpret_cast<char*>(lParam), DISPLAYNAME_SIZE, "%s", displayName.c_str());
            return 1;
        default: return 0;
        }
    }

    ParamObject object;
    std::string displayName;  // answered when set

private:
    HOSTINFO* m_root;
};

// A window that records the keyword lines sent to it.
class LineRecorder : public QWidget, public CObjectWindow {
public:
    LineRecorder() : CObjectWindow(this) {}
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_APP_LINE)
            lines.emplace_back(reinterpret_cast<const char*>(lParam));
        return 0;
    }
    std::vector<std::string> lines;
};

// A root with its window, a temporary program folder and "INTERPRETER_1" under the root; the
// worker passes every few milliseconds.
class InterpreterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        interpreter = new CInterpreter;
        interpreter->SetName(CInterpreter::OBJECT_NAME);
        ASSERT_TRUE(a_AddHostinfo(&root, interpreter));
        interpreter->SetPollInterval(std::chrono::milliseconds(2));
    }

    void TearDown() override
    {
        if (interpreter && a_FindHostinfo(&root, CInterpreter::OBJECT_NAME) == interpreter)
            interpreter->Delete();
        interpreter = nullptr;
    }

    long Line(const char* line) { return interpreter->OnLoad(0, reinterpret_cast<long>(line)); }
    long Line(const std::string& line) { return Line(line.c_str()); }

    // Slot n's object*keyword, "" for an empty slot.
    std::string Request(int n)
    {
        std::lock_guard<std::recursive_mutex> lock(interpreter->GetLock());
        auto& requests = interpreter->GetRequests();
        if (n < 1 || size_t(n) > requests.size() || !requests[size_t(n) - 1])
            return "";
        return requests[size_t(n) - 1]->objectName + "*" + requests[size_t(n) - 1]->keyword;
    }

    void WriteConfiguration(const std::string& text) { folder.write("Temp/interpreter.pn", text); }
    std::string SavedConfiguration()
    {
        interpreter->OnSave(0, 0);
        return folder.read("Temp/interpreter.pn");
    }

    // Lets the worker run `passes` more passes.
    bool Passes(uint64_t passes)
    {
        const uint64_t until = interpreter->GetPassCount() + passes;
        return pumpUntil([&] { return interpreter->GetPassCount() >= until; });
    }

    std::unique_ptr<ParamWindow> MakeObject(const char* name, std::vector<std::string> keywords)
    {
        return std::make_unique<ParamWindow>(&root, name, std::move(keywords));
    }

    TempProgramFolder folder;
    TraceCollector trace;
    CDocumentHost root;
    CRootWindow rootWindow{&root, RootWindowProc(root)};
    CInterpreter* interpreter = nullptr;
};

}  // namespace interpreter_test

#pragma once
// A project page for the library's controls: a temporary program folder with the built library
// (and the control-base probe) in its Controls folder, loaded as the program loads modules, and a
// root object that takes project lines as the document does: "control=" makes a control on the
// page, "Name*keyword=value" goes to that object's OnLoad.

#include "../framework/TestObjects.h"
#include "CHostWindow.h"
#include "TestSupport.h"
#include "basalt.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class PageRoot : public TestRoot {
public:
    long OnLoad(UINT code, long line) override
    {
        std::string text = reinterpret_cast<const char*>(line);
        loaded.push_back(text);
        if (!a_PrepareLine(text))
            return 1;
        std::string path, keyword, value;
        a_GetObjectName(text.c_str(), path);
        a_GetKeyword(text.c_str(), keyword);
        a_GetParameter(text.c_str(), value);
        if (path.empty())
            return keyword == "control" && a_CreateControl(0, this, m_hWnd, value.c_str()) ? 1 : 0;
        HOSTINFO* object = a_FindHostinfo(this, path.c_str());
        const std::string objectLine = keyword + "=" + value;
        return object ? object->OnLoad(code, reinterpret_cast<long>(objectLine.c_str())) : 0;
    }
    // Requests to the page: lookups of the keywords it was given.
    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        if (request->dwOperation == REQ_FIND) {
            request->dwIndex = keywords.count(static_cast<const char*>(request->pValue)) ? 1 : 0;
            return 1;
        }
        if (request->dwOperation != REQ_SET || request->dwIndex != 1)
            return 0;
        sets.emplace_back(static_cast<const char*>(request->pValue));
        return 1;
    }
    std::set<std::string> keywords;
    std::vector<std::string> sets;
    // Every line the page was given, as given.
    std::vector<std::string> loaded;
};

class PageWindow : public CHostWindow {
public:
    explicit PageWindow(HOSTINFO* root) : m_root(root) { resize(800, 600); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_APP_REQUEST)
            return m_root->OnMessage(0, long(lParam));
        if (message == WM_DROPFILES && lParam) {
            drops.push_back(*reinterpret_cast<const DROPFILESINFO*>(lParam));
            return 1;
        }
        posted.push_back(message);
        lParams.push_back(lParam);
        return 0;
    }
    // Files dropped on the page through its objects' windows.
    std::vector<DROPFILESINFO> drops;
    // Messages other than requests and drops, as they arrived.
    std::vector<UINT> posted;
    std::vector<LPARAM> lParams;

private:
    HOSTINFO* m_root;
};

class ControlPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(std::string(KELONET_BIN_DIR) + "/Controls/KeloSupportLib.so",
                                   folder.file("Controls/KeloSupportLib.so"));
        folder.installTestModule("UserCtlProbe", "Controls");
        ASSERT_EQ(a_LoadLibrarys("Controls"), 2) << testing::PrintToString(trace.lines());
        root.SetName("doc");
        root.m_hWnd = window.get();
    }
    void TearDown() override
    {
        // Controls go with their windows before their module goes.
        qDeleteAll(window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        a_UnloadLibrarys();
    }

    // Feeds project lines (one per '\n') to the page with load code 1.
    void Load(const std::string& lines)
    {
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);)
            EXPECT_EQ(root.OnLoad(1, reinterpret_cast<long>(line.c_str())), 1) << line;
    }

    // Sends a message to a control and answers what it posted to the page meanwhile: posted
    // messages arrive in order, so once a marker posted after it is in, the rest is too.
    std::vector<std::pair<UINT, LPARAM>> PostedToPage(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
    {
        constexpr UINT kMarker = WM_APP + 0x7f;
        window->posted.clear();
        window->lParams.clear();
        SendMessage(control, message, wParam, lParam);
        PostMessage(window.get(), kMarker, 0, 0);
        EXPECT_TRUE(pumpUntil([&] { return !window->posted.empty() && window->posted.back() == kMarker; }));
        std::vector<std::pair<UINT, LPARAM>> posted;
        for (size_t i = 0; i + 1 < window->posted.size(); ++i)
            posted.emplace_back(window->posted[i], window->lParams[i]);
        return posted;
    }

    // A request of one keyword to a control's window: the control's answer.
    static LRESULT Request(HWND control, const char* keyword, uint32_t operation, uint32_t type, void* value)
    {
        REQUESTITEM request;
        request.dwOperation = operation;
        request.dwType = type;
        request.pValue = value;
        request.pKeyword = keyword;
        return SendMessage(control, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&request));
    }
    // The text a control's keyword reads.
    static std::string Text(HWND control, const char* keyword)
    {
        std::array<char, REQUEST_TEXT_SIZE> buffer{};
        Request(control, keyword, REQ_GET, TYPE_TEXT, buffer.data());
        return buffer.data();
    }

    HOSTINFO* Object(const char* name) { return a_FindHostinfo(&root, name); }
    HWND Window(const char* name) { return a_FindHwnd(&root, name); }

    // What the object's window writes for a save code.
    static std::string Saved(HWND window, UINT code)
    {
        FILE* file = tmpfile();
        SendMessage(window, WM_APP_SAVE, code, reinterpret_cast<LPARAM>(file));
        std::string text(size_t(ftell(file)), '\0');
        rewind(file);
        text.resize(fread(text.data(), 1, text.size(), file));
        fclose(file);
        return text;
    }

    // A connectable object of a device module: a windowless object in the page's table that
    // records the values set on its parameters.
    TestObject& AddTarget(const char* name, std::vector<std::string> parameters = {"Speaker", "state", "volume"})
    {
        auto* object = new TestObject(name, std::move(parameters));
        a_InitializeHostinfo(nullptr, object, &root);
        EXPECT_TRUE(a_AddHostinfo(&root, object));
        targets.emplace_back(object);
        return *object;
    }

    TempProgramFolder folder;
    TraceCollector trace;
    PageRoot root;
    std::unique_ptr<PageWindow> window = std::make_unique<PageWindow>(&root);
    std::vector<std::unique_ptr<TestObject>> targets;
};

#pragma once
// The document tests' fixture: a temporary program folder with its own settings file, scripted
// message boxes, a page-object class whose objects write their own definition, value and
// connection lines (so a project can be read back), and the document itself.

#include "CDocumentHost.h"
#include "CDocumentView.h"
#include "CPlacedObject.h"
#include "CPNDoc.h"
#include "CSettingsProfile.h"
#include "CMessageBox.h"
#include "FixedMachineInfo.h"
#include "TestSupport.h"
#include "basalt.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace doctest {

// An object of a page: "value" and "connection" keywords, and the lines to make it again.
class PageObject : public HOSTINFO {
public:
    long OnLoad(UINT, long line) override
    {
        const char* text = reinterpret_cast<const char*>(line);
        std::string keyword, value;
        if (!a_GetKeyword(text, keyword) || !a_GetParameter(text, value))
            return 0;
        if (keyword == "value")
            m_value = value;
        else if (keyword == "connection")
            m_connection = value;
        else if (keyword == "layer")
            put_list_based_char(value.c_str(), &m_dwLayers, 32, 0, 'u');
        else
            return 0;
        return 1;
    }
    long OnSave(UINT code, long file) override
    {
        if (code != 0)
            return 0;
        char definition[512];
        snprintf(definition, sizeof definition, "control=0x00000000 PAGEOBJ \"%s\" 0x50000000 %s\r\n", GetName(),
                 a_GetRectString(m_rcPosition).c_str());
        a_WriteText(reinterpret_cast<HANDLE>(file), definition);
        a_WriteText(reinterpret_cast<HANDLE>(file), std::string(GetName()) + "*value=" + m_value + "\r\n");
        return 1;
    }
    std::string m_value;
    std::string m_connection;
};

// A window that owns its object and hands it the lines addressed to it.
template <class Object>
class HostWindow : public QWidget, public CObjectWindow {
public:
    HostWindow(HOSTINFO* root, QWidget* parent) : QWidget(parent), CObjectWindow(this)
    {
        a_InitializeHostinfo(this, &m_object, root);
    }
    ~HostWindow() override
    {
        if (m_object.m_pParent && a_FindHostinfo(m_object.m_pParent, m_object.GetName()) == &m_object)
            a_RemoveHostinfo(m_object.m_pParent, &m_object);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_APP_GETHOSTINFO:
            return reinterpret_cast<LRESULT>(static_cast<HOSTINFO*>(&m_object));
        case WM_APP_LINE:
            return m_object.OnLoad(UINT(wParam), long(lParam));
        default:
            return 0;
        }
    }
    Object m_object;
};

class PageWindow : public HostWindow<PageObject> {
public:
    using HostWindow::HostWindow;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_APP_SAVE)
            return HostWindow::WindowProc(message, wParam, lParam);
        // The second pass: connections, once every object exists again.
        if (wParam == 1 && !m_object.m_connection.empty())
            a_WriteText(reinterpret_cast<HANDLE>(lParam),
                        std::string(m_object.GetName()) + "*connection=" + m_object.m_connection + "\r\n");
        return 1;
    }
};

inline HWND CreatePageWindow(const CREATESTRUCT& cs)
{
    return new PageWindow(static_cast<HOSTINFO*>(cs.lpCreateParams), cs.hwndParent);
}

using ::MessageBoxScript;  // shared by every test program

// The settings profile of one test, inside its program folder.
class ScopedSettings {
public:
    explicit ScopedSettings(const TempProgramFolder& folder) : m_previous(CSettingsProfile::GetFile())
    {
        CSettingsProfile::SetFile(folder.file("Kelo.ini"));
    }
    ~ScopedSettings() { CSettingsProfile::SetFile(m_previous); }

private:
    std::string m_previous;
};

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        a_RegisterWindowClass("PAGEOBJ", CreatePageWindow);
        std::filesystem::create_directories(m_folder.file("Projects"));
        CPNDoc::SetProgramVersion("V 1.0.0");
        CSettingsProfile::WriteString("Settings", "AdministratorPassword", "install-secret");
    }
    void TearDown() override
    {
        m_doc.reset();
        CPNDoc::SetProgramVersion({});
        CPNDoc::SetTickSource({});
        CPNDoc::SetCpuTimeSource({});
        a_UnregisterWindowClass("PAGEOBJ");
    }

    // The document is made on demand, so a test can prepare the settings it reads at construction.
    CPNDoc& Doc()
    {
        if (!m_doc)
            m_doc = std::make_unique<CPNDoc>();
        return *m_doc;
    }
    void Load(const std::string& line) { Doc().LoadLine(line.c_str()); }

    PageObject* Object(const char* name) { return dynamic_cast<PageObject*>(a_FindHostinfo(&Doc(), name)); }

    std::string Temp(const std::string& name) const { return m_folder.read("Temp/" + name); }

    // Runs queued calls (the new project that a failed open asks for).
    static void RunQueued()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    TempProgramFolder m_folder;
    ScopedSettings m_settings{m_folder};
    ScopedFixedMachine m_machine;  // saved projects compare byte for byte
    TraceCollector m_trace;
    MessageBoxScript m_boxes;
    std::unique_ptr<CPNDoc> m_doc;
};

// A view that records what the document asks of it.
class RecordingView : public CDocumentView {
public:
    QSize GetPageSize() const override { return QSize(DEFAULT_PAGE_SIDE, DEFAULT_PAGE_SIDE); }
    QPoint GetScrollPosition() const override { return scroll; }
    QPoint GetCursorInClient(QSize& client) const override
    {
        client = QSize(800, 600);
        return cursor;
    }
    void RebuildBackground(const RECT* area) override { rebuilt.push_back(area ? *area : RECT{-1, -1, -1, -1}); }
    void ShowActiveLayer() override {}
    void OnUpdate(HOSTINFO* object) override { updated.push_back(object); }
    void OnPageChange(const RECT& area) override { pageChanges.push_back(area); }
    void SetFullScreenMode(int) override {}
    int GetFullScreen() const override { return 0; }
    bool IsFullScreen() const override { return false; }
    void SetHideCursor(int) override {}
    int GetHideCursor() const override { return 0; }
    void SetGrid(int) override {}
    int GetGrid() const override { return 0; }
    bool IsSelected(const HOSTINFO* object) const override
    {
        return std::find(selected.begin(), selected.end(), object) != selected.end();
    }
    void SelectObject(HOSTINFO* object) override { selected.push_back(object); }
    void SelectObjectsInRect(HOSTINFO*, const RECT&) override
    {
        selected.clear();
        ++selectionClears;
    }
    void ForgetObject(HOSTINFO* object) override { std::erase(selected, object); }
    void Clear()
    {
        rebuilt.clear();
        updated.clear();
        pageChanges.clear();
    }

    QPoint scroll;
    QPoint cursor;
    std::vector<RECT> rebuilt;
    std::vector<HOSTINFO*> updated;
    std::vector<RECT> pageChanges;  // where only views of other layers see a change
    std::vector<HOSTINFO*> selected;
    int selectionClears = 0;
};

// Drawn page objects under a document root, shown by a recording view; pictures are written
// into the program folder's "Bitmaps".
class PlacedObjectTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        std::vector<CPlacedObject*> left;
        for (auto* entry = m_root.GetHostinfoTable()->GetFirst(); entry; entry = entry->next)
            if (auto* object = dynamic_cast<CPlacedObject*>(entry->value))
                left.push_back(object);
        for (CPlacedObject* object : left)
            object->Delete();
    }

    // A new object in the root's table, deleted at the end of the test unless the test does.
    template <class T>
    T* Make(const char* name, RECT rect = RECT{10, 20, 10, 20})
    {
        auto* object = new T(&m_view);
        object->SetName(name);
        object->m_rcPosition = rect;
        a_AddHostinfo(&m_root, object);
        return object;
    }

    // Saves the picture and answers its name as lines give it.
    std::string Picture(const std::string& file, const QImage& image, const char* format = nullptr)
    {
        std::filesystem::create_directories(m_folder.file("Bitmaps"));
        EXPECT_TRUE(image.save(QString::fromStdString(m_folder.file("Bitmaps/" + file)), format));
        return "Bitmaps\\" + file;
    }

    static long Line(HOSTINFO& object, const std::string& line, UINT code = 0)
    {
        return object.OnLoad(code, reinterpret_cast<long>(line.c_str()));
    }

    // What OnSave writes with save code 0.
    static std::string Saved(HOSTINFO& object)
    {
        std::unique_ptr<FILE, decltype(&fclose)> file(tmpfile(), &fclose);
        object.OnSave(0, reinterpret_cast<long>(file.get()));
        std::string text(size_t(ftell(file.get())), '\0');
        rewind(file.get());
        EXPECT_EQ(fread(text.data(), 1, text.size(), file.get()), text.size());
        return text;
    }

    TempProgramFolder m_folder;
    TraceCollector m_trace;
    RecordingView m_view;
    CDocumentHost m_root;
};

inline std::string Control(const char* name, const char* rect = "10,20,30x40")
{
    return std::string("control=0x00000000 PAGEOBJ \"") + name + "\" 0x50000000 " + rect;
}

}  // namespace doctest

#pragma once
// The content of one object bar: its tabs, the current tab, and the loaders that fill them from the
// menu files and folders below the program folder. No window here: the bar's widget draws it.

#include "CObjectBarTab.h"

#include <cstdint>
#include <list>
#include <optional>
#include <string>

class CObjectBarModel {
public:
    std::list<CObjectBarTab>& GetTabs() { return m_tabs; }
    const std::list<CObjectBarTab>& GetTabs() const { return m_tabs; }
    CObjectBarTab* GetCurrentTab() const { return m_currentTab; }
    void SetCurrentTab(CObjectBarTab* tab) { m_currentTab = tab; }
    // The tab of exactly this name (byte for byte), or null.
    CObjectBarTab* FindTab(const std::string& name);
    // The tab of this name, appended when there is none yet.
    CObjectBarTab& FindOrAddTab(const std::string& name);

    // Menu files of "Menu\" below the program folder whose names match the pattern, in name
    // order; the last tab becomes current.
    void LoadMenus(const std::string& pattern);
    void LoadDeviceMenus() { LoadMenus("device*.xml"); }
    void LoadInterfaceMenus() { LoadMenus("interface*.xml"); }
    void LoadControlMenus() { LoadMenus("control*.xml"); }
    // "Menu\textboxobjects.xml"; the last tab becomes current.
    void LoadTextboxMenu();
    // Merges the object types of one menu file (file-system path) into the tabs. False (traced)
    // when the file is refused or does not parse; a file of another root adds nothing.
    bool ReadMenuFile(const std::string& path);
    // The same for the object types of the first `section` element under the root element `root`.
    bool ReadMenuSection(const std::string& path, const std::string& root, const std::string& section);

    // The folder tabs "User Controls" and "Bitmaps"; each becomes current.
    void LoadUserControls();
    void LoadBitmaps();
    // Appends one entry per file of the group's folder with the group's extension.
    static void ScanFolder(CObjectBarGroup& group);
    // Lists a folder group again when its folder's last-write time is not the one it was listed
    // at, keeping its open flag. True when it was listed again.
    static bool RefreshGroup(CObjectBarGroup& group);
    // RefreshGroup for every folder group of the current tab; true when any was listed again.
    bool RefreshCurrentTab();
    // The last-write time of a folder (file-system path), none when it cannot be read.
    static std::optional<uint64_t> FolderWriteTime(const std::string& path);

    // Writes the built-in catalogue to "Menu\objects.xml" below the program folder; a failure is
    // traced and otherwise ignored.
    static void WriteDefaultObjectsXml();

private:
    void MakeLastTabCurrent();

    std::list<CObjectBarTab> m_tabs;
    CObjectBarTab* m_currentTab = nullptr;
};

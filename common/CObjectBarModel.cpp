/*
 * Fills the model's tabs from menu files and from folders below the program folder, and lists
 * folder groups again when their folder changes. Menu loaders pass each file to the free reader
 * functions and then make the last tab current. Folder loaders build one tab from a fixed table of
 * groups and make that tab current. m_currentTab points into a std::list, so later appends leave
 * it valid.
 */
#include "CObjectBarModel.h"

#include "FolderListing.h"
#include "ObjectBarMenuFile.h"
#include "basalt.h"

#include <sys/stat.h>

namespace {

struct FolderGroup {
    const char* name;
    const char* folder;  // relative to the program folder, with the trailing '\'
};

constexpr const char* USER_CONTROL_EXTENSION = "pn";
constexpr const char* USER_CONTROL_COMMAND = "newusercontrol";
constexpr FolderGroup USER_CONTROL_GROUPS[] = {
    {"Globally Available", ".\\User Controls\\"},
    {"Ostra-A User Controls", ".\\User Controls\\Ostra-A User Controls\\"},
    {"Ostra-B User Controls", ".\\User Controls\\Ostra-B User Controls\\"},
    {"Ostra General User Controls", ".\\User Controls\\Ostra General User Controls\\"},
    {"Corvix User Controls", ".\\User Controls\\Corvix User Controls\\"},
    {"Interfaces User Controls", ".\\User Controls\\Interfaces User Controls\\"},
    {"Miscellaneous User Controls", ".\\User Controls\\Miscellaneous User Controls\\"},
    {"Locally Used", ".\\Temp\\User Controls\\"},
};

constexpr const char* BITMAP_EXTENSION = "bmp";
constexpr const char* BITMAP_COMMAND = "newbitmap";
constexpr FolderGroup BITMAP_GROUPS[] = {
    {"Globally Available", ".\\Bitmaps\\"},
    {"Locally Used", ".\\Temp\\Bitmaps\\"},
};

constexpr const char* MENU_FOLDER = "Menu\\";

// Each group is listed as soon as it is made, but its folderTime stays 0. The first RefreshGroup
// call therefore lists each folder whose time can be read again.
template <size_t N>
CObjectBarTab MakeFolderTab(const char* name, const FolderGroup (&groups)[N], const char* extension,
                            const char* command)
{
    CObjectBarTab tab(name);
    for (const FolderGroup& row : groups) {
        CObjectBarGroup& group = tab.groups.emplace_back(row.name);
        group.folder = row.folder;
        group.extension = extension;
        group.command = command;
        CObjectBarModel::ScanFolder(group);
    }
    return tab;
}

// The folder's path below the program folder, without its trailing separator.
std::string FolderPath(const std::string& folder)
{
    // Trailing separators are removed before the path goes to stat, keeping at least one
    // character. A path ending "Bitmaps/" becomes "...Bitmaps", while a lone "/" stays as it is.
    std::string path = a_MapPath(folder);
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

}  // namespace

CObjectBarTab* CObjectBarModel::FindTab(const std::string& name)
{
    for (CObjectBarTab& tab : m_tabs) {
        if (tab.name == name)
            return &tab;
    }
    return nullptr;
}

CObjectBarTab& CObjectBarModel::FindOrAddTab(const std::string& name)
{
    if (CObjectBarTab* tab = FindTab(name))
        return *tab;
    return m_tabs.emplace_back(name);
}

void CObjectBarModel::MakeLastTabCurrent()
{
    m_currentTab = m_tabs.empty() ? nullptr : &m_tabs.back();
}

void CObjectBarModel::LoadMenus(const std::string& pattern)
{
    for (const std::string& name : ListFolder(MENU_FOLDER, pattern))
        ReadMenuFile(a_MapPath(MENU_FOLDER + name));
    MakeLastTabCurrent();
}

void CObjectBarModel::LoadTextboxMenu()
{
    ReadMenuFile(a_MapPath(std::string(MENU_FOLDER) + "textboxobjects.xml"));
    MakeLastTabCurrent();
}

bool CObjectBarModel::ReadMenuFile(const std::string& path)
{
    return ::ReadMenuFile(*this, path);
}

bool CObjectBarModel::ReadMenuSection(const std::string& path, const std::string& root, const std::string& section)
{
    return ::ReadMenuSection(*this, path, root, section);
}

void CObjectBarModel::LoadUserControls()
{
    m_currentTab = &m_tabs.emplace_back(
        MakeFolderTab("User Controls", USER_CONTROL_GROUPS, USER_CONTROL_EXTENSION, USER_CONTROL_COMMAND));
}

void CObjectBarModel::LoadBitmaps()
{
    m_currentTab = &m_tabs.emplace_back(MakeFolderTab("Bitmaps", BITMAP_GROUPS, BITMAP_EXTENSION, BITMAP_COMMAND));
}

void CObjectBarModel::ScanFolder(CObjectBarGroup& group)
{
    for (const std::string& name : ListFolder(group.folder, "*." + group.extension)) {
        // The caption is the name up to its last dot; with no dot, npos makes substr keep the
        // whole name. For folder ".\Bitmaps\", command "newbitmap" and file "logo.bmp", the
        // caption is "logo" and the line is "newbitmap=.\Bitmaps\logo.bmp".
        const size_t dot = name.rfind('.');
        group.AddItem(CObjectBarItem(name.substr(0, dot), std::string(), group.command + "=" + group.folder + name));
    }
}

std::optional<uint64_t> CObjectBarModel::FolderWriteTime(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    // The time is counted in nanoseconds, so a change within the same second still compares
    // unequal; 5 s and 7 ns gives 5000000007.
    return static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(st.st_mtim.tv_nsec);
}

bool CObjectBarModel::RefreshGroup(CObjectBarGroup& group)
{
    if (!group.IsFolderGroup())
        return false;
    // A folder whose time cannot be read (gone, no access) leaves the group as it was listed last.
    const std::optional<uint64_t> time = FolderWriteTime(FolderPath(group.folder));
    if (!time || *time == group.folderTime)
        return false;
    group.folderTime = *time;
    // Clearing destroys every entry, which releases their bitmaps, and any pointers to the old
    // entries stop holding; the open flag is carried across the relisting.
    const bool open = group.open;
    group.items.clear();
    ScanFolder(group);
    group.open = open;
    return true;
}

bool CObjectBarModel::RefreshCurrentTab()
{
    if (!m_currentTab)
        return false;
    bool changed = false;
    for (CObjectBarGroup& group : m_currentTab->groups)
        changed = RefreshGroup(group) || changed;
    return changed;
}

void CObjectBarModel::WriteDefaultObjectsXml()
{
    WriteObjectsCatalogue(a_MapPath(std::string(MENU_FOLDER) + "objects.xml"));
}

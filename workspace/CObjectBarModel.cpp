/*
 * FindTab scans the tabs in order and returns the first whose name matches byte for byte, or null.
 * Every other member returns at once: the loaders write nothing, the checks answer false, and
 * FolderWriteTime answers no value.
 */
#include "CObjectBarModel.h"

CObjectBarTab* CObjectBarModel::FindTab(const std::string& name)
{
    for (CObjectBarTab& tab : m_tabs) {
        if (tab.name == name)
            return &tab;
    }
    return nullptr;
}

void CObjectBarModel::LoadMenus(const std::string&) {}
void CObjectBarModel::LoadTextboxMenu() {}
bool CObjectBarModel::ReadMenuFile(const std::string&) { return false; }
void CObjectBarModel::LoadUserControls() {}
void CObjectBarModel::LoadBitmaps() {}
void CObjectBarModel::ScanFolder(CObjectBarGroup&) {}
bool CObjectBarModel::RefreshGroup(CObjectBarGroup&) { return false; }
bool CObjectBarModel::RefreshCurrentTab() { return false; }
std::optional<uint64_t> CObjectBarModel::FolderWriteTime(const std::string&) { return std::nullopt; }
void CObjectBarModel::WriteDefaultObjectsXml() {}
bool CObjectBarModel::WriteDefaultObjectsXml(const std::string&) { return false; }

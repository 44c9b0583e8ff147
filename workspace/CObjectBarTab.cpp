/*
 * Groups are matched by exact name in list order, and the first match wins. FindOrAddGroup appends
 * a new group only when FindGroup finds none.
 */
#include "CObjectBarTab.h"

CObjectBarGroup* CObjectBarTab::FindGroup(const std::string& groupName)
{
    for (CObjectBarGroup& group : groups) {
        if (group.name == groupName)
            return &group;
    }
    return nullptr;
}

CObjectBarGroup& CObjectBarTab::FindOrAddGroup(const std::string& groupName)
{
    if (CObjectBarGroup* group = FindGroup(groupName))
        return *group;
    // Appending to the std::list leaves pointers to earlier groups valid.
    return groups.emplace_back(groupName);
}

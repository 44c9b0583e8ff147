#pragma once
// A tab of the object bar: one object type with its groups.

#include "CObjectBarGroup.h"
#include "wintypes.h"

#include <list>
#include <string>

class CObjectBarTab {
public:
    CObjectBarTab() = default;
    explicit CObjectBarTab(std::string name_) : name(std::move(name_)) {}

    // The group of exactly this name (byte for byte), or null.
    CObjectBarGroup* FindGroup(const std::string& groupName);
    // The group of this name, appended (open) when there is none yet.
    CObjectBarGroup& FindOrAddGroup(const std::string& groupName);

    std::string name;
    RECT rect{};
    std::list<CObjectBarGroup> groups;  // appending keeps iterators into the list valid
};

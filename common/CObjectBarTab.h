#pragma once
// A tab of the object bar: one object type with its groups.

#include "CObjectBarGroup.h"
#include "OutlookLayout.h"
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

    // Lays the groups out downwards in `content`, moved up by `scroll`; answers the y just below
    // the last group and its gap.
    int LayoutGroups(RECT content, int scroll, const outlooklayout::Metrics& metrics = {});
    // The first group whose header, or whose whole rectangle, holds the point; null when none.
    CObjectBarGroup* GroupHeaderFromPoint(POINT point);
    CObjectBarGroup* GroupFromPoint(POINT point);

    std::string name;
    RECT rect{};
    std::list<CObjectBarGroup> groups;  // appending keeps iterators into the list valid
};

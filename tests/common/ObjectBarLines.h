#pragma once
// An object bar's contents as lines, for comparing with a table: "T:tab", "G:group" and
// "I:caption|line" in the model's order.

#include "CObjectBarModel.h"

#include <string>
#include <vector>

inline std::vector<std::string> ObjectBarLines(const CObjectBarModel& model)
{
    std::vector<std::string> lines;
    for (const CObjectBarTab& tab : model.GetTabs()) {
        lines.push_back("T:" + tab.name);
        for (const CObjectBarGroup& group : tab.groups) {
            lines.push_back("G:" + group.name);
            for (const CObjectBarItem& item : group.items)
                lines.push_back("I:" + item.caption + "|" + item.line);
        }
    }
    return lines;
}

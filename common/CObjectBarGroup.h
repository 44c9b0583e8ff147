#pragma once
// A group of the object bar: a header and its entries. Folder groups list the files of one folder
// below the program folder; groups of menu files have no folder.

#include "CObjectBarItem.h"
#include "OutlookLayout.h"
#include "wintypes.h"

#include <cstdint>
#include <list>
#include <string>

class CObjectBarGroup {
public:
    CObjectBarGroup() = default;
    explicit CObjectBarGroup(std::string name_) : name(std::move(name_)) {}

    bool IsFolderGroup() const { return !folder.empty(); }
    // Appends an entry; references to the entries already there stay valid.
    CObjectBarItem& AddItem(CObjectBarItem item);

    // Places the group with its header (when named) in `row` and its entries in the rows below;
    // a collapsed group keeps its header only, its entries get no height.
    void SetRect(RECT row, const outlooklayout::Metrics& metrics = {});
    // The header's rectangle; no height when the group has no name.
    RECT GetHeaderRect() const;
    // The first entry whose row holds the point, or null.
    CObjectBarItem* ItemFromPoint(POINT point);

    std::string name;       // empty: the group has no header
    std::string folder;     // ".\Bitmaps\": relative to the program folder, with the trailing '\'
    std::string extension;  // listed extension without the dot
    std::string command;    // keyword that starts each folder entry's line
    uint64_t folderTime = 0;  // folder's last-write time when last listed; 0 = not listed yet
    bool open = true;
    std::list<CObjectBarItem> items;
    RECT rect{};

private:
    int m_headerHeight = outlooklayout::Metrics{}.headerHeight;  // of the last SetRect
};

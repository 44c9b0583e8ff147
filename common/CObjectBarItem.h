#pragma once
// One entry of the object bar: a caption with an icon and the keyword line sent when it is dropped
// on a page.

#include "wintypes.h"

#include <string>

class KeloBitmap;

class CObjectBarItem {
public:
    CObjectBarItem() = default;
    CObjectBarItem(std::string caption, std::string iconPath, std::string line);
    ~CObjectBarItem();

    // A copy carries caption, icon path, line and rectangle, never the picture reference.
    CObjectBarItem(const CObjectBarItem& other);
    CObjectBarItem& operator=(const CObjectBarItem& other);
    CObjectBarItem(CObjectBarItem&& other) noexcept;
    CObjectBarItem& operator=(CObjectBarItem&& other) noexcept;

    // The shared icon picture, requested the first time it is wanted and kept until the item goes;
    // null (and asked for again next time) while the icon cannot be loaded or there is none.
    KeloBitmap* GetBitmap();
    bool HoldsBitmap() const { return m_bitmap != nullptr; }

    std::string caption;
    std::string iconPath;  // full path in Windows form; empty for folder entries
    std::string line;
    RECT rect{};

private:
    void ReleaseBitmap();

    KeloBitmap* m_bitmap = nullptr;
};

/*
 * Holds one object-bar entry and the icon bitmap it asks for by path on first use. ReleaseBitmap
 * unregisters the picture by the current iconPath, which is why both assignments release before
 * overwriting iconPath. A copy never takes the bitmap and loads its own when asked. A move hands
 * the pointer over and nulls it in the source, so only one object unregisters it.
 */
#include "CObjectBarItem.h"

#include "basalt.h"

#include <utility>

CObjectBarItem::CObjectBarItem(std::string caption_, std::string iconPath_, std::string line_)
    : caption(std::move(caption_)), iconPath(std::move(iconPath_)), line(std::move(line_))
{
}

CObjectBarItem::~CObjectBarItem()
{
    ReleaseBitmap();
}

CObjectBarItem::CObjectBarItem(const CObjectBarItem& other)
    : caption(other.caption), iconPath(other.iconPath), line(other.line), rect(other.rect)
{
}

CObjectBarItem& CObjectBarItem::operator=(const CObjectBarItem& other)
{
    if (this != &other) {
        ReleaseBitmap();
        caption = other.caption;
        iconPath = other.iconPath;
        line = other.line;
        rect = other.rect;
    }
    return *this;
}

CObjectBarItem::CObjectBarItem(CObjectBarItem&& other) noexcept
    : caption(std::move(other.caption)), iconPath(std::move(other.iconPath)), line(std::move(other.line)),
      rect(other.rect), m_bitmap(std::exchange(other.m_bitmap, nullptr))
{
}

CObjectBarItem& CObjectBarItem::operator=(CObjectBarItem&& other) noexcept
{
    if (this != &other) {
        ReleaseBitmap();
        caption = std::move(other.caption);
        iconPath = std::move(other.iconPath);
        line = std::move(other.line);
        rect = other.rect;
        m_bitmap = std::exchange(other.m_bitmap, nullptr);
    }
    return *this;
}

KeloBitmap* CObjectBarItem::GetBitmap()
{
    // A failed load leaves m_bitmap null, so the next call tries again.
    if (!m_bitmap && !iconPath.empty())
        m_bitmap = a_GetBitmap3(iconPath.c_str());
    return m_bitmap;
}

void CObjectBarItem::ReleaseBitmap()
{
    if (m_bitmap) {
        a_UnregisterBitmap3(iconPath.c_str());
        m_bitmap = nullptr;
    }
}

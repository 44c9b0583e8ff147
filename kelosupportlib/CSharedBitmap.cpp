/*
 * Pairs each lookup of a named picture with one release: only a handle that found its picture
 * keeps the name, and Reset gives back that name.
 */
#include "CSharedBitmap.h"

#include "basalt.h"

#include <utility>

CSharedBitmap::CSharedBitmap(const std::string& name)
    : m_picture(name.empty() ? nullptr : a_GetBitmap3(name.c_str()))
{
    if (m_picture)
        m_name = name;
}

// Looks the name up again, taking a reference of its own.
CSharedBitmap::CSharedBitmap(const CSharedBitmap& other) : CSharedBitmap(other.m_name) {}

CSharedBitmap::CSharedBitmap(CSharedBitmap&& other) noexcept
    : m_name(std::move(other.m_name)), m_picture(std::exchange(other.m_picture, nullptr))
{
    // The source then releases nothing.
    other.m_name.clear();
}

// The argument is a copy or a move; after the swap its destructor releases the old picture.
CSharedBitmap& CSharedBitmap::operator=(CSharedBitmap other) noexcept
{
    std::swap(m_name, other.m_name);
    std::swap(m_picture, other.m_picture);
    return *this;
}

CSharedBitmap::~CSharedBitmap() { Reset(); }

void CSharedBitmap::Reset()
{
    if (m_picture)
        a_UnregisterBitmap3(m_name.c_str());
    m_name.clear();
    m_picture = nullptr;
}

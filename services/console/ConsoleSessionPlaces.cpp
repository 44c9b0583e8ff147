/*
 * Keeps the count of held places under one mutex: Take raises it unless it is already at capacity,
 * and each non-empty Place lowers it again through GiveBack when it is destroyed.
 */
#include "ConsoleSessionPlaces.h"

ConsoleSessionPlaces::Place::~Place()
{
    if (m_places)
        m_places->GiveBack();
}

ConsoleSessionPlaces::Place ConsoleSessionPlaces::Take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_held >= m_capacity)
        return Place();
    ++m_held;
    return Place(this);
}

size_t ConsoleSessionPlaces::Held() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

void ConsoleSessionPlaces::GiveBack()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_held;
}

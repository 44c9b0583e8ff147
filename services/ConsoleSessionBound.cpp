/*
 * Hands out session places by raising an atomic count with compare-exchange, never past m_places;
 * destroying a Place lowers the count.
 */
#include "ConsoleSessionBound.h"

ConsoleSessionBound::Place::~Place()
{
    if (m_bound)
        --m_bound->m_held;
}

ConsoleSessionBound::Place ConsoleSessionBound::Take()
{
    size_t held = m_held.load();
    while (held < m_places)
        if (m_held.compare_exchange_weak(held, held + 1))
            return Place(this);
    return Place();
}

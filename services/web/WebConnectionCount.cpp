/*
 * Counts open connections in all and per IPv4 address. An address's entry is erased when its count
 * reaches zero, and Remove ignores an address it never counted.
 */
#include "WebConnectionCount.h"

bool WebConnectionCount::Add(uint32_t address)
{
    if (m_count >= m_inAll)
        return false;
    size_t& fromAddress = m_byAddress[address];
    if (fromAddress >= m_perAddress)
        return false;
    ++fromAddress;
    ++m_count;
    return true;
}

void WebConnectionCount::Remove(uint32_t address)
{
    const auto entry = m_byAddress.find(address);
    if (entry == m_byAddress.end())
        return;
    --m_count;
    if (--entry->second == 0)
        m_byAddress.erase(entry);
}

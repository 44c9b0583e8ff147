#include "WebPanelPlaces.h"

WebPanelPlaces::WebPanelPlaces(size_t all, size_t perAddress) : m_most(all), m_mostPerAddress(perAddress) {}

std::shared_ptr<void> WebPanelPlaces::Take(const std::string& address)
{
    auto found = m_counts->byAddress.find(address);
    const size_t fromAddress = found == m_counts->byAddress.end() ? 0 : found->second;
    if (m_counts->all >= m_most || fromAddress >= m_mostPerAddress)
        return nullptr;
    ++m_counts->all;
    ++m_counts->byAddress[address];
    // The place goes back when its last holder goes, whether or not the door is still there.
    return std::shared_ptr<void>(m_counts.get(), [counts = m_counts, address](void*) {
        --counts->all;
        if (auto it = counts->byAddress.find(address); it != counts->byAddress.end() && --it->second == 0)
            counts->byAddress.erase(it);
    });
}

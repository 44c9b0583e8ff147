#pragma once
// The web door's connections at once, per address and in all (WebBounds): a connection past
// either bound is refused at the accept. Door's thread only.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class WebConnectionCount {
public:
    WebConnectionCount(size_t perAddress, size_t inAll) : m_perAddress(perAddress), m_inAll(inAll) {}

    // Counts a connection from `address` (IPv4, network order) when both bounds allow it.
    bool Add(uint32_t address);
    void Remove(uint32_t address);
    size_t InAll() const { return m_count; }

private:
    const size_t m_perAddress;
    const size_t m_inAll;
    size_t m_count = 0;
    std::unordered_map<uint32_t, size_t> m_byAddress;
};

#pragma once
// The computer's network adapters: the one the UDP service reports and reconfigures, the
// address list of the Update Mode dialog, and the adapter details traced when the UDP service
// opens its socket. The loopback interface is no adapter.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct NetworkAdapter {
    uint32_t index = 0;  // interface index
    std::string name;    // the system's name of the interface
    std::string description;
    std::vector<uint8_t> hardwareAddress;
    // Addresses in network byte order; 0 when the adapter has none.
    uint32_t ip = 0;
    uint32_t mask = 0;
    uint32_t gateway = 0;
    uint32_t dhcp = 0;  // 1 when the address was obtained dynamically
    uint32_t dhcpServer = 0;
    long leaseObtained = 0;
    bool haveWins = false;
    uint32_t primaryWins = 0;
    uint32_t secondaryWins = 0;
};

// Where adapter lists come from: the system, or a fixed list in tests.
class CNetworkAdapters {
public:
    virtual ~CNetworkAdapters() = default;
    // The adapters in the system's order; false when the list cannot be read.
    virtual bool Read(std::vector<NetworkAdapter>& adapters) = 0;
    // The system's interface table (index, name), loopback included.
    virtual std::vector<std::pair<uint32_t, std::string>> Interfaces() = 0;
};

// Adapters read with getifaddrs, the kernel's routes and address flags.
std::unique_ptr<CNetworkAdapters> CreateSystemNetworkAdapters();

// The first adapter whose IP address is not 0; writes `picked` and traces it. Leaves `picked`
// alone and returns false when there is none or the list cannot be read.
bool GetAdapterInfo(CNetworkAdapters& source, NetworkAdapter& picked);
// "IP Address: <dotted>" for each adapter, joined by "\n".
std::string GetLocalAddressList(CNetworkAdapters& source);
// Traces the interface table and every adapter's details.
void TraceAdaptersInfo(CNetworkAdapters& source);

// The same on the system's adapters.
bool GetAdapterInfo(NetworkAdapter& picked);
std::string GetLocalAddressList();
void TraceAdaptersInfo();

// Dotted text of an address in network byte order (thread-safe).
std::string DottedAddress(uint32_t address);

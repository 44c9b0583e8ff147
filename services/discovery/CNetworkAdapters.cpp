/*
 * Turns adapter lists from a CNetworkAdapters source into the picked adapter, the address list
 * text and trace output. The system-wide overloads each create a fresh system source for a single
 * call. Addresses are kept in network byte order and printed with inet_ntop.
 */
#include "CNetworkAdapters.h"

#include "basalt.h"

#include <arpa/inet.h>


namespace {

constexpr size_t kMaxAdapterName = 259;  // the name field holds 260 bytes with its NUL

void TraceHardwareAddress(const NetworkAdapter& adapter)
{
    std::string text = "\tAdapter Addr: \t";
    // Room for two hex digits, a dash and the NUL.
    char byte[4];
    for (size_t i = 0; i < adapter.hardwareAddress.size(); ++i) {
        // The last byte goes without a dash, e.g. three bytes print as 00-1A-FF.
        snprintf(byte, sizeof byte, i + 1 < adapter.hardwareAddress.size() ? "%.2X-" : "%.2X",
                 adapter.hardwareAddress[i]);
        text += byte;
    }
    TRACE("%s\n", text.c_str());
}

void TraceAddressLine(const char* label, uint32_t address)
{
    TRACE("\t%s: \t%s\n", label, DottedAddress(address).c_str());
}

void TraceDhcpAndWins(const NetworkAdapter& adapter)
{
    TRACE("\t***\n");
    if (adapter.dhcp) {
        TRACE("\tDHCP Enabled: Yes\n");
        TRACE("\t\tDHCP Server: \t%s\n", DottedAddress(adapter.dhcpServer).c_str());
        TRACE("\tLease Obtained: %ld\n", adapter.leaseObtained);
    } else {
        TRACE("\tDHCP Enabled: No\n");
    }
    if (adapter.haveWins) {
        TRACE("\tHave Wins: Yes\n");
        TRACE("\t\tPrimary Wins Server: \t%s\n", DottedAddress(adapter.primaryWins).c_str());
        TRACE("\t\tSecondary Wins Server: \t%s\n", DottedAddress(adapter.secondaryWins).c_str());
    } else {
        TRACE("\tHave Wins: No\n");
    }
}

void TraceAdapter(const NetworkAdapter& adapter)
{
    TRACE("\tAdapter Name: \t%s\n", adapter.name.c_str());
    TRACE("\tAdapter Desc: \t%s\n", adapter.description.c_str());
    TraceHardwareAddress(adapter);
    TraceAddressLine("IP Address", adapter.ip);
    TraceAddressLine("IP Mask", adapter.mask);
    TraceAddressLine("Gateway", adapter.gateway);
    TraceDhcpAndWins(adapter);
}

// The picked adapter is traced with its address before its hardware address.
void TracePickedAdapter(const NetworkAdapter& adapter)
{
    TRACE("\tAdapter Name: \t%s\n", adapter.name.c_str());
    TRACE("\tAdapter Desc: \t%s\n", adapter.description.c_str());
    TraceAddressLine("IP Address", adapter.ip);
    TraceHardwareAddress(adapter);
    TraceAddressLine("IP Mask", adapter.mask);
    TraceAddressLine("Gateway", adapter.gateway);
    TraceDhcpAndWins(adapter);
}

// Every caller learns of a read failure only through this trace and its false result.
bool ReadAdapters(CNetworkAdapters& source, std::vector<NetworkAdapter>& adapters)
{
    if (source.Read(adapters))
        return true;
    TRACE("Call to GetAdaptersInfo failed.\n");
    return false;
}

template <typename Function>
auto WithSystemAdapters(Function&& function)
{
    // A new source for each call: nothing read is cached between calls.
    std::unique_ptr<CNetworkAdapters> source = CreateSystemNetworkAdapters();
    return function(*source);
}

}  // namespace

std::string DottedAddress(uint32_t address)
{
    // Zeroed first, so a failed inet_ntop yields an empty string.
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

bool GetAdapterInfo(CNetworkAdapters& source, NetworkAdapter& picked)
{
    // `picked` is written only once a match is found, so it stays untouched on failure.
    std::vector<NetworkAdapter> adapters;
    if (!ReadAdapters(source, adapters))
        return false;
    for (const NetworkAdapter& adapter : adapters) {
        // Adapters without an IPv4 address are passed over; the first with one wins.
        if (adapter.ip == 0)
            continue;
        picked = adapter;
        // A name longer than kMaxAdapterName is cut to that many characters.
        if (picked.name.size() > kMaxAdapterName)
            picked.name.resize(kMaxAdapterName);
        TracePickedAdapter(picked);
        return true;
    }
    return false;
}

std::string GetLocalAddressList(CNetworkAdapters& source)
{
    std::vector<NetworkAdapter> adapters;
    // An unreadable list gives the same empty text as a list with no adapters.
    if (!ReadAdapters(source, adapters))
        return {};
    std::string list;
    for (const NetworkAdapter& adapter : adapters) {
        // The separator goes only between entries, so the text never ends in "\n".
        if (!list.empty())
            list += "\n";
        // Adapters without an address are listed too, as 0.0.0.0.
        list += "IP Address: " + DottedAddress(adapter.ip);
    }
    return list;
}

void TraceAdaptersInfo(CNetworkAdapters& source)
{
    // The interface table is traced even when the adapter list cannot be read.
    for (const auto& [index, name] : source.Interfaces())
        TRACE("GetInterfaceInfos %d %s\n", int(index), name.c_str());
    std::vector<NetworkAdapter> adapters;
    if (!ReadAdapters(source, adapters))
        return;
    for (const NetworkAdapter& adapter : adapters)
        TraceAdapter(adapter);
}

bool GetAdapterInfo(NetworkAdapter& picked)
{
    return WithSystemAdapters([&](CNetworkAdapters& source) { return GetAdapterInfo(source, picked); });
}

std::string GetLocalAddressList()
{
    return WithSystemAdapters([](CNetworkAdapters& source) { return GetLocalAddressList(source); });
}

void TraceAdaptersInfo()
{
    // The lambda's result is not used.
    WithSystemAdapters([](CNetworkAdapters& source) {
        TraceAdaptersInfo(source);
        return 0;
    });
}

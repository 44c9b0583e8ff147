// The system's adapters: interfaces and addresses from getifaddrs, default gateways from the
// kernel's route table, and the dynamic-address flag (DHCP) from a netlink address dump.
#include "CNetworkAdapters.h"
#include "CSocket.h"

#include <ifaddrs.h>
#include <linux/if_addr.h>
#include <linux/if_packet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using AddressKey = std::pair<uint32_t, uint32_t>;  // interface index, address

// The default gateway of each interface (the route with the lowest metric).
std::map<std::string, uint32_t> ReadDefaultGateways()
{
    // For each interface, the gateway and metric of the best default route seen so far.
    std::map<std::string, std::pair<uint32_t, unsigned long>> best;  // gateway, metric
    std::ifstream routes("/proc/net/route");
    std::string line;
    // A file that cannot be opened fails this read, and the result is then empty.
    std::getline(routes, line);  // column titles
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string iface;
        unsigned long destination = 0, gateway = 0, flags = 0, refs = 0, use = 0, metric = 0, mask = 0;
        // The route table's columns are interface, destination, gateway and flags in hex,
        // reference count, use and metric in decimal, then the mask in hex.
        fields >> iface >> std::hex >> destination >> gateway >> flags >> std::dec >> refs >> use >> metric >>
            std::hex >> mask;
        // Only default routes count: destination and mask 0 with a gateway. A line that fails to
        // parse is skipped.
        if (!fields || destination != 0 || mask != 0 || !(flags & RTF_GATEWAY))
            continue;
        auto it = best.find(iface);
        // On equal metrics the route listed first stays.
        if (it == best.end() || metric < it->second.second)
            best[iface] = {uint32_t(gateway), metric};
    }
    std::map<std::string, uint32_t> gateways;
    for (const auto& [iface, route] : best)
        gateways[iface] = route.first;
    return gateways;
}

// `address` must be 0 on entry. IFA_LOCAL wins over IFA_ADDRESS in any order: if IFA_ADDRESS comes
// first, IFA_LOCAL later overwrites it; if IFA_LOCAL comes first, IFA_ADDRESS is then skipped.
uint32_t AddressFlags(const ifaddrmsg* message, size_t length, uint32_t& address)
{
    uint32_t flags = message->ifa_flags;
    const rtattr* attr = IFA_RTA(message);
    for (int left = int(length); RTA_OK(attr, left); attr = RTA_NEXT(attr, left)) {
        // The 32-bit IFA_FLAGS attribute, when present, replaces the 8-bit ifa_flags of the
        // header.
        if (attr->rta_type == IFA_FLAGS && RTA_PAYLOAD(attr) >= sizeof(uint32_t))
            flags = *static_cast<const uint32_t*>(RTA_DATA(attr));
        else if ((attr->rta_type == IFA_LOCAL || (attr->rta_type == IFA_ADDRESS && address == 0)) &&
                 RTA_PAYLOAD(attr) >= sizeof(uint32_t))
            address = *static_cast<const uint32_t*>(RTA_DATA(attr));
    }
    return flags;
}

// IPv4 addresses that are not permanent: handed out with a lifetime, as DHCP does.
std::set<AddressKey> ReadDynamicAddresses()
{
    std::set<AddressKey> dynamic;
    // A blocking socket: each read waits first on WaitReadable(1000).
    CSocket netlink(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!netlink.IsOpen())
        return dynamic;
    struct {
        nlmsghdr header;
        ifaddrmsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    request.header.nlmsg_type = RTM_GETADDR;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    // The family limits the dump to IPv4 addresses.
    request.body.ifa_family = AF_INET;
    if (::send(netlink.Fd(), &request, request.header.nlmsg_len, 0) < 0)
        return dynamic;
    alignas(nlmsghdr) char buffer[16384];
    // The dump ends at NLMSG_DONE or NLMSG_ERROR, a failed read, or a wait that does not return 1.
    // Each ending returns what was collected, so adapters then miss at most their DHCP flag.
    while (netlink.WaitReadable(1000) == 1) {
        ssize_t n = ::recv(netlink.Fd(), buffer, sizeof buffer, 0);
        if (n <= 0)
            return dynamic;
        int length = int(n);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, length); h = NLMSG_NEXT(h, length)) {
            if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR)
                return dynamic;
            if (h->nlmsg_type != RTM_NEWADDR)
                continue;
            auto* message = static_cast<const ifaddrmsg*>(NLMSG_DATA(h));
            uint32_t address = 0;
            uint32_t flags = AddressFlags(message, IFA_PAYLOAD(h), address);
            // An address without the permanent flag is taken as dynamic.
            if (!(flags & IFA_F_PERMANENT))
                dynamic.insert({message->ifa_index, address});
        }
    }
    return dynamic;
}

class CSystemNetworkAdapters : public CNetworkAdapters {
public:
    bool Read(std::vector<NetworkAdapter>& adapters) override
    {
        ifaddrs* list = nullptr;
        // On failure the caller's vector is left as it was.
        if (::getifaddrs(&list) != 0)
            return false;
        // Frees the list on every return path from here.
        std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, ::freeifaddrs);
        adapters.clear();
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            // Entries without a name, and loopback entries, are skipped.
            if (!entry->ifa_name || (entry->ifa_flags & IFF_LOOPBACK))
                continue;
            TakeEntry(AdapterNamed(adapters, entry->ifa_name), *entry);
        }
        AddGatewaysAndDhcp(adapters);
        return true;
    }

    std::vector<std::pair<uint32_t, std::string>> Interfaces() override
    {
        std::vector<std::pair<uint32_t, std::string>> interfaces;
        // A null table gives an empty list: the deleter does not run on null, and the loop checks
        // `i`. The table ends at the entry with index 0.
        std::unique_ptr<struct if_nameindex, void (*)(struct if_nameindex*)> table(::if_nameindex(), ::if_freenameindex);
        for (const struct if_nameindex* i = table.get(); i && i->if_index != 0; ++i)
            interfaces.emplace_back(i->if_index, i->if_name);
        return interfaces;
    }

private:
    // Address labels ("eth0:1") belong to their interface.
    static NetworkAdapter& AdapterNamed(std::vector<NetworkAdapter>& adapters, const std::string& label)
    {
        // Cuts at the first ':', so "eth0:1" becomes "eth0"; a name without one stays whole.
        std::string name = label.substr(0, label.find(':'));
        auto it = std::find_if(adapters.begin(), adapters.end(),
                               [&](const NetworkAdapter& a) { return a.name == name; });
        if (it != adapters.end())
            return *it;
        NetworkAdapter& adapter = adapters.emplace_back();
        adapter.name = name;
        adapter.description = name;
        // 0 when the system knows no interface of that name, which then matches no dynamic
        // address.
        adapter.index = ::if_nametoindex(name.c_str());
        return adapter;
    }

    static void TakeEntry(NetworkAdapter& adapter, const ifaddrs& entry)
    {
        if (!entry.ifa_addr)
            return;
        if (entry.ifa_addr->sa_family == AF_PACKET) {
            auto* link = reinterpret_cast<const sockaddr_ll*>(entry.ifa_addr);
            // The length is clamped to the field's size, so a larger sll_halen cannot read past
            // it.
            size_t length = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
            adapter.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
        } else if (entry.ifa_addr->sa_family == AF_INET && adapter.ip == 0) {
            adapter.ip = reinterpret_cast<const sockaddr_in*>(entry.ifa_addr)->sin_addr.s_addr;
            if (entry.ifa_netmask)
                adapter.mask = reinterpret_cast<const sockaddr_in*>(entry.ifa_netmask)->sin_addr.s_addr;
        }
    }

    static void AddGatewaysAndDhcp(std::vector<NetworkAdapter>& adapters)
    {
        // Gateways are matched by interface name; an adapter without a default route keeps 0.
        std::map<std::string, uint32_t> gateways = ReadDefaultGateways();
        std::set<AddressKey> dynamic = ReadDynamicAddresses();
        for (NetworkAdapter& adapter : adapters) {
            if (auto it = gateways.find(adapter.name); it != gateways.end())
                adapter.gateway = it->second;
            // DHCP is set only when the interface index and address pair is in the dynamic set; an
            // adapter without an address is always 0.
            adapter.dhcp = adapter.ip != 0 && dynamic.count({adapter.index, adapter.ip}) ? 1 : 0;
        }
    }
};

}  // namespace

std::unique_ptr<CNetworkAdapters> CreateSystemNetworkAdapters()
{
    return std::make_unique<CSystemNetworkAdapters>();
}

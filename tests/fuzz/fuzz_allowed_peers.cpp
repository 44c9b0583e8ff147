// The AllowedPeers list as a person may type it. A list that reads admits exactly what its entries
// name (checked against the system's own address reader) and the loopback; one that does not read
// names a bad entry. The last four bytes are also a peer to ask about.
#include "CAllowedPeers.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The block an entry names, read with inet_pton; false when the reader above must refuse it too.
bool ReferenceBlock(std::string_view entry, uint32_t& network, uint32_t& mask)
{
    const size_t slash = entry.find('/');
    in_addr address{};
    if (::inet_pton(AF_INET, std::string(entry.substr(0, slash)).c_str(), &address) != 1)
        return false;
    int prefix = 32;
    if (slash != std::string_view::npos)
        prefix = std::atoi(std::string(entry.substr(slash + 1)).c_str());
    mask = prefix == 0 ? 0 : ~uint32_t(0) << (32 - prefix);
    network = ntohl(address.s_addr);
    return true;
}

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto peers = CAllowedPeers::Parse(text, &error);
    if (!peers) {
        if (error.rfind("AllowedPeers: '", 0) != 0)
            abort();
        return 0;
    }
    in_addr peer{};
    if (size >= 4)
        memcpy(&peer.s_addr, data + size - 4, 4);
    const uint32_t host = ntohl(peer.s_addr);
    if (Trimmed(text).empty()) {
        if (!peers->AdmitsEveryone() || !peers->Admits(peer))
            abort();
        return 0;
    }
    bool named = (host >> 24) == 127;
    in_addr loopback{htonl(0x7f000001)};
    if (!peers->Admits(loopback))
        abort();
    for (std::string_view rest = text;;) {
        const size_t comma = rest.find(',');
        uint32_t network = 0, mask = 0;
        if (!ReferenceBlock(Trimmed(rest.substr(0, comma)), network, mask) || (network & ~mask) != 0)
            abort();  // read as an entry, yet not an address block
        named = named || (host & mask) == network;
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (peers->Admits(peer) != named)
        abort();
    return 0;
}

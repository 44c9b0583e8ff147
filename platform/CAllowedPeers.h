#pragma once
// Which peers may reach the station's network doors: the settings key AllowedPeers, a list of
// IPv4 addresses and CIDR blocks separated by commas ("192.168.10.0/24,10.1.2.3"). An empty or
// missing list lets everyone in; a list lets in those it names and always the loopback
// (127.0.0.0/8). A list that does not read is refused as a whole: the start checks it, and a door
// that meets it anyway lets in the loopback only.

#include "basalt_export.h"

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BASALT_EXPORT CAllowedPeers {
public:
    static constexpr const char* KEY = "AllowedPeers";

    // Everyone.
    CAllowedPeers() = default;

    // The list, or nothing with `error` naming the key and the first entry that does not read.
    static std::optional<CAllowedPeers> Parse(std::string_view text, std::string* error = nullptr);
    // The list of the settings profile; a value that does not read gives the loopback only.
    static CAllowedPeers FromSettings();
    // The start's check of the key: "" when it reads, else the message.
    static std::string CheckSettings();

    // `address` in network byte order, as a socket gives it.
    bool Admits(in_addr address) const;
    bool AdmitsEveryone() const { return m_everyone; }

private:
    struct Block {
        uint32_t network;  // host byte order, host bits clear
        uint32_t mask;
    };
    static std::optional<Block> ParseEntry(std::string_view entry);

    bool m_everyone = true;
    std::vector<Block> m_blocks;
};

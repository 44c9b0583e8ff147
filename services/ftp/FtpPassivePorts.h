#pragma once
// The ports the FTP server opens for passive data connections: the key FtpPassivePorts, read by
// the start's check and by the server's owner through the same function.

#include <cstdint>
#include <string>

struct FtpPortRange {
    uint16_t first = 0; // 0: any free port
    uint16_t last = 0;
    bool Any() const { return first == 0; }
};

constexpr const char* FTP_PASSIVE_PORTS_KEY = "FtpPassivePorts";

// "first-last" (ports 1 to 65535, the first not above the last) or a single port;
// empty means any free port. Gives "" and fills `range` when the text reads, else the message
// naming the key and the entry.
std::string FtpParsePassivePorts(const std::string& text, FtpPortRange& range);
// Reads FtpPassivePorts of the settings profile, as typed, into `range`: "" when it reads, else the
// message naming the key and entry.
std::string ReadFtpPassivePorts(FtpPortRange& range);
// The start's check of the same key.
std::string CheckFtpPassivePorts();

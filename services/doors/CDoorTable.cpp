/*
 * Builds the door table's rows from DoorSettings in a fixed order: consoles, FTP and project
 * transfer, datagram doors, then the display. Rows go into m_doors, and the two conflicts found go
 * into m_warnings. The constructor sets m_allowed before any Add method runs, because those
 * methods copy it into their rows. Lines lays the finished rows and warnings out as aligned text,
 * and nothing is re-read after construction.
 */
#include "CDoorTable.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace {

constexpr const char* kOpen = "open";

std::string Place(const std::string& address, const std::string& port)
{
    return (address.empty() ? std::string("0.0.0.0") : address) + ":" + port;
}

// "-" for a door without a port.
std::string Place(const std::string& address, uint16_t port)
{
    // Port 0 marks a door with no port, such as SSH when SshPort is unset, which shows as "-".
    return port == 0 ? "-" : Place(address, std::to_string(port));
}

std::string State(const DoorSettings::Port& port, const char* open = kOpen)
{
    // Callers pass their own open text for doors that open only under a condition. A closed door
    // shows its reason, as in "closed: SshPort is not set".
    return port.closed.empty() ? std::string(open) : "closed: " + port.closed;
}

std::string FtpEncryption(FtpTlsMode mode)
{
    switch (mode) {
    case FtpTlsMode::Required:
        return "TLS required";
    case FtpTlsMode::Allowed:
        return "TLS if the client asks";
    case FtpTlsMode::Off:
        break;
    }
    return "none";
}

// The building-automation receivers: each listens while a control of its kind is on a page.
struct Receiver {
    uint16_t port;
    const char* kind;
};
constexpr std::array<Receiver, 5> kReceivers{{
    {1500, "solar-thermal display"},
    {1501, "heating controller"},
    {1502, "weather-station display"},
    {1503, "photovoltaic display"},
    {1504, "electricity-meter display"},
}};

constexpr uint16_t kDiscoveryPort = 2223;

}  // namespace

CDoorTable::CDoorTable(const DoorSettings& settings)
    : m_allowed(settings.allowedPeers.empty() ? "everyone" : "127.0.0.0/8," + settings.allowedPeers)
{
    AddConsoles(settings);
    AddFtpAndTransfer(settings);
    AddDatagramDoors(settings);
    AddDisplay(settings);
}

void CDoorTable::AddConsoles(const DoorSettings& settings)
{
    m_doors.push_back({"console (telnet)", "tcp", Place(settings.listenAddress, settings.console.port),
                       settings.consoleLogin ? "project user (ConsoleLogin=1)" : "none", "none", m_allowed,
                       State(settings.console)});
    m_doors.push_back({"console (SSH)", "tcp", Place(settings.listenAddress, settings.ssh.port),
                       "project user, password or key", "SSH", m_allowed, State(settings.ssh)});
    m_doors.push_back({"web (HTTPS)", "tcp", Place(settings.listenAddress, settings.web.port),
                       "project user or token", "TLS 1.2 or newer", m_allowed, State(settings.web)});
}

void CDoorTable::AddFtpAndTransfer(const DoorSettings& settings)
{
    const bool ftpOpen = settings.ftp.closed.empty();
    m_doors.push_back({"FTP", "tcp", Place(settings.listenAddress, settings.ftp.port),
                       settings.ftpProjectLogin ? "project administrator" : "system account",
                       FtpEncryption(settings.ftpTls), m_allowed, State(settings.ftp)});
    // A passive data port listens on the address the control connection reached, for its client.
    const std::string passive = settings.ftpPassivePorts.empty() ? "any" : settings.ftpPassivePorts;
    // The passive range is shown as written, or "any" when empty. Its state follows the FTP door,
    // with conditional open text.
    m_doors.push_back({"FTP data (passive)", "tcp", Place(settings.listenAddress, passive), "the control connection's", FtpEncryption(settings.ftpTls), "the control connection's client",
                       State(settings.ftp, "open while a passive transfer waits")});
    std::string transfer = "open while Update Mode is open";
    // The clash counts only while FTP is open. With ftp=1 and both ports at 21, the transfer row
    // is marked closed and a warning is added.
    if (ftpOpen && settings.ftp.port == settings.updatePort) {
        const std::string port = std::to_string(settings.updatePort);
        transfer = "closed: FtpPort and UpdatePort are both " + port + " and FTP holds it";
        m_warnings.push_back("FtpPort and UpdatePort are both " + port +
                             ": Update Mode can not listen while FTP is on (ftp=1); move one of them");
    }
    m_doors.push_back({"project transfer", "tcp", Place(settings.listenAddress, settings.updatePort), "none", "none",
                       m_allowed, transfer});
}

void CDoorTable::AddDatagramDoors(const DoorSettings& settings)
{
    // The reply wording depends only on whether AllowedPeers is set.
    const std::string replies = settings.allowedPeers.empty() ? " (replies to the group)"
                                                              : " (replies to the requester alone)";
    m_doors.push_back({"UDP discovery", "udp", Place("", kDiscoveryPort),
                       "none; address and reboot: system account, in the clear", "none", m_allowed,
                       kOpen + replies});
    // One row per receiver, five in all, on ports 1500 to 1504.
    for (const Receiver& receiver : kReceivers)
        m_doors.push_back({std::string("building automation (") + receiver.kind + ")", "udp",
                           Place("", receiver.port), "none", "none", m_allowed,
                           "open while such a control is on a page"});
}

void CDoorTable::AddDisplay(const DoorSettings& settings)
{
    const bool open = settings.vnc.closed.empty();
    // The place is "*" and the allowed column ignores m_allowed, because this door is outside
    // AllowedPeers.
    m_doors.push_back({"VNC display", "tcp", "*:" + std::to_string(settings.vnc.port), "none", "none",
                       "everyone (outside AllowedPeers)", State(settings.vnc)});
    // The warning appears only while the display door is open.
    if (open)
        m_warnings.push_back("the VNC display on port " + std::to_string(settings.vnc.port) +
                             " has no password and is outside AllowedPeers: anyone who reaches the port, on any "
                             "address, IPv4 or IPv6, sees and works the panel");
}

std::vector<std::string> CDoorTable::Lines() const
{
    using Column = std::string Door::*;
    // Pointers to members let the width and line code loop over the seven columns.
    static constexpr std::array<Column, 7> kColumns{&Door::name,       &Door::protocol, &Door::place, &Door::login,
                                                    &Door::encryption, &Door::allowed,  &Door::state};
    const Door header{"door", "proto", "address:port", "login", "encryption", "allowed peers", "state"};
    std::array<size_t, kColumns.size()> widths{};
    // Each column is as wide as its widest cell, header included.
    for (size_t c = 0; c < kColumns.size(); ++c) {
        widths[c] = (header.*kColumns[c]).size();
        for (const Door& door : m_doors)
            widths[c] = std::max(widths[c], (door.*kColumns[c]).size());
    }
    const auto line = [&](const Door& door) {
        std::string text;
        for (size_t c = 0; c < kColumns.size(); ++c) {
            const std::string& cell = door.*kColumns[c];
            // Every cell but the last is padded to its width and followed by " | ". A 16-wide
            // first column pads "FTP" with 13 blanks. The last cell is neither padded nor followed
            // by a separator, so lines carry no trailing blanks.
            text += c + 1 < kColumns.size() ? cell + std::string(widths[c] - cell.size(), ' ') + " | " : cell;
        }
        return text;
    };
    // The header comes first, then the rows, then each warning with a "warning: " prefix.
    std::vector<std::string> lines{line(header)};
    for (const Door& door : m_doors)
        lines.push_back(line(door));
    for (const std::string& warning : m_warnings)
        lines.push_back("warning: " + warning);
    return lines;
}

#pragma once
// Every network door of the station, one row each, computed from its settings: where it listens,
// who must log in, whether the line is encrypted, which peers may reach it, and why it is closed.
// `Kelonet --doors` prints it, and the start writes it to the log pane and the standard error,
// with its warnings: a door that holds its port from another, and a door outside AllowedPeers.

#include "DoorSettings.h"

#include <string>
#include <vector>

struct Door {
    std::string name;
    std::string protocol;  // "tcp" or "udp"
    std::string place;     // address:port as `ss` writes it; "*" for every IPv4 and IPv6 address
    std::string login;
    std::string encryption;
    std::string allowed;  // the peers that may come in
    std::string state;    // "open", "open while ...", or "closed: <why>"
};

class CDoorTable {
public:
    explicit CDoorTable(const DoorSettings& settings);

    const std::vector<Door>& Doors() const { return m_doors; }
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    // The table as text: a header, then a row per door in aligned columns, then the warnings.
    std::vector<std::string> Lines() const;

private:
    void AddConsoles(const DoorSettings& settings);
    void AddFtpAndTransfer(const DoorSettings& settings);
    void AddDatagramDoors(const DoorSettings& settings);
    void AddDisplay(const DoorSettings& settings);

    std::string m_allowed;  // what AllowedPeers lets in
    std::vector<Door> m_doors;
    std::vector<std::string> m_warnings;
};

#pragma once
// The journal of the system: each event one datagram of the journal's native form, sent to its
// socket without waiting. A journal that does not read (or is not there) loses the datagrams,
// counted, and the logger's writer goes on: the database has the events.

#include "CLocalDatagramSocket.h"
#include "EventJournal.h"

#include <cstdint>
#include <string>
#include <vector>

class SystemJournal : public EventJournal {
public:
    static constexpr const char* SOCKET = "/run/systemd/journal/socket";

    explicit SystemJournal(std::string socket = SOCKET) : m_socket(std::move(socket)) {}
    void Send(const std::vector<std::string>& fields) override;
    uint64_t Dropped() const { return m_socket.Dropped(); }

    // "NAME=value" fields as one datagram: a line each, and a value that holds a line feed as
    // the name's line, its length in 8 bytes (least significant first), the value and a line feed.
    static std::string Datagram(const std::vector<std::string>& fields);

private:
    CLocalDatagramSocket m_socket;
};

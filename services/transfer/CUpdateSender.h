#pragma once
// The sending half of the project transfer: one thread that sends one file to a remote station
// and reports on the board. Ending it wakes a blocked name lookup, connect or send and waits for
// the thread.

#include "CAddressLookup.h"
#include "CStopEvent.h"
#include "UpdateStatusBoard.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class CUpdateSender {
public:
    // The board outlives the sender.
    CUpdateSender(UpdateStatusBoard& board, std::string serverAddress, std::string filePath, uint16_t port,
                  CAddressLookup::Resolve resolve);
    ~CUpdateSender(); // ends the send and joins the thread
    CUpdateSender(const CUpdateSender&) = delete;
    CUpdateSender& operator=(const CUpdateSender&) = delete;

    // Starts the send; false when it runs already, or when no stop signal could be made for it
    // (a send that no stop could end is never started).
    bool Start();
    void Stop();
    bool IsFinished() const { return m_finished; }

private:
    void Run();
    // The server's address; false when it has none or the stop came first (status set).
    bool Resolve(in_addr& address);
    // The socket connected to the server, or -1 (status set).
    int Connect();
    void SetSocket(int fd);

    UpdateStatusBoard& m_board;
    const std::string m_serverAddress;
    const std::string m_filePath;
    const uint16_t m_port;
    const CAddressLookup::Resolve m_resolve;
    CStopEvent m_stop;
    std::mutex m_socketMutex;
    int m_socket = -1; // the socket in use, so that Stop can shut it down
    std::thread m_thread;
    std::atomic<bool> m_finished{true};
};

#pragma once
// The UDP discovery, IP-configuration and reboot service: a management tool finds every
// station with a multicast discovery, sets a station's address (static or DHCP) and reboots
// it. One thread serves the socket; the main frame starts the service with its window and
// stops it when the window goes.

#include "CStopEvent.h"
#include "UdpServerCommands.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class CAddressChangeWatch;
class CCommandRunner;
class CLoginChecker;
class CNetworkAdapters;

struct UdpServerContext {
    // Settings, read at start. The defaults are the service's own; tests bind 127.0.0.1 on a
    // free port (0) and hand in fakes.
    std::string bindAddress = "0.0.0.0";
    uint16_t port = 2223;
    std::string group = "224.0.1.100";  // joined on any interface; empty: no group
    std::string replyAddress = "224.0.1.100";  // with AllowedPeers set: the requester's own address
    uint16_t replyPort = 2224;
    std::string version;  // the program's version text; empty: the application's
    int addressChangeWaitMs = 30000;
    UdpServerCommands commands = UdpServerCommands::Defaults();
    std::shared_ptr<CCommandRunner> runner;               // null: the system's runner
    std::shared_ptr<CLoginChecker> loginChecker;          // null: the system's accounts
    std::shared_ptr<CNetworkAdapters> adapters;           // null: the system's adapters
    std::shared_ptr<CAddressChangeWatch> addressChanges;  // null: the kernel's notifications

    // State while the service runs.
    std::atomic<uint32_t> running{0};
    std::atomic<uint16_t> boundPort{0};  // the port the socket listens on; 0 while it has none
    std::thread thread;
    std::atomic<bool> finished{true};
    CStopEvent stop;

    UdpServerContext() = default;
    ~UdpServerContext();
    UdpServerContext(const UdpServerContext&) = delete;
    UdpServerContext& operator=(const UdpServerContext&) = delete;
};

// Sets the running flag and starts the service's thread; nothing when it runs already, or when
// the context has no stop signal (no stop could end the service's wait).
void UdpServerStart(UdpServerContext* context);
// Clears the running flag, ends every wait of the thread at once and waits for it to end
// (serving pending sends on the user-interface thread). Safe on a service never started.
void UdpServerStop(UdpServerContext* context);
// The computer's name, NUL-terminated and cut to the buffer.
void GetSystemDescription(char* buffer, size_t size);

#pragma once
// The telnet console's context, owned by the main frame, and its start and stop. The console
// reads and sets keyword values of the project's objects, line by line; with `login.required`
// only once a session has logged in as one of the project's users.

#include "TelnetServer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class ConsoleProject;
class HOSTINFO;

struct TelnetContext {
    static constexpr uint16_t DEFAULT_PORT = 23;
    static constexpr size_t MAX_SESSIONS = 32;
    static constexpr std::chrono::seconds DEFAULT_IDLE_TIMEOUT{600};

    std::atomic<uint32_t> running{0};  // nonzero from the start to the stop
    HOSTINFO* root = nullptr;          // set by the owner before the start, unchanged afterwards
    const ConsoleProject* project = nullptr;  // the same; a logged-in user's layers are bounded by it
    std::string address = "0.0.0.0";
    uint16_t port = DEFAULT_PORT;      // 0 = any free port
    std::chrono::seconds idleTimeout = DEFAULT_IDLE_TIMEOUT;
    TelnetLogin login;                 // set by the owner before the start
    std::unique_ptr<TelnetServer> server;  // listener, sessions and their sockets
};

// On the user-interface thread. True when the console listens now; false when it keeps
// retrying the bind every second in the background (or has no root).
bool TelnetServerStart(TelnetContext* context);
// On the user-interface thread. Requests of sessions fail from here on; closes every
// connection and the listener and waits for their threads, serving requests already sent.
void TelnetServerStop(TelnetContext* context);
// The port the console listens on, 0 while it does not.
uint16_t TelnetServerPort(const TelnetContext* context);

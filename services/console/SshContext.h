#pragma once
// The SSH console's context, owned by the main frame, and its start and stop: closed unless the
// settings give it a port; its host key is loaded (or made) at each start and named by its
// fingerprint.

#include "SshServer.h"
#include "SshSettings.h"
#include "TelnetContext.h"

#include <atomic>
#include <memory>
#include <string>

struct SshContext {
    std::atomic<uint32_t> running{0};         // nonzero from the start to the stop
    HOSTINFO* root = nullptr;                 // set by the owner before the start, unchanged afterwards
    const ConsoleProject* project = nullptr;  // the same
    std::string address = "0.0.0.0";
    SshSettings settings;                     // port 0: closed
    std::chrono::seconds idleTimeout = TelnetContext::DEFAULT_IDLE_TIMEOUT;
    TelnetLogin login;                        // the accounts and the station's guard; a login is always asked for
    std::string hostKeyFile;                  // the start's host key file and fingerprint
    std::string fingerprint;
    std::string failure;                      // why the last start did not open the door
    std::unique_ptr<SshServer> server;
};

// On the user-interface thread. True when the console listens now; false when it is closed, did
// not start (`failure` says why) or keeps retrying the bind in the background.
bool SshServerStart(SshContext* context);
// On the user-interface thread: closes every session and the listener.
void SshServerStop(SshContext* context);
// The port the SSH console listens on, 0 while it does not.
uint16_t SshServerPort(const SshContext* context);
// The start's line for the log pane and the standard error: where the door listens and its host
// key's fingerprint, or why it is closed; empty when no SshPort is set.
std::string SshServerReport(const SshContext* context);

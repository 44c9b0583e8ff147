#pragma once
// The FTP server's entry points for its owner (the main frame): a context that the owner fills
// with its settings, a start and a stop.

#include "FtpSettings.h"

#include <cstdint>
#include <memory>

class CFtpService;

struct FtpServerContext {
    FtpServerContext();
    ~FtpServerContext(); // stops a running server
    FtpServerContext(const FtpServerContext&) = delete;
    FtpServerContext& operator=(const FtpServerContext&) = delete;

    FtpSettings settings;                // filled in by the owner before the start
    uint16_t listeningPort = 0;          // the port in use while the server runs
    std::unique_ptr<CFtpService> server; // the running server; none before the start
};

// Listens on the settings' port; returns 1 on success, 0 when it can not listen now (without a root
// folder; or the bind failed, and the server retries it every second until the stop).
int FtpServerStart(FtpServerContext* context);
// Listens on `port` with the context's other settings and starts the accept thread.
int FtpListen(FtpServerContext* context, uint16_t port);
// Ends every session and transfer and waits for their threads. Nothing happens on a context
// that was never started.
void FtpServerStop(FtpServerContext* context);

#pragma once
// The FTP server on the shared TCP service base: one thread per session, and a stop that also
// shuts the sessions' data connections down so that no transfer outlives the server.

#include "CTcpServer.h"
#include "FtpConnectionRegistry.h"
#include "FtpRoot.h"
#include "FtpSettings.h"

#include <atomic>

class CFtpService : public CTcpServer {
public:
    // The root folder must exist; without a login checker nobody logs in, without a guard the
    // service makes one of its own.
    explicit CFtpService(FtpSettings settings);
    ~CFtpService() override;

    // True when it listens now; false without a root folder, or while it retries the bind.
    bool Start();
    void Stop();
    bool HasRoot() const;

protected:
    void RunSession(CSocket& client) override;
    void RefuseSession(CSocket& client) override;

private:
    FtpSettings m_settings;
    CFtpRoot m_root;
    CFtpConnectionRegistry m_registry;
    std::atomic<unsigned> m_sessionNumber{0};
};

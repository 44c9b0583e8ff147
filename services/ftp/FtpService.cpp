#include "FtpService.h"

#include "FtpSession.h"
#include "basalt.h"

CFtpService::CFtpService(FtpSettings settings)
    : CTcpServer("ftp"), m_settings(std::move(settings)), m_root(m_settings.rootFolder)
{
    if (!m_settings.guard)
        m_settings.guard = std::make_shared<PasswordDoorGuard>();
}

CFtpService::~CFtpService()
{
    Stop();
}

bool CFtpService::HasRoot() const
{
    return m_root.IsValid();
}

bool CFtpService::Start()
{
    if (!HasRoot()) {
        TRACE("ftp: root folder %s not found\n", m_settings.rootFolder.c_str());
        return false;
    }
    // TLS asked for without a certificate: closed rather than open in the clear.
    if (m_settings.tls.mode != FtpTlsMode::Off && !m_settings.tls.context) {
        TRACE("ftp: TLS is asked for, but no certificate is loaded\n");
        return false;
    }
    // The base traces a failure with the system's error and retries the bind in the background.
    if (!Open(m_settings.address, m_settings.port, m_settings.maxSessions))
        return false;
    TRACE("bind ok\n");
    TRACE("listen ok\n");
    TRACE("selecting\n");
    return true;
}

void CFtpService::Stop()
{
    // Transfers first: a session blocked on its data connection wakes and sees the stop.
    m_registry.ShutdownAll();
    CTcpServer::Stop();
}

void CFtpService::RunSession(CSocket& client)
{
    // A refused address is closed before a byte; one at its bound hears why.
    PasswordDoorGuard::Session guarded =
        m_settings.guard->Admit(PasswordDoorGuard::Room::Ftp, "ftp", client.PeerAddress());
    if (guarded.Verdict() == PasswordDoorGuard::Admission::Full)
        RefuseSession(client);
    if (!guarded)
        return;
    CFtpSession session(client, m_settings, m_root, m_registry, ++m_sessionNumber, guarded);
    session.Run();
}

void CFtpService::RefuseSession(CSocket& client)
{
    client.SendAll("421 Too many connections.\r\n");
}

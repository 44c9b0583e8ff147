#include "FtpControlChannel.h"

#include "CSocket.h"
#include "CTlsStream.h"
#include "FtpConnectionRegistry.h"
#include "basalt.h"

#include <sys/socket.h>

#include <cerrno>

CFtpControlChannel::CFtpControlChannel(CSocket& socket, const CFtpConnectionRegistry& registry,
                                       std::chrono::milliseconds stallLimit)
    : m_socket(socket), m_registry(registry), m_stallLimit(stallLimit)
{
}

CFtpControlChannel::~CFtpControlChannel() = default;

bool CFtpControlChannel::StartTls(const CTlsServerContext& context)
{
    m_tls = std::make_unique<CTlsStream>(context, m_socket.Fd(), m_registry);
    if (m_tls->Accept(m_stallLimit) != TlsStatus::Done)
        return false;
    TRACE("ftp: control connection protected, %s\n", m_tls->Agreed().c_str());
    return true;
}

bool CFtpControlChannel::Send(const std::string& text)
{
    if (m_tls)
        return m_tls->Write(text.data(), text.size(), m_stallLimit) == TlsStatus::Done;
    return m_socket.SendAll(text);
}

int CFtpControlChannel::WaitReadable(int timeoutMs) const
{
    if (m_tls && m_tls->HasBuffered())
        return 1;
    return m_socket.WaitReadable(timeoutMs);
}

std::optional<size_t> CFtpControlChannel::Receive(char* buffer, size_t size)
{
    if (m_tls) {
        // Only what is there: a record without a line's bytes (a key update, say) leaves nothing
        // to read, and the session goes back to its wait.
        size_t got = 0;
        const TlsStatus status = m_tls->Read(buffer, size, got, std::chrono::milliseconds(0));
        if (status == TlsStatus::Done)
            return got;
        if (status == TlsStatus::TimedOut)
            return 0;
        return std::nullopt;
    }
    for (;;) {
        const ssize_t n = ::recv(m_socket.Fd(), buffer, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        return size_t(n);
    }
}

void CFtpControlChannel::End()
{
    // The client closes after QUIT's reply; its close_notify is not waited for.
    if (m_tls)
        m_tls->Close(std::chrono::milliseconds(0));
}

#pragma once
// TLS over a connected socket, server side: the handshake, reads and writes of any size, and the
// orderly end. The socket stays its owner's; the stream makes it non-blocking while it lives.
// Every wait is bounded, and the FTP server's stop (the registry's flag, and its shutdown of the
// socket) ends it. A write to a peer that has gone raises no SIGPIPE.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

class CConnectionRegistry;
class CTlsServerContext;
struct ssl_st;

enum class TlsStatus {
    Done,     // the call did all it was asked
    Ended,    // the peer ended TLS in order (its close_notify)
    Cut,      // the connection ended without the peer's close_notify
    TimedOut, // no progress within the limit
    Stopped,  // the owner's stop
    Failed,   // a TLS error (a refused handshake, a forged record) or a socket error
};

class CTlsStream {
public:
    CTlsStream(const CTlsServerContext& context, int fd, const CConnectionRegistry& registry);
    ~CTlsStream();
    CTlsStream(const CTlsStream&) = delete;
    CTlsStream& operator=(const CTlsStream&) = delete;

    // Before the handshake: the session is not to be resumed, and TLS 1.3 sends no tickets for it.
    void SendNoTickets();
    // The server's handshake, within `limit` in all.
    TlsStatus Accept(std::chrono::milliseconds limit);
    // Waits up to `limit` for data and reads what there is, at most `size` bytes, into `got`.
    TlsStatus Read(char* buffer, size_t size, size_t& got, std::chrono::milliseconds limit);
    // Writes all bytes; gives up when the peer takes nothing for `limit`.
    TlsStatus Write(const char* data, size_t size, std::chrono::milliseconds limit);
    // Sends the close_notify, waiting up to `limit` for room in the socket, and then the socket's
    // end of sending. The peer's close_notify is not waited for: a client may wait for the
    // transfer's reply before it closes. After a TLS or socket error nothing is sent: Failed.
    TlsStatus Close(std::chrono::milliseconds limit);
    // Decrypted data that Read gives without waiting for the socket. (OpenSSL reads no further
    // ahead than the record it decrypts, so everything else still waits in the socket.)
    bool HasBuffered() const;
    // The protocol and cipher agreed, "TLSv1.3 TLS_AES_256_GCM_SHA384", for the trace.
    std::string Agreed() const;

private:
    struct SslFree {
        void operator()(ssl_st* ssl) const;
    };
    enum class Budget { Whole, EachWait };

    template <typename Call>
    TlsStatus Drive(Call call, std::chrono::milliseconds limit, Budget budget);
    TlsStatus Ending(int error) const;

    std::unique_ptr<ssl_st, SslFree> m_ssl;
    const int m_fd;
    const int m_fileFlags; // the socket's flags before the stream, given back at its end
    bool m_fatal = false;  // a call failed with a TLS or socket error: no SSL_shutdown then
    const CConnectionRegistry& m_registry;
};

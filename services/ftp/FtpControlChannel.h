#pragma once
// The control connection of one FTP session: plain text until AUTH TLS, TLS from the handshake on
// (there is no way back). Waits and reads look through TLS at the lines, so a line that arrived
// in a record with another is not left waiting for the socket.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class CFtpConnectionRegistry;
class CSocket;
class CTlsServerContext;
class CTlsStream;

class CFtpControlChannel {
public:
    // `stallLimit` bounds a reply's send and the handshake.
    CFtpControlChannel(CSocket& socket, const CFtpConnectionRegistry& registry, std::chrono::milliseconds stallLimit);
    ~CFtpControlChannel();
    CFtpControlChannel(const CFtpControlChannel&) = delete;
    CFtpControlChannel& operator=(const CFtpControlChannel&) = delete;

    // The server's handshake, once the client was told to begin it; false when it failed (the
    // session ends then: the connection is no longer plain text).
    bool StartTls(const CTlsServerContext& context);
    bool Protected() const { return bool(m_tls); }

    bool Send(const std::string& text);
    // 1 when Receive has something to look at, 0 after timeoutMs without, -1 on an error.
    int WaitReadable(int timeoutMs) const;
    // What arrived, at most `size` bytes; 0 bytes when a TLS record held no line's bytes; none at
    // the end of the connection or an error.
    std::optional<size_t> Receive(char* buffer, size_t size);
    // The close_notify at the end of a protected session.
    void End();

private:
    CSocket& m_socket;
    const CFtpConnectionRegistry& m_registry;
    const std::chrono::milliseconds m_stallLimit;
    std::unique_ptr<CTlsStream> m_tls;
};

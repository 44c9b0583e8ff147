#pragma once
// One data connection of an FTP session: the server connects to the address the client named
// with PORT or EPRT, or takes the client's connection to its passive port, then sends or receives
// one file, in the clear or through TLS. Every wait is bounded, and the server's stop ends
// it at once.

#include "CSocket.h"

#include <netinet/in.h>

#include <chrono>
#include <memory>
#include <string>

class CFtpConnectionRegistry;
class CFtpPassiveListener;
class CTlsServerContext;
class CTlsStream;
enum class TlsStatus;

enum class FtpConnectResult { Connected, NoSocket, NoConnection };
enum class FtpTransferResult { Complete, DataError, FileError, Stopped };

class CFtpDataConnection {
public:
    CFtpDataConnection(CFtpConnectionRegistry& registry, std::chrono::milliseconds stallTimeout);
    ~CFtpDataConnection();
    CFtpDataConnection(const CFtpDataConnection&) = delete;
    CFtpDataConnection& operator=(const CFtpDataConnection&) = delete;

    FtpConnectResult Connect(const sockaddr_in& address, std::chrono::milliseconds timeout);
    // Takes the connection from `peer` that the passive listener waits for.
    FtpConnectResult Accept(CFtpPassiveListener& listener, const in_addr& peer);
    // The transfer goes through TLS: its handshake comes first, after the 150 reply that the
    // client waits for before it begins, and the close_notify ends a download.
    void Protect(const CTlsServerContext& context);
    // Sends the rest of an open file, from its current offset to its end.
    FtpTransferResult SendFile(int fd);
    FtpTransferResult SendText(const std::string& text);
    // Writes what arrives into an open file until the client closes the connection.
    FtpTransferResult ReceiveFile(int fd);
    void Close();

private:
    bool Connected(const sockaddr_in& address, std::chrono::milliseconds timeout) const;
    FtpConnectResult Blocking();
    FtpTransferResult Failed() const;
    FtpTransferResult SendBytes(const char* data, size_t size);
    FtpTransferResult SendByReading(int fd);
    FtpTransferResult Handshake();
    FtpTransferResult EndSending(FtpTransferResult sent);
    FtpTransferResult ReceiveProtected(int fd);
    FtpTransferResult Result(TlsStatus status) const;

    CFtpConnectionRegistry& m_registry;
    std::chrono::milliseconds m_stallTimeout;
    CSocket m_socket;
    const CTlsServerContext* m_tlsContext = nullptr; // the server's, which outlives its sessions
    std::unique_ptr<CTlsStream> m_tls;
};

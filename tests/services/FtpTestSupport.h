#pragma once
// Helpers of the FTP server tests: a throw-away folder, a raw control-connection client that
// reads reply lines exactly as sent, and a data listener for PORT.

#include "CSocket.h"
#include "FtpArguments.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ftptest {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelo-ftp-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& relative) const { return m_path + "/" + relative; }
    void write(const std::string& relative, const std::string& content) const
    {
        std::ofstream(file(relative), std::ios::binary) << content;
    }
    std::string read(const std::string& relative) const
    {
        std::ifstream in(file(relative), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string& relative) const
    {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(file(relative), ignored));
    }

private:
    std::string m_path;
};

// Bytes 0..255 over and over, with a twist so that shifted copies differ.
inline std::string BinaryContent(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xff);
    return data;
}

inline CSocket ConnectTo(uint16_t port)
{
    CSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s.Fd(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return {};
    return s;
}

// Closes with a reset instead of an orderly end: the peer sees an error.
inline void Abort(CSocket& socket)
{
    linger hard{1, 0};
    ::setsockopt(socket.Fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    socket.Close();
}

// Reads until the peer closes (or the time-out passes, when one is given).
inline std::string ReadAll(const CSocket& socket, int timeoutMs = UNTIL_DONE)
{
    std::string data;
    char buffer[65536];
    while (socket.WaitReadable(timeoutMs) == 1) {
        ssize_t n = ::recv(socket.Fd(), buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        data.append(buffer, size_t(n));
    }
    return data;
}

// Where the server connects for a transfer (active mode).
class DataListener {
public:
    DataListener() : m_socket(CSocket::Listen("127.0.0.1", 0, 4)) {}
    sockaddr_in address() const
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_socket.LocalPort());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    std::string portCommand() const
    {
        uint16_t port = m_socket.LocalPort();
        char text[64];
        snprintf(text, sizeof text, "PORT 127,0,0,1,%u,%u", port / 256, port % 256);
        return text;
    }
    // The server's connection, or an invalid socket when none came within the time-out (when one is given).
    CSocket accept(int timeoutMs = UNTIL_DONE) const
    {
        if (m_socket.WaitReadable(timeoutMs) != 1)
            return {};
        return CSocket(::accept4(m_socket.Fd(), nullptr, nullptr, SOCK_CLOEXEC));
    }

private:
    CSocket m_socket;
};

class FtpTestClient {
public:
    bool connect(uint16_t port)
    {
        m_socket = ConnectTo(port);
        return m_socket.IsOpen();
    }
    CSocket& socket() { return m_socket; }
    void send(const std::string& bytes) { m_socket.SendAll(bytes); }
    // One reply line with its CR LF, as sent; empty when the server closed (or kept silent for
    // the time-out, when one is given).
    std::string readReply(int timeoutMs = UNTIL_DONE)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            size_t end = m_pending.find("\r\n");
            if (end != std::string::npos) {
                std::string line = m_pending.substr(0, end + 2);
                m_pending.erase(0, end + 2);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (timeoutMs == UNTIL_DONE)
                left = UNTIL_DONE;
            else if (left <= 0)
                return {};
            if (m_socket.WaitReadable(int(left)) != 1)
                return {};
            char buffer[4096];
            ssize_t n = ::recv(m_socket.Fd(), buffer, sizeof buffer, 0);
            if (n <= 0)
                return {};
            m_pending.append(buffer, size_t(n));
        }
    }
    // The reply line without its line end.
    std::string command(const std::string& line)
    {
        send(line + "\r\n");
        std::string reply = readReply();
        return reply.size() >= 2 ? reply.substr(0, reply.size() - 2) : reply;
    }
    bool login(const std::string& user, const std::string& password)
    {
        if (readReply().rfind("220 ", 0) != 0)
            return false;
        command("USER " + user);
        return command("PASS " + password).rfind("230 ", 0) == 0;
    }
    // True when the server closed the connection (within the time-out, when one is given).
    bool closedByServer(int timeoutMs = UNTIL_DONE)
    {
        if (!m_pending.empty())
            return false;
        if (m_socket.WaitReadable(timeoutMs) != 1)
            return false;
        char c;
        return ::recv(m_socket.Fd(), &c, 1, 0) <= 0;
    }

private:
    CSocket m_socket;
    std::string m_pending;
};

// A connection to 127.0.0.1:port made from `source` (another loopback address stands for another host).
inline CSocket ConnectFrom(const char* source, uint16_t port)
{
    CSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s.Fd(), reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
        || ::connect(s.Fd(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        return {};
    return s;
}

// The port of a 227 or 229 reply; 0 when it names no port of 127.0.0.1.
inline uint16_t PassivePort(const std::string& reply)
{
    if (reply.rfind("229 Entering Extended Passive Mode (|||", 0) == 0)
        return uint16_t(std::stoul(reply.substr(39)));
    const size_t open = reply.find('(');
    const size_t close = reply.find(')');
    if (reply.rfind("227 ", 0) != 0 || open == std::string::npos || close == std::string::npos)
        return 0;
    auto address = FtpParsePort(reply.substr(open + 1, close - open - 1));
    return address && address->sin_addr.s_addr == htonl(INADDR_LOOPBACK) ? ntohs(address->sin_port) : 0;
}

// Asks for a passive port (PASV or EPSV) and connects to it from the client's own host.
inline CSocket PassiveData(FtpTestClient& client, const char* command)
{
    const uint16_t port = PassivePort(client.command(command));
    EXPECT_NE(port, 0) << command;
    return port ? ConnectFrom("127.0.0.1", port) : CSocket();
}

} // namespace ftptest

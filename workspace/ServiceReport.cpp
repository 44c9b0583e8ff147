/*
 * Builds the startup report of the main frame's network services: one text line each for the
 * telnet console, for SSH and web when they report something, for UDP discovery and for FTP, plus
 * an event log notice if there is one. Services that are running are read from the frame's
 * contexts. For a service that is not listening, the reason is found by trying to take the same
 * address and port now with a probe socket. The UDP check first waits for the discovery thread to
 * bind, so the call can block for up to udpWaitMs.
 */
#include "ServiceReport.h"

#include "CMainFrame.h"

#include "CSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace {

std::string Place(const std::string& address, uint16_t port)
{
    return (address.empty() ? std::string("0.0.0.0") : address) + ":" + std::to_string(port);
}

// Why a TCP listener cannot have the place now; empty when it could.
std::string TcpBindError(const std::string& address, uint16_t port)
{
    // errno is cleared first so that a failed probe that set no errno is reported with EINVAL's
    // text rather than an earlier error.
    errno = 0;
    const CSocket probe = CSocket::Listen(address.empty() ? "0.0.0.0" : address, port);
    return probe.IsOpen() ? std::string() : strerror(errno ? errno : EINVAL);
}

// Why a UDP socket with the service's options cannot have the place now; empty when it could.
std::string UdpBindError(const std::string& address, uint16_t port)
{
    // SO_REUSEADDR is set before bind so the probe matches the service's socket options; the
    // result of setsockopt is not checked.
    const CSocket probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!probe.IsOpen())
        return strerror(errno);
    const int on = 1;
    ::setsockopt(probe.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    // The address goes to inet_pton unchanged, so only a dotted IPv4 address gets as far as bind.
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1)
        return "not an IPv4 address";
    if (::bind(probe.Fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return strerror(errno);
    return {};
}

std::string NotListening(const char* service, const std::string& place, const std::string& why, const char* more)
{
    // An empty reason becomes "bind failed"; `more` is appended as given, for example " (retrying
    // every second)".
    return std::string(service) + " not listening on " + place + ": " + (why.empty() ? "bind failed" : why) + more;
}

}  // namespace

std::vector<std::string> ServiceReport(CMainFrame& frame, int udpWaitMs)
{
    std::vector<std::string> lines;

    const TelnetContext& telnet = frame.GetTelnetContext();
    const std::string telnetPlace = Place(telnet.address, telnet.port);
    // The console is reported closed when it is disabled in the SSH settings. Otherwise a nonzero
    // port from TelnetServerPort means it is listening, and that bound port is shown rather than
    // the configured one.
    if (!frame.GetSshContext().settings.telnetConsole)
        lines.push_back("console (telnet) closed (TelnetConsole=0)");
    else if (const uint16_t port = TelnetServerPort(&telnet))
        lines.push_back("console (telnet) listening on " + Place(telnet.address, port));
    else
        lines.push_back(NotListening("console (telnet)", telnetPlace, TcpBindError(telnet.address, telnet.port),
                                     " (retrying every second)"));

    if (std::string ssh = SshServerReport(&frame.GetSshContext()); !ssh.empty())
        lines.push_back(std::move(ssh));
    if (std::string web = WebServerReport(&frame.GetWebContext()); !web.empty())
        lines.push_back(std::move(web));

    const UdpServerContext& udp = frame.GetUdpContext();
    // Polls every 10 ms until the thread has bound, has stopped running or the deadline passes.
    // With the default 2000 ms that is at most about 200 polls. A thread that is not running ends
    // the wait at once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(udpWaitMs);
    while (udp.running && udp.boundPort == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (const uint16_t port = udp.boundPort)
        lines.push_back("UDP discovery listening on " + Place(udp.bindAddress, port));
    else
        lines.push_back(NotListening("UDP discovery", Place(udp.bindAddress, udp.port),
                                     UdpBindError(udp.bindAddress, udp.port), ""));

    FtpServerContext& ftp = frame.GetFtpContext();
    // FTP has three outcomes: off in the settings, listening with a server and a nonzero port, or
    // not listening, where the retry note appears only when a server object exists.
    if (!frame.GetFtp())
        lines.push_back("FTP server off (ftp=1 in Kelo.INI turns it on)");
    else if (ftp.server && ftp.listeningPort)
        lines.push_back("FTP server listening on " + Place(ftp.settings.address, ftp.listeningPort));
    else
        lines.push_back(NotListening("FTP server", Place(ftp.settings.address, ftp.settings.port),
                                     TcpBindError(ftp.settings.address, ftp.settings.port),
                                     ftp.server ? " (retrying every second)" : ""));

    // The last line, added only when the event logger gives a fallback notice.
    if (std::string notice = frame.GetEventLogger()->GetFallbackNotice(); !notice.empty())
        lines.push_back(std::move(notice));
    return lines;
}

/*
 * Sends one file to an update server over TCP on a thread of its own, reporting progress and
 * outcome on the shared status board. Start launches Run, which opens and sizes the file, connects
 * through Connect, then writes the encoded header followed by the file in 64 KiB chunks. Stop and
 * the thread share m_socket under m_socketMutex: Stop sets the stop event and shuts the socket
 * down so that a pending connect wait or a blocked send returns, then joins the thread. The
 * destructor calls Stop, so the thread is joined before the object goes.
 */
#include "CUpdateSender.h"

#include "CSocket.h"
#include "PlainFile.h"
#include "UpdateTransfer.h"
#include "basalt.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

constexpr size_t SEND_CHUNK = 64 * 1024;

// The dotted IPv4 address, else the first IPv4 address the host name resolves to.
bool ResolveServer(const std::string& text, in_addr& address)
{
    // A dotted address is used as it is, with no look-up; otherwise the name is resolved, and an
    // empty name fails without asking the resolver.
    if (::inet_pton(AF_INET, text.c_str(), &address) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (text.empty() || ::getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    // Only the first result is used; the hints ask for IPv4 results only, which is why the cast to
    // sockaddr_in holds.
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

} // namespace

CUpdateSender::CUpdateSender(UpdateStatusBoard& board, std::string serverAddress, std::string filePath, uint16_t port)
    : m_board(board), m_serverAddress(std::move(serverAddress)), m_filePath(std::move(filePath)), m_port(port)
{
}

CUpdateSender::~CUpdateSender()
{
    Stop();
}

void CUpdateSender::Start()
{
    // Start does nothing while a thread is joinable, including one that has finished but has not
    // yet been joined by Stop.
    if (m_thread.joinable())
        return;
    m_finished = false;
    m_thread = std::thread([this] {
        Run();
        m_finished = true;
    });
}

void CUpdateSender::Stop()
{
    // The stop is marked before the shutdown, and SetSocket checks it under the same mutex, so a
    // socket handed over after this point is shut down there instead.
    m_stop.Set();
    {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
    }
    if (m_thread.joinable())
        m_thread.join();
}

void CUpdateSender::SetSocket(int fd)
{
    std::lock_guard<std::mutex> lock(m_socketMutex);
    m_socket = fd;
    if (fd >= 0 && m_stop.IsSet())
        ::shutdown(fd, SHUT_RDWR);
}

void CUpdateSender::Run()
{
    m_board.SetFilePath(m_filePath);
    UniqueFd file = OpenPlainFile(m_filePath.c_str());
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0) {
        TRACE("update: can't open %s\n", m_filePath.c_str());
        m_board.SetStatus("can't open file");
        return;
    }
    const uint64_t size = uint64_t(info.st_size);
    // The header carries the size in 32 bits, so a file of 4 GiB or more, for example 5 GiB, is
    // refused before any connection is made.
    if (size > 0xFFFFFFFFull) {
        m_board.SetStatus("file too large");
        return;
    }
    m_board.SetFileSize(size);

    int fd = Connect();
    if (fd < 0)
        return;
    CSocket socket(fd);
    m_board.SetStatus("sending ...");
    auto header = EncodeUpdateFileHeader(uint32_t(size), m_filePath);
    bool sent = UpdateSendAll(fd, header.data(), header.size()) == 1;
    std::vector<char> chunk(SEND_CHUNK);
    uint64_t done = 0;
    // A read that returns 0 before done reaches size, as when the file shrank, counts as a failed
    // send; a read interrupted by EINTR is retried.
    while (sent && done < size) {
        ssize_t n = ::read(file.Get(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || UpdateSendAll(fd, chunk.data(), size_t(n)) != 1) {
            sent = false;
            break;
        }
        done += uint64_t(n);
        m_board.SetBytes(done);
    }
    m_board.SetStatus(sent ? "success" : "send failed");
    // The shared socket is cleared before `socket` leaves scope, so Stop no longer reaches this
    // descriptor.
    SetSocket(-1);
}

int CUpdateSender::Connect()
{
    in_addr address{};
    if (!ResolveServer(m_serverAddress, address)) {
        TRACE("no valid server ip\n");
        m_board.SetStatus("no valid server ip");
        return -1;
    }
    CSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.IsOpen()) {
        TRACE("socket\n");
        m_board.SetStatus("connect failed");
        return -1;
    }
    m_board.SetStatus("connecting ...");
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(m_port);
    peer.sin_addr = address;
    // The socket is non-blocking so that the wait below can also watch the stop event's
    // descriptor; that wait has no time-out and ends only on writability, the stop or a poll
    // error.
    bool connected = ::connect(socket.Fd(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd waits[2] = {{socket.Fd(), POLLOUT, 0}, {m_stop.Fd(), POLLIN, 0}};
        int r;
        do
            r = ::poll(waits, 2, -1);
        while (r < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        // The connect counts only if the stop did not fire and SO_ERROR reports no error after the
        // socket became writable.
        connected = r > 0 && !(waits[1].revents & POLLIN) && (waits[0].revents & POLLOUT) &&
                    ::getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (!connected) {
        TRACE("connect\n");
        m_board.SetStatus("connect failed");
        return -1;
    }
    ::fcntl(socket.Fd(), F_SETFL, ::fcntl(socket.Fd(), F_GETFL) & ~O_NONBLOCK);
    // The socket was set back to blocking just above so that UpdateSendAll's writes block; it is
    // registered with SetSocket before Release so that Stop can shut it down during the transfer.
    SetSocket(socket.Fd());
    return socket.Release();
}

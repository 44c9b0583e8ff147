/*
 * Sends one local file to a remote station on a worker thread and reports each step on the status
 * board. Start launches Run, which opens and sizes the file, resolves and connects through Resolve
 * and Connect, then writes the header and the file in chunks. Stop and the thread share two
 * things: the stop event, which a name lookup and a pending connect also wait on, and the socket
 * recorded under m_socketMutex, which Stop shuts down to wake a blocked send. The destructor calls
 * Stop, so the thread is always joined before the object goes.
 */
#include "CUpdateSender.h"

#include "CSocket.h"
#include "PlainFile.h"
#include "UpdateTransfer.h"
#include "basalt.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Bytes read from the file and handed to UpdateSendAll per step; a 150000-byte file goes out as
// 65536, 65536 and 18928 bytes, with the board's byte count updated after each.
constexpr size_t SEND_CHUNK = 64 * 1024;

} // namespace

CUpdateSender::CUpdateSender(UpdateStatusBoard& board, std::string serverAddress, std::string filePath, uint16_t port,
                             CAddressLookup::Resolve resolve)
    : m_board(board), m_serverAddress(std::move(serverAddress)), m_filePath(std::move(filePath)), m_port(port),
      m_resolve(std::move(resolve))
{
}

CUpdateSender::~CUpdateSender()
{
    Stop();
}

bool CUpdateSender::Start()
{
    // A thread that has finished but was not joined still counts, so one sender runs at most once;
    // UpdateClientStart builds a new sender for each send.
    if (m_thread.joinable())
        return false;
    // Without a pollable stop descriptor, a lookup or connect could not be broken off, so the send
    // is refused rather than started unstoppable.
    if (m_stop.Fd() < 0) {
        TRACE("update: no stop signal could be made; the send is not started\n");
        return false;
    }
    // Cleared before the thread exists, so IsFinished reads false as soon as Start has returned
    // true.
    m_finished = false;
    m_thread = std::thread([this] {
        Run();
        m_finished = true;
    });
    return true;
}

void CUpdateSender::Stop()
{
    // The event is raised before the socket is read, so a socket that SetSocket records afterwards
    // still sees the stop and is shut down there.
    m_stop.Set();
    {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        // Shutting the socket down makes a send blocked in Run fail at once, so join does not wait
        // on the network.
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
    // Covers a stop that came after the connect but before the socket was recorded.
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
    // The header's size field holds 32 bits, so a file of 4294967296 bytes or more cannot be
    // announced.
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
    // The loop ends after exactly `size` bytes, even if the file grew since fstat.
    while (sent && done < size) {
        ssize_t n = ::read(file.Get(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 before `size` bytes were sent means the file got shorter, and the send
        // counts as failed.
        if (n <= 0 || UpdateSendAll(fd, chunk.data(), size_t(n)) != 1) {
            sent = false;
            break;
        }
        done += uint64_t(n);
        m_board.SetBytes(done);
    }
    m_board.SetStatus(sent ? "success" : "send failed");
    // Cleared before `socket` leaves scope, so Stop no longer touches this descriptor once Run has
    // left.
    SetSocket(-1);
}

// A dotted address is there at once; a name's lookup lasts as the resolver lets it, unless the
// stop breaks it off.
bool CUpdateSender::Resolve(in_addr& address)
{
    const CAddressLookup lookup(m_serverAddress, m_resolve);
    if (!lookup.WaitUnless(m_stop.Fd())) {
        m_board.SetStatus("connect failed");
        return false;
    }
    const HostAddresses found = lookup.Result();
    if (found.addresses.empty()) {
        TRACE("no valid server ip\n");
        m_board.SetStatus("no valid server ip");
        return false;
    }
    address = found.addresses.front();
    return true;
}

int CUpdateSender::Connect()
{
    in_addr address{};
    if (!Resolve(address))
        return -1;
    // Non-blocking only for the connect, so it can be waited on together with the stop event.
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
    bool connected = ::connect(socket.Fd(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
    if (!connected && errno == EINPROGRESS) {
        // Waits with no timeout until the socket is writable or the stop event fires; EINTR
        // restarts the wait.
        pollfd waits[2] = {{socket.Fd(), POLLOUT, 0}, {m_stop.Fd(), POLLIN, 0}};
        int r;
        do
            r = ::poll(waits, 2, -1);
        while (r < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        // Connected only if the stop did not fire, the socket became writable and SO_ERROR reads
        // 0; a refused connect also wakes poll, with a nonzero SO_ERROR.
        connected = r > 0 && !(waits[1].revents & POLLIN) && (waits[0].revents & POLLOUT) &&
                    ::getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (!connected) {
        TRACE("connect\n");
        m_board.SetStatus("connect failed");
        return -1;
    }
    ::fcntl(socket.Fd(), F_SETFL, ::fcntl(socket.Fd(), F_GETFL) & ~O_NONBLOCK);
    SetSocket(socket.Fd());
    // Ownership of the descriptor passes to Run, which wraps it in its own CSocket.
    return socket.Release();
}

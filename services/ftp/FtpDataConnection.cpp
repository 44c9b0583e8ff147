#include "FtpDataConnection.h"

#include "WriteAll.h"
#include "CTlsStream.h"
#include "FtpConnectionRegistry.h"
#include "FtpPassiveListener.h"

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Transfers move through a buffer of this size; the wire does not see it.
constexpr size_t kChunk = 256 * 1024;
// A file goes to the socket this much per call: on loopback a 1 GB download cost the server
// 0.40 s of CPU in 32 KB calls, 0.43 s in 16 KB, 0.48 s in 64 KB and 0.57 s in 256 KB ones (medians
// of eight), and the large calls took longer as well.
constexpr size_t kSendFileChunk = 32 * 1024;

// sendfile has no MSG_NOSIGNAL: while it lives, SIGPIPE is blocked in this thread, and one that a
// closed peer raised meanwhile is taken away before the old mask comes back.
class PipeSignalBlock {
public:
    PipeSignalBlock()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    }
    ~PipeSignalBlock()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec none{0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    PipeSignalBlock(const PipeSignalBlock&) = delete;
    PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_wasPending = false;
};

// A blocking socket whose send and receive give up after `limit` without progress: transfers
// sleep in the kernel until it can take or give more, instead of waking to poll. The server's
// stop shuts the socket down, which ends a blocked call at once.
bool BlockWithLimit(const CSocket& socket, std::chrono::milliseconds limit)
{
    const long long ms = std::max<long long>(limit.count(), 1);  // 0 would mean no limit
    timeval tv{};
    tv.tv_sec = time_t(ms / 1000);
    tv.tv_usec = suseconds_t(ms % 1000 * 1000);
    const int flags = ::fcntl(socket.Fd(), F_GETFL);
    return flags >= 0 && ::fcntl(socket.Fd(), F_SETFL, flags & ~O_NONBLOCK) == 0 &&
           ::setsockopt(socket.Fd(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0 &&
           ::setsockopt(socket.Fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

} // namespace

CFtpDataConnection::CFtpDataConnection(CFtpConnectionRegistry& registry, std::chrono::milliseconds stallTimeout)
    : m_registry(registry), m_stallTimeout(stallTimeout)
{
}

CFtpDataConnection::~CFtpDataConnection()
{
    Close();
}

void CFtpDataConnection::Close()
{
    m_tls.reset();
    if (!m_socket.IsOpen())
        return;
    m_registry.Remove(m_socket.Fd());
    m_socket.Close();
}

FtpConnectResult CFtpDataConnection::Connect(const sockaddr_in& address, std::chrono::milliseconds timeout)
{
    Close();
    CSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.IsOpen())
        return FtpConnectResult::NoSocket;
    if (!m_registry.Add(socket.Fd()))
        return FtpConnectResult::NoConnection;
    m_socket = std::move(socket);
    if (!Connected(address, timeout)) {
        Close();
        return FtpConnectResult::NoConnection;
    }
    return Blocking();
}

FtpConnectResult CFtpDataConnection::Accept(CFtpPassiveListener& listener, const in_addr& peer)
{
    Close();
    CSocket socket = listener.Accept(peer);
    if (!socket.IsOpen() || !m_registry.Add(socket.Fd()))
        return FtpConnectResult::NoConnection;
    m_socket = std::move(socket);
    return Blocking();
}

// The connected socket waits in the kernel from now on, each wait bounded by the stall limit.
FtpConnectResult CFtpDataConnection::Blocking()
{
    if (!BlockWithLimit(m_socket, m_stallTimeout)) {
        Close();
        return FtpConnectResult::NoConnection;
    }
    return FtpConnectResult::Connected;
}

bool CFtpDataConnection::Connected(const sockaddr_in& address, std::chrono::milliseconds timeout) const
{
    if (::connect(m_socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
    if (errno != EINPROGRESS || m_registry.WaitFor(m_socket.Fd(), POLLOUT, timeout) != ConnectionWait::Ready)
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(m_socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// A call that failed: the stop's shutdown, the stall limit (EAGAIN) or a broken connection.
FtpTransferResult CFtpDataConnection::Failed() const
{
    return m_registry.Stopping() ? FtpTransferResult::Stopped : FtpTransferResult::DataError;
}

void CFtpDataConnection::Protect(const CTlsServerContext& context)
{
    m_tlsContext = &context;
}

FtpTransferResult CFtpDataConnection::Result(TlsStatus status) const
{
    switch (status) {
    case TlsStatus::Done:
    case TlsStatus::Ended:
        return FtpTransferResult::Complete;
    case TlsStatus::Stopped:
        return FtpTransferResult::Stopped;
    case TlsStatus::Cut:
    case TlsStatus::TimedOut:
    case TlsStatus::Failed:
        break;
    }
    return Failed();
}

// Complete at once on a connection in the clear.
FtpTransferResult CFtpDataConnection::Handshake()
{
    if (!m_tlsContext || m_tls)
        return FtpTransferResult::Complete;
    m_tls = std::make_unique<CTlsStream>(*m_tlsContext, m_socket.Fd(), m_registry);
    // No session tickets: nothing resumes a data connection's session, and a client that only
    // writes (an upload) leaves them unread; its close then resets the connection, and the kernel
    // drops what it had not yet sent, the upload's end.
    m_tls->SendNoTickets();
    return Result(m_tls->Accept(m_stallTimeout));
}

// Through TLS, a download ends with the close_notify: without it, the client could not tell the
// file's end from a third party's cut.
FtpTransferResult CFtpDataConnection::EndSending(FtpTransferResult sent)
{
    if (sent != FtpTransferResult::Complete || !m_tls)
        return sent;
    return Result(m_tls->Close(m_stallTimeout));
}

FtpTransferResult CFtpDataConnection::SendBytes(const char* data, size_t size)
{
    if (m_tls)
        return Result(m_tls->Write(data, size, m_stallTimeout));
    while (size > 0) {
        ssize_t n = ::send(m_socket.Fd(), data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return Failed();
    }
    return FtpTransferResult::Complete;
}

FtpTransferResult CFtpDataConnection::SendText(const std::string& text)
{
    FtpTransferResult result = Handshake();
    if (result == FtpTransferResult::Complete)
        result = SendBytes(text.data(), text.size());
    return EndSending(result);
}

// The kernel moves the file to the socket without copying it through this process; through TLS,
// which encrypts in this process, the file is read and written.
FtpTransferResult CFtpDataConnection::SendFile(int fd)
{
    if (m_tlsContext) {
        FtpTransferResult result = Handshake();
        if (result == FtpTransferResult::Complete)
            result = SendByReading(fd);
        return EndSending(result);
    }
    off_t offset = ::lseek(fd, 0, SEEK_CUR);
    if (offset < 0)
        return SendByReading(fd);
    PipeSignalBlock noPipeSignal;
    for (;;) {
        ssize_t n = ::sendfile(m_socket.Fd(), fd, &offset, kSendFileChunk);
        if (n > 0)
            continue;
        if (n == 0)
            return FtpTransferResult::Complete;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return Failed();
        // A file system that cannot hand its pages over: copy from where the kernel stopped.
        if ((errno == EINVAL || errno == ENOSYS) && ::lseek(fd, offset, SEEK_SET) == offset)
            return SendByReading(fd);
        if (m_registry.Stopping())
            return FtpTransferResult::Stopped;
        return errno == EIO || errno == EOVERFLOW ? FtpTransferResult::FileError : FtpTransferResult::DataError;
    }
}

FtpTransferResult CFtpDataConnection::SendByReading(int fd)
{
    std::vector<char> buffer(kChunk);
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FtpTransferResult::FileError;
        if (n == 0)
            return FtpTransferResult::Complete;
        FtpTransferResult sent = SendBytes(buffer.data(), size_t(n));
        if (sent != FtpTransferResult::Complete)
            return sent;
    }
}

FtpTransferResult CFtpDataConnection::ReceiveFile(int fd)
{
    if (m_tlsContext) {
        const FtpTransferResult result = Handshake();
        return result == FtpTransferResult::Complete ? ReceiveProtected(fd) : result;
    }
    std::vector<char> buffer(kChunk);
    for (;;) {
        ssize_t n = ::recv(m_socket.Fd(), buffer.data(), buffer.size(), 0);
        if (n > 0) {
            if (!WriteAll(fd, buffer.data(), size_t(n)))
                return FtpTransferResult::FileError;
            continue;
        }
        // Our own stop shuts the socket down, which reads like the client's end.
        if (m_registry.Stopping())
            return FtpTransferResult::Stopped;
        if (n == 0)
            return FtpTransferResult::Complete;
        if (errno == EINTR)
            continue;
        return Failed();
    }
}

// Until the client's close_notify: an end without one may be an attacker's cut, and fails.
FtpTransferResult CFtpDataConnection::ReceiveProtected(int fd)
{
    std::vector<char> buffer(kChunk);
    for (;;) {
        size_t got = 0;
        const TlsStatus status = m_tls->Read(buffer.data(), buffer.size(), got, m_stallTimeout);
        if (status == TlsStatus::Done) {
            if (!WriteAll(fd, buffer.data(), got))
                return FtpTransferResult::FileError;
            continue;
        }
        if (status != TlsStatus::Ended)
            return Result(status);
        // The file is whole; the close_notify in answer is a courtesy the client may not wait for.
        m_tls->Close(m_stallTimeout);
        return FtpTransferResult::Complete;
    }
}

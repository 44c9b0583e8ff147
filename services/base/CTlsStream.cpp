#include "CTlsStream.h"

#include "CTlsServerContext.h"
#include "CConnectionRegistry.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace {

using Clock = std::chrono::steady_clock;

// Writes through send() with MSG_NOSIGNAL: OpenSSL's own socket method uses write(), which
// raises SIGPIPE when the peer has gone.
int SendWithoutSignal(BIO* bio, const char* data, int size)
{
    const ssize_t n = ::send(int(BIO_get_fd(bio, nullptr)), data, size_t(size), MSG_NOSIGNAL);
    BIO_clear_retry_flags(bio);
    if (n <= 0 && BIO_sock_should_retry(int(n)))
        BIO_set_retry_write(bio);
    return int(n);
}

// OpenSSL's socket method with the write above; made once, kept for the process.
const BIO_METHOD* SocketMethod()
{
    static const std::unique_ptr<BIO_METHOD, decltype(&BIO_meth_free)> method = [] {
        std::unique_ptr<BIO_METHOD, decltype(&BIO_meth_free)> made(
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "socket, no SIGPIPE"),
            BIO_meth_free);
        const BIO_METHOD* socket = BIO_s_socket();
        if (made && (BIO_meth_set_write(made.get(), SendWithoutSignal) != 1
                     || BIO_meth_set_read(made.get(), BIO_meth_get_read(socket)) != 1
                     || BIO_meth_set_puts(made.get(), BIO_meth_get_puts(socket)) != 1
                     || BIO_meth_set_ctrl(made.get(), BIO_meth_get_ctrl(socket)) != 1
                     || BIO_meth_set_create(made.get(), BIO_meth_get_create(socket)) != 1
                     || BIO_meth_set_destroy(made.get(), BIO_meth_get_destroy(socket)) != 1))
            made.reset();
        return made;
    }();
    return method.get();
}

// A TLS object on `fd` (the descriptor stays the caller's); null when OpenSSL can not make one.
ssl_st* NewSsl(const CTlsServerContext& context, int fd)
{
    const BIO_METHOD* method = SocketMethod();
    SSL* ssl = method ? SSL_new(context.Get()) : nullptr;
    BIO* bio = ssl ? BIO_new(method) : nullptr;
    if (!bio) {
        SSL_free(ssl);
        return nullptr;
    }
    BIO_set_fd(bio, fd, BIO_NOCLOSE);
    SSL_set_bio(ssl, bio, bio); // the TLS object owns the BIO now
    return ssl;
}

int MakeNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return flags;
}

} // namespace

void CTlsStream::SslFree::operator()(ssl_st* ssl) const
{
    SSL_free(ssl);
}

CTlsStream::CTlsStream(const CTlsServerContext& context, int fd, const CConnectionRegistry& registry)
    : m_ssl(NewSsl(context, fd)), m_fd(fd), m_fileFlags(MakeNonBlocking(fd)), m_registry(registry)
{
}

CTlsStream::~CTlsStream()
{
    if (m_fileFlags >= 0)
        ::fcntl(m_fd, F_SETFL, m_fileFlags);
}

// Why a call failed: the stop first (its shutdown of the socket reads as the peer's end), then
// the peer's end with or without its close_notify, then any other error.
TlsStatus CTlsStream::Ending(int error) const
{
    if (m_registry.Stopping())
        return TlsStatus::Stopped;
    if (error == SSL_ERROR_ZERO_RETURN)
        return TlsStatus::Ended;
    const unsigned long reason = ERR_peek_last_error();
    const bool endOfFile = (error == SSL_ERROR_SYSCALL && reason == 0 && errno == 0)
                        || (error == SSL_ERROR_SSL && ERR_GET_REASON(reason) == SSL_R_UNEXPECTED_EOF_WHILE_READING);
    return endOfFile ? TlsStatus::Cut : TlsStatus::Failed;
}

// Runs an OpenSSL call until it succeeds, waiting for the socket whenever it asks to: within
// `limit` in all, or within `limit` for each wait.
template <typename Call>
TlsStatus CTlsStream::Drive(Call call, std::chrono::milliseconds limit, Budget budget)
{
    if (!m_ssl || m_fileFlags < 0)
        return TlsStatus::Failed;
    const auto deadline = Clock::now() + limit;
    for (;;) {
        ERR_clear_error();
        errno = 0;
        const int result = call();
        if (result > 0)
            return TlsStatus::Done;
        const int error = SSL_get_error(m_ssl.get(), result);
        if (error == SSL_ERROR_SYSCALL && errno == EINTR)
            continue;
        const short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
        if (events == 0) {
            // OpenSSL's word: after these the connection takes no further call, not even its end.
            m_fatal = m_fatal || error == SSL_ERROR_SYSCALL || error == SSL_ERROR_SSL;
            return Ending(error);
        }
        const auto wait = budget == Budget::EachWait
                            ? limit
                            : std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        switch (m_registry.WaitFor(m_fd, events, wait)) {
        case ConnectionWait::Ready:
            break;
        case ConnectionWait::TimedOut:
            return TlsStatus::TimedOut;
        case ConnectionWait::Stopped:
            return TlsStatus::Stopped;
        case ConnectionWait::Failed:
            return TlsStatus::Failed;
        }
    }
}

void CTlsStream::SendNoTickets()
{
    if (m_ssl)
        SSL_set_num_tickets(m_ssl.get(), 0);
}

TlsStatus CTlsStream::Accept(std::chrono::milliseconds limit)
{
    return Drive([this] { return SSL_accept(m_ssl.get()); }, limit, Budget::Whole);
}

TlsStatus CTlsStream::Read(char* buffer, size_t size, size_t& got, std::chrono::milliseconds limit)
{
    got = 0;
    return Drive([&] { return SSL_read_ex(m_ssl.get(), buffer, size, &got); }, limit, Budget::Whole);
}

TlsStatus CTlsStream::Write(const char* data, size_t size, std::chrono::milliseconds limit)
{
    if (size == 0)
        return TlsStatus::Done;
    // Without partial writes OpenSSL reports success once all of it is sent; a retry after a
    // wait goes on where the last call stopped.
    size_t written = 0;
    return Drive([&] { return SSL_write_ex(m_ssl.get(), data, size, &written); }, limit, Budget::EachWait);
}

TlsStatus CTlsStream::Close(std::chrono::milliseconds limit)
{
    if (m_fatal)
        return TlsStatus::Failed;
    // SSL_shutdown gives 0 once its close_notify is out and the peer's not yet in, 1 once both are:
    // ours is out either way.
    const TlsStatus sent = Drive([this] { return SSL_shutdown(m_ssl.get()) < 0 ? -1 : 1; }, limit, Budget::Whole);
    if (sent == TlsStatus::Done)
        ::shutdown(m_fd, SHUT_WR);
    return sent;
}

bool CTlsStream::HasBuffered() const
{
    return m_ssl && SSL_pending(m_ssl.get()) > 0;
}

std::string CTlsStream::Agreed() const
{
    if (!m_ssl)
        return {};
    const char* cipher = SSL_get_cipher_name(m_ssl.get());
    return std::string(SSL_get_version(m_ssl.get())) + " " + (cipher ? cipher : "");
}

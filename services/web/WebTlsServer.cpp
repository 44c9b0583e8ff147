#include "WebTlsServer.h"

#include "WebBounds.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A refused peer's connection ends with a reset: nothing is sent and nothing waits in TIME_WAIT.
void Reset(int descriptor)
{
    const linger resetAtClose{1, 0};
    ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &resetAtClose, sizeof resetAtClose);
    ::close(descriptor);
}

// Calls `release` when its socket (its parent) goes. A child rather than a connection to the
// socket's `destroyed`: Qt's HTTP server and WebSocket cut every connection of a socket they take.
class ReleaseWithSocket : public QObject {
public:
    ReleaseWithSocket(QObject* socket, std::function<void()> release) : QObject(socket), m_release(std::move(release)) {}
    ~ReleaseWithSocket() override { m_release(); }

private:
    std::function<void()> m_release;
};

}  // namespace

WebTlsServer::~WebTlsServer()
{
    *m_alive = false;
}

WebTlsServer::WebTlsServer(std::unique_ptr<CPeerGate> gate, Handshaken handshaken, QObject* parent)
    : QSslServer(parent), m_gate(std::move(gate)), m_handshaken(std::move(handshaken)),
      m_count(WebBounds::CONNECTIONS_PER_ADDRESS, WebBounds::CONNECTIONS)
{
    setHandshakeTimeout(int(std::chrono::milliseconds(WebBounds::HANDSHAKE_TIME).count()));
    setMaxPendingConnections(int(WebBounds::CONNECTIONS));
    // Connected before the HTTP server binds: this server's guards see every connection first.
    connect(this, &QTcpServer::pendingConnectionAvailable, this, &WebTlsServer::TakeHandshaken);
}

void WebTlsServer::incomingConnection(qintptr descriptor)
{
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    const bool known = ::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
                       peer.sin_family == AF_INET;
    if (!known || !m_gate->Admit(peer) || !m_count.Add(peer.sin_addr.s_addr)) {
        Reset(int(descriptor));
        return;
    }
    // Counted until the socket Qt makes of it goes (its newest child); uncounted when Qt made none.
    QSslServer::incomingConnection(descriptor);
    auto* socket = children().isEmpty() ? nullptr : qobject_cast<QSslSocket*>(children().last());
    if (socket && socket->socketDescriptor() == descriptor)
        Count(socket, peer.sin_addr.s_addr);
    else
        m_count.Remove(peer.sin_addr.s_addr);
}

void WebTlsServer::Count(QSslSocket* socket, uint32_t address)
{
    socket->setReadBufferSize(qint64(WebBounds::HEAD_BYTES + WebBounds::BODY_BYTES));
    m_counted.emplace(socket, address);
    new ReleaseWithSocket(socket, [this, alive = m_alive, socket] {
        if (*alive)
            Release(socket);
    });
}

void WebTlsServer::Release(QTcpSocket* socket)
{
    const auto counted = m_counted.find(socket);
    if (counted == m_counted.end())
        return;
    m_count.Remove(counted->second);
    m_counted.erase(counted);
}

void WebTlsServer::TakeHandshaken()
{
    while (QTcpSocket* socket = QSslServer::nextPendingConnection()) {
        if (m_passing.erase(socket))
            m_passed.emplace_back(socket);
        else if (auto* tls = qobject_cast<QSslSocket*>(socket))
            m_handshaken(tls);
        else
            socket->deleteLater();
    }
}

void WebTlsServer::Pass(QSslSocket* socket)
{
    m_passing.insert(socket);
    addPendingConnection(socket);
}

QTcpSocket* WebTlsServer::nextPendingConnection()
{
    while (!m_passed.empty()) {
        QPointer<QTcpSocket> socket = m_passed.front();
        m_passed.pop_front();
        if (socket)
            return socket;
    }
    return nullptr;
}

bool WebTlsServer::hasPendingConnections() const
{
    return !m_passed.empty();
}

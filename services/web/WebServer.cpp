/*
 * Wires the door's connections. The TLS listener hands each accepted socket to a WebRequestGuard.
 * A whole plain request goes on to the listener's Pass and Qt's HTTP server; an upgrade goes to
 * the routes' AdmitSocket. An admitted upgrade is remembered by peer address and port in
 * m_admitted and handed to Qt's WebSocket server. TakeSockets matches the finished WebSocket back
 * to its opener by the same peer. Serve then opens the session over a link that bounds the
 * socket's write queue, and ties the session's life to the socket's.
 */
#include "WebServer.h"

#include "WebBounds.h"
#include "WebClosingAnswer.h"
#include "WebHttpServer.h"
#include "WebRequestGuard.h"
#include "WebTlsServer.h"

#include <QPointer>
#include <QSslSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

constexpr const char* kServerName = "Kelonet";

// The key that matches a QWebSocket to the TLS socket it was made from: both report the same peer
// IPv4 address and port.
std::pair<quint32, quint16> PeerOf(const QAbstractSocket& socket)
{
    return {socket.peerAddress().toIPv4Address(), socket.peerPort()};
}

std::pair<quint32, quint16> PeerOf(const QWebSocket& socket)
{
    return {socket.peerAddress().toIPv4Address(), socket.peerPort()};
}

// Splits the target at its first '?'. "/api/v1/socket?t=1" gives path "/api/v1/socket" and query
// "t=1"; with no '?' the whole target is the path and the query is empty.
WebDoorRequest UpgradeRequest(const QSslSocket& socket, const WebHead& head)
{
    WebDoorRequest request;
    request.method = head.method;
    const size_t question = head.target.find('?');
    request.path = head.target.substr(0, question);
    request.query = question == std::string::npos ? std::string() : head.target.substr(question + 1);
    request.headers = head.fields;
    request.peerAddress = QHostAddress(socket.peerAddress().toIPv4Address()).toString().toStdString();
    return request;
}

WebDoorLink LinkOf(QWebSocket* socket)
{
    // A QPointer, so a closure called after the socket is deleted finds it null, sends nothing and
    // reports nothing queued.
    QPointer<QWebSocket> to(socket);
    WebDoorLink link;
    // A client that takes nothing does not make the door keep more for it.
    auto room = [to](size_t bytes) {
        if (!to)
            return false;
        // A message that would lift the unsent bytes past QUEUED_BYTES is dropped, and the socket
        // is closed.
        if (size_t(to->bytesToWrite()) + bytes <= WebBounds::QUEUED_BYTES)
            return true;
        to->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("too slow"));
        return false;
    };
    link.send = [to, room](std::string text) {
        if (room(text.size()))
            to->sendTextMessage(QString::fromUtf8(text.data(), qsizetype(text.size())));
    };
    link.sendBinary = [to, room](std::string bytes) {
        if (room(bytes.size()))
            to->sendBinaryMessage(QByteArray::fromStdString(bytes));
    };
    link.queued = [to] { return to ? size_t(to->bytesToWrite()) : size_t(0); };
    link.close = [to](int code, std::string reason) {
        if (to)
            to->close(QWebSocketProtocol::CloseCode(code), QString::fromStdString(reason));
    };
    return link;
}

}  // namespace

// NonSecureMode, because the sockets handed to this server are the TLS listener's own, after their
// handshake.
WebServer::WebServer(std::shared_ptr<WebDoorRoutes> routes, QObject* parent)
    : QObject(parent), m_routes(std::move(routes)), m_http(new WebHttpServer(m_routes, this)),
      m_sockets(new QWebSocketServer(QString::fromLatin1(kServerName), QWebSocketServer::NonSecureMode, this))
{
    // The WebSocket handshake gets the same time as an HTTP head.
    m_sockets->setHandshakeTimeout(int(std::chrono::milliseconds(WebBounds::HEAD_TIME).count()));
    connect(m_sockets, &QWebSocketServer::newConnection, this, &WebServer::TakeSockets);
}

WebServer::~WebServer()
{
    // The sockets' sessions go before the routes they were opened by.
    qDeleteAll(findChildren<QWebSocket*>(Qt::FindDirectChildrenOnly));
    // Deleted after the WebSockets and before m_http, which owns the listener. The sockets'
    // destroyed handlers, bound to the listener, still release their connection counts while it
    // lives.
    delete m_sockets;
    delete m_http;
}

std::string WebServer::Open(const QHostAddress& address, uint16_t port, const QSslConfiguration& tls,
                            std::unique_ptr<CPeerGate> gate)
{
    auto listener = std::make_unique<WebTlsServer>(std::move(gate), [this](QSslSocket* socket) { Guard(socket); });
    listener->setSslConfiguration(tls);
    // On failure the unique_ptr deletes the listener and m_tls stays null, so Port, Connections
    // and Refusals give 0.
    if (!listener->listen(address, port))
        return listener->errorString().toStdString();
    m_tls = listener.release();
    m_http->bind(m_tls);  // its parent from now on
    return {};
}

uint16_t WebServer::Port() const
{
    return m_tls && m_tls->isListening() ? m_tls->serverPort() : 0;
}

size_t WebServer::Connections() const
{
    return m_tls ? m_tls->Connections() : 0;
}

uint64_t WebServer::Refusals() const
{
    return m_tls ? m_tls->Gate().Refusals() : 0;
}

void WebServer::Guard(QSslSocket* socket)
{
    // The guard is its socket's child, so it goes with the socket; nothing else keeps it.
    new WebRequestGuard(
        socket, [this](QSslSocket* passed) { m_tls->Pass(passed); },
        [this](QSslSocket* upgrading, const WebHead& head) { Upgrade(upgrading, head); });
}

void WebServer::Upgrade(QSslSocket* socket, const WebHead& head)
{
    auto admitted = m_routes->AdmitSocket(UpgradeRequest(*socket, head));
    // AdmitSocket gives either an answer, which is written and closes the connection, or an
    // opener, which is kept for TakeSockets.
    if (auto* refusal = std::get_if<WebDoorAnswer>(&admitted)) {
        WriteClosingAnswer(socket, *refusal);
        return;
    }
    const auto peer = PeerOf(*socket);
    // One admission per peer. The entry goes when the TLS socket is destroyed, so a handshake that
    // never finishes leaves nothing behind.
    m_admitted[peer] = {std::get<WebDoorRoutes::Opener>(std::move(admitted)), socket};
    connect(socket, &QObject::destroyed, this, [this, peer] { m_admitted.erase(peer); });
    m_sockets->handleConnection(socket);
    // The handshake is buffered already: Qt's WebSocket server reads it at this readyRead.
    emit socket->readyRead();
}

void WebServer::TakeSockets()
{
    while (QWebSocket* socket = m_sockets->nextPendingConnection()) {
        // A direct child, so the destructor finds it among the sockets it deletes.
        socket->setParent(this);
        const auto admitted = m_admitted.find(PeerOf(*socket));
        // A WebSocket with no admission for its peer is dropped unserved.
        if (admitted == m_admitted.end()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Moved out before the entry is erased.
        const WebDoorRoutes::Opener opener = std::move(admitted->second.opener);
        // The connection is counted until its WebSocket goes.
        connect(socket, &QObject::destroyed, m_tls,
                [tls = m_tls, connection = admitted->second.connection] { tls->Release(connection); });
        m_admitted.erase(admitted);
        Serve(socket, opener);
    }
}

void WebServer::Serve(QWebSocket* socket, const WebDoorRoutes::Opener& opener)
{
    // Both bounds take the same value, so a message can not pass SOCKET_MESSAGE_BYTES as one frame
    // or as many fragments.
    socket->setMaxAllowedIncomingFrameSize(WebBounds::SOCKET_MESSAGE_BYTES);
    socket->setMaxAllowedIncomingMessageSize(WebBounds::SOCKET_MESSAGE_BYTES);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    std::shared_ptr<WebDoorSocketSession> session = opener(LinkOf(socket));
    // When the opener gives no session, the socket is closed at once and serves nothing.
    if (!session) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        return;
    }
    // The session lives as long as this connection, and so as long as the socket.
    connect(socket, &QWebSocket::textMessageReceived, socket, [session](const QString& message) {
        session->OnText(message.toStdString());
    });
    // The API takes text only, so a binary message closes the socket.
    connect(socket, &QWebSocket::binaryMessageReceived, socket, [socket] {
        socket->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported);
    });
}

#pragma once
// The web door on its thread: the TLS listener with the peer gate and the connection bounds at
// the accept, a guard per connection that holds the request's bounds, Qt's HTTP server for the
// requests the guards pass, and Qt's WebSocket server for the upgrades the routes admit. Each
// admitted WebSocket keeps to the message bound and the queue bound. Everything here lives on the
// thread that made the server (the door's thread) and is destroyed with it.

#include "CPeerGate.h"
#include "WebDoorRoutes.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>

#include <map>
#include <memory>
#include <string>
#include <utility>

class QWebSocket;
class QWebSocketServer;
class WebHttpServer;
class WebTlsServer;
struct WebHead;

class WebServer : public QObject {
public:
    explicit WebServer(std::shared_ptr<WebDoorRoutes> routes, QObject* parent = nullptr);
    ~WebServer() override;

    // Listens on `address`:`port` (0: a free port) with `tls`, asking `gate` at every accept. ""
    // or why not.
    std::string Open(const QHostAddress& address, uint16_t port, const QSslConfiguration& tls,
                     std::unique_ptr<CPeerGate> gate);
    uint16_t Port() const;
    // Connections at once; the peers the gate refused.
    size_t Connections() const;
    uint64_t Refusals() const;

private:
    void Guard(QSslSocket* socket);
    void Upgrade(QSslSocket* socket, const WebHead& head);
    void TakeSockets();
    void Serve(QWebSocket* socket, const WebDoorRoutes::Opener& opener);

    std::shared_ptr<WebDoorRoutes> m_routes;
    WebHttpServer* m_http;       // a child; it owns the listener
    WebTlsServer* m_tls = nullptr;
    QWebSocketServer* m_sockets; // a child
    struct Admitted {
        WebDoorRoutes::Opener opener;
        QPointer<QSslSocket> connection;  // the upgraded connection
    };
    std::map<std::pair<quint32, quint16>, Admitted> m_admitted;  // by peer, until open
};

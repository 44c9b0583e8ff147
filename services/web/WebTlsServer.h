#pragma once
// The web door's listener: TLS (Qt's, on OpenSSL) behind the doors' one rule. The peer gate and
// the connection bounds are asked at the accept, before any byte is read or sent: a refused peer
// is reset there, never handshaken. A connection whose handshake ended goes to its guard
// (`handshaken`), and only one its guard passed (`Pass`) is handed to the HTTP server bound to
// this listener, through the pending connections Qt's HTTP server takes. Door's thread only.

#include "CPeerGate.h"
#include "WebConnectionCount.h"

#include <QPointer>
#include <QSslServer>
#include <QSslSocket>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

class WebTlsServer : public QSslServer {
public:
    // Gets each connection whose TLS handshake ended, for its guard (a child of this server).
    using Handshaken = std::function<void(QSslSocket*)>;

    WebTlsServer(std::unique_ptr<CPeerGate> gate, Handshaken handshaken, QObject* parent = nullptr);
    ~WebTlsServer() override;

    // A connection its guard passed: the HTTP server takes it next.
    void Pass(QSslSocket* socket);

    QTcpSocket* nextPendingConnection() override;
    bool hasPendingConnections() const override;

    const CPeerGate& Gate() const { return *m_gate; }
    size_t Connections() const { return m_count.InAll(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void Count(QSslSocket* socket, uint32_t address);
    void Release(QTcpSocket* socket);
    void TakeHandshaken();

    std::unique_ptr<CPeerGate> m_gate;
    Handshaken m_handshaken;
    WebConnectionCount m_count;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // false once this server goes
    std::map<QTcpSocket*, uint32_t> m_counted;  // each counted socket and its peer's address
    std::set<QTcpSocket*> m_passing;  // passed, back in Qt's queue for a moment
    std::deque<QPointer<QTcpSocket>> m_passed;
};

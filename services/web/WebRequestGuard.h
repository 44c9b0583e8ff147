#pragma once
// The bounds in front of Qt's HTTP server, one guard per connection after its TLS handshake. Qt
// 6.4's server reads whatever a client sends (a head of any size, a body of any announced length,
// held in memory) and upgrades a WebSocket request without asking. So the guard looks at the
// buffered bytes without taking them (peek): the head must end within WebBounds::HEAD_BYTES and
// HEAD_TIME, an announced body must be within BODY_BYTES and arrive within BODY_TIME, and only a
// whole request goes on, to `passed` (Qt's server then reads it from the buffer) or, an upgrade
// to a WebSocket, to `upgrade` (its checks come before it is accepted). A refused request gets a
// short answer and the connection closes; the socket's read buffer holds no more than a head and
// a body, so nothing past the bounds is read from the kernel.
//
// A connection carries one request: the answer closes it (Qt 6.4's server reads the next request
// of a connection itself, past any guard). Bytes after the request close it at once.
// Door's thread only; the guard is a child of its socket.

#include "WebHead.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QSslSocket;

class WebRequestGuard : public QObject {
public:
    using Passed = std::function<void(QSslSocket*)>;
    using Upgrade = std::function<void(QSslSocket*, const WebHead&)>;

    WebRequestGuard(QSslSocket* socket, Passed passed, Upgrade upgrade);

private:
    void Look();
    void Expire();

    QSslSocket* m_socket;
    Passed m_passed;
    Upgrade m_upgrade;
    QTimer m_deadline;
    size_t m_requestBytes = 0;  // the head and its body, once the head is read
    bool m_kicking = false;  // the readyRead the guard sends the HTTP server
    bool m_handed = false;
};

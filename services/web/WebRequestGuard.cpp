#include "WebRequestGuard.h"

#include "WebBounds.h"
#include "WebClosingAnswer.h"

#include <QSslSocket>

#include <string_view>

namespace {

int StatusOf(WebHead::Verdict verdict)
{
    switch (verdict) {
    case WebHead::Verdict::TooLarge:
        return 431;
    case WebHead::Verdict::BodyTooLarge:
        return 413;
    case WebHead::Verdict::NoLength:
        return 411;
    default:
        return 400;
    }
}

}  // namespace

WebRequestGuard::WebRequestGuard(QSslSocket* socket, Passed passed, Upgrade upgrade)
    : QObject(socket), m_socket(socket), m_passed(std::move(passed)), m_upgrade(std::move(upgrade))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &WebRequestGuard::Expire);
    // Connected before the HTTP server gets the socket: the guard sees every readyRead first.
    connect(socket, &QIODevice::readyRead, this, &WebRequestGuard::Look);
    // A client that leaves before its request is whole takes its connection with it.
    connect(socket, &QAbstractSocket::disconnected, this, [socket] { socket->deleteLater(); });
    m_deadline.start(WebBounds::HEAD_TIME);
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &WebRequestGuard::Look, Qt::QueuedConnection);
}

void WebRequestGuard::Look()
{
    if (m_kicking)
        return;
    if (m_handed) {
        // A second request on the connection: its answer would come from Qt unguarded.
        m_socket->abort();
        return;
    }
    const qint64 available = m_socket->bytesAvailable();
    if (m_requestBytes == 0) {
        const QByteArray buffered = m_socket->peek(qint64(WebBounds::HEAD_BYTES));
        const WebHead head = ReadWebHead(std::string_view(buffered.constData(), size_t(buffered.size())));
        if (head.verdict == WebHead::Verdict::Incomplete)
            return;
        if (head.verdict != WebHead::Verdict::Complete) {
            m_deadline.stop();
            disconnect(m_socket, nullptr, this, nullptr);
            WriteClosingAnswer(m_socket, WebDoorAnswer{StatusOf(head.verdict)});
            DeleteOnceClosed(m_socket);
            return;
        }
        if (head.IsWebSocketUpgrade()) {
            m_deadline.stop();
            m_handed = true;
            disconnect(m_socket, nullptr, this, nullptr);
            m_upgrade(m_socket, head);
            return;
        }
        m_requestBytes = head.headBytes + size_t(head.bodyBytes);
        m_deadline.start(WebBounds::BODY_TIME);
        if (head.ExpectsContinue() && qint64(m_requestBytes) > available)
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    if (available < qint64(m_requestBytes))
        return;
    m_deadline.stop();
    m_handed = true;
    m_passed(m_socket);
    // The HTTP server reads what is buffered at the next readyRead; this one is for it alone.
    m_kicking = true;
    emit m_socket->readyRead();
    m_kicking = false;
}

void WebRequestGuard::Expire()
{
    disconnect(m_socket, nullptr, this, nullptr);
    // Nothing is sent: a client that trickles gets no answer to wait for.
    m_socket->abort();
    m_socket->deleteLater();
}

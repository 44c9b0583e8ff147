// The bound of the web door's WebSocket figures: a bare TLS WebSocket echo server made with the
// same Qt library (QWebSocketServer over Qt's TLS), no project code in it. Every text message is
// sent back as it came.
//
//   web_echo_server CERTIFICATE KEY PORT
#include <QCoreApplication>
#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QWebSocket>
#include <QWebSocketServer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        fprintf(stderr, "usage: web_echo_server CERTIFICATE KEY PORT\n");
        return 2;
    }
    QFile certificate(argv[1]), key(argv[2]);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return 2;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(QSslCertificate::fromData(certificate.readAll()));
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    QWebSocketServer server(QStringLiteral("echo"), QWebSocketServer::SecureMode);
    server.setSslConfiguration(tls);
    QObject::connect(&server, &QWebSocketServer::newConnection, [&server] {
        while (QWebSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [socket](const QString& message) { socket->sendTextMessage(message); });
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    if (!server.listen(QHostAddress::Any, quint16(atoi(argv[3]))))
        return 1;
    printf("listening\n");
    fflush(stdout);
    return app.exec();
}

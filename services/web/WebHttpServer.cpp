/*
 * Adapts Qt's abstract HTTP server to the routes. Each request becomes a WebDoorRequest with
 * lower-case names, repeated headers joined, and an IPv4 peer in dotted form. It is handed on with
 * a reply that writes the answer through a responder made now and then disconnects. A request Qt
 * finds no handler for gets a 404.
 */
#include "WebHttpServer.h"

#include "WebClosingAnswer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>

namespace {

std::string MethodName(QHttpServerRequest::Method method)
{
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    // An Unknown method, or one with no enum key, gives "". Otherwise the key is upper-cased, so
    // Get becomes "GET".
    return method == QHttpServerRequest::Method::Unknown || !key ? std::string() : QByteArray(key).toUpper().toStdString();
}

std::string Dotted(const QHostAddress& address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString().toStdString() : address.toString().toStdString();
}

// Writes the answer through Qt's responder; a status Qt does not know is a fault of the routes.
void Write(QHttpServerResponder& responder, const WebDoorAnswer& answer)
{
    using Status = QHttpServerResponder::StatusCode;
    // A number with no name in StatusCode, such as 299, is written as 500.
    const bool known = QMetaEnum::fromType<Status>().valueToKey(answer.status) != nullptr;
    responder.writeStatusLine(known ? Status(answer.status) : Status::InternalServerError);
    if (!answer.body.empty())
        responder.writeHeader("Content-Type", QByteArray::fromStdString(answer.contentType));
    for (const auto& [name, value] : answer.headers)
        responder.writeHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    // The length is always written, 0 for an empty body, and Connection: close since each
    // connection carries one answer.
    responder.writeHeader("Content-Length", QByteArray::number(qsizetype(answer.body.size())));
    responder.writeHeader("Connection", "close");
    responder.writeBody(answer.body.data(), qint64(answer.body.size()));
}

}  // namespace

WebHttpServer::WebHttpServer(std::shared_ptr<WebDoorRoutes> routes, QObject* parent)
    : QAbstractHttpServer(parent), m_routes(std::move(routes))
{
}

WebDoorRequest WebHttpServer::RequestOf(const QHttpServerRequest& request)
{
    WebDoorRequest out;
    out.method = MethodName(request.method());
    out.path = request.url().path(QUrl::FullyEncoded).toStdString();
    out.query = request.url().query(QUrl::FullyEncoded).toStdString();
    for (const auto& [name, value] : request.headers()) {
        auto [field, isNew] = out.headers.emplace(name.toLower().toStdString(), value.toStdString());
        // Repeats are joined with ", ", as WebHead does.
        if (!isNew)
            field->second += ", " + value.toStdString();
    }
    out.body = request.body().toStdString();
    out.peerAddress = Dotted(request.remoteAddress());
    return out;
}

bool WebHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // The responder is shared by the reply, which may run after handleRequest has returned.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    QPointer<QTcpSocket> connection(socket);
    m_routes->Handle(RequestOf(request), [responder, connection](WebDoorAnswer answer) {
        // The QPointer is null once the socket is deleted, so a late reply to a closed or deleted
        // connection writes nothing.
        if (!connection || connection->state() != QAbstractSocket::ConnectedState)
            return;
        Write(*responder, answer);
        connection->disconnectFromHost();
    });
    // The request counts as handled even while its answer is still pending.
    return true;
}

void WebHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    WriteClosingAnswer(socket, WebDoorAnswer{404});
}

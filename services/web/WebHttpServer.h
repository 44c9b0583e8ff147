#pragma once
// Qt's HTTP server as the web door uses it: every request its guard passed goes to the routes, and
// the routes' answer, given now or later, is written by Qt's responder and ends the connection.
// It is bound to the door's TLS listener and gets only guarded connections from it; it is never
// told of WebSocket upgrades (no one listens to newWebSocketConnection), so it upgrades none
// itself: the guard takes upgrades to the door's own checks. Door's thread only.

#include "WebDoorRoutes.h"

#include <QAbstractHttpServer>

#include <memory>

class WebHttpServer : public QAbstractHttpServer {
public:
    explicit WebHttpServer(std::shared_ptr<WebDoorRoutes> routes, QObject* parent = nullptr);

    // The request as the routes take it.
    static WebDoorRequest RequestOf(const QHttpServerRequest& request);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    std::shared_ptr<WebDoorRoutes> m_routes;
};

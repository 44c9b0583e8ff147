/*
 * Writes the HTTP answers the door sends by itself and ends the connection after them. It also
 * deletes sockets that the door ends before any Qt server owns them.
 */
#include "WebClosingAnswer.h"

#include <QTcpSocket>

namespace {

struct StatusText {
    int status;
    const char* text;
};

constexpr StatusText kStatusTexts[] = {
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {411, "Length Required"},
    {413, "Payload Too Large"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"},
    {503, "Service Unavailable"},
};

}  // namespace

const char* WebStatusText(int status)
{
    for (const StatusText& entry : kStatusTexts)
        if (entry.status == status)
            return entry.text;
    return "";
}

void WriteClosingAnswer(QTcpSocket* socket, const WebDoorAnswer& answer)
{
    // Example: status 413 gives "HTTP/1.1 413 Payload Too Large". A status not in the table keeps
    // the space and gets an empty phrase.
    std::string text = "HTTP/1.1 " + std::to_string(answer.status) + " " + WebStatusText(answer.status) + "\r\n";
    // Content-Type is sent only with a body, while Content-Length always is, as 0 when the body is
    // empty.
    if (!answer.body.empty())
        text += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto& [name, value] : answer.headers)
        text += name + ": " + value + "\r\n";
    text += "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body;
    socket->write(text.data(), qint64(text.size()));
    socket->disconnectFromHost();
}

void DeleteOnceClosed(QTcpSocket* socket)
{
    // An already unconnected socket would never emit disconnected, so it is queued for deletion at
    // once.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    else
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
}

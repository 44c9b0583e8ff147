#pragma once
// The answers the door writes itself, before Qt's HTTP server has the request (a bound refused,
// an upgrade refused): a status, its fields, the body, and the connection's end.

#include "WebDoorRoutes.h"

#include <string>

class QTcpSocket;

// The status's reason phrase for the statuses the door answers itself, "" for others.
const char* WebStatusText(int status);
// Writes `answer` with `Connection: close` and closes the connection once it is written.
void WriteClosingAnswer(QTcpSocket* socket, const WebDoorAnswer& answer);
// Deletes the socket of a connection the door ended before any server of Qt's took it, once it is
// closed: nothing else would, and its place against the bounds goes with it.
void DeleteOnceClosed(QTcpSocket* socket);

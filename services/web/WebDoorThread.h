#pragma once
// The web door's own thread: a QThread with its event loop on which the door's server is made,
// listens, serves and is destroyed. A slow or hostile client costs the window thread nothing but
// the requests that reach it. The thread ends, and is joined, when this object goes: the server is
// destroyed on its thread first, so no worker outlives its object, and the stop waits for nothing
// but that thread's current event (the door never waits for the window thread).

#include "WebDoorPost.h"
#include "WebDoorRoutes.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QThread>

#include <functional>
#include <memory>
#include <string>

class CPeerGate;
class WebServer;

class WebDoorThread {
public:
    // Makes the routes on the door's thread; `post` reaches that thread from any other until the
    // door closes.
    using MakeRoutes = std::function<std::shared_ptr<WebDoorRoutes>(std::shared_ptr<WebDoorPost> post)>;

    WebDoorThread() = default;
    ~WebDoorThread();
    WebDoorThread(const WebDoorThread&) = delete;
    WebDoorThread& operator=(const WebDoorThread&) = delete;

    // Starts the thread and opens the door on it; "" when it listens, else why not (the thread is
    // ended again). The window thread waits for the listen only.
    std::string Open(const MakeRoutes& makeRoutes, const QHostAddress& address, uint16_t port,
                     const QSslConfiguration& tls, std::unique_ptr<CPeerGate> gate);
    uint16_t Port() const { return m_port; }
    // The server, to be reached on its thread only (tests post to it).
    WebServer* Server() const { return m_server; }

private:
    void Close();

    QThread m_thread;
    QObject* m_door = nullptr;      // lives on m_thread, destroyed there with its children
    std::shared_ptr<WebDoorPost> m_post;
    WebServer* m_server = nullptr;  // a child of m_door
    uint16_t m_port = 0;
};

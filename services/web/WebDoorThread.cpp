/*
 * Starts the door's thread, makes an empty QObject there as the parent of the server, and opens
 * the server on that thread with a blocking queued call. Close clears the post so later tasks are
 * dropped, then posts the parent's deletion and the thread's quit, and joins the thread.
 */
#include "WebDoorThread.h"

#include "CPeerGate.h"
#include "WebServer.h"

WebDoorThread::~WebDoorThread()
{
    Close();
}

std::string WebDoorThread::Open(const MakeRoutes& makeRoutes, const QHostAddress& address, uint16_t port,
                                const QSslConfiguration& tls, std::unique_ptr<CPeerGate> gate)
{
    // Opening again first ends any door already open.
    Close();
    m_thread.setObjectName(QStringLiteral("web door"));
    m_thread.start();
    m_door = new QObject;
    m_door->moveToThread(&m_thread);
    m_post = std::make_shared<WebDoorPost>();
    m_post->SetDoor(m_door);
    std::string failure;
    // The call must block: the lambda captures `failure`, `makeRoutes` and the other arguments by
    // reference, and they live only until Open returns.
    QMetaObject::invokeMethod(
        m_door,
        [&] {
            std::shared_ptr<WebDoorRoutes> routes = makeRoutes(m_post);
            if (!routes) {
                failure = "the door has no routes";
                return;
            }
            m_server = new WebServer(std::move(routes), m_door);
            failure = m_server->Open(address, port, tls, std::move(gate));
            m_port = failure.empty() ? m_server->Port() : 0;
        },
        Qt::BlockingQueuedConnection);
    if (!failure.empty())
        Close();
    return failure;
}

void WebDoorThread::Close()
{
    if (!m_thread.isRunning())
        return;
    QObject* door = std::exchange(m_door, nullptr);
    // Posts are cut off before the door object is deleted, so none can reach it afterwards.
    std::exchange(m_post, nullptr)->SetDoor(nullptr);
    m_server = nullptr;
    m_port = 0;
    // The server and what the routes left on the door's thread go there, then the thread ends.
    QMetaObject::invokeMethod(door, [door] {
        delete door;
        QThread::currentThread()->quit();
    });
    m_thread.wait();
}

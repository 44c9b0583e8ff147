/*
 * Hands tasks to the door's object as queued calls under the mutex, so once SetDoor(nullptr) has
 * returned, every later post is dropped rather than sent to a deleted object.
 */
#include "WebDoorPost.h"

#include <QTimer>

void WebDoorPost::Run(Task task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_door)
        QMetaObject::invokeMethod(m_door, std::move(task), Qt::QueuedConnection);
}

void WebDoorPost::RunAfter(std::chrono::milliseconds delay, Task task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_door)
        return;
    QObject* door = m_door;
    // The timer is started on the door's thread, with the door as its context.
    QMetaObject::invokeMethod(
        door, [door, delay, task = std::move(task)] { QTimer::singleShot(delay, door, task); },
        Qt::QueuedConnection);
}

void WebDoorPost::SetDoor(QObject* door)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_door = door;
}

#pragma once
// Tasks posted to the web door's thread from any thread (an answer found on the window thread,
// a timer of the API), dropped once the door is closed: a task that comes a moment after the
// stop finds nothing to run on.

#include <QObject>

#include <chrono>
#include <functional>
#include <mutex>

class WebDoorPost {
public:
    using Task = std::function<void()>;

    // Runs `task` on the door's thread, after the events queued there now.
    void Run(Task task);
    // Runs `task` on the door's thread once `delay` has passed there (a timer, never a sleep).
    void RunAfter(std::chrono::milliseconds delay, Task task);

    // The door's object, on its thread; null: closed, tasks are dropped from now on.
    void SetDoor(QObject* door);

private:
    std::mutex m_mutex;  // guards m_door
    QObject* m_door = nullptr;
};

#pragma once
// Counts the calls queued to the user-interface thread (posted messages among them) as the event
// loop serves them, so a test can tell how many hand-overs a burst of work left in the queue.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

class QueuedCallCount : public QObject {
public:
    QueuedCallCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~QueuedCallCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    QueuedCallCount(const QueuedCallCount&) = delete;
    QueuedCallCount& operator=(const QueuedCallCount&) = delete;

    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::MetaCall ? 1 : 0;
        return false;
    }

    int count = 0;
};

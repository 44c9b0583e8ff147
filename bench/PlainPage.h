#pragma once
// The bare counterpart of a shown page for the bounds of the page benchmarks: a grey 2048x2048
// page of plain Qt widgets in a 1280x1024 scroller (offscreen), and a blocking call from a worker
// thread to the user-interface thread. No project code.

#include <QCoreApplication>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

// A plain widget that keeps a text value and paints itself with `paint`.
class PlainControl : public QWidget {
public:
    using Painter = std::function<void(QPainter&, const PlainControl&)>;
    PlainControl(QWidget* parent, Painter paint) : QWidget(parent), m_paint(std::move(paint)) {}
    std::string value;
    int layer = -1;
    static inline int painted = 0;  // paint events of all plain controls, to show that a bound drew

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        m_paint(dc, *this);
        ++painted;
    }

private:
    Painter m_paint;
};

struct PlainPage {
    QScrollArea scroller;
    QWidget* page = new QWidget;  // owned by the scroller

    PlainPage()
    {
        page->setAutoFillBackground(true);
        QPalette grey = page->palette();
        grey.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
        page->setPalette(grey);
        page->resize(2048, 2048);
        scroller.setWidget(page);
        scroller.resize(1280, 1024);
    }
    void Show()
    {
        scroller.show();
        QCoreApplication::processEvents();
    }
};

// From a worker: runs `work` on `target`'s thread and waits for it; its answer.
inline bool CallBlocking(QObject* target, const std::function<bool()>& work)
{
    bool answer = false;
    QMetaObject::invokeMethod(target, [&] { answer = work(); }, Qt::BlockingQueuedConnection);
    return answer;
}

// On the user-interface thread: serves calls until `done`.
inline void ServeUntil(const std::atomic<bool>& done)
{
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

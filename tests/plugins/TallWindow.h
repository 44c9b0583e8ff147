#pragma once
// A control's window made taller than any picture of it could be (a line may give it any size),
// and the top rows of it that a paint of that part draws.

#include <QImage>
#include <QRegion>
#include <QWidget>

// Qt's largest window height.
constexpr int kTallestWindow = 16000000;

inline QImage TopOfTallWindow(QWidget* window, int rows)
{
    window->resize(window->width(), kTallestWindow);
    QImage top(window->width(), rows, QImage::Format_RGB32);
    top.fill(Qt::red);
    window->render(&top, QPoint(), QRegion(0, 0, window->width(), rows));
    return top;
}

#pragma once
// A pop-up of a control: a frameless window owned by the control's window (so it goes with it),
// white with a thin border, that fades in when it opens and fades out before it goes. One of a
// class and title is open at a time: the toggle closes it, or opens it when there is none.

#include "basalt.h"

#include <QWidget>

class CPopupWindow : public QWidget {
public:
    static constexpr int FADE_MS = 400;

    // Fades the open pop-up of `cs.className` and `cs.name` out and answers null, or creates one
    // through its window class with `cs`, shows it fading in and answers it.
    static HWND Toggle(const CREATESTRUCT& cs);
    // Fades the window out and destroys it. From the moment it starts fading it has no title, so
    // it is no longer the open pop-up of its class; a second call changes nothing.
    static void FadeOutAndDestroy(QWidget* window);

protected:
    CPopupWindow(QWidget* owner, const char* title);

    // The client area: the window within its border.
    QRect ClientRect() const { return contentsRect(); }
    // Paints the client area, whose top left corner is (0, 0) on `dc`.
    virtual void PaintClient(QPainter& dc, const QSize& client) = 0;

    void paintEvent(QPaintEvent* event) override;
};

/*
 * Base of the fading pop-up windows. Toggle either fades out the open pop-up of a class and title
 * or creates one and fades it in. FadeOutAndDestroy marks the window and clears its title, fades
 * it to nothing and destroys it later from the event loop. paintEvent draws the border and hands
 * the clipped client area to the subclass's PaintClient.
 */
#include "CPopupWindow.h"

#include "WindowFunctions.h"

#include <QPainter>
#include <QPropertyAnimation>

#include <functional>

namespace {

// Name of a dynamic property set on a window once its fade-out has begun.
constexpr const char* kFadingOut = "keloFadingOut";

// Fades the window's opacity; `then` runs when the fade has ended.
void Blend(QWidget* window, qreal from, qreal to, std::function<void()> then = {})
{
    // The animation is parented to the window and deletes itself when it stops.
    auto* fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(CPopupWindow::FADE_MS);
    fade->setStartValue(from);
    fade->setEndValue(to);
    if (then)
        QObject::connect(fade, &QPropertyAnimation::finished, window, std::move(then));
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

CPopupWindow::CPopupWindow(QWidget* owner, const char* title)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setWindowTitle(a_AnsiToQString(title));
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    setCursor(Qt::ArrowCursor);
    // The one-pixel margins keep contentsRect, and so the client area, inside the border.
    setContentsMargins(1, 1, 1, 1);
}

void CPopupWindow::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.setPen(Qt::gray);
    dc.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect client = ClientRect();
    // Clipping and moving the origin let PaintClient work from (0, 0) without painting over the
    // border.
    dc.setClipRect(client);
    dc.translate(client.topLeft());
    PaintClient(dc, client.size());
}

HWND CPopupWindow::Toggle(const CREATESTRUCT& cs)
{
    if (HWND open = a_FindTopLevelWindow(cs.className.c_str(), cs.name.c_str())) {
        FadeOutAndDestroy(open);
        return nullptr;
    }
    HWND window = a_CreateWindow(cs);
    if (!window)
        return nullptr;
    // Zero opacity before show keeps the window from flashing at full strength.
    window->setWindowOpacity(0.0);
    window->show();
    Blend(window, 0.0, 1.0);
    return window;
}

void CPopupWindow::FadeOutAndDestroy(QWidget* window)
{
    // The property makes a second call do nothing while the first fade is still running.
    if (!window || window->property(kFadingOut).toBool())
        return;
    window->setProperty(kFadingOut, true);
    // Without a title the window is no longer found by Toggle, so a new pop-up can open during the
    // fade.
    window->setWindowTitle(QString());
    // Destroyed from the event loop once the fade has ended, not from within the animation.
    Blend(window, window->windowOpacity(), 0.0, [window] {
        QMetaObject::invokeMethod(window, [window] { DestroyWindow(window); }, Qt::QueuedConnection);
    });
}

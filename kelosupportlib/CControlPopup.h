#pragma once
// A pop-up that shows the data of one control and closes at a left click into it. `Window` is the
// pop-up's own class (it names its TITLE), `Control` the class of the control it shows.

#include "CPopupWindow.h"

#include <QMouseEvent>

template <class Window, class Control>
class CControlPopup : public CPopupWindow {
public:
    // The window class's factory: the creation parameter is the control (as its HOSTINFO), the
    // parent window the owner. Null without a control.
    static HWND Create(const CREATESTRUCT& cs)
    {
        auto* control = static_cast<Control*>(static_cast<HOSTINFO*>(cs.lpCreateParams));
        if (!control)
            return nullptr;
        auto* window = new Window(cs.hwndParent, *control);
        window->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
        return window;
    }

    CControlPopup(QWidget* owner, const Control& control) : CPopupWindow(owner, Window::TITLE), m_control(control) {}

protected:
    const Control& Shown() const { return m_control; }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            FadeOutAndDestroy(this);
    }

private:
    const Control& m_control;
};

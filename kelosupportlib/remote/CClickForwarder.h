#pragma once
// Hands the presses on a child widget of a control (its list view) to the control's own window as
// mouse messages (wParam 0, the point in the control's client coordinates), so the control treats
// them as its own: the right button goes to the parent, the left one to the page in design mode.
// The child still takes the press itself.

#include "basalt.h"

#include <QObject>

class CClickForwarder : public QObject {
public:
    // Watches `child` (a descendant of `control`) for as long as both live.
    CClickForwarder(QWidget* child, HWND control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_child;
    HWND m_control;
};

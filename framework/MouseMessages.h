#pragma once
// Mouse messages between Qt's events and the object windows: the point as the message's lParam
// carries it (x in the low word, y in the high word, both signed) and the key state of wParam.

#include "wintypes.h"

#include <QMouseEvent>
#include <QPoint>

#include <cstdint>

inline LPARAM PackPoint(QPoint point)
{
    return LPARAM(uint16_t(point.x())) | (LPARAM(uint16_t(point.y())) << 16);
}

inline QPoint UnpackPoint(LPARAM lParam)
{
    return QPoint(int16_t(lParam & 0xffff), int16_t((lParam >> 16) & 0xffff));
}

// The buttons held and the Shift and Control keys as MK_ flags.
inline WPARAM MouseKeyState(const QMouseEvent* event)
{
    WPARAM state = 0;
    if (event->buttons() & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        state |= MK_RBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        state |= MK_CONTROL;
    return state;
}

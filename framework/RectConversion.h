#pragma once
// Rectangles between the object records (right and bottom exclusive) and Qt's rectangles.

#include "wintypes.h"

#include <QRect>

inline QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

inline RECT ToRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

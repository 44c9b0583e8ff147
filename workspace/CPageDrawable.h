#pragma once
// What a windowless object of a page (an object without a window of its own, such as a bitmap
// or a textbox) implements so that the view can paint it into the off-screen page.

#include "wintypes.h"

class QPainter;

class CPageDrawable {
public:
    virtual ~CPageDrawable() = default;
    // Paints the object at its own rectangle in the painter's logical coordinates; `area` is
    // the part of the page being recomposed (the painter is clipped to it).
    virtual void Draw(QPainter& dc, const RECT& area) = 0;
};

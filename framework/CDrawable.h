#pragma once
// What a windowless object of a page (an object without a window of its own, such as a bitmap
// or a textbox) implements so that the view can paint it into the off-screen page.

#include "basalt_export.h"
#include "wintypes.h"

class QPainter;

class BASALT_EXPORT CDrawable {
public:
    // Paints the object at its own rectangle in the painter's logical coordinates; `area` is
    // the part of the page being recomposed (the painter is clipped to it). Paints nothing here.
    virtual void Draw(QPainter& dc, const RECT& area);

protected:
    // Never deleted through this interface: objects delete themselves.
    ~CDrawable() = default;
};

#pragma once
// A picture shared between the objects that show one file (a_GetBitmap3 / a_UnregisterBitmap3).
// Drawn unscaled: at a point, or a part of it to a rectangle of the same size.

#include "basalt_export.h"
#include "wintypes.h"

#include <QImage>

class QPainter;

class BASALT_EXPORT KeloBitmap {
public:
    explicit KeloBitmap(QImage image) : m_image(std::move(image)) {}

    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }
    // The whole picture with its top left corner at (x, y).
    void Draw(QPainter& dc, int x, int y) const;
    // The part `source` of the picture into `destination`; 1:1 when both have the same size.
    void Draw(QPainter& dc, const RECT& destination, const RECT& source) const;

private:
    QImage m_image;
};

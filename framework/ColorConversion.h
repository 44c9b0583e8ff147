#pragma once
// Colours between the records' COLORREF (0x00BBGGRR, as files and lines hold them) and Qt, and
// the text a line gives for one.

#include "wintypes.h"

#include <QColor>
#include <QString>

#include <cstdio>
#include <string>

inline QColor ToQColor(COLORREF color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

inline COLORREF ToColorref(const QColor& color)
{
    return COLORREF(color.red() | color.green() << 8 | color.blue() << 16);
}

// A style sheet's background in that colour.
inline QString BackgroundStyle(COLORREF color)
{
    const QColor qt = ToQColor(color);
    return QString("background-color: rgb(%1,%2,%3)").arg(qt.red()).arg(qt.green()).arg(qt.blue());
}

// "0x" and eight hex digits, as a get of a colour answers.
inline std::string ColorrefText(COLORREF color)
{
    char text[16];
    snprintf(text, sizeof text, "0x%08x", unsigned(color));
    return text;
}

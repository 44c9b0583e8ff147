#pragma once
// A floating bar of the main frame from which objects are added to the page. It docks nowhere;
// made once per Add command and kept until the view goes.

#include "wintypes.h"

#include <QDockWidget>
#include <QPoint>
#include <QSize>

class CObjectBar : public QDockWidget {
public:
    static constexpr QSize DEFAULT_SIZE{200, 400};
    static constexpr QPoint FLOAT_POINT{10, 10};

    // Floats the bar at FLOAT_POINT on the screen, a window of `frame` (a main window takes it as
    // its dock widget first); it is hidden until shown.
    CObjectBar(const QString& title, UINT controlId, QWidget* frame);

    UINT GetControlId() const { return m_controlId; }
    // Where the bar's outlook bar goes; the menu files, folders and bitmaps of the bar's command
    // are loaded into it by the outlook bar's loaders.
    QWidget* GetContentArea() const { return widget(); }

private:
    UINT m_controlId;
};

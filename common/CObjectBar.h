#pragma once
// A bar of the main frame from which objects are added to the page: an outlook bar filling the
// whole bar. The view's Add commands float theirs, docking nowhere, made once per command and kept
// until the view goes; the frame's own bar docks at the left edge.

#include "OutlookBarSettings.h"
#include "wintypes.h"

#include <QDockWidget>
#include <QPoint>
#include <QSize>

class COutlookBar;

// The sizes of one build of the bar; the defaults are the workspace's.
struct ObjectBarSizes {
    QSize floating{200, 400};
    QSize minimumDockedHorizontally{33, 32};
    QSize minimumDockedVertically{33, 32};
    QSize minimumFloating{33, 32};
};

class CObjectBar : public QDockWidget {
public:
    static constexpr QSize DEFAULT_SIZE = ObjectBarSizes{}.floating;
    static constexpr QPoint FLOAT_POINT{10, 10};

    enum class Placement { Floating, DockedLeft, Fixed };

    // Floating: at FLOAT_POINT on the screen, a window of `frame` (a main window takes it as its dock
    // widget first), hidden until shown. Docked: at the left edge of `frame`, dockable on every side.
    // Fixed: a plain child filling `frame`, without title bar, never floating or docking.
    CObjectBar(const QString& title, UINT controlId, QWidget* frame, Placement placement = Placement::Floating,
               const ObjectBarSizes& sizes = {}, const OutlookBarSettings& outlook = {});

    UINT GetControlId() const { return m_controlId; }
    // The bar's content; callers load the menu files, folders and bitmaps through it.
    COutlookBar* GetOutlookBar() const { return m_outlookBar; }

    // The width the user gave the docked bar by dragging its edge, 0 while none is set; without
    // one the bar is as wide as its title and texts.
    int GetUserWidth() const { return m_userWidth; }
    const ObjectBarSizes& GetSizes() const { return m_sizes; }
    void SetUserWidth(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool IsDockedAtSide() const;
    int TitleWidth() const;
    void ApplyMinimumSize();

    UINT m_controlId;
    ObjectBarSizes m_sizes;
    COutlookBar* m_outlookBar;  // owned as the dock's widget
    int m_userWidth = 0;
};

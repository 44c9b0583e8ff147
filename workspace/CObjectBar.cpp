/*
 * Builds the object bar as a dock widget around a new outlook bar. Placed DockedLeft, it is named
 * by its control identifier, may dock anywhere and is added on the left. Otherwise it docks
 * nowhere: it is added at the top, then hidden, floated, sized to DEFAULT_SIZE and moved to
 * FLOAT_POINT.
 */
#include "CObjectBar.h"

#include "COutlookBar.h"

#include <QMainWindow>

CObjectBar::CObjectBar(const QString& title, UINT controlId, QWidget* frame, Placement placement)
    : QDockWidget(title, frame), m_controlId(controlId), m_outlookBar(new COutlookBar(this))
{
    setWidget(m_outlookBar);
    // Null when the frame is not a main window; the bar is then only a child of `frame` and is
    // added to no dock area.
    auto* window = qobject_cast<QMainWindow*>(frame);
    if (placement == Placement::DockedLeft) {
        setObjectName(QString::number(controlId));
        setAllowedAreas(Qt::AllDockWidgetAreas);
        if (window)
            window->addDockWidget(Qt::LeftDockWidgetArea, this);
        return;
    }
    setObjectName(title);  // unique, unlike the control identifier
    setAllowedAreas(Qt::NoDockWidgetArea);
    if (window)
        window->addDockWidget(Qt::TopDockWidgetArea, this);
    hide();
    setFloating(true);
    resize(DEFAULT_SIZE);
    move(FLOAT_POINT);
}

#include "CObjectBar.h"

#include <QMainWindow>

CObjectBar::CObjectBar(const QString& title, UINT controlId, QWidget* frame)
    : QDockWidget(title, frame), m_controlId(controlId)
{
    setObjectName(title);  // unique, unlike the control identifier
    setAllowedAreas(Qt::NoDockWidgetArea);
    setWidget(new QWidget(this));
    if (auto* window = qobject_cast<QMainWindow*>(frame))
        window->addDockWidget(Qt::TopDockWidgetArea, this);
    hide();
    setFloating(true);
    resize(DEFAULT_SIZE);
    move(FLOAT_POINT);
}

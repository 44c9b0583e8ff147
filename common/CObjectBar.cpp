#include "CObjectBar.h"

#include "COutlookBar.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>

CObjectBar::CObjectBar(const QString& title, UINT controlId, QWidget* frame, Placement placement,
                       const ObjectBarSizes& sizes, const OutlookBarSettings& outlook)
    : QDockWidget(title, frame), m_controlId(controlId), m_sizes(sizes), m_outlookBar(new COutlookBar(this, outlook))
{
    setWidget(m_outlookBar);
    m_outlookBar->SetLeastWidth(TitleWidth());
    connect(this, &QDockWidget::topLevelChanged, this, [this] { ApplyMinimumSize(); });
    if (placement == Placement::Fixed) {
        setObjectName(QString::number(controlId));
        setFeatures(QDockWidget::NoDockWidgetFeatures);
        setAllowedAreas(Qt::NoDockWidgetArea);
        setTitleBarWidget(new QWidget(this));  // no gripper, no title
        if (frame)
            setFixedSize(frame->size());
        return;
    }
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
    resize(m_sizes.floating);
    move(FLOAT_POINT);
}

void CObjectBar::ApplyMinimumSize()
{
    if (isFloating()) {
        setMinimumSize(m_sizes.minimumFloating);
        return;
    }
    setMinimumSize(IsDockedAtSide() ? m_sizes.minimumDockedVertically : m_sizes.minimumDockedHorizontally);
}

// The title beside the float and close buttons.
int CObjectBar::TitleWidth() const
{
    const QStyle* look = style();
    const int button = look->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) +
                       2 * look->pixelMetric(QStyle::PM_DockWidgetTitleBarButtonMargin, nullptr, this);
    return fontMetrics().horizontalAdvance(windowTitle()) +
           2 * look->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, this) + 2 * button;
}

// A docked bar is as wide as its content (the frame is drawn only while it floats).
void CObjectBar::SetUserWidth(int width)
{
    m_userWidth = std::max(width, 0);
    m_outlookBar->SetWidthHint(m_userWidth);
}

bool CObjectBar::IsDockedAtSide() const
{
    const auto* window = qobject_cast<const QMainWindow*>(parentWidget());
    if (!window || isFloating())
        return false;
    // The frame only looks the bar up; it changes nothing.
    const Qt::DockWidgetArea area = window->dockWidgetArea(const_cast<CObjectBar*>(this));
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

// The width of a docked bar changes under a held button only when the user drags its edge.
void CObjectBar::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width() && isVisible() && IsDockedAtSide() &&
        (QGuiApplication::mouseButtons() & Qt::LeftButton))
        SetUserWidth(width());
}

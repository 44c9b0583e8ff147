#include "CViewScroller.h"

#include "CPNView.h"

CViewScroller::CViewScroller(CPNView* view, QWidget* parent) : QScrollArea(parent), m_view(view)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    view->resize(view->GetPageSize());
    setWidget(view);
    view->SetScroller(this);
}

void CViewScroller::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The empty workspace fills and centres on the client area.
    if (m_view->GetActiveLayerNumber() < 0)
        m_view->update();
}

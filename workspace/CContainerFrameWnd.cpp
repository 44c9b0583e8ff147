/*
 * The view is parented to the frame and installed as its central widget.
 */
#include "CContainerFrameWnd.h"

#include "CTextFileView.h"

CContainerFrameWnd::CContainerFrameWnd(const QString& title, QWidget* parent)
    : QMainWindow(parent), m_view(new CTextFileView(this))
{
    setWindowTitle(title);
    setCentralWidget(m_view);
}

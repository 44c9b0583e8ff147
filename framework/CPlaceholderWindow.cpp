/*
 * Hosts a placeholder object in a widget. The constructor links the object into the tree under
 * root, WindowProc passes the object messages to it, and painting draws a red dashed frame with
 * the class name.
 */
#include "CPlaceholderWindow.h"

#include "basalt.h"

#include <QPainter>
#include <QPen>

CPlaceholderWindow::CPlaceholderWindow(HOSTINFO* root, QWidget* parent, CPlaceholderObject::Definition definition)
    : QWidget(parent), CObjectWindow(this), m_object(std::move(definition))
{
    a_InitializeHostinfo(this, &m_object, root);
    setToolTip(a_AnsiToQString("Class " + m_object.GetClassName() + " is not loaded"));
}

CPlaceholderWindow::~CPlaceholderWindow()
{
    HOSTINFO* parent = m_object.m_pParent;
    // The object is removed from its parent only while the parent's entry under this name is still
    // this object, so a same-named replacement stays.
    if (parent && a_FindHostinfo(parent, m_object.GetName()) == &m_object)
        a_RemoveHostinfo(parent, &m_object);
    a_CleanHostinfo(&m_object);
}

LRESULT CPlaceholderWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_APP_GETHOSTINFO:
        return a_AnswerHostinfo(&m_object);
    case WM_APP_LINE:
        return m_object.OnLoad(UINT(wParam), long(lParam));
    case WM_APP_SAVE:
        // Save code 1 writes the later lines; every save message answers 1.
        if (wParam == 1)
            m_object.SaveLaterLines(a_SaveFile(lParam));
        return 1;
    default:
        return 0;
    }
}

// A dashed frame and the class name.
void CPlaceholderWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPen pen(Qt::red);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::darkRed);
    painter.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap,
                     a_AnsiToQString(m_object.GetClassName()));
}

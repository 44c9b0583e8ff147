#pragma once
// The window of a control whose class no loaded module provides: a marked box with the class
// name, holding the object that keeps the control's lines (CPlaceholderObject).

#include "CPlaceholderObject.h"
#include "ObjectWindow.h"

#include <QWidget>

class BASALT_EXPORT CPlaceholderWindow : public QWidget, public CObjectWindow {
public:
    CPlaceholderWindow(HOSTINFO* root, QWidget* parent, CPlaceholderObject::Definition definition);
    ~CPlaceholderWindow() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CPlaceholderObject& Object() { return m_object; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CPlaceholderObject m_object;
};

#pragma once
// The window of a library control. It creates the control object when it is made and deletes it
// with itself, answers the object protocol for it and turns input and painting into the
// control's calls.

#include "CUserControl.h"

#include <QWidget>

#include <memory>

class CUserControlWindow : public QWidget, public CObjectWindow {
public:
    CUserControlWindow(const CREATESTRUCT& cs, std::unique_ptr<CUserControl> control);
    ~CUserControlWindow() override;

    // The factory of a window class whose objects are of class T.
    template <class T>
    static HWND Create(const CREATESTRUCT& cs)
    {
        // The widget tree owns the window once it has a parent; the caller owns it until then.
        return new CUserControlWindow(cs, std::make_unique<T>());
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CUserControl& Control() const { return *m_control; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Posts a mouse message to the root's window, the point in that window's client coordinates.
    void ForwardToRoot(UINT message, WPARAM wParam, LPARAM lParam);
    void ForwardToParent(UINT message, WPARAM wParam, LPARAM lParam);
    void OnMouse(UINT message, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<CUserControl> m_control;
};

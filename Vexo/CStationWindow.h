#pragma once
// The window of class "Vexo": it owns its wall station (CVexoWnd), hands it the object protocol,
// paints it and turns mouse input into the station's calls and the page's messages.

#include "CVexoWnd.h"

#include <QWidget>

#include <memory>

class CStationWindow : public QWidget, public CObjectWindow {
public:
    explicit CStationWindow(const CREATESTRUCT& cs);
    ~CStationWindow() override;

    // The class factory: a hidden child of the creation's parent window, sized to the symbol.
    static HWND Create(const CREATESTRUCT& cs);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CVexoWnd& Station() const { return *m_station; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void OnMouse(UINT message, WPARAM wParam, LPARAM lParam);
    // Posts the message to the parent window with the point in the parent's coordinates.
    void ForwardToParent(UINT message, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<CVexoWnd> m_station;
};

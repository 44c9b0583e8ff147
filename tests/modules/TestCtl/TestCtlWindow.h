#pragma once
// The window of the TESTCTL and TESTMFC classes; it owns its TestControl object.

#include "TestControl.h"

#include <QWidget>

#include <memory>

class TestCtlWindow : public QWidget, public CObjectWindow {
public:
    explicit TestCtlWindow(const CREATESTRUCT& cs);
    ~TestCtlWindow() override;

    static HWND Create(const CREATESTRUCT& cs);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<TestControl> m_control;
};

#pragma once
// The "Errors" window as the document holds it: a topmost tool window with a text-file view of
// the log file. Closing it deletes the window; from then on the handle reports that it is gone.

#include "CTextFileWindow.h"

#include <QPointer>

#include <cstdio>
#include <memory>

class CContainerFrameWnd;

class CErrorsWindow : public CTextFileWindow {
public:
    static constexpr int WIDTH = 400;
    static constexpr int HEIGHT = 400;

    // Shown at 0,0 with the whole text of `file`.
    static std::unique_ptr<CTextFileWindow> Create(FILE* file);
    ~CErrorsWindow() override;

    bool IsWindow() const override;
    void AppendNewText() override;
    CContainerFrameWnd* GetFrame() const;

private:
    explicit CErrorsWindow(CContainerFrameWnd* frame);

    QPointer<CContainerFrameWnd> m_frame;
};

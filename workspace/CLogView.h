#pragma once
// The log pane below the workspace: an edit control that is the trace window of the project's
// objects (EDITTRACE appends its lines here).

#include "wintypes.h"

#include <QPlainTextEdit>

class CLogView : public QPlainTextEdit {
public:
    explicit CLogView(QWidget* parent = nullptr);
    // The window to hand to the objects as their trace window.
    HWND GetTraceWindow() { return this; }
};

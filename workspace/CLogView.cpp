#include "CLogView.h"

CLogView::CLogView(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName("LogView");
    setUndoRedoEnabled(false);
    // Long trace lines stay on one line; the pane scrolls sideways.
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

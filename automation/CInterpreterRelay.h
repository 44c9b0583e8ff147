#pragma once
// A hidden window through which the interpreter's worker has its calls run on the user-interface
// thread: reading bound values, handing result lines to the owner, and a deferred delete. The
// interpreter counts the calls it is serving, so a stop issued from inside one never waits for
// the worker that is waiting for it.

#include "ObjectWindow.h"

#include <QWidget>

class CInterpreter;

class CInterpreterRelay : public QWidget, public CObjectWindow {
public:
    static constexpr UINT RELAY_POLL = WM_APP + 0x100;    // lParam: the interpreter's poll record
    static constexpr UINT RELAY_LINE = WM_APP + 0x101;    // lParam: a result line
    static constexpr UINT RELAY_DELETE = WM_APP + 0x102;  // posted: delete the interpreter

    explicit CInterpreterRelay(CInterpreter* interpreter);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CInterpreter* m_interpreter;
};

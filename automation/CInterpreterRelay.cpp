#include "CInterpreterRelay.h"

#include "CInterpreter.h"
#include "MessageParams.h"

CInterpreterRelay::CInterpreterRelay(CInterpreter* interpreter) : CObjectWindow(this), m_interpreter(interpreter)
{
    setAttribute(Qt::WA_DontShowOnScreen);
}

LRESULT CInterpreterRelay::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case RELAY_POLL:
        return m_interpreter->ServePoll(a_PointerOf<CInterpreter::PollItem>(lParam));
    case RELAY_LINE:
        return m_interpreter->ServeLine(a_PointerOf<const char>(lParam));
    case RELAY_DELETE:
        // Deletes the interpreter and with it this window; nothing of this object is used after.
        m_interpreter->Delete();
        return 0;
    default:
        return 0;
    }
}

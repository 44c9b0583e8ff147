/*
 * Carries a session thread's line to the user-interface thread, runs it there and hands the reply
 * back.
 */
#include "TelnetCommandWindow.h"

#include "MessageParams.h"
#include "TelnetCommand.h"

TelnetCommandWindow::TelnetCommandWindow(HOSTINFO* root) : CObjectWindow(this), m_root(root) {}

LRESULT TelnetCommandWindow::WindowProc(UINT message, WPARAM, LPARAM lParam)
{
    auto* call = a_PointerOf<Call>(lParam);
    // Any other message, or one without a Call, is left unhandled and returns 0.
    if (message != WM_TELNET_COMMAND || !call)
        return 0;
    *call->output = TelnetCommand(m_root, *call->line, *call->state);
    return 1;
}

bool TelnetCommandWindow::Run(const std::string& line, TelnetSessionState& state, std::string& output)
{
    Call call{&line, &state, &output};
    return a_SendPointer(this, WM_TELNET_COMMAND, 0, &call) != 0;
}

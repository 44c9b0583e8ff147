#pragma once
// What a console session shares with the user-interface thread: the line it hands over, the
// session's state, and the way back to the client. The user-interface thread runs the line and
// writes the reply to the client itself, never blocking, so the session thread is not woken for
// it: what the client does not take at once stays here, and the session thread, woken for that
// rest only, sends it before its next line, so replies keep their order. The session thread
// waits for a line's return only when it has the next one. The link holds a descriptor of its
// own for the connection: a reply still on its way when the session ends goes to that
// connection or nowhere, never to a later one that got the number.

#include "CSocket.h"
#include "CStopEvent.h"
#include "TelnetSessionState.h"

#include <atomic>
#include <string>

class TelnetSessionLink {
public:
    // A link to the connected socket `fd`, which stays the caller's.
    explicit TelnetSessionLink(int fd);
    // False when no descriptor was left for the link.
    bool IsOpen() const { return m_socket.IsOpen() && m_woken.Fd() >= 0; }

    // ---- the session thread -------------------------------------------------------------------

    // A line is with the user-interface thread.
    bool Out() const { return m_out.load(); }
    // Hands a line over; only while none is out.
    void Hand(const std::string& line);
    // Waits up to timeoutMs for `events` on the socket or for the line's return with a rest (or
    // any return, when asked); the socket's events seen (0 when none).
    short Wait(short events, int timeoutMs);
    // Asks to be woken when the line returns, not only when its reply leaves a rest.
    void WakeOnReturn(bool wake) { m_wakeOnReturn.store(wake); }
    // Sends, blocking, what the client did not take of the last reply; false when it takes none.
    bool SendRest();
    // What the session keeps from line to line; the session thread's only while no line is out.
    TelnetSessionState& State() { return m_state; }

    // ---- the user-interface thread, while the line is out -------------------------------------

    const std::string& Line() const { return m_line; }
    // Writes what the socket takes of the reply at once, keeps the rest, and gives the line back.
    void Reply(const std::string& reply);

private:
    CSocket m_socket;
    CStopEvent m_woken;  // the line returned with a rest, or returned when that was asked for
    std::atomic<bool> m_out{false};
    std::atomic<bool> m_wakeOnReturn{false};
    std::string m_line;
    std::string m_rest;  // what the client did not take of the last reply
    TelnetSessionState m_state;
};

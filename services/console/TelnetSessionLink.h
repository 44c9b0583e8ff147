#pragma once
// What a console session shares with the user-interface thread while one of its lines is out:
// the line, the reply, and the session's state. The session thread hands a line over and sleeps
// until the user-interface thread gives it back, answered or not; then it sends the reply to its
// client itself. The user-interface thread never touches a client's socket, so a client that
// does not read holds up only its own session.
//
// Lock contract: m_out and m_answered change under m_mutex (m_out is also read without it, by
// the session looking whether its line is back before it sleeps); the line, the reply and the
// state belong to the user-interface thread while m_out is set and to the session thread
// otherwise, and each hand-over is ordered through m_out.

#include "ConsoleLoginGate.h"
#include "TelnetSessionState.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

class TelnetSessionLink {
public:
    // A line usually comes back within a few microseconds while the clients and the sessions keep
    // the cores busy: either side gives the core away this many times, looking again between,
    // before it sleeps. Found that way the line needs no sleep and no wake, and a longer wait
    // costs only these few calls.
    static constexpr int YIELDS_BEFORE_SLEEP = 4;

    // ---- the session thread -------------------------------------------------------------------

    // Hands a line over; only while none is out.
    void Hand(const std::string& line);
    // Waits up to `timeout` for the line to come back; true once it is back.
    bool AwaitReturn(std::chrono::milliseconds timeout);
    // Whether the line came back with its reply (not given back unanswered at the stop).
    bool Answered() const { return m_answered; }
    const std::string& ReplyText() const { return m_reply; }
    // What the session keeps from line to line; the session thread's only while no line is out.
    TelnetSessionState& State() { return m_state; }
    // The session's login beside its state; owned as the state is.
    ConsoleSessionLogin& Login() { return m_login; }

    // ---- the user-interface thread, while the line is out -------------------------------------

    const std::string& Line() const { return m_line; }
    // Gives the line back with its reply and wakes the session. Either way back, the line is
    // wiped: it may hold a password.
    void Reply(std::string reply);
    // Gives the line back unanswered: the console stops.
    void GiveBack();

private:
    void Return(bool answered);

    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::atomic<bool> m_out{false};
    bool m_answered = false;
    std::string m_line;
    std::string m_reply;
    TelnetSessionState m_state;
    ConsoleSessionLogin m_login;
};

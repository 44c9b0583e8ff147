/*
 * Passes one line at a time between the session thread and the user-interface thread, with m_out
 * as the hand-over flag.
 */
#include "TelnetSessionLink.h"

#include "WipedText.h"

#include <thread>

void TelnetSessionLink::Hand(const std::string& line)
{
    m_line = line;
    // The line is written before m_out is set under the lock, so whoever sees m_out sees the whole
    // line.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_out = true;
}

bool TelnetSessionLink::AwaitReturn(std::chrono::milliseconds timeout)
{
    for (int i = 0; i < YIELDS_BEFORE_SLEEP && m_out; ++i)
        std::this_thread::yield();
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate also covers a return that came before this wait began.
    return m_returned.wait_for(lock, timeout, [this] { return !m_out; });
}

void TelnetSessionLink::Reply(std::string reply)
{
    m_reply = std::move(reply);
    Return(true);
}

void TelnetSessionLink::GiveBack()
{
    m_reply.clear();
    Return(false);
}

void TelnetSessionLink::Return(bool answered)
{
    // Wiped while this thread still owns the line; once m_out clears, the session owns it.
    Wipe(m_line);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answered = answered;
        m_out = false;
    }
    m_returned.notify_one();
}

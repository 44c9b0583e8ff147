#include "TelnetCommandWindow.h"

#include "ConsoleLoginGate.h"
#include "TelnetSessionLink.h"

#include <algorithm>
#include <thread>

TelnetCommandWindow::TelnetCommandWindow(HOSTINFO* root, const ConsoleAccounts* accounts,
                                         const ConsoleProject* project)
    : CObjectWindow(this), m_root(root), m_accounts(accounts), m_project(project)
{
}

LRESULT TelnetCommandWindow::WindowProc(UINT message, WPARAM, LPARAM)
{
    if (message != WM_TELNET_COMMAND)
        return 0;
    RunTurn();
    return 1;
}

bool TelnetCommandWindow::Queue(const std::shared_ptr<TelnetSessionLink>& link)
{
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return false;
        m_queued.push_back(link);
        post = !m_turnPosted;
        m_turnPosted = true;
    }
    if (!post || PostTurn())
        return true;
    // Lines that other sessions queued meanwhile saw this turn posted and posted none: with no
    // turn to come they go back unanswered; this one goes back through false.
    std::lock_guard<std::mutex> lock(m_mutex);
    Erase(*link);
    NoTurnComes();
    return false;
}

bool TelnetCommandWindow::PostTurn()
{
    return PostMessage(this, WM_TELNET_COMMAND, 0, 0);
}

void TelnetCommandWindow::Withdraw(const TelnetSessionLink& link)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Erase(link);
}

void TelnetCommandWindow::GiveBackAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    GiveBackQueued();
}

void TelnetCommandWindow::GiveBackQueued()
{
    for (const std::shared_ptr<TelnetSessionLink>& link : m_queued)
        link->GiveBack();
    m_queued.clear();
}

void TelnetCommandWindow::NoTurnComes()
{
    m_turnPosted = false;
    GiveBackQueued();
}

void TelnetCommandWindow::Erase(const TelnetSessionLink& link)
{
    auto it = std::find_if(m_queued.begin(), m_queued.end(),
                           [&](const std::shared_ptr<TelnetSessionLink>& queued) { return queued.get() == &link; });
    if (it != m_queued.end())
        m_queued.erase(it);
}

size_t TelnetCommandWindow::Waiting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queued.size();
}

std::shared_ptr<TelnetSessionLink> TelnetCommandWindow::Next()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queued.empty())
        return nullptr;
    std::shared_ptr<TelnetSessionLink> link = std::move(m_queued.front());
    m_queued.pop_front();
    return link;
}

// Lines that arrive while the turn runs are taken too, up to the bound: a client answered early
// sends its next line while the others are served. Out of lines, the turn looks again a few
// times, giving the core away between: while sessions are busy the next line is usually a few
// microseconds off, and found here it needs no post that wakes this thread.
void TelnetCommandWindow::RunTurn()
{
    for (size_t run = 0; run < LINES_PER_TURN; ++run) {
        std::shared_ptr<TelnetSessionLink> link = Next();
        for (int i = 0; !link && i < TelnetSessionLink::YIELDS_BEFORE_SLEEP; ++i) {
            std::this_thread::yield();
            link = Next();
        }
        if (!link)
            break;
        link->Reply(RunConsoleLine(m_root, m_accounts, m_project, link->Line(), link->State(), link->Login()));
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queued.empty()) {
            m_turnPosted = false;
            return;
        }
    }
    // No next turn can come (messages shut down): the lines left go back unanswered, as a line
    // that can not be queued does, rather than wait for a turn that a later line would post.
    if (!PostTurn()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        NoTurnComes();
    }
}

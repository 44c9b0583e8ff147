#pragma once
// The console's door to the user-interface thread. Session threads queue their lines here and
// the user-interface thread runs them in turns, where the object tree lives: path look-ups, the
// listing and the requests to the objects' windows all happen on that thread, never beside
// changes to the tree. Each line goes back to its session with the reply, which the session
// thread sends: this thread only wakes it, and many sessions' sends run at once.

#include "ObjectWindow.h"

#include <QWidget>

#include <deque>
#include <memory>
#include <mutex>

class ConsoleAccounts;
class ConsoleProject;
class HOSTINFO;
class TelnetSessionLink;

class TelnetCommandWindow : public QWidget, public CObjectWindow {
public:
    static constexpr UINT WM_TELNET_COMMAND = WM_APP + 0x200;  // a turn: runs the lines queued
    // A turn runs at most this many lines, then lets the event loop go on before the next.
    static constexpr size_t LINES_PER_TURN = 64;

    // Create on the user-interface thread; the root, the accounts (when the console asks for a login)
    // and the project (when given) must outlive the window.
    explicit TelnetCommandWindow(HOSTINFO* root, const ConsoleAccounts* accounts = nullptr,
                                 const ConsoleProject* project = nullptr);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // From a session thread, whose line is out on the link: queues it to run and be answered on
    // the user-interface thread; false when it never will (messages shut down).
    bool Queue(const std::shared_ptr<TelnetSessionLink>& link);
    // From a session thread that ends: its line, if still queued, does not run.
    void Withdraw(const TelnetSessionLink& link);
    // At the stop: every queued line goes back unanswered and no line is taken any more.
    void GiveBackAll();
    // How many lines wait for their turn.
    size_t Waiting() const;

protected:
    // Posts a turn to the user-interface thread; false when messages are shut down. Tests hold it.
    virtual bool PostTurn();

private:
    void RunTurn();
    // The next line of the turn, null when none is left.
    std::shared_ptr<TelnetSessionLink> Next();
    void Erase(const TelnetSessionLink& link);  // m_mutex held
    void GiveBackQueued();                       // m_mutex held
    // A turn could not be posted: the lines queued go back unanswered. m_mutex held.
    void NoTurnComes();

    HOSTINFO* m_root;
    const ConsoleAccounts* m_accounts;
    const ConsoleProject* m_project;
    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<TelnetSessionLink>> m_queued;
    bool m_turnPosted = false;  // a turn waits in the event queue or runs
    bool m_closed = false;      // the console stops: lines are no longer taken
};

#pragma once
// The console's guard against password guesses, by peer address: five failed logins within a
// minute refuse the address for a minute, and an address holds at most four sessions that have
// not logged in, so guessers can neither guess fast nor hold the console's sessions. The caller
// gives the time; the guard is shared by the session threads.
//
// The table holds an address while it has sessions without a login, failures within the window
// or a refusal: with the console's session limit and the delay after each failure that is a few
// thousand addresses at most, and addresses left with nothing are dropped as others come.

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>

class ConsoleGuard {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    static constexpr size_t FAILURES = 5;                  // failed logins that refuse an address ...
    static constexpr std::chrono::seconds WINDOW{60};      // ... when they fall within this time
    static constexpr std::chrono::seconds REFUSAL{60};     // how long the address is refused then
    static constexpr size_t SESSIONS_WITHOUT_LOGIN = 4;    // per address
    static constexpr std::chrono::seconds LOGIN_TIME{30};  // a session without a login ends then
    static constexpr std::chrono::seconds FAILURE_DELAY{1};  // before a failed login is answered

    enum class Admission { Admitted, Refused, Full };

    // A new session from `address`: admitted (and counted as one without a login) unless the
    // address is refused or holds SESSIONS_WITHOUT_LOGIN of them already.
    Admission Admit(const std::string& address, TimePoint now);
    // A session of the address logged in, or went back to none (its user's password changed).
    void LoggedIn(const std::string& address);
    void LoggedOut(const std::string& address);
    // A session ended; `loggedIn` tells how it was counted last.
    void Left(const std::string& address, bool loggedIn);
    // A failed login; true when it is the one that begins the address's refusal.
    bool Failed(const std::string& address, TimePoint now);
    // Whether the address is refused at `now`.
    bool Refused(const std::string& address, TimePoint now) const;
    // How many addresses the table holds.
    size_t Addresses() const;

private:
    struct Peer {
        std::deque<TimePoint> failures;  // within the window, the oldest first
        TimePoint refusedUntil{};
        size_t withoutLogin = 0;
    };

    // The address's failures older than the window are let go. m_mutex held.
    static void Forget(Peer& peer, TimePoint now);
    static bool Empty(const Peer& peer, TimePoint now);
    // Drops the addresses left with nothing, once the table has grown or a window passed. m_mutex held.
    void Sweep(TimePoint now);

    mutable std::mutex m_mutex;
    std::map<std::string, Peer> m_peers;
    size_t m_sweepAt = 64;
    TimePoint m_sweptAt{};
};

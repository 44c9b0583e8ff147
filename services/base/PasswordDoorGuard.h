#pragma once
// The station's guard of its password doors (the console over telnet and SSH, FTP, and every
// later door): one guess budget per peer address across all of them, and bounds on the sessions
// an address may hold, with room kept so that an administrator can log in while others hold the
// rest. Shared by the doors' session threads; the time comes from the guard's clock.
//
// Guesses are counted before they are checked: a door reserves a Guess before it checks a
// password, and the guess is granted only while the address's failures within WINDOW and the
// guesses being checked now stay below FAILURES, so sessions in parallel can not pass the count.
// The door then says how the check went; a granted guess dropped without a word counts as failed.
// The FAILURES-th failure within WINDOW refuses the address at every password door for REFUSAL.
// Each failure is answered after FAILURE_DELAY. Every check is traced in one line,
//     "<door>: password check from <address>: passed" (or "failed"),
// and an address refused or at its bound is traced at most once per TRACE_EVERY.
//
// A door's sessions live in one of the guard's rooms (the console's doors share one). A room
// holds sessions without a login and sessions logged in, each bounded in all and per address; of
// the logged-in places, some are kept for administrators.
//
// The table holds an address while it has sessions, failures within the window or a refusal;
// addresses left with nothing are dropped as others come.

#include "ConsoleClock.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// How many sessions a room holds.
struct DoorRoomBounds {
    size_t withoutLogin;            // sessions that have not logged in, in all ...
    size_t withoutLoginPerAddress;  // ... and from one address
    size_t loggedIn;                // sessions logged in, in all (administrators' included) ...
    size_t loggedInPerAddress;      // ... and from one address
    size_t keptForAdministrators;   // logged-in places that only an administrator takes

    // The most sessions a room's doors ever serve at once: their listeners' limit.
    constexpr size_t Sessions() const { return withoutLogin + loggedIn; }
};

class PasswordDoorGuard {
public:
    using TimePoint = ConsoleClock::TimePoint;

    static constexpr size_t FAILURES = 5;                   // failed checks that refuse an address ...
    static constexpr std::chrono::seconds WINDOW{60};       // ... when they fall within this time
    static constexpr std::chrono::seconds REFUSAL{60};      // how long it is refused then, at every door
    static constexpr std::chrono::seconds FAILURE_DELAY{1}; // before a failure is answered
    static constexpr std::chrono::seconds LOGIN_TIME{30};   // a session without a login ends then
    static constexpr std::chrono::seconds TRACE_EVERY{60};  // an address's refusals traced at most this often

    // The rooms: the doors of one room share its bounds.
    enum class Room { Console, Ftp, Web };
    static constexpr size_t ROOMS = 3;
    static constexpr DoorRoomBounds BOUNDS{32, 3, 32, 8, 4};  // the console's and FTP's
    // The web door's: logins being checked, and sessions (browsers and scripts, which hold no
    // connection while they wait).
    static constexpr DoorRoomBounds WEB_BOUNDS{16, 3, 64, 16, 4};
    static constexpr const DoorRoomBounds& Bounds(Room room) { return room == Room::Web ? WEB_BOUNDS : BOUNDS; }

    enum class Admission {
        Admitted,
        Refused,  // the address is refused after its failures
        Full,     // the address, or the room, holds all its sessions without a login
    };

    class Session;
    class Guess;

    // The steady clock when none is given.
    explicit PasswordDoorGuard(std::shared_ptr<ConsoleClock> clock = nullptr);
    PasswordDoorGuard(const PasswordDoorGuard&) = delete;
    PasswordDoorGuard& operator=(const PasswordDoorGuard&) = delete;

    ConsoleClock& Clock() const { return *m_clock; }

    // A new session from `address` at a door of `room`, without a login; `door` names the door in
    // the trace ("telnet", "ftp", "ssh"). A session not admitted holds nothing: the door closes
    // it at once, before it reads or sends a byte.
    Session Admit(Room room, const std::string& door, const std::string& address);

    // Whether the address is refused now.
    bool Refused(const std::string& address) const;
    // How many addresses the table holds.
    size_t Addresses() const;

private:
    struct Peer {
        std::deque<TimePoint> failures;  // within the window, the oldest first
        size_t checking = 0;             // guesses granted and not yet answered
        TimePoint refusedUntil{};
        TimePoint tracedAt{};            // the last refusal or bound traced
        bool traced = false;
        std::array<size_t, ROOMS> withoutLogin{};
        std::array<size_t, ROOMS> loggedIn{};
    };
    struct RoomCount {
        size_t withoutLogin = 0;
        size_t loggedIn = 0;
    };

    // All below with m_mutex held.
    static size_t Index(Room room) { return static_cast<size_t>(room); }
    Peer& PeerOf(const std::string& address);
    void Forget(Peer& peer, TimePoint now) const;
    bool Empty(const Peer& peer, TimePoint now) const;
    void Sweep(TimePoint now);
    // True when the address's refusal or bound may be traced now (once per TRACE_EVERY).
    bool TraceDue(Peer& peer, TimePoint now);
    Admission Enter(Room room, Peer& peer, TimePoint now);

    // What the sessions and guesses ask, by address.
    bool Reserve(const std::string& address, const std::string& door);
    void Answer(const std::string& address, const std::string& door, bool passed);
    bool LogIn(Room room, const std::string& address, bool administrator, const std::string& door);
    bool LogOut(Room room, const std::string& address);
    void Leave(Room room, const std::string& address, bool loggedIn);

    std::shared_ptr<ConsoleClock> m_clock;
    mutable std::mutex m_mutex;
    std::map<std::string, Peer> m_peers;
    std::array<RoomCount, ROOMS> m_rooms{};
    size_t m_sweepAt = 64;
    TimePoint m_sweptAt{};
};

// One session's place in its room, from its admission to its end (which hands the place back,
// however the session ended). Move-only; used by the session's own thread.
class PasswordDoorGuard::Session {
public:
    Session(Session&& other) noexcept;
    Session& operator=(Session&& other) noexcept;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    PasswordDoorGuard::Admission Verdict() const { return m_admission; }
    explicit operator bool() const { return m_admission == Admission::Admitted; }
    const std::string& Address() const { return m_address; }
    bool LoggedIn() const { return m_loggedIn; }

    // A session without a login for LOGIN_TIME must end.
    bool OutOfTime() const;
    // Asked before a password is checked: a guess not granted must not be checked (the address is
    // refused, or its budget is taken by guesses being checked now); the door answers it as a
    // failure or ends the session.
    Guess Reserve();
    // The password was right: the session takes a logged-in place, as an administrator or not.
    // False when the room has no such place left for the address; the session then stays
    // without a login and the door refuses the login.
    bool LogIn(bool administrator);
    // The session's user is gone (his password changed): it is without a login again, from now.
    // False when the room has no place without a login left for it: the session ends.
    bool LogOut();

private:
    friend class PasswordDoorGuard;
    Session(PasswordDoorGuard* guard, Room room, std::string door, std::string address,
            PasswordDoorGuard::Admission admission);
    void HandBack();

    PasswordDoorGuard* m_guard = nullptr;  // null once handed back or moved from
    Room m_room = Room::Console;
    std::string m_door;
    std::string m_address;
    PasswordDoorGuard::Admission m_admission = Admission::Full;
    bool m_loggedIn = false;
    TimePoint m_since{};  // when the session began without a login
};

// A password check that the address's budget holds a place for. Move-only.
class PasswordDoorGuard::Guess {
public:
    Guess(Guess&& other) noexcept;
    Guess& operator=(Guess&&) = delete;
    Guess(const Guess&) = delete;
    Guess& operator=(const Guess&) = delete;
    // A granted guess left without an answer counts as failed (without the delay).
    ~Guess();

    bool Granted() const { return m_granted; }
    // The check's result. A failure, and a guess not granted, wait FAILURE_DELAY on the calling
    // thread, or until `stopping` holds.
    void Passed();
    void Failed(const std::function<bool()>& stopping);
    // The check failed, and the door delays its answer by FAILURE_DELAY itself (a door that
    // answers from an event loop, where nothing waits).
    void Failed();

private:
    friend class PasswordDoorGuard::Session;
    Guess(PasswordDoorGuard* guard, const Session& session, bool granted);
    void Answer(bool passed);

    PasswordDoorGuard* m_guard = nullptr;  // the session's; null for a session not admitted
    bool m_granted = false;
    bool m_open = false;  // granted and not yet answered
    std::string m_door;
    std::string m_address;
};

/*
 * Keeps, under one mutex, a table of peers by address and a count per room. Admit enters a session
 * into a room and returns a Session that hands its place back when it ends, and a Session's
 * Reserve returns a Guess that holds one place in the address's budget until it is answered. Every
 * entry point takes the lock and reads the clock; the private helpers assume the lock is held.
 * Only Admit sweeps the table, so peers added by Reserve, Answer or the session calls stay until a
 * later admission drops them.
 */
#include "PasswordDoorGuard.h"

#include "basalt.h"

#include <algorithm>
#include <utility>

// A null clock is replaced by a steady one, so m_clock is never null afterwards.
PasswordDoorGuard::PasswordDoorGuard(std::shared_ptr<ConsoleClock> clock)
    : m_clock(clock ? std::move(clock) : std::make_shared<SteadyConsoleClock>())
{
}

PasswordDoorGuard::Session PasswordDoorGuard::Admit(Room room, const std::string& door, const std::string& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const TimePoint now = m_clock->Now();
    // The sweep comes before the lookup, so the peer reference taken next is not erased under it.
    Sweep(now);
    Peer& peer = PeerOf(address);
    const Admission admission = Enter(room, peer, now);
    if (admission == Admission::Refused && TraceDue(peer, now))
        TRACE("%s: %s is refused at every password door after its failed password checks\n", door.c_str(),
              address.c_str());
    if (admission == Admission::Full && TraceDue(peer, now))
        TRACE("%s: no room for another session without a login from %s, closed\n", door.c_str(), address.c_str());
    // A session not admitted carries a null guard: its end hands nothing back and its Reserve
    // grants nothing.
    return Session(admission == Admission::Admitted ? this : nullptr, room, door, address, admission);
}

PasswordDoorGuard::Admission PasswordDoorGuard::Enter(Room room, Peer& peer, TimePoint now)
{
    // The refusal is checked before the bounds, so a refused address is told Refused even when the
    // room is also full.
    if (now < peer.refusedUntil)
        return Admission::Refused;
    RoomCount& count = m_rooms[Index(room)];
    size_t& mine = peer.withoutLogin[Index(room)];
    const DoorRoomBounds& bounds = Bounds(room);
    // With BOUNDS, a fourth session without a login from one address is Full, and so is any
    // session once 32 in the room are without a login.
    if (mine >= bounds.withoutLoginPerAddress || count.withoutLogin >= bounds.withoutLogin)
        return Admission::Full;
    ++mine;
    ++count.withoutLogin;
    return Admission::Admitted;
}

bool PasswordDoorGuard::Refused(const std::string& address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_peers.find(address);
    // find rather than PeerOf, so asking about an unknown address adds no entry; an absent address
    // is not refused.
    return it != m_peers.end() && m_clock->Now() < it->second.refusedUntil;
}

size_t PasswordDoorGuard::Addresses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peers.size();
}

PasswordDoorGuard::Peer& PasswordDoorGuard::PeerOf(const std::string& address)
{
    // operator[] adds a default Peer for a new address: no failures, no refusal, no sessions.
    return m_peers[address];
}

bool PasswordDoorGuard::TraceDue(Peer& peer, TimePoint now)
{
    // A peer's first trace always passes; later ones wait TRACE_EVERY.
    if (peer.traced && now - peer.tracedAt < TRACE_EVERY)
        return false;
    peer.traced = true;
    peer.tracedAt = now;
    return true;
}

bool PasswordDoorGuard::Reserve(const std::string& address, const std::string& door)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const TimePoint now = m_clock->Now();
    Peer& peer = PeerOf(address);
    // Failures older than WINDOW are dropped first, so only recent ones count.
    Forget(peer, now);
    // Guesses in flight count with the failures: with 3 failures and 2 checks running, 3 + 2 is
    // not below FAILURES (5), so a further guess is refused until one is answered.
    if (now >= peer.refusedUntil && peer.failures.size() + peer.checking < FAILURES) {
        ++peer.checking;
        return true;
    }
    if (TraceDue(peer, now))
        TRACE("%s: a password from %s is not checked: the address has used its guesses\n", door.c_str(),
              address.c_str());
    return false;
}

void PasswordDoorGuard::Answer(const std::string& address, const std::string& door, bool passed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const TimePoint now = m_clock->Now();
    Peer& peer = PeerOf(address);
    // The reservation is given back whether the check passed or not; a pass leaves earlier
    // failures standing.
    --peer.checking;
    TRACE("%s: password check from %s: %s\n", door.c_str(), address.c_str(), passed ? "passed" : "failed");
    if (passed)
        return;
    Forget(peer, now);
    peer.failures.push_back(now);
    // Below FAILURES a failure is only recorded; the fifth within WINDOW clears the list and
    // refuses the address for REFUSAL.
    if (peer.failures.size() < FAILURES)
        return;
    peer.failures.clear();
    peer.refusedUntil = now + REFUSAL;
    // The refusal's own trace counts as the peer's trace, so the next refused notice waits
    // TRACE_EVERY.
    peer.traced = true;
    peer.tracedAt = now;
    TRACE("%s: %zu failed password checks from %s within %lld s, the address is refused at every password door "
          "for %lld s\n",
          door.c_str(), FAILURES, address.c_str(), static_cast<long long>(WINDOW.count()),
          static_cast<long long>(REFUSAL.count()));
}

bool PasswordDoorGuard::LogIn(Room room, const std::string& address, bool administrator, const std::string& door)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Peer& peer = PeerOf(address);
    RoomCount& count = m_rooms[Index(room)];
    const DoorRoomBounds& bounds = Bounds(room);
    // With BOUNDS, a non-administrator may take only 32 - 4 = 28 logged-in places; the last four
    // are for an administrator.
    const size_t open = administrator ? bounds.loggedIn : bounds.loggedIn - bounds.keptForAdministrators;
    if (peer.loggedIn[Index(room)] >= bounds.loggedInPerAddress || count.loggedIn >= open) {
        TRACE("%s: no room for another logged-in session from %s, the login is refused\n", door.c_str(),
              address.c_str());
        return false;
    }
    ++peer.loggedIn[Index(room)];
    ++count.loggedIn;
    // The place without a login taken in Enter moves to the logged-in count; a refused login keeps
    // it where it was.
    --peer.withoutLogin[Index(room)];
    --count.withoutLogin;
    return true;
}

bool PasswordDoorGuard::LogOut(Room room, const std::string& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Peer& peer = PeerOf(address);
    RoomCount& count = m_rooms[Index(room)];
    // The logged-in place is always given up; a place without a login is taken back only within
    // the bounds, and on false the session holds no place at all.
    --peer.loggedIn[Index(room)];
    --count.loggedIn;
    const DoorRoomBounds& bounds = Bounds(room);
    if (peer.withoutLogin[Index(room)] >= bounds.withoutLoginPerAddress || count.withoutLogin >= bounds.withoutLogin)
        return false;
    ++peer.withoutLogin[Index(room)];
    ++count.withoutLogin;
    return true;
}

void PasswordDoorGuard::Leave(Room room, const std::string& address, bool loggedIn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Peer& peer = PeerOf(address);
    RoomCount& count = m_rooms[Index(room)];
    // The session's flag tells which of the two counts holds its place.
    --(loggedIn ? peer.loggedIn : peer.withoutLogin)[Index(room)];
    --(loggedIn ? count.loggedIn : count.withoutLogin);
}

// Failures are pushed in the order they are answered, so popping from the front until one lies
// within WINDOW leaves only those within it.
void PasswordDoorGuard::Forget(Peer& peer, TimePoint now) const
{
    while (!peer.failures.empty() && now - peer.failures.front() >= WINDOW)
        peer.failures.pop_front();
}

bool PasswordDoorGuard::Empty(const Peer& peer, TimePoint now) const
{
    const auto none = [](const std::array<size_t, ROOMS>& counts) {
        return std::all_of(counts.begin(), counts.end(), [](size_t n) { return n == 0; });
    };
    // A peer is dropped only with nothing left: no sessions, no checks in flight, no refusal, no
    // failure within WINDOW, and no trace within TRACE_EVERY, so re-adding it cannot make it trace
    // again too soon.
    return none(peer.withoutLogin) && none(peer.loggedIn) && peer.checking == 0 && now >= peer.refusedUntil
           && (peer.failures.empty() || now - peer.failures.back() >= WINDOW)
           && (!peer.traced || now - peer.tracedAt >= TRACE_EVERY);
}

void PasswordDoorGuard::Sweep(TimePoint now)
{
    // Sweeps run only when the table has reached m_sweepAt entries or WINDOW has passed since the
    // last one.
    if (m_peers.size() < m_sweepAt && now - m_sweptAt < WINDOW)
        return;
    m_sweptAt = now;
    for (auto it = m_peers.begin(); it != m_peers.end();)
        it = Empty(it->second, now) ? m_peers.erase(it) : std::next(it);
    // The next sweep waits until the table has doubled again or a window has passed, so sweeps
    // cost little per call.
    m_sweepAt = std::max<size_t>(64, 2 * m_peers.size());
}

// ---- Session ------------------------------------------------------------------------------------

PasswordDoorGuard::Session::Session(PasswordDoorGuard* guard, Room room, std::string door, std::string address,
                                    PasswordDoorGuard::Admission admission)
    : m_guard(guard), m_room(room), m_door(std::move(door)), m_address(std::move(address)), m_admission(admission),
      m_since(guard ? guard->Clock().Now() : TimePoint{})
{
}

// The moved-from session's guard is nulled so that only the new one hands the place back.
PasswordDoorGuard::Session::Session(Session&& other) noexcept
    : m_guard(std::exchange(other.m_guard, nullptr)), m_room(other.m_room), m_door(std::move(other.m_door)),
      m_address(std::move(other.m_address)), m_admission(other.m_admission), m_loggedIn(other.m_loggedIn),
      m_since(other.m_since)
{
}

PasswordDoorGuard::Session& PasswordDoorGuard::Session::operator=(Session&& other) noexcept
{
    if (this != &other) {
        // The place this session holds is handed back before it takes over the other's.
        HandBack();
        m_guard = std::exchange(other.m_guard, nullptr);
        m_room = other.m_room;
        m_door = std::move(other.m_door);
        m_address = std::move(other.m_address);
        m_admission = other.m_admission;
        m_loggedIn = other.m_loggedIn;
        m_since = other.m_since;
    }
    return *this;
}

PasswordDoorGuard::Session::~Session()
{
    HandBack();
}

void PasswordDoorGuard::Session::HandBack()
{
    // exchange nulls the guard before Leave, so a later HandBack, as from the destructor, does
    // nothing.
    if (m_guard)
        std::exchange(m_guard, nullptr)->Leave(m_room, m_address, m_loggedIn);
}

bool PasswordDoorGuard::Session::OutOfTime() const
{
    // Only a session without a login is timed, from m_since; one handed back never runs out.
    return m_guard && !m_loggedIn && m_guard->Clock().Now() - m_since >= LOGIN_TIME;
}

PasswordDoorGuard::Guess PasswordDoorGuard::Session::Reserve()
{
    return Guess(m_guard, *this, m_guard && m_guard->Reserve(m_address, m_door));
}

bool PasswordDoorGuard::Session::LogIn(bool administrator)
{
    // A repeated LogIn, or one on a session without a guard, takes no place and reports the
    // current state.
    if (!m_guard || m_loggedIn)
        return m_loggedIn;
    m_loggedIn = m_guard->LogIn(m_room, m_address, administrator, m_door);
    return m_loggedIn;
}

bool PasswordDoorGuard::Session::LogOut()
{
    if (!m_guard || !m_loggedIn)
        return true;
    m_loggedIn = false;
    // The timer restarts, so a logged-out session gets a full LOGIN_TIME before it must end.
    m_since = m_guard->Clock().Now();
    if (m_guard->LogOut(m_room, m_address))
        return true;
    m_guard = nullptr;  // its place is already handed back
    return false;
}

// ---- Guess --------------------------------------------------------------------------------------

PasswordDoorGuard::Guess::Guess(PasswordDoorGuard* guard, const Session& session, bool granted)
    : m_guard(guard), m_granted(granted), m_open(granted), m_door(session.m_door), m_address(session.m_address)
{
}

// Only m_open is cleared in the moved-from guess; that alone keeps it from answering again.
PasswordDoorGuard::Guess::Guess(Guess&& other) noexcept
    : m_guard(other.m_guard), m_granted(other.m_granted), m_open(std::exchange(other.m_open, false)),
      m_door(std::move(other.m_door)), m_address(std::move(other.m_address))
{
}

PasswordDoorGuard::Guess::~Guess()
{
    Answer(false);
}

void PasswordDoorGuard::Guess::Answer(bool passed)
{
    // exchange answers a granted guess at most once, whatever mix of Passed, Failed and
    // destruction follows.
    if (std::exchange(m_open, false))
        m_guard->Answer(m_address, m_door, passed);
}

void PasswordDoorGuard::Guess::Passed()
{
    Answer(true);
}

void PasswordDoorGuard::Guess::Failed(const std::function<bool()>& stopping)
{
    Answer(false);
    // The delay is waited even for a guess not granted, as long as the session was admitted; a
    // session not admitted has no guard whose clock could wait.
    if (m_guard)
        m_guard->Clock().Pause(FAILURE_DELAY, stopping);
}

void PasswordDoorGuard::Guess::Failed()
{
    Answer(false);
}

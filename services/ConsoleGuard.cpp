/*
 * Keeps the per-address counts behind the console's login guard, all under one mutex: the sessions
 * admitted without a login, the recent failed logins and the end of each refusal. Admit, LoggedIn,
 * LoggedOut and Left move the session count, Failed records failures and starts refusals, and
 * Sweep, run from Admit, drops addresses that have nothing left.
 */
#include "ConsoleGuard.h"

ConsoleGuard::Admission ConsoleGuard::Admit(const std::string& address, TimePoint now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Sweep(now);
    // This creates the entry if it is absent; a refused address gets Refused before its session
    // count is looked at.
    Peer& peer = m_peers[address];
    if (now < peer.refusedUntil)
        return Admission::Refused;
    if (peer.withoutLogin >= SESSIONS_WITHOUT_LOGIN)
        return Admission::Full;
    ++peer.withoutLogin;
    return Admission::Admitted;
}

void ConsoleGuard::LoggedIn(const std::string& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_peers.find(address);
    if (it != m_peers.end() && it->second.withoutLogin > 0)
        --it->second.withoutLogin;
}

void ConsoleGuard::LoggedOut(const std::string& address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_peers[address].withoutLogin;
}

void ConsoleGuard::Left(const std::string& address, bool loggedIn)
{
    // A session that never logged in still counts as one without a login, so its leaving gives
    // that count back through LoggedIn.
    if (!loggedIn)
        LoggedIn(address);
}

bool ConsoleGuard::Failed(const std::string& address, TimePoint now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Peer& peer = m_peers[address];
    Forget(peer, now);
    // Failures during a refusal are not recorded. Example: failures at 0, 10, 20, 30 and 40 s
    // refuse the address until 100 s, while a failure at 0 s has been forgotten by 60 s.
    if (now < peer.refusedUntil)
        return false;
    peer.failures.push_back(now);
    if (peer.failures.size() < FAILURES)
        return false;
    peer.failures.clear();
    peer.refusedUntil = now + REFUSAL;
    return true;
}

bool ConsoleGuard::Refused(const std::string& address, TimePoint now) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_peers.find(address);
    return it != m_peers.end() && now < it->second.refusedUntil;
}

size_t ConsoleGuard::Addresses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peers.size();
}

void ConsoleGuard::Forget(Peer& peer, TimePoint now)
{
    while (!peer.failures.empty() && now - peer.failures.front() >= WINDOW)
        peer.failures.pop_front();
}

bool ConsoleGuard::Empty(const Peer& peer, TimePoint now)
{
    return peer.withoutLogin == 0 && now >= peer.refusedUntil
           && (peer.failures.empty() || now - peer.failures.back() >= WINDOW);
}

void ConsoleGuard::Sweep(TimePoint now)
{
    // Sweeps once the table has reached m_sweepAt or WINDOW has passed since the last sweep; for
    // example 100 addresses kept set the next size trigger at 200, and 10 kept set it at 64.
    if (m_peers.size() < m_sweepAt && now - m_sweptAt < WINDOW)
        return;
    m_sweptAt = now;
    for (auto it = m_peers.begin(); it != m_peers.end();)
        it = Empty(it->second, now) ? m_peers.erase(it) : std::next(it);
    // The next sweep waits until the table has doubled again or a window has passed, so sweeps
    // cost little per call.
    m_sweepAt = std::max<size_t>(64, 2 * m_peers.size());
}

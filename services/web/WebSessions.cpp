/*
 * Keeps the open web sessions by random id. A session counts as idle once m_idle has passed since
 * its last Use; Use and Find then give none, but only End or EndIdle removes it from the map.
 */
#include "WebSessions.h"

#include "WebSessionId.h"

// A zero or negative idle time falls back to 30 minutes.
WebSessions::WebSessions(std::shared_ptr<PasswordDoorGuard> guard, std::chrono::minutes idle)
    : m_guard(std::move(guard)), m_idle(idle.count() > 0 ? idle : std::chrono::minutes(30))
{
}

std::optional<std::string> WebSessions::Open(PasswordDoorGuard::Session place, const std::string& user,
                                             uint64_t stamp, bool administrator)
{
    std::optional<std::string> id = NewWebSessionId();
    // A random id already in use opens no session rather than replace the one there.
    if (!id || m_sessions.count(*id))
        return std::nullopt;
    m_sessions.emplace(*id, WebSession{*id, user, stamp, administrator, std::move(place), m_guard->Clock().Now()});
    return id;
}

const WebSession* WebSessions::Use(const std::string& id)
{
    auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return nullptr;
    const auto now = m_guard->Clock().Now();
    // An idle session is not refreshed here: it stays idle until it is removed.
    if (Idle(it->second, now))
        return nullptr;
    it->second.seen = now;
    return &it->second;
}

const WebSession* WebSessions::Find(const std::string& id) const
{
    auto it = m_sessions.find(id);
    return it == m_sessions.end() || Idle(it->second, m_guard->Clock().Now()) ? nullptr : &it->second;
}

bool WebSessions::End(const std::string& id)
{
    return m_sessions.erase(id) > 0;
}

std::vector<std::string> WebSessions::EndIdle()
{
    std::vector<std::string> ended;
    const auto now = m_guard->Clock().Now();
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (Idle(it->second, now)) {
            ended.push_back(it->first);
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

bool WebSessions::Idle(const WebSession& session, PasswordDoorGuard::TimePoint now) const
{
    // The comparison is >=, so with 30 minutes a session seen at minute 0 is idle from minute 30
    // on. A Use at minute 29 moves that to minute 59.
    return now - session.seen >= m_idle;
}

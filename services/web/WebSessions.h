#pragma once
// The web door's sessions, in memory only, on the door's thread. A session is a login's place in
// the web room of the password doors' guard (bounded in all and per address, with places kept for
// the administrator) and the user's name with his credential's stamp. It ends after the idle time
// without a request or a message from its client, at its logout, and when the user's credential
// changed (the caller finds that on the window thread and ends it here).

#include "PasswordDoorGuard.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct WebSession {
    std::string id;
    std::string user;
    uint64_t stamp = 0;  // the credential's stamp at the login
    bool administrator = false;
    PasswordDoorGuard::Session place;  // logged in
    PasswordDoorGuard::TimePoint seen;  // the last request or message from its client
};

class WebSessions {
public:
    WebSessions(std::shared_ptr<PasswordDoorGuard> guard, std::chrono::minutes idle);

    // A session for the place, which logged in; none when the random source failed.
    std::optional<std::string> Open(PasswordDoorGuard::Session place, const std::string& user, uint64_t stamp,
                                    bool administrator);
    // The live session of that id, its idle time started afresh; null when none or idle (EndIdle
    // ends it).
    const WebSession* Use(const std::string& id);
    // The live session of that id as it is, null when none.
    const WebSession* Find(const std::string& id) const;
    // Ends the session; false when there was none.
    bool End(const std::string& id);
    // Ends the sessions idle too long; their ids.
    std::vector<std::string> EndIdle();
    size_t Count() const { return m_sessions.size(); }

private:
    bool Idle(const WebSession& session, PasswordDoorGuard::TimePoint now) const;

    std::shared_ptr<PasswordDoorGuard> m_guard;
    std::chrono::minutes m_idle;
    std::map<std::string, WebSession> m_sessions;
};

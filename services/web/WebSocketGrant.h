#pragma once
// Whom an admitted WebSocket acts for: the session it was opened with (the cookie or a bearer
// session id), or the machine token it was opened with.

#include <string>

struct WebSocketGrant {
    std::string user;       // the project user
    std::string sessionId;  // the web session, empty for a token
    std::string tokenName;  // the token's name, empty for a session
};

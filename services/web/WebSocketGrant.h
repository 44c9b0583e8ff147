#pragma once
// Whom a request or an admitted WebSocket acts for: a web session (the cookie or a bearer session
// id), or a machine's token.

#include <cstdint>
#include <string>

struct WebSocketGrant {
    std::string user;       // the project user
    uint64_t stamp = 0;     // a session's: the credential's stamp at its login
    std::string sessionId;  // the web session, empty for a token
    std::string tokenName;  // the token's name, empty for a session
};

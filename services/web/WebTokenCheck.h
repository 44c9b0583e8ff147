#pragma once
// How the web door asks after a machine's token: the station's list of tokens (the file Tokens in
// the program folder) answers, re-reading the file when it changed.

#include <optional>
#include <string>
#include <vector>

struct WebTokenGrant {
    std::string name;  // the token's name, as `--add-token NAME` gave it
    std::string user;  // the project user the token acts for
};

class WebTokenCheck {
public:
    virtual ~WebTokenCheck() = default;
    // The grant of the token (its text as the client sent it) while the file lists it; none for a
    // token it does not list. Re-reads the file first when it changed, and records the use.
    virtual std::optional<WebTokenGrant> Check(const std::string& token) = 0;
    // Re-reads the file when it changed; the names of the tokens it no longer lists since the last
    // read, whose connections must end.
    virtual std::vector<std::string> Refresh() = 0;
};

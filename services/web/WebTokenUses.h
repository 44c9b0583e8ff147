#pragma once
// When each token was last used: the file Tokens.used beside Tokens, written by the running
// station alone, a line per token that has been used:
//     SHA-256 LAST-USED
// the token's digest as Tokens lists it and the time (WebTokenTime.h). Kept apart from Tokens so
// that the station never rewrites the file that says who may come in: a token added or revoked
// by the command line while the station runs can not be lost to the station's write, and the
// station's write never brings a revoked token back. Lines that do not read are passed over.

#include "WebTokenSecret.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class WebTokenUses {
public:
    explicit WebTokenUses(std::string_view text = {});

    // The last use of the token with that digest; "" when none is known.
    std::string LastUse(const WebTokenDigest& digest) const;
    // Sets the token's last use.
    void Set(const WebTokenDigest& digest, const std::string& lastUsed);
    // Forgets every token but those of `kept` (the digests Tokens lists now).
    void KeepOnly(const std::vector<WebTokenDigest>& kept);
    std::string Text() const;

private:
    struct Use {
        WebTokenDigest digest{};
        std::string lastUsed;
    };

    // The use's index; the number of uses when none has the digest.
    size_t IndexOf(const WebTokenDigest& digest) const;

    std::vector<Use> m_uses;
};

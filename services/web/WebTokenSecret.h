#pragma once
// The tokens themselves: 32 bytes of the system's random generator, shown once as base64url text.
// The station keeps only the SHA-256 of that text, so the token file gives no one a way in.

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The SHA-256 of a token's text.
using WebTokenDigest = std::array<unsigned char, 32>;

// A new token's text: 32 random bytes (OpenSSL's generator) in base64url without padding, 43
// characters; empty when the generator fails. The caller wipes it once shown.
std::string MakeWebToken();

// The SHA-256 of the token's text, as the client sends it.
WebTokenDigest DigestOfWebToken(std::string_view token);

// Whether two digests are equal, compared in a time that does not depend on where they differ.
bool SameWebTokenDigest(const WebTokenDigest& a, const WebTokenDigest& b);

// The digest as 64 lower-case hexadecimal digits, and back (either case); none for any other text.
std::string WebTokenDigestHex(const WebTokenDigest& digest);
std::optional<WebTokenDigest> WebTokenDigestFromHex(std::string_view hex);

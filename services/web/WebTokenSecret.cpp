/*
 * Makes token texts and handles their SHA-256 digests. MakeWebToken draws the random bytes with
 * OpenSSL and wipes its own buffers before returning. The other functions hash a token's text,
 * compare two digests with CRYPTO_memcmp, and convert digests to and from the hex that the token
 * file holds.
 */
#include "WebTokenSecret.h"

#include "WipedText.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr size_t TOKEN_BYTES = 32;

}  // namespace

std::string MakeWebToken()
{
    std::array<unsigned char, TOKEN_BYTES> bytes{};
    // A failed draw returns empty text rather than a token made from unfilled bytes.
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1)
        return {};
    // fromRawData does not copy the bytes; toBase64 makes the new buffer that is wiped below. 32
    // bytes give 43 characters once the trailing '=' is left off.
    QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()))
                          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    std::string token = text.toStdString();
    Wipe(text.data(), size_t(text.size()));
    Wipe(reinterpret_cast<char*>(bytes.data()), bytes.size());
    return token;
}

WebTokenDigest DigestOfWebToken(std::string_view token)
{
    WebTokenDigest digest{};
    // Hashes the text exactly as given, with no trimming or case change.
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest.data());
    return digest;
}

bool SameWebTokenDigest(const WebTokenDigest& a, const WebTokenDigest& b)
{
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string WebTokenDigestHex(const WebTokenDigest& digest)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(digest.data()), int(digest.size())).toHex().toStdString();
}

std::optional<WebTokenDigest> WebTokenDigestFromHex(std::string_view hex)
{
    WebTokenDigest digest{};
    // Qt's reader passes over what is not a digit: each must be one here.
    const auto isDigit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    // A length other than 64 digits, or any non-digit such as 'g', returns none rather than a
    // shorter or altered digest.
    if (hex.size() != 2 * digest.size() || !std::all_of(hex.begin(), hex.end(), isDigit))
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(QByteArray(hex.data(), int(hex.size())));
    // With every digit checked, fromHex gives exactly 32 bytes, which fill the digest.
    std::copy(bytes.begin(), bytes.end(), digest.begin());
    return digest;
}

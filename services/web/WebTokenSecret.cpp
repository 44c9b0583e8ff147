#include "WebTokenSecret.h"

#include "WipedText.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace {

constexpr size_t TOKEN_BYTES = 32;
constexpr char HEX[] = "0123456789abcdef";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string MakeWebToken()
{
    std::array<unsigned char, TOKEN_BYTES> bytes{};
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1)
        return {};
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
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest.data());
    return digest;
}

bool SameWebTokenDigest(const WebTokenDigest& a, const WebTokenDigest& b)
{
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string WebTokenDigestHex(const WebTokenDigest& digest)
{
    std::string hex;
    for (const unsigned char byte : digest) {
        hex += HEX[byte >> 4];
        hex += HEX[byte & 0xf];
    }
    return hex;
}

std::optional<WebTokenDigest> WebTokenDigestFromHex(std::string_view hex)
{
    WebTokenDigest digest{};
    if (hex.size() != 2 * digest.size())
        return std::nullopt;
    for (size_t i = 0; i < digest.size(); ++i) {
        const int high = HexValue(hex[2 * i]), low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        digest[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return digest;
}

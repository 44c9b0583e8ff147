/*
 * Answers one session's TLS commands and enforces their order: AUTH TLS, then the session's
 * handshake (MarkSecured), then PBSZ, then PROT. Each step's flag opens the next, so Pbsz answers
 * 503 until m_secured is set and Prot answers 503 until m_bufferSizeSet is set. Prot decides
 * whether data connections speak TLS, and under FtpTlsMode::Required it refuses Clear.
 */
#include "FtpProtection.h"

#include <strings.h>

namespace {

enum class Level { Clear, Private, Unsupported };

struct LevelEntry {
    const char* letter;
    Level level;
};

// RFC 4217's levels: Clear and Private are spoken; Safe and Confidential have no TLS meaning.
constexpr LevelEntry kLevels[] = {
    {"C", Level::Clear},
    {"P", Level::Private},
    {"S", Level::Unsupported},
    {"E", Level::Unsupported},
};

bool IsNumber(const std::string& text)
{
    // At most ten digits, with no sign or blank: "0" and "4096" pass, while "", "-1" and " 1"
    // fail.
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

FtpAnswer CFtpProtection::Auth(const std::string& mechanism, bool loggedIn) const
{
    if (m_mode == FtpTlsMode::Off)
        return {502, "AUTH not available: no certificate set."};
    // Checks run in this order, so a service without TLS answers 502 whatever the mechanism. The
    // name is matched without case, so "tls" is accepted and "SSL" gets 504.
    if (::strcasecmp(mechanism.c_str(), "TLS") != 0)
        return {504, "Only AUTH TLS is supported."};
    if (m_secured)
        return {503, "TLS is already in use."};
    if (loggedIn)
        return {503, "AUTH TLS comes before the login."};
    return {234, "AUTH TLS successful."};
}

FtpAnswer CFtpProtection::Pbsz(const std::string& size)
{
    if (!m_secured)
        return {503, "PBSZ comes after AUTH TLS."};
    if (!IsNumber(size))
        return {501, "PBSZ takes a number."};
    // TLS needs no buffer size: whatever the client asks, it is 0.
    m_bufferSizeSet = true;
    return {200, "PBSZ=0"};
}

FtpAnswer CFtpProtection::Prot(const std::string& letter)
{
    if (!m_bufferSizeSet)
        return {503, "PROT comes after PBSZ."};
    // Letters are matched without case, so "p" picks Private. A letter not in kLevels leaves the
    // loop and gets 504.
    for (const LevelEntry& entry : kLevels) {
        if (::strcasecmp(letter.c_str(), entry.letter) != 0)
            continue;
        switch (entry.level) {
        case Level::Private:
            m_protectData = true;
            return {200, "Protection level set to Private."};
        case Level::Clear:
            // A refused Clear leaves m_protectData as it was, so an earlier PROT P still holds.
            if (m_mode == FtpTlsMode::Required)
                return {534, "Data connections must be protected (PROT P)."};
            m_protectData = false;
            return {200, "Protection level set to Clear."};
        case Level::Unsupported:
            return {536, "Protection level not supported with TLS."};
        }
    }
    return {504, "PROT takes C or P."};
}

FtpAnswer CFtpProtection::Ccc() const
{
    // The control connection stays protected: no password or command goes out in the clear.
    return {534, "CCC refused: the control connection stays protected."};
}

FtpAnswer CFtpProtection::LoginRefusal()
{
    return {530, "TLS required: AUTH TLS first."};
}

FtpAnswer CFtpProtection::DataRefusal()
{
    return {521, "Data connections must be protected: PROT P first."};
}

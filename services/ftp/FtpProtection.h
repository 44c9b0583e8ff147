#pragma once
// What one FTP session's TLS commands (AUTH TLS, PBSZ, PROT, CCC) answer and what they allow:
// whether the client may log in and open a data connection yet, and whether that connection
// speaks TLS. With TLS required, no user name or password is taken before AUTH TLS and no data
// connection is opened before PROT P. The session carries out the handshake the answer 234 asks
// for.

#include "FtpTlsSettings.h"

#include <string>

struct FtpAnswer {
    int code;
    std::string text;
};

class CFtpProtection {
public:
    explicit CFtpProtection(FtpTlsMode mode) : m_mode(mode) {}

    FtpAnswer Auth(const std::string& mechanism, bool loggedIn) const;
    // The control connection's handshake succeeded.
    void MarkSecured() { m_secured = true; }
    FtpAnswer Pbsz(const std::string& size);
    FtpAnswer Prot(const std::string& level);
    FtpAnswer Ccc() const;

    bool MayLogIn() const { return m_mode != FtpTlsMode::Required || m_secured; }
    bool MayOpenData() const { return m_mode != FtpTlsMode::Required || m_protectData; }
    bool ProtectData() const { return m_protectData; }
    // The refusals of a login and of a transfer that MayLogIn and MayOpenData forbid.
    static FtpAnswer LoginRefusal();
    static FtpAnswer DataRefusal();

private:
    const FtpTlsMode m_mode;
    bool m_secured = false;
    bool m_bufferSizeSet = false;
    bool m_protectData = false;
};

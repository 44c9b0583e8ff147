#pragma once
// FTP over TLS as the settings profile asks for it: the certificate, its key and whether TLS is
// off, allowed or required. The start's check and the server's owner read it through the same
// function, so a value that does not read keeps the program from starting at all.

#include "ProfileSetting.h"

#include <memory>
#include <string>

class CTlsServerContext;

enum class FtpTlsMode {
    Off,      // no AUTH TLS
    Allowed,  // a client may protect its session
    Required, // no login and no data connection without TLS
};

struct FtpTls {
    FtpTlsMode mode = FtpTlsMode::Off;
    std::shared_ptr<const CTlsServerContext> context; // set unless off
};

namespace FtpTlsSettings {

inline constexpr ProfileSetting CERTIFICATE{
    "FtpCertificate", ProfileType::Text, "",
    "PEM file of the FTP server's certificate, its chain after it; with `FtpPrivateKey` it turns TLS on"};
inline constexpr ProfileSetting PRIVATE_KEY{
    "FtpPrivateKey", ProfileType::Text, "",
    "PEM file of the certificate's private key, without a pass phrase; no one but its owner may read it"};
inline constexpr ProfileSetting MODE{
    "FtpTls", ProfileType::Text, "",
    "`off`, `allowed` or `required` (no login and no data connection without TLS); missing: `allowed` "
    "with a certificate, else `off`"};

} // namespace FtpTlsSettings

// From the three values as written: "" and `tls` filled when they read and both files load, else
// the message naming the key and the entry. Off loads nothing.
std::string FtpLoadTls(const std::string& mode, const std::string& certificateFile, const std::string& keyFile,
                       FtpTls& tls);
// The same, from the settings profile.
std::string ReadFtpTls(FtpTls& tls);
// The start's check of the three keys.
std::string CheckFtpTlsSettings();

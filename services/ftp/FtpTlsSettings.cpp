/*
 * Turns the three profile texts into an FtpTls. ParseMode settles the mode, with the certificate
 * deciding the default. FtpLoadTls checks that the certificate and key come as a pair and loads
 * them into a server context. ReadFtpTls reads the three keys in order and stops at the first
 * refusal. CheckFtpTlsSettings runs that same path and throws the result away, so the start and
 * the server judge the values alike.
 */
#include "FtpTlsSettings.h"

#include "DoorKeys.h"
#include "CTlsServerContext.h"
#include "NamedValue.h"

namespace {

constexpr NamedValue<FtpTlsMode> kModes[] = {
    {"off", FtpTlsMode::Off},
    {"allowed", FtpTlsMode::Allowed},
    {"required", FtpTlsMode::Required},
};

// Empty text: allowed with a certificate, else off.
std::optional<FtpTlsMode> ParseMode(const std::string& text, bool haveCertificate)
{
    if (text.empty())
        return haveCertificate ? FtpTlsMode::Allowed : FtpTlsMode::Off;
    return ReadNamedValue(text, kModes);
}

} // namespace

std::string FtpLoadTls(const std::string& modeText, const std::string& certificateFile, const std::string& keyFile,
                       FtpTls& tls)
{
    using namespace FtpTlsSettings;
    // Only the certificate sets the default: an empty mode with a certificate but no key becomes
    // Allowed, and the pair check below then refuses it.
    const std::optional<FtpTlsMode> mode = ParseMode(modeText, !certificateFile.empty());
    if (!mode)
        return MODE.Refusal(modeText, "is none of off, allowed and required");
    // Half a pair is a mistake whatever the mode: TLS would be off without a word.
    if (certificateFile.empty() != keyFile.empty())
        return certificateFile.empty() ? CERTIFICATE.Refusal("", "is not set, but FtpPrivateKey is")
                                       : PRIVATE_KEY.Refusal("", "is not set, but FtpCertificate is");
    // Off resets `tls`, which drops any context loaded earlier, even when both files are named.
    if (*mode == FtpTlsMode::Off) {
        tls = {};
        return {};
    }
    // Only an explicit allowed or required with neither file set gets here, since half a pair has
    // already returned.
    if (certificateFile.empty())
        return MODE.Refusal(modeText, "needs FtpCertificate and FtpPrivateKey");
    CTlsServerContext::Failure failure;
    auto context = CTlsServerContext::Load(certificateFile, keyFile, failure);
    if (!context) {
        // The failure names the file to blame; every case but the key is reported against the
        // certificate.
        const bool inKey = failure.file == CTlsServerContext::Failure::File::PrivateKey;
        return inKey ? PRIVATE_KEY.Refusal(keyFile, failure.reason) : CERTIFICATE.Refusal(certificateFile, failure.reason);
    }
    tls = {*mode, std::move(context)};
    return {};
}

std::string ReadFtpTls(FtpTls& tls)
{
    using namespace FtpTlsSettings;
    std::string mode, certificate, key;
    std::string refused = ReadDoorKey(MODE, mode);
    if (refused.empty())
        refused = ReadDoorKey(CERTIFICATE, certificate);
    if (refused.empty())
        refused = ReadDoorKey(PRIVATE_KEY, key);
    return refused.empty() ? FtpLoadTls(mode, certificate, key, tls) : refused;
}

std::string CheckFtpTlsSettings()
{
    FtpTls unused;
    return ReadFtpTls(unused);
}

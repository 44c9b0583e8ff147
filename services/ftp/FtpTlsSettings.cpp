#include "FtpTlsSettings.h"

#include "DoorKeys.h"
#include "CTlsServerContext.h"

#include <strings.h>

namespace {

struct ModeName {
    const char* name;
    FtpTlsMode mode;
};

constexpr ModeName kModes[] = {
    {"off", FtpTlsMode::Off},
    {"allowed", FtpTlsMode::Allowed},
    {"required", FtpTlsMode::Required},
};

std::string Entry(const ProfileSetting& setting, const std::string& value, const std::string& reason)
{
    return std::string(setting.key) + ": '" + value + "' " + reason;
}

// Empty text: allowed with a certificate, else off.
bool ParseMode(const std::string& text, bool haveCertificate, FtpTlsMode& mode)
{
    if (text.empty()) {
        mode = haveCertificate ? FtpTlsMode::Allowed : FtpTlsMode::Off;
        return true;
    }
    for (const ModeName& entry : kModes) {
        if (::strcasecmp(text.c_str(), entry.name) == 0) {
            mode = entry.mode;
            return true;
        }
    }
    return false;
}

} // namespace

std::string FtpLoadTls(const std::string& modeText, const std::string& certificateFile, const std::string& keyFile,
                       FtpTls& tls)
{
    using namespace FtpTlsSettings;
    FtpTlsMode mode = FtpTlsMode::Off;
    if (!ParseMode(modeText, !certificateFile.empty(), mode))
        return Entry(MODE, modeText, "is none of off, allowed and required");
    // Half a pair is a mistake whatever the mode: TLS would be off without a word.
    if (certificateFile.empty() != keyFile.empty())
        return certificateFile.empty() ? Entry(CERTIFICATE, "", "is not set, but FtpPrivateKey is")
                                       : Entry(PRIVATE_KEY, "", "is not set, but FtpCertificate is");
    if (mode == FtpTlsMode::Off) {
        tls = {};
        return {};
    }
    if (certificateFile.empty())
        return Entry(MODE, modeText, "needs FtpCertificate and FtpPrivateKey");
    CTlsServerContext::Failure failure;
    auto context = CTlsServerContext::Load(certificateFile, keyFile, failure);
    if (!context) {
        const bool inKey = failure.file == CTlsServerContext::Failure::File::PrivateKey;
        return inKey ? Entry(PRIVATE_KEY, keyFile, failure.reason) : Entry(CERTIFICATE, certificateFile, failure.reason);
    }
    tls = {mode, std::move(context)};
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

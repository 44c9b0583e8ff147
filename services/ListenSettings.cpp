#include "ListenSettings.h"

#include "CAllowedPeers.h"
#include "CSettingsProfile.h"
#include "FtpServer.h"
#include "TelnetContext.h"

#include <arpa/inet.h>

namespace {

std::string Refused(const ProfileSetting& setting, const std::string& value, const char* why)
{
    return std::string(setting.key) + ": '" + value + "' " + why;
}

std::optional<uint16_t> ReadPort(const ProfileSetting& setting, std::string* error)
{
    const std::string text = CSettingsProfile::Read(setting);
    unsigned value = 0;
    // A leading zero is refused, so "0" and "080" fail. At most five characters keeps the value at
    // or below 99999, so it cannot overflow. Non-digits still feed value, which is then left
    // unused.
    bool digits = !text.empty() && text.size() <= 5 && text[0] != '0';
    for (const char c : text) {
        digits = digits && c >= '0' && c <= '9';
        value = value * 10 + unsigned(c - '0');
    }
    if (digits && value <= 65535)
        return uint16_t(value);
    if (error)
        *error = Refused(setting, text, "is not a port from 1 to 65535");
    return std::nullopt;
}

}  // namespace

std::optional<ListenSettings> ListenSettings::Read(std::string* error)
{
    ListenSettings settings;
    settings.address = CSettingsProfile::Read(LISTEN_ADDRESS);
    in_addr parsed{};
    if (!settings.address.empty() && ::inet_pton(AF_INET, settings.address.c_str(), &parsed) != 1) {
        if (error)
            *error = Refused(LISTEN_ADDRESS, settings.address, "is not an IPv4 address");
        return std::nullopt;
    }
    const auto console = ReadPort(CONSOLE_PORT, error);
    // The FTP port is read only when the console port passed, so the error names the first bad
    // setting.
    const auto ftp = console ? ReadPort(FTP_PORT, error) : std::nullopt;
    if (!ftp)
        return std::nullopt;
    settings.consolePort = *console;
    settings.ftpPort = *ftp;
    return settings;
}

ListenSettings ListenSettings::ReadOrThisHost()
{
    return Read().value_or(ListenSettings{"127.0.0.1"});
}

void ListenSettings::ApplyTo(TelnetContext& console, FtpServerContext& ftp) const
{
    console.address = address.empty() ? "0.0.0.0" : address;
    console.port = consolePort;
    ftp.settings.address = address;
    ftp.settings.port = ftpPort;
}

std::string CheckListenAndPeerSettings()
{
    std::string error = CAllowedPeers::CheckSettings();
    if (error.empty())
        ListenSettings::Read(&error);
    return error;
}

/*
 * Reads the SSH console's settings from the profile: the port only when one is set, the telnet
 * switch always, and the host key and authorized keys paths as given. CheckSshSettings then loads
 * those keys and reports the first problem as a message naming its setting.
 */
#include "SshSettings.h"

#include "CSettingsProfile.h"
#include "ListenSettings.h"
#include "SshAuthorizedKeys.h"
#include "SshHostKey.h"

namespace {

std::string Refused(const ProfileSetting& setting, const std::string& value, const std::string& why)
{
    return std::string(setting.key) + ": '" + value + "' " + why;
}

std::optional<bool> ReadSwitch(const ProfileSetting& setting, std::string* error)
{
    const std::string text = CSettingsProfile::Read(setting);
    // Only exactly "0" or "1" is accepted; an empty value is refused too.
    if (text == "0" || text == "1")
        return text == "1";
    if (error)
        *error = Refused(setting, text, "is neither 0 nor 1");
    return std::nullopt;
}

}  // namespace

std::optional<SshSettings> SshSettings::Read(std::string* error)
{
    SshSettings settings;
    // An empty port keeps the default of SshSettings instead of being refused.
    if (!CSettingsProfile::Read(PORT).empty()) {
        const std::optional<uint16_t> port = ReadPortSetting(PORT, error);
        if (!port)
            return std::nullopt;
        settings.port = *port;
    }
    const std::optional<bool> telnet = ReadSwitch(TELNET_CONSOLE, error);
    if (!telnet)
        return std::nullopt;
    settings.telnetConsole = *telnet;
    settings.hostKey = CSettingsProfile::Read(HOST_KEY);
    settings.authorizedKeys = CSettingsProfile::Read(AUTHORIZED_KEYS);
    return settings;
}

std::string CheckSshSettings()
{
    std::string error;
    const std::optional<SshSettings> settings = SshSettings::Read(&error);
    if (!settings)
        return error;
    if (!settings->hostKey.empty()) {
        SshHostKey key;
        if (std::string refused = key.Load(settings->hostKey); !refused.empty())
            return Refused(SshSettings::HOST_KEY, settings->hostKey, refused);
    }
    // The authorized keys are loaded even when no path is set, whereas the host key is loaded only
    // when one is.
    SshAuthorizedKeys keys;
    if (std::string refused = keys.Load(settings->authorizedKeys); !refused.empty())
        return Refused(SshSettings::AUTHORIZED_KEYS, settings->authorizedKeys, refused);
    return {};
}

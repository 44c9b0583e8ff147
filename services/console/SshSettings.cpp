/*
 * Reads the SSH console's four profile keys as door keys and checks them before the start. `Read`
 * takes the three text values through `Typed`, then turns the port and the `TelnetConsole` switch
 * into numbers; `CheckSshSettings` runs `Read`, then loads the files the values name, so a file
 * that does not load refuses the start as its key's value.
 */
#include "SshSettings.h"

#include "DoorKeys.h"
#include "ListenSettings.h"
#include "SshAuthorizedKeys.h"
#include "SshHostKey.h"

namespace {

// The setting as typed; nothing with `error` set when the profile's door keys do not read.
std::optional<std::string> Typed(const ProfileSetting& setting, std::string* error)
{
    std::string text;
    // An empty refusal means the value was read into `text`.
    std::string refused = ReadDoorKey(setting, text);
    if (refused.empty())
        return text;
    if (error)
        *error = refused;
    return std::nullopt;
}

std::optional<bool> ReadSwitch(const ProfileSetting& setting, std::string* error)
{
    const std::optional<std::string> text = Typed(setting, error);
    // Only exactly "0" or "1" is taken: "", " 1" or "yes" is refused.
    if (text && (*text == "0" || *text == "1"))
        return *text == "1";
    if (text && error)
        *error = setting.Refusal(*text, "is neither 0 nor 1");
    return std::nullopt;
}

}  // namespace

std::optional<SshSettings> SshSettings::Read(std::string* error)
{
    SshSettings settings;
    const std::optional<std::string> port = Typed(PORT, error);
    const std::optional<std::string> hostKey = Typed(HOST_KEY, error);
    const std::optional<std::string> authorizedKeys = Typed(AUTHORIZED_KEYS, error);
    // All three are read before this check, so when several fail, `error` holds the last one's
    // refusal.
    if (!port || !hostKey || !authorizedKeys)
        return std::nullopt;
    // An empty port leaves `port` at 0, the closed SSH console, and is not parsed.
    if (!port->empty()) {
        const std::optional<uint16_t> number = ReadPortSetting(PORT, error);
        if (!number)
            return std::nullopt;
        settings.port = *number;
    }
    const std::optional<bool> telnet = ReadSwitch(TELNET_CONSOLE, error);
    if (!telnet)
        return std::nullopt;
    settings.telnetConsole = *telnet;
    settings.hostKey = *hostKey;
    settings.authorizedKeys = *authorizedKeys;
    return settings;
}

std::string CheckSshSettings()
{
    std::string error;
    const std::optional<SshSettings> settings = SshSettings::Read(&error);
    if (!settings)
        return error;
    // With no host key named, nothing is loaded here.
    if (!settings->hostKey.empty()) {
        SshHostKey key;
        if (std::string refused = key.Load(settings->hostKey); !refused.empty())
            return SshSettings::HOST_KEY.Refusal(settings->hostKey, refused);
    }
    // Unlike the host key, the authorized keys are loaded even when their setting is empty.
    SshAuthorizedKeys keys;
    if (std::string refused = keys.Load(settings->authorizedKeys); !refused.empty())
        return SshSettings::AUTHORIZED_KEYS.Refusal(settings->authorizedKeys, refused);
    return {};
}

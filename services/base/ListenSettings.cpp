/*
 * Reads the three door keys through ReadDoorKey and the decimal reader, and turns a key that does
 * not read into a refusal naming it. The start's check runs the peers' check first and the listen
 * keys only when that passed, so the error it returns is the first key that failed.
 */
#include "ListenSettings.h"

#include "CAllowedPeers.h"
#include "Decimal.h"
#include "DoorKeys.h"

#include <arpa/inet.h>

std::optional<uint16_t> ReadPortSetting(const ProfileSetting& setting, std::string* error)
{
    std::string text;
    std::string refused = ReadDoorKey(setting, text);
    // A key ReadDoorKey already refused is not parsed; its own refusal is passed on in place of
    // the port message.
    const auto value = refused.empty() ? ReadDecimal(text, PORT_DECIMAL) : std::nullopt;
    if (value)
        return uint16_t(*value);
    if (error)
        *error = refused.empty() ? setting.Refusal(text, "is not a port from 1 to 65535") : refused;
    return std::nullopt;
}

std::optional<ListenSettings> ListenSettings::Read(std::string* error)
{
    ListenSettings settings;
    std::string refused = ReadDoorKey(LISTEN_ADDRESS, settings.address);
    in_addr parsed{};
    // An empty address is not parsed: it stands for every address and is no refusal.
    if (refused.empty() && !settings.address.empty() && ::inet_pton(AF_INET, settings.address.c_str(), &parsed) != 1)
        refused = LISTEN_ADDRESS.Refusal(settings.address, "is not an IPv4 address");
    if (!refused.empty()) {
        if (error)
            *error = refused;
        return std::nullopt;
    }
    const auto console = ReadPortSetting(CONSOLE_PORT, error);
    // FTP is read only once the console port read, so `error` names the first key that failed; a
    // failed console leaves ftp empty and both fail together.
    const auto ftp = console ? ReadPortSetting(FTP_PORT, error) : std::nullopt;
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

std::string CheckListenAndPeerSettings()
{
    std::string error = CAllowedPeers::CheckSettings();
    if (error.empty())
        ListenSettings::Read(&error);
    return error;
}

/*
 * Gathers each door's listening port, together with the reason the door is off, into one
 * DoorSettings, reading the settings profile, the listen settings and the platform string. Each
 * Port pairs a number with a reason, and the reason is empty when the door is on.
 */
#include "DoorSettings.h"

#include "CAllowedPeers.h"
#include "CSettingsProfile.h"
#include "ConsoleLoginSetting.h"
#include "ListenSettings.h"
#include "UpdateTransfer.h"

#include <charconv>

namespace {

// The door keys whose readers live with their doors; read here as written, so the table shows
// them the way those doors take them.
constexpr const char* TELNET_CONSOLE = "TelnetConsole";
constexpr ProfileSetting SSH_PORT{"SshPort", ProfileType::Number, "", "TCP port of the SSH console"};
constexpr const char* FTP_LOGIN = "FtpLogin";

std::string Setting(const char* key)
{
    return CSettingsProfile::ReadString(CSettingsProfile::SECTION, key);
}

DoorSettings::Port ReadSshPort()
{
    // An unset key turns SSH off with a reason of its own instead of an error from ReadPort.
    if (Setting(SSH_PORT.key).empty())
        return {0, "SshPort is not set"};
    std::string error;
    const auto port = ListenSettings::ReadPort(SSH_PORT, &error);
    return port ? DoorSettings::Port{*port, {}} : DoorSettings::Port{0, error};
}

DoorSettings::Port ReadConsole(uint16_t port)
{
    const std::string on = Setting(TELNET_CONSOLE);
    // A missing value or 1 turns the console on; 0 or any other value keeps the port but gives the
    // reason the console is off.
    if (on.empty() || on == "1")
        return {port, {}};
    return {port, on == "0" ? "TelnetConsole=0" : std::string(TELNET_CONSOLE) + ": '" + on + "' is neither 0 nor 1"};
}

DoorSettings::Port ReadFtp(bool on, uint16_t port, FtpTlsMode& mode)
{
    if (!on)
        return {port, "ftp=1 is not in Kelo.INI"};
    FtpTls tls;
    const std::string refused = ReadFtpTls(tls);
    // The TLS mode is handed back even when the refusal text is set.
    mode = tls.mode;
    return {port, refused};
}

}  // namespace

std::optional<uint16_t> VncPlatformPort(const std::string& platform)
{
    // Only a platform whose name before the first colon is vnc has a port. Example:
    // "vnc:size=800x600:port=5901" gives 5901; the last port= wins, and a value that from_chars
    // can't read leaves the previous one, 5900 by default.
    const std::string name = platform.substr(0, platform.find(':'));
    if (name != "vnc")
        return std::nullopt;
    uint16_t port = 5900;
    for (size_t at = platform.find(':'); at != std::string::npos; at = platform.find(':', at + 1)) {
        const std::string option = platform.substr(at + 1, platform.find(':', at + 1) - at - 1);
        if (option.rfind("port=", 0) == 0)
            std::from_chars(option.data() + 5, option.data() + option.size(), port);
    }
    return port;
}

DoorSettings DoorSettings::Read(bool ftpOn, const std::string& platform)
{
    DoorSettings doors;
    // As the doors take them: keys that do not read have ended the start; should they fail to
    // read now, the doors keep to this host.
    const ListenSettings listen = ListenSettings::Read().value_or(ListenSettings{"127.0.0.1"});
    doors.listenAddress = listen.address;
    // An empty allowedPeers stands for admitting everyone; otherwise the key is shown as it is
    // written.
    doors.allowedPeers = CAllowedPeers::FromSettings().AdmitsEveryone() ? "" : Setting(CAllowedPeers::KEY);
    doors.console = ReadConsole(listen.consolePort);
    doors.consoleLogin = consolelogin::Required();
    doors.ssh = ReadSshPort();
    doors.ftp = ReadFtp(ftpOn, listen.ftpPort, doors.ftpTls);
    doors.ftpProjectLogin = Setting(FTP_LOGIN) == "project";
    doors.updatePort = ReadUpdatePort();
    if (const auto vnc = VncPlatformPort(platform))
        doors.vnc = {*vnc, {}};
    return doors;
}

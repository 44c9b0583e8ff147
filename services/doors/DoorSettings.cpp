#include "DoorSettings.h"

#include "CAllowedPeers.h"
#include "CSettingsProfile.h"
#include "ConsoleLoginSetting.h"
#include "ListenSettings.h"
#include "SshSettings.h"
#include "UpdateTransfer.h"
#include "WebSettings.h"

#include <charconv>
#include <sstream>

namespace {

// The door keys whose readers live with their doors; read here as written, so the table shows
// them the way those doors take them.
constexpr const char* FTP_LOGIN = "FtpLogin";
constexpr const char* FTP_PASSIVE_PORTS = "FtpPassivePorts";

std::string Setting(const char* key)
{
    return CSettingsProfile::ReadString(CSettingsProfile::SECTION, key);
}

DoorSettings::Port ReadSshPort()
{
    if (Setting(SshSettings::PORT.key).empty())
        return {0, "SshPort is not set"};
    std::string error;
    const auto port = ReadPortSetting(SshSettings::PORT, &error);
    return port ? DoorSettings::Port{*port, {}} : DoorSettings::Port{0, error};
}

DoorSettings::Port ReadWebPort()
{
    if (Setting(WebSettings::PORT.key).empty())
        return {0, "WebPort is not set"};
    std::string error;
    const auto settings = WebSettings::Read(&error);
    return settings ? DoorSettings::Port{settings->port, {}} : DoorSettings::Port{0, error};
}

DoorSettings::Port ReadConsole(uint16_t port)
{
    const std::string on = Setting(SshSettings::TELNET_CONSOLE.key);
    if (on.empty() || on == "1")
        return {port, {}};
    const std::string key = SshSettings::TELNET_CONSOLE.key;
    return {port, on == "0" ? key + "=0" : key + ": '" + on + "' is neither 0 nor 1"};
}

DoorSettings::Port ReadFtp(bool on, uint16_t port, FtpTlsMode& mode)
{
    if (!on)
        return {port, "ftp=1 is not in Kelo.INI"};
    FtpTls tls;
    const std::string refused = ReadFtpTls(tls);
    mode = tls.mode;
    return {port, refused};
}

}  // namespace

std::optional<uint16_t> VncPlatformPort(const std::string& platform)
{
    // The name, then its options, separated by ':' as Qt splits them.
    std::istringstream parts(platform);
    std::string part;
    if (!std::getline(parts, part, ':') || part != "vnc")
        return std::nullopt;
    uint16_t port = 5900;
    while (std::getline(parts, part, ':'))
        if (part.rfind("port=", 0) == 0)
            std::from_chars(part.data() + 5, part.data() + part.size(), port);
    return port;
}

DoorSettings DoorSettings::Read(bool ftpOn, const std::string& platform)
{
    DoorSettings doors;
    // As the doors take them: keys that do not read have ended the start; should they fail to
    // read now, the doors keep to this host.
    const ListenSettings listen = ListenSettings::Read().value_or(ListenSettings{"127.0.0.1"});
    doors.listenAddress = listen.address;
    doors.allowedPeers = CAllowedPeers::FromSettings().AdmitsEveryone() ? "" : Setting(CAllowedPeers::KEY);
    doors.console = ReadConsole(listen.consolePort);
    doors.consoleLogin = consolelogin::Required();
    doors.ssh = ReadSshPort();
    doors.web = ReadWebPort();
    doors.ftp = ReadFtp(ftpOn, listen.ftpPort, doors.ftpTls);
    doors.ftpProjectLogin = Setting(FTP_LOGIN) == "project";
    doors.ftpPassivePorts = Setting(FTP_PASSIVE_PORTS);
    doors.updatePort = ReadUpdatePort();
    if (const auto vnc = VncPlatformPort(platform))
        doors.vnc = {*vnc, {}};
    return doors;
}

#pragma once
// The keys of the settings profile's section "Settings" that guard a network door, in one table,
// and their reading as typed. A key that is a door key but for case or within two edits of one,
// and no key of the program, or a door key given twice, ends the start (exit 2) naming both, as
// does a line that runs on into the next and so hides the keys below it; a door that reads its
// keys later takes its closed value then. So a door never opens wider than
// its owner asked because of a typing error that QSettings would read past. A door added later
// adds its keys to ALL.

#include "ProfileEntries.h"
#include "ProfileSetting.h"
#include "basalt_export.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DoorKeys {

inline constexpr const char* ALL[] = {
    "AllowedPeers",
    "ListenAddress",
    "ConsolePort",
    "FtpPort",
    "ConsoleLogin",
    "FtpPassivePorts",
    "FtpCertificate",
    "FtpPrivateKey",
    "FtpTls",
    "FtpLogin",
    "FtpUsers",
    "TelnetConsole",
    "SshPort",
    "SshHostKey",
    "SshAuthorizedKeys",
    "WebPort",
    "WebCertificate",
    "WebPrivateKey",
    "WebPanelSessions",
    "WebPanelSessionsPerAddress",
    "WebPanelFormat",
};

// The program's other keys of the section, never taken for a misspelt door key; `COM<n>` stands
// for COM1 ... COM999.
inline constexpr const char* PROGRAM_KEYS[] = {
    "AdministratorPassword", "AudioPlayer",       "CheckForMainPn",        "COM<n>",
    "CommandTimeLimitMs",    "EnableInterpreter", "FileManager",           "HideCloseApplicationButton",
    "IdleLogoutMinutes",     "LastProject",       "MediaPlayer",           "MulticastInterface",
    "NetworkSettings",       "ObjectBarWidth",    "OnScreenKeyboard",      "RebootCommand",
    "RecoveryCopy",          "RecoveryCopyNamed", "RemoteCmdLocalPrefix",  "RemoteCmdRemotePrefix",
    "ScreenSaverSettings",   "TaskManager",       "UpdatePort",            "WeatherHistoryCommand",
};

}  // namespace DoorKeys

// "" when no entry of `entries` misspells a door key, none is given twice and no line is carried
// over its line break (it would hide the lines it takes in), else the message naming the key as
// written, the door key and the line, or the carried line.
BASALT_EXPORT std::string CheckDoorKeys(const std::vector<ProfileEntry>& entries);
// The same for the settings profile's file; one that is there but can not be read fails it.
BASALT_EXPORT std::string CheckDoorKeys();

// Door key `key` of the settings profile as typed: "" and `value` set (nothing without a line)
// when the profile's door keys pass CheckDoorKeys, else its message, `value` left as it was.
BASALT_EXPORT std::string ReadDoorKey(std::string_view key, std::optional<std::string>& value);
// The same with the setting's fallback for a missing line.
BASALT_EXPORT std::string ReadDoorKey(const ProfileSetting& setting, std::string& value);

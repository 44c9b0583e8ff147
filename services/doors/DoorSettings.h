#pragma once
// What decides the station's doors, read in one place: the door keys of the settings profile, the
// main window's `ftp=1` and the display platform the program was started on. The door table is
// computed from these values alone, so a start and `--doors` show the same table.

#include "FtpTlsSettings.h"

#include <cstdint>
#include <optional>
#include <string>

struct DoorSettings {
    // A door that its settings keep closed says why; an open one has an empty reason.
    struct Port {
        uint16_t port = 0;
        std::string closed;
    };

    std::string listenAddress;  // dotted IPv4; empty: every address
    std::string allowedPeers;   // as written; empty: everyone
    Port console{23, {}};
    bool consoleLogin = false;
    Port ssh{0, "SshPort is not set"};
    Port web{0, "WebPort is not set"};
    Port ftp{21, "ftp=1 is not in Kelo.INI"};
    FtpTlsMode ftpTls = FtpTlsMode::Off;
    bool ftpProjectLogin = false;  // FtpLogin=project: the project's administrator, else system accounts
    std::string ftpPassivePorts;   // as written, "first-last" or one port; empty: any free port
    uint16_t updatePort = 21;
    Port vnc{5900, "not started with -platform vnc"};

    // From the settings profile. `ftpOn`: the main window's `ftp=1`; `platform`: the display
    // platform as Qt takes it ("vnc:size=800x600:port=5901"), from -platform or QT_QPA_PLATFORM.
    static DoorSettings Read(bool ftpOn, const std::string& platform);
};

// The port of Qt's VNC platform ("vnc", its options after ':' with `port=N`); nothing for any
// other platform.
std::optional<uint16_t> VncPlatformPort(const std::string& platform);

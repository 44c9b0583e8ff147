// The table of the network doors: what each door's settings make of it, read from a profile as a
// person types it, and the warnings of a door that can not open and of one outside AllowedPeers.
#include "CDoorTable.h"
#include "ScopedSettingsProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Finds a door by name and throws when none matches, so a missing row fails with its name instead
// of dereferencing end().
const Door& Row(const CDoorTable& table, const std::string& name)
{
    const auto& doors = table.Doors();
    const auto found = std::find_if(doors.begin(), doors.end(), [&](const Door& door) { return door.name == name; });
    if (found == doors.end())
        throw std::runtime_error("no row " + name);
    return *found;
}

}  // namespace

// Each case writes a profile, reads the door settings with the FTP flag and platform, builds the
// table, and checks five columns of one named door.
TEST(DoorTable, EachDoorAsItsSettingsOpenIt)
{
    struct Case {
        // Newline-separated key=value lines as a person types them; "" reads only the defaults.
        const char* settings;
        bool ftpOn;
        // The platform argument: "vnc" or "vnc:size=800x600:port=5901" open the display, the
        // latter on port 5901, but "vncx" and "xcb" leave it closed.
        const char* platform;
        const char* door;
        const char* place;
        const char* login;
        const char* encryption;
        const char* allowed;
        // A value that can't be read closes its door and names itself: SshPort=22x gives "'22x' is
        // not a port from 1 to 65535".
        const char* state;
    } cases[] = {
        // As shipped: the console without a login, FTP and SSH closed, every peer let in.
        {"", false, "", "console (telnet)", "0.0.0.0:23", "none", "none", "everyone", "open"},
        {"", false, "", "console (SSH)", "-", "project user, password or key", "SSH", "everyone",
         "closed: SshPort is not set"},
        {"", false, "", "FTP", "0.0.0.0:21", "system account", "none", "everyone", "closed: ftp=1 is not in Kelo.INI"},
        {"", false, "", "project transfer", "0.0.0.0:21", "none", "none", "everyone", "open while Update Mode is open"},
        {"", false, "", "UDP discovery", "0.0.0.0:2223", "none; address and reboot: system account, in the clear",
         "none", "everyone", "open (replies to the group)"},
        {"", false, "xcb", "VNC display", "*:5900", "none", "none", "everyone (outside AllowedPeers)",
         "closed: not started with -platform vnc"},
        // A closed station: SSH in place of telnet, a login, a list, one address.
        {"TelnetConsole=0\nSshPort=2222\nConsoleLogin=1\nAllowedPeers=10.9.0.2\nListenAddress=10.9.0.1", false, "",
         "console (telnet)", "10.9.0.1:23", "project user (ConsoleLogin=1)", "none", "127.0.0.0/8,10.9.0.2",
         "closed: TelnetConsole=0"},
        {"TelnetConsole=0\nSshPort=2222\nConsoleLogin=1\nAllowedPeers=10.9.0.2\nListenAddress=10.9.0.1", false, "",
         "console (SSH)", "10.9.0.1:2222", "project user, password or key", "SSH", "127.0.0.0/8,10.9.0.2", "open"},
        {"AllowedPeers=10.9.0.2", false, "", "UDP discovery", "0.0.0.0:2223",
         "none; address and reboot: system account, in the clear", "none", "127.0.0.0/8,10.9.0.2",
         "open (replies to the requester alone)"},
        {"AllowedPeers=10.9.0.2", false, "", "building automation (heating controller)", "0.0.0.0:1501", "none", "none",
         "127.0.0.0/8,10.9.0.2", "open while such a control is on a page"},
        {"SshPort=22x", false, "", "console (SSH)", "-", "project user, password or key", "SSH", "everyone",
         "closed: SshPort: '22x' is not a port from 1 to 65535"},
        {"TelnetConsole=no", false, "", "console (telnet)", "0.0.0.0:23", "none", "none", "everyone",
         "closed: TelnetConsole: 'no' is neither 0 nor 1"},
        // FTP on: its login and encryption; the transfer's port taken by FTP.
        {"FtpLogin=project", true, "", "FTP", "0.0.0.0:21", "project administrator", "none", "everyone", "open"},
        {"FtpPassivePorts=50000-50100\nListenAddress=10.9.0.1", true, "", "FTP data (passive)", "10.9.0.1:50000-50100",
         "the control connection's", "none", "the control connection's client", "open while a passive transfer waits"},
        {"", false, "", "FTP data (passive)", "0.0.0.0:any", "the control connection's", "none",
         "the control connection's client", "closed: ftp=1 is not in Kelo.INI"},
        {"", true, "", "project transfer", "0.0.0.0:21", "none", "none", "everyone",
         "closed: FtpPort and UpdatePort are both 21 and FTP holds it"},
        {"FtpPort=2121", true, "", "project transfer", "0.0.0.0:21", "none", "none", "everyone",
         "open while Update Mode is open"},
        {"UpdatePort=2121\nFtpPort=2121", false, "", "project transfer", "0.0.0.0:2121", "none", "none", "everyone",
         "open while Update Mode is open"},
        {"FtpTls=required", true, "", "FTP", "0.0.0.0:21", "system account", "none", "everyone",
         "closed: FtpTls: 'required' needs FtpCertificate and FtpPrivateKey"},
        // Qt's VNC platform: every address, no password, whatever AllowedPeers says.
        {"AllowedPeers=10.9.0.2", false, "vnc", "VNC display", "*:5900", "none", "none",
         "everyone (outside AllowedPeers)", "open"},
        {"", false, "vnc:size=800x600:port=5901", "VNC display", "*:5901", "none", "none",
         "everyone (outside AllowedPeers)", "open"},
        {"", false, "vncx", "VNC display", "*:5900", "none", "none", "everyone (outside AllowedPeers)",
         "closed: not started with -platform vnc"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's settings, FTP flag and platform.
        SCOPED_TRACE(std::string(c.settings) + " / ftp " + (c.ftpOn ? "on" : "off") + " / " + c.platform);
        // Constructed inside the loop, so each case writes into its own profile for that
        // iteration.
        ScopedSettingsProfile profile;
        profile.Write(c.settings);
        // The settings are read only after the profile is written, so the table sees this case's
        // values.
        const CDoorTable table(DoorSettings::Read(c.ftpOn, c.platform));
        const Door& door = Row(table, c.door);
        EXPECT_EQ(door.place, c.place);
        EXPECT_EQ(door.login, c.login);
        EXPECT_EQ(door.encryption, c.encryption);
        EXPECT_EQ(door.allowed, c.allowed);
        EXPECT_EQ(door.state, c.state);
    }
}

// With FTP on and both ports on 21, project transfer is closed and warned about. FtpPort=2121
// alone clears that, but moving both to 2121 brings the clash back.
TEST(DoorTable, WarnsOfATakenPortAndOfADisplayOutsideTheList)
{
    struct Case {
        const char* settings;
        bool ftpOn;
        const char* platform;
        // Expected in order; the message names the shared port, 21 or 2121, and the VNC warning
        // names its port, 5901.
        std::vector<std::string> warnings;
    } cases[] = {
        {"", false, "", {}},
        {"FtpPort=2121", true, "", {}},
        {"", true, "", {"FtpPort and UpdatePort are both 21: Update Mode can not listen while FTP is on (ftp=1); move "
                        "one of them"}},
        {"FtpPort=2121\nUpdatePort=2121", true, "vnc:port=5901",
         {"FtpPort and UpdatePort are both 2121: Update Mode can not listen while FTP is on (ftp=1); move one of them",
          "the VNC display on port 5901 has no password and is outside AllowedPeers: anyone who reaches the port, on "
          "any address, IPv4 or IPv6, sees and works the panel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ScopedSettingsProfile profile;
        profile.Write(c.settings);
        const CDoorTable table(DoorSettings::Read(c.ftpOn, c.platform));
        EXPECT_EQ(table.Warnings(), c.warnings);
        // The text of the table ends with them.
        const std::vector<std::string> lines = table.Lines();
        ASSERT_GE(lines.size(), c.warnings.size());
        for (size_t i = 0; i < c.warnings.size(); ++i)
            EXPECT_EQ(lines[lines.size() - c.warnings.size() + i], "warning: " + c.warnings[i]);
    }
}

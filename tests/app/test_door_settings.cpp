// The start's check of the door keys reads the profile's lines itself: a door key written in
// another case, within two edits, or twice, and a value QSettings would cut at a `;`, each end the
// start naming the key, where QSettings alone would have left the door open to everyone.
#include "ConsoleLoginSetting.h"
#include "CSettingsProfile.h"
#include "DoorSettingsCheck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

class DoorSettings : public ::testing::Test {
protected:
    DoorSettings() { CSettingsProfile::SetFile(m_folder.file("Kelo.ini")); }
    ~DoorSettings() override { CSettingsProfile::SetFile(m_previous); }
    // The profile as a person types it.
    void Write(const std::string& text) { m_folder.write("Kelo.ini", text); }

    std::string m_previous = CSettingsProfile::GetFile();
    TempProgramFolder m_folder;
};

TEST_F(DoorSettings, AMisspeltDoubledOrCutKeyEndsTheStart)
{
    using namespace std::string_view_literals;
    const struct {
        std::string_view profile;
        const char* refused;
    } cases[] = {
        {"[Settings]\nallowedpeers=10.9.0.2\n", "allowedpeers: the door key AllowedPeers but for case (line 2)"},
        {"[Settings]\nconsolelogin=1\n", "consolelogin: the door key ConsoleLogin but for case (line 2)"},
        {"[Settings]\nAllowedPeer=10.9.0.2\n",
         "AllowedPeer: no key of the program, but within two edits of the door key AllowedPeers (line 2)"},
        {"[Settings]\nAlowedPeer=10.9.0.2\n",
         "AlowedPeer: no key of the program, but within two edits of the door key AllowedPeers (line 2)"},
        {"[Settings]\nConsoleLgoin=1\n",
         "ConsoleLgoin: no key of the program, but within two edits of the door key ConsoleLogin (line 2)"},
        {"[Settings]\nFtpTLS=required\n", "FtpTLS: the door key FtpTls but for case (line 2)"},
        {"[Settings]\nTelnetConsol=0\n",
         "TelnetConsol: no key of the program, but within two edits of the door key TelnetConsole (line 2)"},
        {"[Settings]\nSshAuthorisedKeys=/etc/keys\n",
         "SshAuthorisedKeys: no key of the program, but within two edits of the door key SshAuthorizedKeys (line 2)"},
        {"[Settings]\nFtpUser=ftp\n",
         "FtpUser: no key of the program, but within two edits of the door key FtpUsers (line 2)"},
        {"[settings]\nAllowedPeers=10.9.0.2\n", "settings/AllowedPeers: the door key AllowedPeers but for case (line 2)"},
        // QSettings ends a section's name at a ';' and trims it.
        {"[Settin;gs]\nAllowedPeers=10.9.0.2\n",
         "Settin/AllowedPeers: no key of the program, but within two edits of the door key AllowedPeers (line 2)"},
        {"[Settings ; the doors]\nAllowedPeers=10.9.0.2\nAllowedPeers=\n",
         "AllowedPeers: a door key given twice (lines 2 and 3)"},
        {"[general]\nSettings\\AllowedPeers=10.9.0.2\n[Settings]\nAllowedPeers=\n",
         "AllowedPeers: a door key given twice (lines 2 and 4)"},
        // One character of two bytes in UTF-8 in place of one: one edit, as QSettings reads it.
        {"[Setti\xcb\xa8gs]\nAllzwedPeers=10.9.0.2\n",
         "Setti?gs/AllzwedPeers: no key of the program, but within two edits of the door key AllowedPeers (line 2)"},
        // An empty section is a level of its own to QSettings, not the top one.
        {"[]\nSettings\\AllowedPeers=10.9.0.2\n",
         "/Settings/AllowedPeers: no key of the program, but within two edits of the door key AllowedPeers (line 2)"},
        // QSettings skips a byte order mark in front of the file.
        {"\xef\xbb\xbf[Settings]\nAllowedPeers=10.9.0.2\nAllowedPeers=\n",
         "AllowedPeers: a door key given twice (lines 2 and 3)"},
        // A `\` at a line's end or a quote left open takes the lines below into it, door keys too.
        {"[Settings]\nRecoveryCopy=D:\\copies\\\nAllowedPeers=10.9.0.2\n",
         "line 2: runs on into the next line (a '\\' at its end or a '\"' left open), so the settings below it would "
         "not be read"},
        {"[Settings]\nLastProject=\"D:\\shows\\hall.pn\r\nAllowedPeers=10.9.0.2\r\nX=\"\r\n",
         "line 2: runs on into the next line (a '\\' at its end or a '\"' left open), so the settings below it would "
         "not be read"},
        // QSettings takes an escape's digits up to a NUL and with blanks and a `+` around them.
        {"[Settings]\nAllowedPeers=10.9.0.2\n%U 041llowedPeers=\n", "AllowedPeers: a door key given twice (lines 2 and 3)"},
        {"[Settings]\nAllowedPeers=10.9.0.2\n%U+041llowedPeers=\n", "AllowedPeers: a door key given twice (lines 2 and 3)"},
        {"[Settings]\nAllow%4\0edPeers=10.9.0.2\n"sv,
         "Allow\x04" "edPeers: no key of the program, but within two edits of the door key AllowedPeers (line 2)"},
        {"[Settings]\n#AllowedPeers=10.9.0.2\n",
         "#AllowedPeers: no key of the program, but within two edits of the door key AllowedPeers (line 2)"},
        {"[Settings]\nAllowedPeers=10.9.0.2\nLastProject=\nAllowedPeers=\n",
         "AllowedPeers: a door key given twice (lines 2 and 4)"},
        {"[Settings]\nConsoleLogin=1\n[Other]\nX=1\n[Settings]\nConsoleLogin=0\n",
         "ConsoleLogin: a door key given twice (lines 2 and 6)"},
        {"[Settings]\nAllowedPeers=10.9.0.2\n%41llowedPeers=\n", "AllowedPeers: a door key given twice (lines 2 and 3)"},
        {"[Settings]\nAllowedPeers=;10.9.0.2\n", "AllowedPeers: ';10.9.0.2' is neither an IPv4 address nor a CIDR block"},
        {"[Settings]\nAllowedPeers=\"10.9.0.2;10.9.0.3\"\n",
         "AllowedPeers: '10.9.0.2;10.9.0.3' is neither an IPv4 address nor a CIDR block"},
        {"[Settings]\nConsoleLogin=1 ; asks for a login\n", "ConsoleLogin: '1 ; asks for a login' is neither 0 nor 1"},
        {"[Settings]\nConsoleLogin=#1\n", "ConsoleLogin: '#1' is neither 0 nor 1"},
        {"[Settings]\nConsolePort=2323;\n", "ConsolePort: '2323;' is not a port from 1 to 65535"},
        {"[Settings]\nFtpPassivePorts=;50000-50009\n",
         "FtpPassivePorts: ';50000-50009' is not a port range (first-last, ports 1 to 65535, the first not above the "
         "last)"},
        {"[Settings]\nFtpTls=;required\n", "FtpTls: ';required' is none of off, allowed and required"},
        {"[Settings]\nSshPort=2222 ; the SSH console\n", "SshPort: '2222 ; the SSH console' is not a port from 1 to 65535"},
        {"[Settings]\nTelnetConsole=0;\n", "TelnetConsole: '0;' is neither 0 nor 1"},
        {"[Settings]\nwebport=8443\n", "webport: the door key WebPort but for case (line 2)"},
        {"[Settings]\nWebPrt=8443\n", "WebPrt: no key of the program, but within two edits of the door key WebPort (line 2)"},
        {"[Settings]\nWebCertificat=/etc/web.pem\n",
         "WebCertificat: no key of the program, but within two edits of the door key WebCertificate (line 2)"},
        {"[Settings]\nWebPrivateKey=/a\nWebPrivateKey=/b\n", "WebPrivateKey: a door key given twice (lines 2 and 3)"},
        {"[Settings]\nWebPort=8443 ; the web door\n", "WebPort: '8443 ; the web door' is not a port from 1 to 65535"},
        {"[Settings]\nWebPort=0\n", "WebPort: '0' is not a port from 1 to 65535"},
        {"[Settings]\nWebCertificate=/etc/web.pem\n", "WebPrivateKey: '' is not set, but WebCertificate is"},
        {"[Settings]\nWebPrivateKey=/etc/web.key\n", "WebCertificate: '' is not set, but WebPrivateKey is"},
        {"[Settings]\nWebPanelSessions=-1\n", "WebPanelSessions: '-1' is not a number from 0 to 1000"},
        {"[Settings]\nWebPanelSessions=032\n", "WebPanelSessions: '032' is not a number from 0 to 1000"},
        {"[Settings]\nWebPanelSessionsPerAddress=1001\n",
         "WebPanelSessionsPerAddress: '1001' is not a number from 0 to 1000"},
        {"[Settings]\nWebPanelFormat=webp\n", "WebPanelFormat: 'webp' is neither auto nor png"},
        {"[Settings]\nWebPanelFormt=png\n",
         "WebPanelFormt: no key of the program, but within two edits of the door key WebPanelFormat (line 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        Write(std::string(c.profile));
        EXPECT_EQ(CheckDoorSettings(), c.refused);
    }
}

// The program's own keys, keys of other sections and comments stay as they are, as do door keys
// written once, also in the quotes the program's own writes put around a list.
TEST_F(DoorSettings, KeysOfTheProgramAndCommentsPass)
{
    const char* const profiles[] = {
        "[Settings]\nUpdatePort=21\nFtpPort=2121\nLastProject=/srv/show.pn\nCOM1=/dev/ttyUSB0\nCOM12=/dev/ttyS11\n",
        "[Settings]\n;AllowedPeers=10.9.0.2\n; consolelogin=1\n",
        "[Other]\nAllowedPeers=x\nallowedpeers=y\n[Settings]\nAllowedPeers=10.9.0.2\n",
        "[Settings]\nAllowedPeers=\"10.9.0.2,10.9.0.3\"\r\nConsoleLogin = 1 \r\n",
    };
    for (const char* profile : profiles) {
        SCOPED_TRACE(profile);
        Write(profile);
        EXPECT_EQ(CheckDoorSettings(), "");
    }
}

// A value that stops reading after the start's check asks for a login: the door's closed value.
TEST_F(DoorSettings, TheConsoleAsksForALoginWhenItsKeyStopsReading)
{
    const struct {
        const char* profile;
        bool required;
    } cases[] = {
        {"[Settings]\n", false},
        {"[Settings]\nConsoleLogin=0\n", false},
        {"[Settings]\nConsoleLogin=1\n", true},
        {"[Settings]\nConsoleLogin=no\n", true},
        {"[Settings]\nConsoleLogin=0\nConsoleLogin=0\n", true},
        {"[Settings]\nConsoleLogin=0\nconsolelogin=0\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        Write(c.profile);
        EXPECT_EQ(consolelogin::Required(), c.required);
    }
}

}  // namespace

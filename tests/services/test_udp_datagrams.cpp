// The service's datagrams byte by byte, the checks a request passes before anything runs, and
// the argument vectors of the configured programs.
#include "UdpServerCommands.h"
#include "UdpServerDatagram.h"
#include "UdpTestSupport.h"

#include <gtest/gtest.h>

using namespace udptest;

namespace {

// Gives every field of the station a distinct non-zero value, so that each one can be found at its
// own offset in the reply.
UdpStationInfo Station()
{
    UdpStationInfo station;
    station.hardwareAddress = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    station.dhcp = 1;
    station.ip = Ip("192.168.1.10");
    station.mask = Ip("255.255.255.0");
    station.gateway = Ip("192.168.1.1");
    station.description = "station-7";
    station.version = "1.0.0.42";
    return station;
}

}  // namespace

TEST(UdpDatagrams, DiscoveryReplyHasEveryFieldAtItsOffset)
{
    // The tag 0x1234 comes back big-endian in bytes 2 and 3. It follows the reply's command 4,
    // which is also big-endian, in bytes 0 and 1.
    auto reply = BuildUdpDiscoveryReply(0x1234, Station());

    // The reply is always 140 bytes. Bytes 0 to 3 hold the command and tag, 4 to 9 the hardware
    // address, 10 to 13 the flag, 14 to 25 and 26 to 37 two address blocks, and 38 to 39 a
    // two-byte value. A 50-byte description field starts at 40 and a 50-byte version field at 90.
    // Every byte not written stays zero.
    Bytes expected(140, 0);
    Put16(expected, 0, 4);
    Put16(expected, 2, 0x1234);
    const uint8_t mac[] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::memcpy(&expected[4], mac, 6);
    expected[10] = 1;  // DHCP flag, little-endian
    for (size_t at : {14, 26}) {
        const uint8_t addresses[] = {192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1};
        std::memcpy(&expected[at], addresses, sizeof addresses);
    }
    // Bytes 38 and 39 hold 3 big-endian whatever the station holds; the server test expects 0, 3
    // there too.
    Put16(expected, 38, 3);
    PutText(expected, 40, "station-7");
    PutText(expected, 90, "1.0.0.42");
    EXPECT_EQ(Bytes(reply.begin(), reply.end()), expected);
}

// A text longer than its 50-byte field is cut to 49 characters, so that bytes 89 and 139 stay NUL.
// A 60-character description yields 49 'D's in bytes 40 to 88.
TEST(UdpDatagrams, ReplyTextsKeepTheirNulInsideTheField)
{
    UdpStationInfo station = Station();
    station.description = std::string(60, 'D');
    station.version = std::string(50, 'V');
    auto reply = BuildUdpDiscoveryReply(1, station);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&reply[40]), 49), std::string(49, 'D'));
    EXPECT_EQ(reply[89], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&reply[90]), 49), std::string(49, 'V'));
    EXPECT_EQ(reply[139], 0);
}

// A default UdpStationInfo leaves bytes 4 to 37 zero: the hardware address, the flag and both
// address blocks. The tag still goes out big-endian, so 0xBEEF becomes 0xBE, 0xEF.
TEST(UdpDatagrams, ReplyWithoutAdapterCarriesZeros)
{
    UdpStationInfo none;
    none.description = "host";
    auto reply = BuildUdpDiscoveryReply(0xBEEF, none);
    EXPECT_EQ(reply[2], 0xBE);
    EXPECT_EQ(reply[3], 0xEF);
    for (size_t i = 4; i < 38; ++i)
        EXPECT_EQ(reply[i], 0) << "byte " << i;
}

TEST(UdpDatagrams, SetAddressRequestFieldsAreReadFromTheirOffsets)
{
    // The password "pa ss" shows that a text is taken whole up to its NUL, space included.
    Bytes d = SetAddressRequest({1, 2, 3, 4, 5, 6}, "admin", "pa ss", 0, "10.0.0.5", "255.255.0.0", "10.0.0.1");
    auto request = ParseUdpSetAddress(d.data(), d.size());
    ASSERT_TRUE(request);
    // Set-address requests carry command 2.
    EXPECT_EQ(request->command, 2);
    EXPECT_EQ(request->hardwareAddress, (UdpHardwareAddress{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(request->user, "admin");
    EXPECT_EQ(request->password, "pa ss");
    EXPECT_EQ(request->dhcp, 0u);
    EXPECT_EQ(request->ip, Ip("10.0.0.5"));
    EXPECT_EQ(request->mask, Ip("255.255.0.0"));
    EXPECT_EQ(request->gateway, Ip("10.0.0.1"));
}

TEST(UdpDatagrams, DhcpFlagIsLittleEndian)
{
    // The flag is four bytes at 42 to 45, least significant first. Writing 1 into byte 45
    // therefore reads as 0x01000000, not as 1.
    Bytes d = SetAddressRequest({1, 2, 3, 4, 5, 6}, "u", "p", 0, "10.0.0.5", "255.0.0.0", "0.0.0.0");
    d[45] = 1;  // the flag's most significant byte
    auto request = ParseUdpSetAddress(d.data(), d.size());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->dhcp, 0x01000000u);
}

TEST(UdpDatagrams, AccountFieldFilledWithoutNulIsTakenAsSixteenCharacters)
{
    // Sixteen characters fill both account fields with no room for a NUL. The parser stops at the
    // end of each field and keeps all sixteen characters.
    Bytes d = RebootRequest({1, 2, 3, 4, 5, 6}, "abcdefghijklmnop", "0123456789ABCDEF");
    auto request = ParseUdpReboot(d.data(), d.size());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->user, "abcdefghijklmnop");
    EXPECT_EQ(request->password, "0123456789ABCDEF");
}

TEST(UdpDatagrams, ShortOrForeignDatagramsAreNotRequests)
{
    Bytes discovery = DiscoveryRequest(7);
    Bytes setAddress = SetAddressRequest({1, 2, 3, 4, 5, 6}, "u", "p", 1, "0.0.0.0", "0.0.0.0", "0.0.0.0");
    Bytes reboot = RebootRequest({1, 2, 3, 4, 5, 6}, "u", "p");

    // Minimum lengths are 4 bytes for a discovery (command and tag), 42 for a reboot, and 58 for a
    // set-address request (its flag at 42 to 45, then three four-byte addresses). One byte less is
    // no request.
    EXPECT_TRUE(ParseUdpDiscovery(discovery.data(), 4));
    EXPECT_FALSE(ParseUdpDiscovery(discovery.data(), 3));
    EXPECT_TRUE(ParseUdpSetAddress(setAddress.data(), 58));
    EXPECT_FALSE(ParseUdpSetAddress(setAddress.data(), 57));
    EXPECT_TRUE(ParseUdpReboot(reboot.data(), 42));
    EXPECT_FALSE(ParseUdpReboot(reboot.data(), 41));
    // A datagram of one command is no other command, whatever its length.
    EXPECT_FALSE(ParseUdpReboot(setAddress.data(), setAddress.size()));
    EXPECT_FALSE(ParseUdpDiscovery(reboot.data(), reboot.size()));
    // UdpDatagramCommand reads the big-endian command from the first two bytes. It yields 0 when
    // fewer than two bytes are given, a null pointer with length 0 included. The first two bytes
    // of a reboot already give 3.
    EXPECT_EQ(UdpDatagramCommand(discovery.data(), 1), 0);
    EXPECT_EQ(UdpDatagramCommand(nullptr, 0), 0);
    EXPECT_EQ(UdpDatagramCommand(reboot.data(), 2), 3);
}

// One row of the static check: address, mask and gateway in dotted form, and whether the triple
// must be accepted.
struct StaticCase {
    const char* ip;
    const char* mask;
    const char* gateway;
    bool valid;
};

class UdpStaticConfiguration : public ::testing::TestWithParam<StaticCase> {};

TEST_P(UdpStaticConfiguration, IsCheckedBeforeAnythingRuns)
{
    const StaticCase& c = GetParam();
    EXPECT_EQ(IsValidStaticConfiguration(Ip(c.ip), Ip(c.mask), Ip(c.gateway)), c.valid)
        << c.ip << " / " << c.mask << " via " << c.gateway;
}

INSTANTIATE_TEST_SUITE_P(Cases, UdpStaticConfiguration, ::testing::Values(
    StaticCase{"192.168.1.20", "255.255.255.0", "192.168.1.1", true},
    StaticCase{"192.168.1.20", "255.255.255.0", "0.0.0.0", true},
    StaticCase{"10.1.2.3", "255.0.0.0", "10.200.0.1", true},
    StaticCase{"10.0.0.1", "255.255.255.254", "0.0.0.0", true},   // /31: both addresses are hosts
    StaticCase{"10.0.0.1", "255.255.255.255", "0.0.0.0", true},
    StaticCase{"0.0.0.0", "255.255.255.0", "0.0.0.0", false},
    StaticCase{"255.255.255.255", "255.255.255.0", "0.0.0.0", false},
    StaticCase{"127.0.0.5", "255.0.0.0", "0.0.0.0", false},
    StaticCase{"224.0.1.100", "255.255.255.0", "0.0.0.0", false},
    StaticCase{"239.255.0.1", "255.255.255.0", "0.0.0.0", false},
    StaticCase{"192.168.1.20", "0.0.0.0", "0.0.0.0", false},
    StaticCase{"192.168.1.20", "255.0.255.0", "0.0.0.0", false},
    StaticCase{"192.168.1.20", "255.255.255.1", "0.0.0.0", false},
    StaticCase{"192.168.1.0", "255.255.255.0", "0.0.0.0", false},     // the network itself
    StaticCase{"192.168.1.255", "255.255.255.0", "0.0.0.0", false},   // its broadcast
    StaticCase{"192.168.1.20", "255.255.255.0", "192.168.2.1", false},
    StaticCase{"192.168.1.20", "255.255.255.0", "192.168.1.20", false}));

// Refused characters include newline, tab, DEL (0x7f) and escape (0x1b). A space, a hyphen and the
// non-ASCII 'ä' pass. An empty text is valid only when mayBeEmpty is true.
TEST(UdpDatagrams, AccountTextsWithoutControlCharacters)
{
    const struct {
        std::string text;
        bool mayBeEmpty;
        bool valid;
    } cases[] = {
        {"admin", false, true},  {"Ad min-ä", false, true}, {"", false, false},      {"", true, true},
        {"ad\nmin", true, false}, {"tab\t", true, false},     {"del\x7f", true, false}, {"\x1b[2J", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidAccountText(c.text, c.mayBeEmpty), c.valid) << c.text;
}

TEST(UdpDatagrams, SetAddressForDhcpChecksOnlyTheAccount)
{
    // With the flag set to 1 the all-zero addresses pass the check, so only the account text can
    // make this request invalid.
    Bytes d = SetAddressRequest({1, 2, 3, 4, 5, 6}, "admin", "secret", 1, "0.0.0.0", "0.0.0.0", "0.0.0.0");
    auto request = ParseUdpSetAddress(d.data(), d.size());
    ASSERT_TRUE(request);
    EXPECT_TRUE(IsValidSetAddress(*request));
    request->user = "ad\rmin";
    EXPECT_FALSE(IsValidSetAddress(*request));
    request->user = "admin";
    request->dhcp = 0;
    EXPECT_FALSE(IsValidSetAddress(*request));
}

TEST(UdpCommands, DefaultsExpandToExactArgumentVectors)
{
    UdpServerCommands defaults = UdpServerCommands::Defaults();
    auto values = UdpCommandValues("enp3s0", 2, Ip("10.0.0.5"), Ip("255.255.254.0"), Ip("10.0.0.1"));
    EXPECT_EQ(ExpandCommands(defaults.setStatic, values),
              (CommandList{{"ip", "address", "flush", "dev", "enp3s0"},
                           {"ip", "address", "add", "10.0.0.5/23", "dev", "enp3s0"},
                           {"ip", "route", "replace", "default", "via", "10.0.0.1", "dev", "enp3s0", "metric", "1"}}));
    EXPECT_EQ(ExpandCommands(defaults.setDhcp, values),
              (CommandList{{"ip", "address", "flush", "dev", "enp3s0"}, {"dhclient", "-nw", "enp3s0"}}));
    // The default reboot takes none of the values.
    EXPECT_EQ(ExpandCommands(defaults.reboot, values), (CommandList{{"systemctl", "reboot"}}));
}

TEST(UdpCommands, CommandUsingTheGatewayIsLeftOutWithoutOne)
{
    auto values = UdpCommandValues("eth0", 2, Ip("10.0.0.5"), Ip("255.0.0.0"), 0);
    CommandList expanded = ExpandCommands(UdpServerCommands::Defaults().setStatic, values);
    ASSERT_EQ(expanded.size(), 2u);
    EXPECT_EQ(expanded[1], (CommandArgs{"ip", "address", "add", "10.0.0.5/8", "dev", "eth0"}));
}

TEST(UdpCommands, PlaceholdersAreReplacedOnceAndUnknownOnesKept)
{
    // The adapter name itself contains "%IP%", and it stays "we%IP%rd": replaced text is not
    // scanned again. "%INDEX%:%MASK%" shows that two placeholders in one argument are both
    // replaced. The unknown "%OTHER%" and stray percent signs pass through unchanged.
    auto values = UdpCommandValues("we%IP%rd", 7, Ip("10.0.0.5"), Ip("255.255.255.0"), Ip("10.0.0.1"));
    CommandList expanded = ExpandCommands({{"set", "%ADAPTER%", "%INDEX%:%MASK%", "%OTHER%", "100%", "%"}}, values);
    EXPECT_EQ(expanded, (CommandList{{"set", "we%IP%rd", "7:255.255.255.0", "%OTHER%", "100%", "%"}}));
}

// The allowed peers: the list's reading, which peers it admits, and a door's refusals with their
// bounded trace.
#include "CAllowedPeers.h"
#include "CPeerGate.h"
#include "CSettingsProfile.h"
#include "TestSupport.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

namespace {

in_addr Address(const char* dotted)
{
    in_addr address{};
    EXPECT_EQ(::inet_pton(AF_INET, dotted, &address), 1) << dotted;
    return address;
}

CAllowedPeers List(const char* text)
{
    std::string error;
    auto peers = CAllowedPeers::Parse(text, &error);
    EXPECT_TRUE(peers) << text << ": " << error;
    return peers.value_or(CAllowedPeers());
}

// The settings profile of one test, a file of its own.
class ProfileOfTheTest {
public:
    ProfileOfTheTest() { CSettingsProfile::SetFile(m_folder.file("Kelo.ini")); }
    ~ProfileOfTheTest() { CSettingsProfile::SetFile(m_previous); }
    // The file as a person types it: a value with commas is not quoted.
    void Write(const std::string& line) { m_folder.write("Kelo.ini", "[Settings]\n" + line + "\n"); }

private:
    std::string m_previous = CSettingsProfile::GetFile();
    TempProgramFolder m_folder;
};

}  // namespace

TEST(AllowedPeers, AListThatDoesNotReadNamesItsEntry)
{
    const struct {
        const char* text;
        const char* entry;
    } cases[] = {
        {"10.0.0.300", "10.0.0.300"},
        {"192.168.10.0/24,10.1.2", "10.1.2"},
        {"10.1.2.3.4", "10.1.2.3.4"},
        {"10.1.2.3,", ""},  // an empty entry is a list cut short, not "everyone"
        {",10.1.2.3", ""},
        {"10.1.2.3,,10.1.2.4", ""},
        {"10.0.0.0/33", "10.0.0.0/33"},
        {"0.0.0.0/33", "0.0.0.0/33"},  // no host bits to give the prefix away
        {"128.0.0.0/33", "128.0.0.0/33"},
        {"10.0.0.0/", "10.0.0.0/"},
        {"10.0.0.0/-1", "10.0.0.0/-1"},
        {"10.1.2.3/24", "10.1.2.3/24"},  // bits beyond the prefix: a typo either way
        {"010.1.2.3", "010.1.2.3"},      // leading zeros read as octal elsewhere
        {"10.1.2.3/08", "10.1.2.3/08"},
        {"host.example", "host.example"},
        {"::1", "::1"},
        {"10.1.2.3 10.1.2.4", "10.1.2.3 10.1.2.4"},
        {"10.1.2.3;10.1.2.4", "10.1.2.3;10.1.2.4"},
        {"+1.2.3.4", "+1.2.3.4"},
        {"1..2.3", "1..2.3"},
        {"1.2.3.4/", "1.2.3.4/"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(CAllowedPeers::Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, std::string("AllowedPeers: '") + c.entry + "' is neither an IPv4 address nor a CIDR block")
            << c.text;
    }
}

TEST(AllowedPeers, AdmitsTheListedAndTheLoopbackOnly)
{
    const struct {
        const char* list;
        const char* peer;
        bool admitted;
    } cases[] = {
        {"", "203.0.113.9", true},  // no list: everyone, as without the key
        {" \t", "203.0.113.9", true},
        {"10.1.2.3", "10.1.2.3", true},
        {"10.1.2.3", "10.1.2.4", false},
        {"10.1.2.3", "127.0.0.1", true},
        {"10.1.2.3", "127.255.0.9", true},
        {"10.1.2.3", "128.0.0.1", false},
        {"192.168.10.0/24, 10.1.2.3", "192.168.10.255", true},
        {"192.168.10.0/24, 10.1.2.3", "192.168.11.0", false},
        {"192.168.10.0/24, 10.1.2.3", "10.1.2.3", true},
        {"192.168.10.0/24, 10.1.2.3", "0.0.0.0", false},
        {"10.0.0.0/8", "10.255.255.255", true},
        {"10.0.0.0/8", "11.0.0.0", false},
        {"0.0.0.0/0", "203.0.113.9", true},
        {"10.1.2.3/32", "10.1.2.3", true},
        {"255.255.255.255", "255.255.255.255", true},
        {"255.255.255.255", "255.255.255.254", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(List(c.list).Admits(Address(c.peer)), c.admitted) << c.list << " / " << c.peer;
}

TEST(AllowedPeers, ABadSettingLetsTheLoopbackInOnly)
{
    ProfileOfTheTest profile;
    CSettingsProfile::WriteString(CSettingsProfile::SECTION, "AllowedPeers", "10.1.2.3,10.0.0.300");
    EXPECT_EQ(CAllowedPeers::CheckSettings(), "AllowedPeers: '10.0.0.300' is neither an IPv4 address nor a CIDR block");
    const CAllowedPeers peers = CAllowedPeers::FromSettings();
    EXPECT_TRUE(peers.Admits(Address("127.0.0.1")));
    EXPECT_FALSE(peers.Admits(Address("10.1.2.3")));

    CSettingsProfile::WriteString(CSettingsProfile::SECTION, "AllowedPeers", "10.1.2.3");
    EXPECT_EQ(CAllowedPeers::CheckSettings(), "");
    EXPECT_TRUE(CAllowedPeers::FromSettings().Admits(Address("10.1.2.3")));
}

TEST(AllowedPeers, AnUnquotedListInTheFileReadsAsTyped)
{
    ProfileOfTheTest profile;
    profile.Write("AllowedPeers=192.168.10.0/24, 10.1.2.3");
    EXPECT_EQ(CAllowedPeers::CheckSettings(), "");
    const CAllowedPeers peers = CAllowedPeers::FromSettings();
    EXPECT_TRUE(peers.Admits(Address("10.1.2.3")));
    EXPECT_TRUE(peers.Admits(Address("192.168.10.7")));
    EXPECT_FALSE(peers.Admits(Address("10.1.2.4")));

    profile.Write("AllowedPeers=10.1.2.3,,10.1.2.4");  // each line of its own length: QSettings caches by size and time
    EXPECT_EQ(CAllowedPeers::CheckSettings(), "AllowedPeers: '' is neither an IPv4 address nor a CIDR block");
    profile.Write("AllowedPeers=10.1.2.3,10.0.0.300");
    EXPECT_EQ(CAllowedPeers::CheckSettings(), "AllowedPeers: '10.0.0.300' is neither an IPv4 address nor a CIDR block");
}

TEST(PeerGate, TracesEachAddressOncePerMinuteAndABoundedNumberInAll)
{
    TraceCollector trace;
    CPeerGate gate("console", List("10.1.2.3"));
    const CPeerGate::Clock::time_point start{};
    EXPECT_TRUE(gate.Admit(Address("10.1.2.3"), start));
    EXPECT_FALSE(gate.Admit(Address("10.9.0.2"), start));
    EXPECT_FALSE(gate.Admit(Address("10.9.0.2"), start + CPeerGate::TRACE_INTERVAL - std::chrono::seconds(1)));
    EXPECT_EQ(trace.lines(),
              std::vector<std::string>{"console: 10.9.0.2 is not an allowed peer, refused (1 refusals in all)\n"});
    EXPECT_FALSE(gate.Admit(Address("10.9.0.2"), start + CPeerGate::TRACE_INTERVAL));
    EXPECT_EQ(trace.lines().size(), 2u);

    // A flood from many addresses within one minute: every refusal counted, the table's worth traced.
    trace.clear();
    const auto flood = start + 2 * CPeerGate::TRACE_INTERVAL;
    in_addr peer = Address("10.200.0.0");
    for (int i = 0; i < 10000; ++i, peer.s_addr = htonl(ntohl(peer.s_addr) + 1))
        EXPECT_FALSE(gate.Admit(peer, flood));
    EXPECT_EQ(gate.Refusals(), 10003u);
    EXPECT_EQ(trace.lines().size(), CPeerGate::TRACED_ADDRESSES);
    // A minute on, the entries are free again.
    EXPECT_FALSE(gate.Admit(Address("10.9.0.2"), flood + CPeerGate::TRACE_INTERVAL));
    EXPECT_EQ(trace.lines().size(), CPeerGate::TRACED_ADDRESSES + 1);
    EXPECT_EQ(gate.TracedRefusals(), 2 + CPeerGate::TRACED_ADDRESSES + 1);
}

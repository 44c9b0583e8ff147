// Adapter information: which adapter is picked, the address list, the traced details, the
// system's own list, and the address-change watch.
#include "CAddressChangeWatch.h"
#include "CStopEvent.h"
#include "TestSupport.h"
#include "UdpTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace udptest;

namespace {

// Every field ExpectUntouched checks holds a distinct value, so a call that must leave its output
// alone is seen to have written nothing.
NetworkAdapter Sentinel()
{
    NetworkAdapter adapter = Adapter("untouched", 99, {9, 9, 9, 9, 9, 9}, "1.2.3.4", "255.0.0.0", "1.0.0.1", 1);
    return adapter;
}

// Only name, index, MAC, ip and dhcp are checked; changes to other fields go unseen.
void ExpectUntouched(const NetworkAdapter& adapter)
{
    EXPECT_EQ(adapter.name, "untouched");
    EXPECT_EQ(adapter.index, 99u);
    EXPECT_EQ(adapter.hardwareAddress, (std::vector<uint8_t>{9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(adapter.ip, Ip("1.2.3.4"));
    EXPECT_EQ(adapter.dhcp, 1u);
}

}  // namespace

TEST(NetworkAdapters, PicksTheFirstAdapterWithAnAddress)
{
    FakeNetworkAdapters source({Adapter("eth0", 2, {1, 1, 1, 1, 1, 1}, "0.0.0.0", "0.0.0.0", "0.0.0.0"),
                                Adapter("wlan0", 3, {2, 2, 2, 2, 2, 2}, "10.0.0.9", "255.255.255.0", "10.0.0.1", 1),
                                Adapter("eth1", 4, {3, 3, 3, 3, 3, 3}, "10.1.0.9", "255.255.255.0", "10.1.0.1")});
    NetworkAdapter picked;
    ASSERT_TRUE(GetAdapterInfo(source, picked));
    EXPECT_EQ(picked.name, "wlan0");
    EXPECT_EQ(picked.index, 3u);
    EXPECT_EQ(picked.hardwareAddress, (std::vector<uint8_t>{2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(picked.ip, Ip("10.0.0.9"));
    EXPECT_EQ(picked.mask, Ip("255.255.255.0"));
    EXPECT_EQ(picked.gateway, Ip("10.0.0.1"));
    EXPECT_EQ(picked.dhcp, 1u);
}

// Both an empty list and a list of only unaddressed adapters give false and keep the sentinel; the
// address list of an empty source is empty text.
TEST(NetworkAdapters, NoAddressedAdapterLeavesTheOutputsAlone)
{
    FakeNetworkAdapters none;
    FakeNetworkAdapters unaddressed({Adapter("eth0", 2, {1, 1, 1, 1, 1, 1}, "0.0.0.0", "0.0.0.0", "0.0.0.0")});
    for (FakeNetworkAdapters* source : {&none, &unaddressed}) {
        NetworkAdapter picked = Sentinel();
        EXPECT_FALSE(GetAdapterInfo(*source, picked));
        ExpectUntouched(picked);
    }
    EXPECT_EQ(GetLocalAddressList(none), "");
}

TEST(NetworkAdapters, UnreadableListIsTracedAndGivesNothing)
{
    // The collector is made before the calls, so their trace lines land in it.
    TraceCollector traces;
    FakeNetworkAdapters source({Adapter("eth0", 2, {1, 1, 1, 1, 1, 1}, "10.0.0.9", "255.0.0.0", "0.0.0.0")});
    source.SetFailing(true);
    NetworkAdapter picked = Sentinel();
    EXPECT_FALSE(GetAdapterInfo(source, picked));
    ExpectUntouched(picked);
    EXPECT_EQ(GetLocalAddressList(source), "");
    int failures = 0;
    for (const std::string& line : traces.lines())
        failures += line == "Call to GetAdaptersInfo failed.\n";
    EXPECT_EQ(failures, 2);
}

TEST(NetworkAdapters, AddressListJoinsEveryAdapterByOneLineFeed)
{
    FakeNetworkAdapters source({Adapter("eth0", 2, {1, 1, 1, 1, 1, 1}, "0.0.0.0", "0.0.0.0", "0.0.0.0"),
                                Adapter("eth1", 3, {2, 2, 2, 2, 2, 2}, "192.168.7.3", "255.255.255.0", "0.0.0.0")});
    // Unlike the pick, the list takes unaddressed adapters too, one "IP Address: " line each,
    // separated but not ended by a line feed.
    EXPECT_EQ(GetLocalAddressList(source), "IP Address: 0.0.0.0\nIP Address: 192.168.7.3");
}

TEST(NetworkAdapters, LongAdapterNameIsCutToItsField)
{
    FakeNetworkAdapters source({Adapter(std::string(300, 'n'), 2, {1, 1, 1, 1, 1, 1}, "10.0.0.9", "255.0.0.0", "0.0.0.0")});
    NetworkAdapter picked;
    ASSERT_TRUE(GetAdapterInfo(source, picked));
    // A 300-character name comes back as its first 259 characters.
    EXPECT_EQ(picked.name, std::string(259, 'n'));
}

TEST(NetworkAdapters, TraceListsInterfacesThenEachAdaptersDetails)
{
    // {02, AB, 00, 00, 00, 0F} is traced as two uppercase hex digits per byte, joined by dashes.
    NetworkAdapter dhcp = Adapter("eth0", 2, {0x02, 0xAB, 0, 0, 0, 0x0F}, "10.0.0.9", "255.255.255.0", "10.0.0.1", 1);
    dhcp.dhcpServer = Ip("10.0.0.2");
    dhcp.leaseObtained = 1234;
    NetworkAdapter wins = Adapter("eth1", 3, {1, 2}, "0.0.0.0", "0.0.0.0", "0.0.0.0");
    wins.haveWins = true;
    wins.primaryWins = Ip("10.0.0.3");
    wins.secondaryWins = Ip("10.0.0.4");
    FakeNetworkAdapters source({dhcp, wins});
    TraceCollector traces;
    TraceAdaptersInfo(source);
    // The interface table comes first, with its "lo" entry supplied by the fake, then one block
    // per adapter. DHCP server and lease lines appear only for a DHCP adapter, and WINS server
    // lines only with haveWins. The two-byte address shows a MAC is traced at its own length.
    EXPECT_EQ(traces.lines(), (std::vector<std::string>{
                                  "GetInterfaceInfos 1 lo\n",
                                  "GetInterfaceInfos 2 eth0\n",
                                  "GetInterfaceInfos 3 eth1\n",
                                  "\tAdapter Name: \teth0\n",
                                  "\tAdapter Desc: \teth0\n",
                                  "\tAdapter Addr: \t02-AB-00-00-00-0F\n",
                                  "\tIP Address: \t10.0.0.9\n",
                                  "\tIP Mask: \t255.255.255.0\n",
                                  "\tGateway: \t10.0.0.1\n",
                                  "\t***\n",
                                  "\tDHCP Enabled: Yes\n",
                                  "\t\tDHCP Server: \t10.0.0.2\n",
                                  "\tLease Obtained: 1234\n",
                                  "\tHave Wins: No\n",
                                  "\tAdapter Name: \teth1\n",
                                  "\tAdapter Desc: \teth1\n",
                                  "\tAdapter Addr: \t01-02\n",
                                  "\tIP Address: \t0.0.0.0\n",
                                  "\tIP Mask: \t0.0.0.0\n",
                                  "\tGateway: \t0.0.0.0\n",
                                  "\t***\n",
                                  "\tDHCP Enabled: No\n",
                                  "\tHave Wins: Yes\n",
                                  "\t\tPrimary Wins Server: \t10.0.0.3\n",
                                  "\t\tSecondary Wins Server: \t10.0.0.4\n",
                              }));
}

TEST(NetworkAdapters, PickedAdapterIsTracedWithItsAddressBeforeItsHardwareAddress)
{
    FakeNetworkAdapters source({Adapter("eth0", 2, {0x02, 0, 0, 0, 0, 1}, "10.0.0.9", "255.0.0.0", "0.0.0.0")});
    TraceCollector traces;
    NetworkAdapter picked;
    GetAdapterInfo(source, picked);
    std::vector<std::string> lines = traces.lines();
    ASSERT_GE(lines.size(), 6u);
    // In the pick's trace IP Address comes before Adapter Addr, the reverse of TraceAdaptersInfo;
    // only the first six lines are compared.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{"\tAdapter Name: \teth0\n", "\tAdapter Desc: \teth0\n",
                                        "\tIP Address: \t10.0.0.9\n", "\tAdapter Addr: \t02-00-00-00-00-01\n",
                                        "\tIP Mask: \t255.0.0.0\n", "\tGateway: \t0.0.0.0\n"}));
}

TEST(SystemNetworkAdapters, ListLeavesLoopbackOutAndKnowsEveryInterface)
{
    // Reads the host's real adapters, so these checks must hold for whatever interfaces the
    // machine has.
    auto system = CreateSystemNetworkAdapters();
    std::vector<NetworkAdapter> adapters;
    ASSERT_TRUE(system->Read(adapters));
    auto interfaces = system->Interfaces();
    bool loopbackListed = false;
    for (const auto& [index, name] : interfaces)
        loopbackListed |= name == "lo";
    EXPECT_TRUE(loopbackListed);
    for (const NetworkAdapter& adapter : adapters) {
        EXPECT_NE(adapter.name, "lo");
        // ntohl puts the first octet in the top byte, so shifting by 24 yields it; 127 marks a
        // loopback address.
        EXPECT_NE(ntohl(adapter.ip) >> 24, 127u) << adapter.name;
        EXPECT_NE(adapter.index, 0u) << adapter.name;
        if (adapter.ip != 0) {
            EXPECT_NE(adapter.mask, 0u) << adapter.name;
        }
        bool inTable = false;
        // Each adapter must appear in the interface table with both the same index and the same
        // name.
        for (const auto& [index, name] : interfaces)
            inTable |= index == adapter.index && name == adapter.name;
        EXPECT_TRUE(inTable) << adapter.name;
    }
}

TEST(AddressChangeWatch, WaitEndsByTimeOutOrAtOnceOnCancel)
{
    using Clock = std::chrono::steady_clock;
    auto watch = CreateAddressChangeWatch();
    CStopEvent cancel;
    EXPECT_EQ(watch->Wait(10, cancel.Fd()), -1) << "a watch that was not opened reports nothing";
    if (!watch->Open())
        GTEST_SKIP() << "no netlink route socket here (errno " << errno << ")";
    // Nothing changes the addresses of this test's network: the wait runs out.
    auto start = Clock::now();
    // With the cancel event not yet set, 0 is a time-out and 1 a change made elsewhere on the
    // host; only -1 fails.
    int timedOut = watch->Wait(150, cancel.Fd());
    auto waited = Clock::now() - start;
    EXPECT_NE(timedOut, -1);
    if (timedOut == 0) {
        // Allows 10 ms of slack below the 150 ms asked for.
        EXPECT_GE(waited, std::chrono::milliseconds(140));
    }
    // Setting the event makes its descriptor readable, so the next wait should end at once with
    // -1.
    cancel.Set();
    EXPECT_EQ(watch->Wait(30000, cancel.Fd()), -1) << "run out, the wait would answer 0";
    watch->Close();
}

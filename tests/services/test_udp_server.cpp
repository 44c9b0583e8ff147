// The UDP service over 127.0.0.1 with fake adapters, account check, address-change watch and
// command runner: replies byte by byte, the exact programs a command starts, and what it must
// never do (act on a bad datagram, trace a password, hold up the stop).
#include "CFakeCommandRunner.h"
#include "ExhaustedDescriptors.h"
#include "ScopedSettingsProfile.h"
#include "TestSupport.h"
#include "UdpServer.h"
#include "UdpTestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <cstdio>
#include <limits>
#include <memory>

using namespace udptest;

namespace {

// kMac belongs to the fixture's adapter eth0. kOtherMac differs only in its last byte and stands
// for another station.
const std::vector<uint8_t> kMac = {0x02, 0x4B, 0x4C, 0x00, 0x00, 0x07};
const std::vector<uint8_t> kOtherMac = {0x02, 0x4B, 0x4C, 0x00, 0x00, 0x08};

// Asks for the same system description the service puts into its reply. The 50-byte buffer matches
// the reply's description field at 40 to 89.
std::string HostName()
{
    char name[50];
    GetSystemDescription(name, sizeof name);
    return name;
}

// Runs the service on loopback with port 0, so the system picks the port and the service reports
// it in boundPort. The group is empty, and replies go to the test client's own port on 127.0.0.1.
class UdpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_context.bindAddress = "127.0.0.1";
        m_context.port = 0;
        m_context.group = "";
        m_context.replyAddress = "127.0.0.1";
        m_context.replyPort = m_client.Port();
        m_context.version = "1.2.3";
        m_context.runner = m_runner;
        m_context.loginChecker = m_checker;
        m_context.adapters = m_adapters;
        m_context.addressChanges = m_watch;
    }
    // Every test ends with a stop, even one that stopped the service itself;
    // StartsOnceStopsTwiceAndStartsAgain shows a repeated stop does nothing more.
    void TearDown() override { UdpServerStop(&m_context); }

    // Returns only once the first socket opening is traced and boundPort is set, so that the first
    // datagram has somewhere to go.
    void Start()
    {
        UdpServerStart(&m_context);
        ASSERT_TRUE(WaitForSocketOpenings(1));
    }
    // Each opening of the service's socket leaves one trace line. A reopen after an address change
    // raises the count from 1 to 2.
    int SocketOpenings() const
    {
        int count = 0;
        for (const std::string& line : m_traces.lines())
            count += line.find("udpserver: waiting for data on port UDP") != std::string::npos;
        return count;
    }
    bool WaitForSocketOpenings(int count)
    {
        // Both conditions are needed. The trace alone could come before boundPort is published,
        // and Send would then aim at port 0.
        return pumpUntil([&] { return SocketOpenings() >= count && m_context.boundPort != 0; });
    }
    void Send(const Bytes& datagram) { m_client.SendTo(m_context.boundPort, datagram); }
    std::optional<Bytes> Discover(uint16_t tag = 0x4242)
    {
        Send(DiscoveryRequest(tag));
        return m_client.Receive();
    }
    // Datagrams are served in order: once a discovery is answered, those before it were handled.
    void ExpectStillAnswering()
    {
        auto reply = Discover();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->size(), 140u);
    }
    Bytes SetStatic(const std::vector<uint8_t>& mac, const char* password = "secret")
    {
        return SetAddressRequest(mac, "admin", password, 0, "192.168.1.20", "255.255.255.0", "192.168.1.254");
    }

    // m_client is built before SetUp runs, which reads its port as the reply port.
    TraceCollector m_traces;
    UdpClient m_client;
    std::shared_ptr<FakeNetworkAdapters> m_adapters = std::make_shared<FakeNetworkAdapters>(
        std::vector<NetworkAdapter>{Adapter("eth0", 2, kMac, "192.168.1.10", "255.255.255.0", "192.168.1.1")});
    std::shared_ptr<CFakeCommandRunner> m_runner = std::make_shared<CFakeCommandRunner>();
    // The checker accepts only admin/secret and records every user/password pair it is asked
    // about.
    std::shared_ptr<RecordingLoginChecker> m_checker = std::make_shared<RecordingLoginChecker>("admin", "secret");
    std::shared_ptr<FakeAddressChangeWatch> m_watch = std::make_shared<FakeAddressChangeWatch>();
    UdpServerContext m_context;
};

}  // namespace

TEST_F(UdpServerTest, DiscoveryIsAnsweredWithTheStationsFields)
{
    Start();
    auto reply = Discover(0x1234);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 140u);
    const Bytes& r = *reply;
    // Command 4 and tag 0x1234 are both big-endian: 0, 4, 0x12, 0x34.
    EXPECT_EQ(Bytes(r.begin(), r.begin() + 4), (Bytes{0, 4, 0x12, 0x34}));
    EXPECT_EQ(Bytes(r.begin() + 4, r.begin() + 10), kMac);
    EXPECT_EQ(Bytes(r.begin() + 10, r.begin() + 14), (Bytes{0, 0, 0, 0}));
    const Bytes addresses = {192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1};
    EXPECT_EQ(Bytes(r.begin() + 14, r.begin() + 26), addresses);
    EXPECT_EQ(Bytes(r.begin() + 26, r.begin() + 38), addresses);
    EXPECT_EQ(Bytes(r.begin() + 38, r.begin() + 40), (Bytes{0, 3}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[40])), HostName());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[90])), "1.2.3");
    EXPECT_TRUE(pumpUntil([&] { return m_traces.contains("140 bytes send"); }));  // traced after sending
}

// Without a list of allowed peers the reply goes to the group, where every manager hears it; with
// one, to the requester alone, on the reply port of its own address. 127.0.0.2 stands in for the
// group. Whoever hears first is the one the reply went to: replies leave one call per batch.
TEST_F(UdpServerTest, WithAllowedPeersTheReplyGoesToTheRequesterAlone)
{
    // For each settings text, records whether the group or the requester must be the first to hear
    // the reply.
    struct Case {
        const char* settings;
        bool groupHears;
    } cases[] = {
        {"", true},
        {"AllowedPeers=10.9.0.2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ScopedSettingsProfile profile;
        profile.Write(c.settings);
        UdpClient group("127.0.0.2");
        UdpClient requester("127.0.0.1", group.Port());
        m_context.replyAddress = "127.0.0.2";
        m_context.replyPort = group.Port();
        UdpServerStart(&m_context);
        ASSERT_TRUE(pumpUntil([&] { return m_context.boundPort != 0; }));
        requester.SendTo(m_context.boundPort, DiscoveryRequest(0x5151));
        pollfd fds[2] = {{group.Fd(), POLLIN, 0}, {requester.Fd(), POLLIN, 0}};
        // A timeout of -1 waits without limit for the first readable socket; only the side the
        // reply went to becomes readable.
        ASSERT_GT(::poll(fds, 2, -1), 0);
        EXPECT_EQ(fds[0].revents != 0, c.groupHears);
        EXPECT_EQ(fds[1].revents != 0, !c.groupHears);
        // Each case stops the service so that the next starts it afresh under its own settings
        // profile.
        UdpServerStop(&m_context);
    }
}

TEST_F(UdpServerTest, ReplyBytesNoFieldFillsAreZeroWhateverTheRequestHeld)
{
    Start();
    // A 1052-byte discovery, with every byte after the tag set to 0xFF, checks that nothing of the
    // request leaks into the reply's fill.
    Bytes request(1052, 0xFF);
    Put16(request, 0, 1);
    Put16(request, 2, 0x0001);
    Send(request);
    auto reply = m_client.Receive();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 140u);
    // The fill begins at the host name's NUL and runs to byte 89. Likewise it runs from 95, just
    // past "1.2.3", to byte 139.
    for (size_t i = 40 + HostName().size(); i < 90; ++i)
        EXPECT_EQ((*reply)[i], 0) << "byte " << i;
    for (size_t i = 90 + 5; i < 140; ++i)
        EXPECT_EQ((*reply)[i], 0) << "byte " << i;
}

TEST_F(UdpServerTest, DiscoveryReportsTheFirstAdapterWithAnAddress)
{
    // The first adapter has no address, so eth1 is reported. It also carries kMac and has its dhcp
    // flag set to 1.
    m_adapters->Set({Adapter("eth0", 2, kOtherMac, "0.0.0.0", "0.0.0.0", "0.0.0.0"),
                     Adapter("eth1", 3, kMac, "10.9.8.7", "255.0.0.0", "0.0.0.0", 1)});
    Start();
    auto reply = Discover();
    ASSERT_TRUE(reply);
    // Bytes 4 to 17 hold the hardware address, the flag 1 as 1, 0, 0, 0 (least significant byte
    // first), and ip 10.9.8.7.
    EXPECT_EQ(Bytes(reply->begin() + 4, reply->begin() + 18), (Bytes{0x02, 0x4B, 0x4C, 0, 0, 7, 1, 0, 0, 0, 10, 9, 8, 7}));
}

TEST_F(UdpServerTest, WithoutAnAddressedAdapterRepliesAreZeroAndCommandsRefused)
{
    // Without an addressed adapter the service has no hardware address of its own. A command
    // carrying kMac or the all-zero address matches nothing and runs nothing.
    m_adapters->Set({Adapter("eth0", 2, kMac, "0.0.0.0", "0.0.0.0", "0.0.0.0")});
    Start();
    auto reply = Discover();
    ASSERT_TRUE(reply);
    EXPECT_EQ(Bytes(reply->begin() + 4, reply->begin() + 38), Bytes(34, 0));
    Send(SetStatic(kMac));
    Send(RebootRequest(kMac, "admin", "secret"));
    Send(SetStatic({0, 0, 0, 0, 0, 0}));
    ExpectStillAnswering();
    EXPECT_EQ(m_runner->Count(), 0u);
}

// A burst larger than one receive takes is answered whole, each reply with its own tag in the order
// the requests came.
TEST_F(UdpServerTest, BurstOfDiscoveriesIsAnsweredWhole)
{
    Start();
    // Each tag's high byte is 0x10 and its low byte is i. Because i stays below 256, reply i must
    // carry 0x10, i.
    constexpr int BURST = 100;
    for (int i = 0; i < BURST; ++i)
        Send(DiscoveryRequest(uint16_t(0x1000 + i)));
    for (int i = 0; i < BURST; ++i) {
        auto reply = m_client.Receive();
        ASSERT_TRUE(reply) << "reply " << i;
        ASSERT_EQ(reply->size(), 140u);
        EXPECT_EQ(Bytes(reply->begin() + 2, reply->begin() + 4), (Bytes{uint8_t(0x10), uint8_t(i)})) << i;
    }
}

TEST_F(UdpServerTest, MalformedAndShortDatagramsAreIgnored)
{
    Start();
    Bytes setAddress = SetStatic(kMac);
    Bytes reboot = RebootRequest(kMac, "admin", "secret");
    Bytes garbage(1500);
    // The pattern i * 37 + 11 wraps modulo 256. It gives varied bytes, including the command
    // values a request would need.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 37 + 11);
    const std::vector<Bytes> datagrams = {
        {},
        {0},
        {0, 1},
        {0, 1, 0x12},                                       // discovery without its whole tag
        Bytes(setAddress.begin(), setAddress.end() - 1),   // 57 bytes
        Bytes(reboot.begin(), reboot.end() - 1),           // 41 bytes
        {0, 9, 0, 0, 1, 2, 3},                              // unknown command
        {0, 4, 0, 0},                                       // a reply, not a request
        {0, 0},
        garbage,
    };
    for (const Bytes& datagram : datagrams)
        Send(datagram);
    ExpectStillAnswering();
    // After the discovery's reply, nothing else arrives within 200 ms.
    EXPECT_FALSE(m_client.Receive(200)) << "only the discovery is answered";
    EXPECT_EQ(m_runner->Count(), 0u);
    // The account check is never reached for a datagram that fails parsing.
    EXPECT_TRUE(m_checker->Asked().empty());
}

TEST_F(UdpServerTest, StaticAddressRunsTheConfiguredProgramsAsTheAccountThenReopens)
{
    Start();
    Send(SetStatic(kMac));
    // The second socket opening shows that all three programs ran, the address-change wait ended
    // and the service reopened.
    ASSERT_TRUE(WaitForSocketOpenings(2));
    EXPECT_EQ(m_runner->Commands(),
              (CommandList{{"ip", "address", "flush", "dev", "eth0"},
                           {"ip", "address", "add", "192.168.1.20/24", "dev", "eth0"},
                           {"ip", "route", "replace", "default", "via", "192.168.1.254", "dev", "eth0", "metric", "1"}}));
    // Every program is run with the test process's own uid and gid and a 10000 ms wait.
    for (const CommandRequest& request : m_runner->Requests()) {
        ASSERT_TRUE(request.identity);
        EXPECT_EQ(request.identity->uid, getuid());
        EXPECT_EQ(request.identity->gid, getgid());
        EXPECT_EQ(request.waitMs, 10000);
    }
    EXPECT_EQ(m_checker->Asked(), (std::vector<std::pair<std::string, std::string>>{{"admin", "secret"}}));
    // A static address waits for one address change: one watch opened, one wait, and no "Second
    // Change" trace.
    EXPECT_EQ(m_watch->opens, 1);
    EXPECT_EQ(m_watch->waits, 1);
    EXPECT_TRUE(m_traces.contains("IP Address Table changed"));
    EXPECT_FALSE(m_traces.contains("Second Change"));
    ExpectStillAnswering();
}

TEST_F(UdpServerTest, DhcpWaitsForTwoAddressChanges)
{
    Start();
    Send(SetAddressRequest(kMac, "admin", "secret", 1, "0.0.0.0", "0.0.0.0", "0.0.0.0"));
    ASSERT_TRUE(WaitForSocketOpenings(2));
    EXPECT_EQ(m_runner->Commands(),
              (CommandList{{"ip", "address", "flush", "dev", "eth0"}, {"dhclient", "-nw", "eth0"}}));
    // DHCP waits for two address changes; the second is traced with the "Second Change" prefix.
    EXPECT_EQ(m_watch->waits, 2);
    EXPECT_TRUE(m_traces.contains("Second Change: IP Address Table changed"));
}

TEST_F(UdpServerTest, CommandsForAnotherStationChangeNothing)
{
    Start();
    // A request for another station must not close the socket. The port stays the same and only
    // the first opening is traced.
    uint16_t port = m_context.boundPort;
    Send(SetStatic(kOtherMac));
    Send(RebootRequest(kOtherMac, "admin", "secret"));
    ExpectStillAnswering();
    EXPECT_EQ(m_runner->Count(), 0u);
    EXPECT_EQ(m_watch->opens, 0);
    EXPECT_EQ(m_context.boundPort, port);
    EXPECT_EQ(SocketOpenings(), 1);
}

TEST_F(UdpServerTest, InvalidFieldsRunNothing)
{
    Start();
    // Covers each kind of refusal: a static address that fails the address checks, or an account
    // text with a control character under DHCP.
    const std::vector<Bytes> requests = {
        SetAddressRequest(kMac, "admin", "secret", 0, "0.0.0.0", "255.255.255.0", "0.0.0.0"),
        SetAddressRequest(kMac, "admin", "secret", 0, "127.0.0.1", "255.0.0.0", "0.0.0.0"),
        SetAddressRequest(kMac, "admin", "secret", 0, "224.0.1.100", "255.255.255.0", "0.0.0.0"),
        SetAddressRequest(kMac, "admin", "secret", 0, "192.168.1.20", "255.0.255.0", "0.0.0.0"),
        SetAddressRequest(kMac, "admin", "secret", 0, "192.168.1.20", "255.255.255.0", "10.0.0.1"),
        SetAddressRequest(kMac, "admin", "secret", 0, "192.168.1.20", "255.255.255.0", "192.168.1.20"),
        SetAddressRequest(kMac, "adm\nin", "secret", 1, "0.0.0.0", "0.0.0.0", "0.0.0.0"),
        SetAddressRequest(kMac, "admin", "sec\x01ret", 1, "0.0.0.0", "0.0.0.0", "0.0.0.0"),
    };
    for (const Bytes& request : requests)
        Send(request);
    ExpectStillAnswering();
    EXPECT_EQ(m_runner->Count(), 0u);
    EXPECT_TRUE(m_checker->Asked().empty()) << "no account is checked for a request that fails its checks";
    // Every refused request traces exactly one "ip configuration failed" line: eight requests,
    // eight lines.
    int failures = 0;
    for (const std::string& line : m_traces.lines())
        failures += line == "ip configuration failed\n";
    EXPECT_EQ(failures, int(requests.size()));
}

TEST_F(UdpServerTest, FailedProgramStopsTheRestAndNeitherWaitsNorReopens)
{
    Start();
    uint16_t port = m_context.boundPort;
    // Results are taken in order. The first program exits 0, and the second exits 2, so the third
    // program never runs and the count stays at 2.
    m_runner->PushResult(CommandResult::Exit(0));
    m_runner->PushResult(CommandResult::Exit(2));
    Send(SetStatic(kMac));
    ExpectStillAnswering();
    EXPECT_EQ(m_runner->Count(), 2u);
    EXPECT_TRUE(m_traces.contains("ip configuration failed"));
    // After a failure the service neither waits for an address change nor reopens its socket.
    EXPECT_EQ(m_watch->waits, 0);
    EXPECT_EQ(m_context.boundPort, port);
    EXPECT_EQ(SocketOpenings(), 1);
}

TEST_F(UdpServerTest, RebootRunsTheRebootProgramAsTheAccount)
{
    Start();
    Send(RebootRequest(kMac, "admin", "secret"));
    ExpectStillAnswering();
    EXPECT_EQ(m_runner->Commands(), (CommandList{{"systemctl", "reboot"}}));
    EXPECT_FALSE(m_traces.contains("reboot failed"));
}

TEST_F(UdpServerTest, RebootFailuresAreTracedAndTheServiceGoesOn)
{
    Start();
    // The single queued result, StillRunning, goes to the one program run, the one for the second
    // request. The first request is refused before anything runs.
    m_runner->PushResult(CommandResult::Of(CommandResult::Status::StillRunning));
    Send(RebootRequest(kMac, "admin", "wrong"));   // refused by the account check
    Send(RebootRequest(kMac, "admin", "secret"));  // the program is still running after its wait
    ExpectStillAnswering();
    // Both failures, the refused account and the program still running after its wait, trace
    // "reboot failed" once each.
    EXPECT_EQ(m_runner->Count(), 1u);
    int failures = 0;
    for (const std::string& line : m_traces.lines())
        failures += line == "reboot failed\n";
    EXPECT_EQ(failures, 2);
}

TEST_F(UdpServerTest, AccountsAndPasswordsNeverReachTheTrace)
{
    // The user and password are distinctive strings, so any trace line or program argument that
    // held them would be found.
    m_checker = std::make_shared<RecordingLoginChecker>("opaqueUser", "Hunter2Secret");
    m_context.loginChecker = m_checker;
    Start();
    Send(SetAddressRequest(kMac, "opaqueUser", "Hunter2Secret", 0, "192.168.1.20", "255.255.255.0", "0.0.0.0"));
    ASSERT_TRUE(WaitForSocketOpenings(2));
    Send(RebootRequest(kMac, "opaqueUser", "wrongHunter2"));
    ExpectStillAnswering();
    for (const std::string& line : m_traces.lines()) {
        EXPECT_EQ(line.find("Hunter2"), std::string::npos) << line;
        EXPECT_EQ(line.find("opaqueUser"), std::string::npos) << line;
    }
    for (const CommandRequest& request : m_runner->Requests())
        for (const std::string& arg : request.argv)
            EXPECT_EQ(arg.find("Hunter2"), std::string::npos) << arg;
}

TEST_F(UdpServerTest, StopEndsTheAddressChangeWaitAtOnce)
{
    // Without the injected watch, the service falls back to the kernel's notifications.
    m_context.addressChanges = nullptr;  // the kernel's notifications: none come in the test
    m_context.addressChangeWaitMs = std::numeric_limits<int>::max();  // longer than any test run
    Start();
    Send(SetStatic(kMac));
    // Three programs ran and boundPort is back to 0: the socket is closed, and the service sits in
    // its address-change wait. UdpServerStop then has to end that wait, or the test never returns.
    ASSERT_TRUE(pumpUntil([&] { return m_runner->Count() == 3 && m_context.boundPort == 0; }));
    UdpServerStop(&m_context);
}

TEST_F(UdpServerTest, StopEndsTheWaitForARunningProgramAtOnce)
{
    // The program runs until its wait is cancelled: only the stop's cancel ends the command.
    class RunsUntilCancelled : public CCommandRunner {
    public:
        // Blocks until cancelFd becomes readable, and repeats whenever poll returns anything but
        // 1. Only the stop's cancel lets Run return.
        CommandResult Run(const CommandRequest& request) override
        {
            started = true;
            pollfd cancel{request.cancelFd, POLLIN, 0};
            while (::poll(&cancel, 1, -1) != 1) {
            }
            return CommandResult::Of(CommandResult::Status::StillRunning);
        }
        std::atomic<bool> started{false};
    };
    auto runner = std::make_shared<RunsUntilCancelled>();
    m_context.runner = runner;
    Start();
    Send(RebootRequest(kMac, "admin", "secret"));
    ASSERT_TRUE(pumpUntil([&] { return runner->started.load(); }));
    UdpServerStop(&m_context);
}

TEST_F(UdpServerTest, WithoutAStopSignalTheServiceDoesNotStart)
{
    std::unique_ptr<UdpServerContext> context;
    {
        // While every descriptor is held, the context's stop signal cannot be made, which the
        // negative Fd below confirms.
        ExhaustedDescriptors exhausted;
        ASSERT_TRUE(exhausted.Holds());
        context = std::make_unique<UdpServerContext>();
    }
    ASSERT_LT(context->stop.Fd(), 0);
    context->bindAddress = "127.0.0.1";
    context->port = 0;
    context->group = "";
    context->adapters = m_adapters;
    context->addressChanges = m_watch;
    UdpServerStart(context.get());
    EXPECT_FALSE(context->thread.joinable()) << "no stop could end its wait for datagrams";
    if (context->thread.joinable()) {
        // Lets the service see the stop by a datagram, so the test ends.
        ASSERT_TRUE(pumpUntil([&] { return context->boundPort != 0; }));
        context->running = 0;
        m_client.SendTo(context->boundPort, DiscoveryRequest(1));
        UdpServerStop(context.get());
    }
    EXPECT_TRUE(m_traces.contains("udpserver: no stop signal could be made; not started"));
}

// A stop before any start must do nothing. A second start while running must keep the same thread.
TEST_F(UdpServerTest, StartsOnceStopsTwiceAndStartsAgain)
{
    UdpServerStop(&m_context);  // never started
    Start();
    std::thread::id first = m_context.thread.get_id();
    UdpServerStart(&m_context);
    EXPECT_EQ(m_context.thread.get_id(), first);
    UdpServerStop(&m_context);
    UdpServerStop(&m_context);
    // After two stops, running and boundPort are both 0. A new start then traces a second socket
    // opening.
    EXPECT_EQ(m_context.running, 0u);
    EXPECT_EQ(m_context.boundPort, 0);
    UdpServerStart(&m_context);
    ASSERT_TRUE(WaitForSocketOpenings(2));
    ExpectStillAnswering();
}

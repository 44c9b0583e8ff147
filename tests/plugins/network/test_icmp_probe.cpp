// The ICMP echo probe with each kind of socket the program may have: a raw socket, the
// unprivileged datagram socket, and neither.
#include "BlockedResolver.h"
#include "CStopEvent.h"
#include "network/IcmpProbe.h"
#include "NetworkNamespace.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <sched.h>
#include <linux/capability.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

// The calling thread works without CAP_NET_RAW in its effective rights while the object lives.
class WithoutRawRight {
public:
    WithoutRawRight()
    {
        m_ok = syscall(SYS_capget, &m_header, m_saved) == 0;
        __user_cap_data_struct dropped[2];
        std::memcpy(dropped, m_saved, sizeof dropped);
        dropped[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
        m_ok = m_ok && syscall(SYS_capset, &m_header, dropped) == 0;
    }
    ~WithoutRawRight() { syscall(SYS_capset, &m_header, m_saved); }
    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

// Which groups may open unprivileged ICMP sockets in this namespace: "1 0" none, "0 0" ours.
bool SetPingGroupRange(const char* range)
{
    std::ofstream file("/proc/sys/net/ipv4/ping_group_range");
    file << range;
    file.close();
    return bool(file);
}

// Another program's echo traffic on the loopback: echo requests of its own, and echo replies
// that carry our identifier and every sequence number but come from 127.0.0.1.
class EchoTraffic {
public:
    explicit EchoTraffic(int rawSocket) : m_socket(rawSocket), m_thread([this] { Run(); }) {}
    ~EchoTraffic()
    {
        m_stop = true;
        m_thread.join();
    }
    int sent() const { return m_sent.load(); }

private:
    void Run()
    {
        sockaddr_in loopback{};
        loopback.sin_family = AF_INET;
        loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (uint16_t sequence = 0; !m_stop; ++sequence) {
            uint8_t message[ECHO_REQUEST_SIZE];
            BuildEchoRequest(message, uint16_t(EchoIdentifier() ^ 0x5a5a), sequence, 0);
            Send(message, loopback);
            BuildEchoRequest(message, EchoIdentifier(), sequence, 0);
            message[0] = 0;  // an echo reply
            message[2] = message[3] = 0;
            const uint16_t checksum = IcmpChecksum(message, sizeof message);
            std::memcpy(message + 2, &checksum, sizeof checksum);
            Send(message, loopback);
        }
    }
    void Send(const uint8_t (&message)[ECHO_REQUEST_SIZE], const sockaddr_in& to)
    {
        if (sendto(m_socket, message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0)
            ++m_sent;
    }
    int m_socket;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sent{0};
    std::thread m_thread;
};

}  // namespace

TEST(IcmpChecksum, OddLastByteIsTheLowByteOfAFinalWord)
{
    uint8_t buffer[45] = {};
    buffer[44] = 0x12;
    EXPECT_EQ(IcmpChecksum(buffer, sizeof buffer), uint16_t(~0x0012));
    buffer[0] = 0x34;
    buffer[1] = 0x12;  // the word 0x1234 in host order
    EXPECT_EQ(IcmpChecksum(buffer, sizeof buffer), uint16_t(~(0x1234 + 0x0012)));
    // The carry of the sum goes back into it.
    uint8_t ones[4] = {0xff, 0xff, 0x02, 0x00};
    EXPECT_EQ(IcmpChecksum(ones, sizeof ones), uint16_t(~0x0002));
}

TEST(IcmpChecksum, EchoRequestCarriesItsChecksum)
{
    uint8_t request[ECHO_REQUEST_SIZE];
    BuildEchoRequest(request, 0x1234, 7, 0xdeadbeef);
    EXPECT_EQ(request[0], 8);
    EXPECT_EQ(request[13], 0x20);
    EXPECT_EQ(request[44], 0x3f);
    // A message with its checksum in place sums to all ones.
    EXPECT_EQ(IcmpChecksum(request, sizeof request), 0);
}

class IcmpProbe : public ::testing::TestWithParam<IcmpSocketKind> {
protected:
    void SetUp() override
    {
        SKIP_OUTSIDE_NETWORK_NAMESPACE();
        // Opened with every right, before this thread gives any up.
        m_traffic = UniqueFd(socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
        ASSERT_TRUE(m_traffic.IsOpen());
        if (GetParam() == IcmpSocketKind::Datagram) {
            m_withoutRaw = std::make_unique<WithoutRawRight>();
            ASSERT_TRUE(m_withoutRaw->ok());
            ASSERT_TRUE(SetPingGroupRange("0 0"));
        }
        ASSERT_EQ(OpenIcmpSocket().kind, GetParam());
    }

    UniqueFd m_traffic;
    std::unique_ptr<WithoutRawRight> m_withoutRaw;
    TraceCollector m_trace;
};

TEST_P(IcmpProbe, LoopbackAnswers)
{
    EXPECT_EQ(Ping("127.0.0.1"), 1) << testing::PrintToString(m_trace.lines());
    EXPECT_EQ(Ping("localhost"), 1);
}

TEST_P(IcmpProbe, SilentHostIsUnreachableAfterTwoSecondsWhateverElseArrives)
{
    EchoTraffic traffic(m_traffic.Get());
    // The traffic goes on while the probe lives: a wait that each arrival began again would
    // not end. The probe ends by its own time-out, which it traces, not by an arrival.
    EXPECT_EQ(Ping("192.0.2.1"), 0);
    EXPECT_TRUE(m_trace.contains("TimeOut"));
    EXPECT_GT(traffic.sent(), 100);
}

TEST_P(IcmpProbe, UnresolvableNameFails)
{
    EXPECT_EQ(Ping("no-such-host.invalid"), 0);
    EXPECT_TRUE(m_trace.contains("Host not found: no-such-host.invalid"));
}

TEST_P(IcmpProbe, CancelledProbeEndsAtOnce)
{
    UniqueFd cancel(eventfd(1, EFD_CLOEXEC));
    EXPECT_EQ(Ping("192.0.2.1", cancel.Get()), 0);
    EXPECT_FALSE(m_trace.contains("TimeOut")) << "ended by the cancel, not by the wait's end";
}

TEST_P(IcmpProbe, CancelEndsALookupTheResolverNeverAnswers)
{
    BlockedResolver resolver;
    CStopEvent cancel;
    int answer = -1;
    std::thread probe([&] { answer = Ping("probed.example", cancel.Fd(), resolver.Function()); });
    const bool lookingUp = resolver.WaitForLookups();
    cancel.Set();
    probe.join();
    ASSERT_TRUE(lookingUp);
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(m_trace.contains("Host not found"));
}

INSTANTIATE_TEST_SUITE_P(Sockets, IcmpProbe, ::testing::Values(IcmpSocketKind::Raw, IcmpSocketKind::Datagram),
                         [](const auto& info) { return info.param == IcmpSocketKind::Raw ? "Raw" : "Datagram"; });

// A namespace that only the thread enters starts with no group admitted to datagram sockets.
TEST(IcmpProbeWithoutRights, SocketFailsWithZero)
{
    SKIP_OUTSIDE_NETWORK_NAMESPACE();
    TraceCollector trace;
    bool entered = false;
    IcmpSocketKind kind = IcmpSocketKind::Raw;
    int answer = -1;
    std::thread([&] {
        entered = unshare(CLONE_NEWNET) == 0;
        WithoutRawRight withoutRaw;
        if (!entered || !withoutRaw.ok())
            return;
        kind = OpenIcmpSocket().kind;
        answer = Ping("127.0.0.1");
    }).join();
    ASSERT_TRUE(entered);
    EXPECT_EQ(kind, IcmpSocketKind::None);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(trace.contains("socket()"));
    EXPECT_FALSE(trace.contains("Host not found"));
}

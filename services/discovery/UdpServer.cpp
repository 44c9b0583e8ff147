#include "UdpServer.h"

#include "CAddressChangeWatch.h"
#include "CCommandRunner.h"
#include "CLoginChecker.h"
#include "CNetworkAdapters.h"
#include "CPeerGate.h"
#include "CSocket.h"
#include "CTcpServer.h"
#include "RunAsUser.h"
#include "UdpServerDatagram.h"
#include "basalt.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace {

// What the thread needs, taken from the context when the service starts.
struct UdpServerSetup {
    std::string bindAddress;
    uint16_t port = 0;
    std::string group;
    std::string replyAddress;
    uint16_t replyPort = 0;
    std::string version;
    int addressChangeWaitMs = 0;
    UdpServerCommands commands;
    std::shared_ptr<CCommandRunner> runner;
    std::shared_ptr<CLoginChecker> loginChecker;
    std::shared_ptr<CNetworkAdapters> adapters;
    std::shared_ptr<CAddressChangeWatch> addressChanges;
};

UdpServerSetup SetupFrom(const UdpServerContext& context)
{
    UdpServerSetup setup;
    setup.bindAddress = context.bindAddress;
    setup.port = context.port;
    setup.group = context.group;
    setup.replyAddress = context.replyAddress;
    setup.replyPort = context.replyPort;
    setup.version = context.version;
    setup.addressChangeWaitMs = context.addressChangeWaitMs;
    setup.commands = context.commands;
    setup.runner = context.runner;
    setup.loginChecker = context.loginChecker;
    setup.adapters = context.adapters;
    setup.addressChanges = context.addressChanges;
    if (setup.version.empty())
        setup.version = QCoreApplication::applicationVersion().toStdString();
    if (!setup.runner)
        setup.runner = CreateCommandRunner();
    if (!setup.loginChecker)
        setup.loginChecker = CreatePamLoginChecker();
    if (!setup.adapters)
        setup.adapters = CreateSystemNetworkAdapters();
    if (!setup.addressChanges)
        setup.addressChanges = CreateAddressChangeWatch();
    return setup;
}

bool ToAddress(const std::string& text, uint16_t port, sockaddr_in& address)
{
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    return ::inet_pton(AF_INET, text.empty() ? "0.0.0.0" : text.c_str(), &address.sin_addr) == 1;
}

// Datagrams taken from the socket with one call, in arrival order.
class ReceiveBatch {
public:
    static constexpr int SIZE = 32;

    ReceiveBatch()
    {
        for (int i = 0; i < SIZE; ++i) {
            m_vectors[i] = {m_buffers[i], UDP_RECEIVE_SIZE};
            m_headers[i].msg_hdr.msg_iov = &m_vectors[i];
            m_headers[i].msg_hdr.msg_iovlen = 1;
        }
    }
    ReceiveBatch(const ReceiveBatch&) = delete;
    ReceiveBatch& operator=(const ReceiveBatch&) = delete;

    // How many datagrams arrived (0 when none waits, or on an error).
    int Receive(const CSocket& socket)
    {
        for (int i = 0; i < SIZE; ++i) {
            m_headers[i].msg_hdr.msg_name = &m_from[i];
            m_headers[i].msg_hdr.msg_namelen = sizeof m_from[i];
        }
        const int received = ::recvmmsg(socket.Fd(), m_headers, SIZE, MSG_DONTWAIT, nullptr);
        return received < 0 ? 0 : received;
    }
    const uint8_t* Data(int i) const { return m_buffers[i]; }
    size_t Size(int i) const { return m_headers[i].msg_len; }
    const sockaddr_in& From(int i) const { return m_from[i]; }

private:
    uint8_t m_buffers[SIZE][UDP_RECEIVE_SIZE];
    iovec m_vectors[SIZE];
    mmsghdr m_headers[SIZE]{};
    sockaddr_in m_from[SIZE]{};
};

// Discovery replies waiting to go, each to its own address, sent with one call in their order.
class ReplyBatch {
public:
    static constexpr size_t SIZE = ReceiveBatch::SIZE;
    using Reply = std::array<uint8_t, UDP_REPLY_SIZE>;

    bool Full() const { return m_count == SIZE; }
    void Add(const Reply& reply, const sockaddr_in& to)
    {
        m_replies[m_count] = reply;
        m_to[m_count++] = to;
    }

    // Sends what waits; each reply is traced as it was alone.
    void Send(const CSocket& socket)
    {
        size_t done = 0;
        while (done < m_count) {
            mmsghdr headers[SIZE]{};
            iovec vectors[SIZE];
            for (size_t i = done; i < m_count; ++i) {
                vectors[i - done] = {m_replies[i].data(), m_replies[i].size()};
                headers[i - done].msg_hdr.msg_name = &m_to[i];
                headers[i - done].msg_hdr.msg_namelen = sizeof m_to[i];
                headers[i - done].msg_hdr.msg_iov = &vectors[i - done];
                headers[i - done].msg_hdr.msg_iovlen = 1;
            }
            const int sent = ::sendmmsg(socket.Fd(), headers, unsigned(m_count - done), 0);
            if (sent <= 0) {
                TRACE("sendto error %d\n", errno);
                ++done;  // the failing reply is dropped, the next ones are tried
                continue;
            }
            for (int i = 0; i < sent; ++i)
                TRACE("%d bytes send\n", int(headers[i].msg_len));
            done += size_t(sent);
        }
        m_count = 0;
    }

private:
    std::array<sockaddr_in, SIZE> m_to{};
    std::array<Reply, SIZE> m_replies{};
    size_t m_count = 0;
};

class CUdpServerWorker {
public:
    CUdpServerWorker(UdpServerContext& context, UdpServerSetup setup)
        : m_context(context), m_setup(std::move(setup))
    {
        ToAddress(m_setup.replyAddress, m_setup.replyPort, m_group);
    }

    void Run()
    {
        while (m_context.running) {
            PickAdapter();
            TraceAdaptersInfo(*m_setup.adapters);
            CSocket socket = OpenSocket();
            if (!socket.IsOpen())
                return;
            bool addressChanged = Serve(socket);
            socket.Close();
            m_context.boundPort = 0;
            if (!addressChanged)
                return;
            WaitForAddressChange();
        }
    }

private:
    using Handler = bool (CUdpServerWorker::*)(const CSocket&, const uint8_t*, size_t);
    struct CommandEntry {
        uint16_t command;
        Handler handler;
    };

    bool Stopping() const { return !m_context.running || m_context.stop.IsSet(); }

    // The picked adapter is forgotten first: without an addressed adapter there is none.
    void PickAdapter()
    {
        NetworkAdapter adapter;
        m_picked.reset();
        if (GetAdapterInfo(*m_setup.adapters, adapter))
            m_picked = std::move(adapter);
    }

    template <typename Value>
    void SetOption(const CSocket& socket, int level, int option, Value value, const char* failure)
    {
        if (::setsockopt(socket.Fd(), level, option, &value, sizeof value) != 0)
            TRACE(failure, errno);
    }

    // Failures after the socket exists are traced and the service goes on with what works.
    CSocket OpenSocket()
    {
        CSocket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (!socket.IsOpen()) {
            TRACE("sockat failed %d\n", errno);
            return socket;
        }
        int blocking = 0;
        if (::ioctl(socket.Fd(), FIONBIO, &blocking) != 0)
            TRACE("ioctlsockat failed %d\n", errno);
        SetOption(socket, SOL_SOCKET, SO_REUSEADDR, int(1), "error in setsockopt SO_REUSEADDR %d\n");
        SetOption(socket, IPPROTO_IP, IP_MULTICAST_LOOP, uint8_t(0), "error in setsockopt IP_MULTICAST_LOOP %d \n");
        // Replies carry station data: they stay on the local network.
        SetOption(socket, IPPROTO_IP, IP_MULTICAST_TTL, uint8_t(1), "error in setsockopt IP_MULTICAST_TTL %d \n");
        Bind(socket);
        JoinGroup(socket);
        m_context.boundPort = socket.LocalPort();
        TRACE("udpserver: waiting for data on port UDP %u\n", unsigned(m_context.boundPort));
        return socket;
    }

    void Bind(const CSocket& socket)
    {
        sockaddr_in local;
        if (!ToAddress(m_setup.bindAddress, m_setup.port, local) ||
            ::bind(socket.Fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            TRACE("udpserver: cannot bind port number %d  %d\n", int(m_setup.port), errno);
    }

    void JoinGroup(const CSocket& socket)
    {
        if (m_setup.group.empty())
            return;
        ip_mreq membership{};
        membership.imr_interface.s_addr = htonl(INADDR_ANY);
        if (::inet_pton(AF_INET, m_setup.group.c_str(), &membership.imr_multiaddr) != 1 ||
            ::setsockopt(socket.Fd(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
            TRACE("udpserver: can not join multicast group '%s' %d\n", m_setup.group.c_str(), errno);
    }

    // Serves datagrams until the service stops (false) or an address change asks for a new
    // socket (true). One wake takes every datagram waiting, up to a batch per call: a burst of
    // discoveries costs one wait, not one per datagram.
    bool Serve(const CSocket& socket)
    {
        ReceiveBatch batch;
        while (!Stopping()) {
            pollfd fds[2] = {{socket.Fd(), POLLIN, 0}, {m_context.stop.Fd(), POLLIN, 0}};
            if (::poll(fds, 2, -1) <= 0 || Stopping())
                continue;
            for (int received; !Stopping() && (received = batch.Receive(socket)) > 0;) {
                const bool changed = ServeBatch(socket, batch, received);
                m_replies.Send(socket);
                if (changed)
                    return true;
                if (received < ReceiveBatch::SIZE)
                    break;  // the socket is empty
            }
        }
        return false;
    }

    // True when a datagram changed the address: the rest of the batch is dropped, as datagrams
    // still queued on the socket that closes with it. Replies waiting go before any other command
    // runs, so they leave in the order of their requests.
    bool ServeBatch(const CSocket& socket, const ReceiveBatch& batch, int received)
    {
        m_batchStation.reset();
        for (int i = 0; i < received; ++i) {
            if (batch.Size(i) == 0)
                continue;
            const sockaddr_in& from = batch.From(i);
            if (!m_peers.Admit(from))
                continue;  // unread: a peer outside the list is told nothing by this door
            m_requester = from;
            TRACE("Received cmd from: %s:%d\n", DottedAddress(from.sin_addr.s_addr).c_str(), ntohs(from.sin_port));
            if (UdpDatagramCommand(batch.Data(i), batch.Size(i)) != UDP_CMD_DISCOVER) {
                m_replies.Send(socket);
                m_batchStation.reset();  // a command may change what the station is
            }
            if (Dispatch(socket, batch.Data(i), batch.Size(i)))
                return true;
        }
        return false;
    }

    bool Dispatch(const CSocket& socket, const uint8_t* data, size_t size)
    {
        static const CommandEntry commands[] = {
            {UDP_CMD_DISCOVER, &CUdpServerWorker::OnDiscover},
            {UDP_CMD_SET_ADDRESS, &CUdpServerWorker::OnSetAddress},
            {UDP_CMD_REBOOT, &CUdpServerWorker::OnReboot},
        };
        uint16_t command = UdpDatagramCommand(data, size);
        for (const CommandEntry& entry : commands) {
            if (entry.command == command)
                return (this->*entry.handler)(socket, data, size);
        }
        return false;
    }

    bool IsThisStation(const UdpHardwareAddress& address) const
    {
        return m_picked && m_picked->hardwareAddress.size() >= UDP_HWADDR_SIZE &&
               std::equal(address.begin(), address.end(), m_picked->hardwareAddress.begin());
    }

    UdpStationInfo StationInfo() const
    {
        UdpStationInfo station;
        char description[UDP_TEXT_FIELD_SIZE];
        GetSystemDescription(description, sizeof description);
        station.description = description;
        station.version = m_setup.version;
        if (!m_picked)
            return station;
        std::copy_n(m_picked->hardwareAddress.begin(), std::min(m_picked->hardwareAddress.size(), UDP_HWADDR_SIZE),
                    station.hardwareAddress.begin());
        station.dhcp = m_picked->dhcp;
        station.ip = m_picked->ip;
        station.mask = m_picked->mask;
        station.gateway = m_picked->gateway;
        return station;
    }

    // The adapter is picked again and the station described once for the datagrams received
    // together; the replies wait for the end of the batch and go with one call.
    bool OnDiscover(const CSocket& socket, const uint8_t* data, size_t size)
    {
        std::optional<uint16_t> tag = ParseUdpDiscovery(data, size);
        if (!tag)
            return false;
        if (!m_batchStation) {
            PickAdapter();
            m_batchStation = StationInfo();
        }
        if (m_replies.Full())
            m_replies.Send(socket);
        m_replies.Add(BuildUdpDiscoveryReply(*tag, *m_batchStation), ReplyAddress());
        return false;
    }

    // Every manager hears a reply on the group; with a list of allowed peers only the requester
    // does, on the reply port of its own address, so a host outside the list learns nothing.
    sockaddr_in ReplyAddress() const
    {
        if (m_peers.AdmitsEveryone())
            return m_group;
        sockaddr_in to = m_group;
        to.sin_addr = m_requester.sin_addr;
        return to;
    }

    int RunCommands(const UdpAccountRequest& request, const CommandList& commands)
    {
        return RunAsUser(*m_setup.loginChecker, *m_setup.runner, request.user, request.password, commands,
                         m_context.stop.Fd());
    }

    // True when the address was changed: the socket is then opened again on the new address.
    bool OnSetAddress(const CSocket&, const uint8_t* data, size_t size)
    {
        std::optional<UdpSetAddressRequest> request = ParseUdpSetAddress(data, size);
        if (!request || !IsThisStation(request->hardwareAddress))
            return false;
        if (!IsValidSetAddress(*request)) {
            TRACE("ip configuration failed\n");
            return false;
        }
        // Listen before the change, so a change made while the programs run is not missed.
        m_watching = m_setup.addressChanges->Open();
        if (!m_watching)
            TRACE("NotifyAddrChange error...%d\n", errno);
        auto values = UdpCommandValues(m_picked->name, m_picked->index, request->ip, request->mask, request->gateway);
        const CommandList& commands = request->dhcp ? m_setup.commands.setDhcp : m_setup.commands.setStatic;
        if (RunCommands(*request, ExpandCommands(commands, values)) != 0) {
            TRACE("ip configuration failed\n");
            m_setup.addressChanges->Close();
            return false;
        }
        m_dhcpRequested = request->dhcp != 0;
        return true;
    }

    bool OnReboot(const CSocket&, const uint8_t* data, size_t size)
    {
        std::optional<UdpAccountRequest> request = ParseUdpReboot(data, size);
        if (!request || !IsThisStation(request->hardwareAddress))
            return false;
        auto values = UdpCommandValues(m_picked->name, m_picked->index, m_picked->ip, m_picked->mask,
                                       m_picked->gateway);
        if (!IsValidReboot(*request) || RunCommands(*request, ExpandCommands(m_setup.commands.reboot, values)) != 0)
            TRACE("reboot failed\n");
        return false;
    }

    // 1: a change came; 0: none in time; -1: the service stops.
    int WaitOnce()
    {
        if (m_watching)
            return m_setup.addressChanges->Wait(m_setup.addressChangeWaitMs, m_context.stop.Fd());
        // Without notifications nothing comes: the time passes unless the service stops.
        return m_context.stop.Wait(m_setup.addressChangeWaitMs) ? -1 : 0;
    }

    void WaitForAddressChange()
    {
        int changed = WaitOnce();
        if (changed == 1)
            TRACE("IP Address Table changed\n");
        // DHCP changes the table twice: the old address goes, the leased one comes.
        if (changed >= 0 && m_dhcpRequested && !Stopping() && WaitOnce() == 1)
            TRACE("Second Change: IP Address Table changed\n");
        m_setup.addressChanges->Close();
        m_watching = false;
    }

    UdpServerContext& m_context;
    UdpServerSetup m_setup;
    std::optional<NetworkAdapter> m_picked;
    std::optional<UdpStationInfo> m_batchStation;  // described for the batch being served
    ReplyBatch m_replies;
    sockaddr_in m_group{};      // the reply address of the settings, on the reply port
    sockaddr_in m_requester{};  // the sender of the datagram being served
    CPeerGate m_peers{"udpserver"};  // the settings' allowed peers, read when the service starts
    bool m_watching = false;
    bool m_dhcpRequested = false;
};

}  // namespace

UdpServerContext::~UdpServerContext()
{
    UdpServerStop(this);
}

void UdpServerStart(UdpServerContext* context)
{
    if (!context || context->thread.joinable())
        return;
    if (context->stop.Fd() < 0) {
        TRACE("udpserver: no stop signal could be made; not started\n");
        return;
    }
    auto worker = std::make_shared<CUdpServerWorker>(*context, SetupFrom(*context));
    context->stop.Reset();
    context->running = 1;
    context->finished = false;
    context->thread = std::thread([context, worker] {
        worker->Run();
        context->finished = true;
    });
}

void UdpServerStop(UdpServerContext* context)
{
    if (!context || !context->thread.joinable())
        return;
    context->running = 0;
    context->stop.Set();
    JoinServing(context->thread, context->finished);
    context->boundPort = 0;
}

void GetSystemDescription(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return;
    snprintf(buffer, size, "%s", name);
}

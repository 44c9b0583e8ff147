/*
 * Runs the UDP multicast channel of one control. Start reads the interface setting and starts a
 * worker thread. That thread opens the socket, traces the host's names, binds and joins the group,
 * marks the link ready and then reads datagrams until Stop. Datagrams from senders the peer gate
 * admits are traced, and those of the kind's accepted size stamp m_lastReceive and go to the store
 * step. The user-interface thread sends through the same socket once the link is ready and uses
 * CheckSilence on each timer tick.
 */
#include "CMulticastLink.h"

#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "basalt.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// Answers the interface in network order. An empty or unparsable setting falls back to any
// interface; only the unparsable one is traced.
uint32_t InterfaceFromSettings()
{
    const std::string text = CSettingsProfile::Read(KeloSupportSettings::MULTICAST_INTERFACE);
    in_addr address{};
    if (text.empty())
        return htonl(INADDR_ANY);
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) {
        TRACE("%s=%s is no IPv4 address; any interface is used\n", KeloSupportSettings::MULTICAST_INTERFACE.key,
              text.c_str());
        return htonl(INADDR_ANY);
    }
    return address.s_addr;
}

std::string Dotted(const in_addr& address)
{
    // Starts empty, so a failed conversion gives an empty string.
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

}  // namespace

CMulticastLink::CMulticastLink(const MulticastKind& kind, StoreStep store, CAddressLookup::Resolve resolve)
    : m_kind(kind), m_store(std::move(store)), m_resolve(std::move(resolve)),
      m_peers("building automation UDP " + std::to_string(kind.port)), m_worker(a_GetTickCount)
{
}

CMulticastLink::~CMulticastLink() { Stop(); }

void CMulticastLink::Start()
{
    // A second Start while the thread runs does nothing, and the setting is not read again.
    if (m_worker.Running())
        return;
    m_interface = InterfaceFromSettings();
    // The thread gets its own copy of the interface address rather than reading the member.
    m_worker.Start([this, address = m_interface] { ReceiveThread(address); });
}

void CMulticastLink::Stop()
{
    // The worker is stopped and waited for first, so the socket is closed only after the thread
    // has stopped using it; m_ready goes false so that Send refuses from then on.
    m_worker.Stop();
    m_ready = false;
    m_socket.Reset();
}

bool CMulticastLink::Send(const uint8_t* data, size_t size)
{
    if (!m_ready)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_kind.port);
    // The group address is parsed on each send; the destination port is the kind's port, the same
    // port the socket is bound to.
    inet_pton(AF_INET, GROUP, &to.sin_addr);
    if (sendto(m_socket.Get(), data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        TRACE("error in sendto (%d)\n", errno);
        return false;
    }
    return true;
}

CMulticastLink::Silence CMulticastLink::CheckSilence()
{
    const uint32_t now = a_GetTickCount();
    // Unsigned subtraction keeps the checks right across a wrap of the tick count. Example:
    // threshold 5000, last check at 1000 and now 4000 give 3000, so NotDue. At 7000 the check
    // runs: with the last receive at 3000, quiet is 4000 and the device counts as heard.
    if (now - m_lastCheck <= m_kind.silenceThreshold)
        return Silence::NotDue;
    m_lastCheck = now;
    // Before any datagram m_lastReceive is 0, so quiet is the whole tick count.
    const uint32_t quiet = now - m_lastReceive.load();
    if (quiet <= m_kind.silenceThreshold)
        return Silence::Heard;
    if (m_kind.silence)
        TRACE(m_kind.silence, long(quiet));
    return Silence::Silent;
}

// ---- the receive thread -------------------------------------------------------------------------

// Set before the link is ready, so that Send, which looks at the socket only then, sees it.
int CMulticastLink::OpenSocket()
{
    m_socket.Reset(socket(AF_INET, SOCK_DGRAM, 0));
    if (!m_socket.IsOpen())
        TRACE("error in socket\n");
    // ReceiveThread treats a negative answer as failure.
    return m_socket.Get();
}

bool CMulticastLink::Prepare(int fd, uint32_t interfaceAddress)
{
    const int on = 1;
    // SO_REUSEADDR lets the sockets of several links bind the same port, so each link of a kind on
    // this computer gets every group datagram.
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        TRACE("error in setsockopt (SO_REUSEADDR) %ld\n", long(errno));
    // With loopback off, datagrams this host sends to the group are not delivered back to sockets
    // on this host.
    const unsigned char loop = 0;
    if (setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0)
        TRACE("error in setsockopt (IP_MULTICAST_LOOP)\n");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(m_kind.port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // Binding is the only step whose failure stops the link; the failures of the other options are
    // traced and the link goes on.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        TRACE(m_kind.bindFailed, long(errno));
        return false;
    }
    ip_mreq membership{};
    inet_pton(AF_INET, GROUP, &membership.imr_multiaddr);
    membership.imr_interface.s_addr = interfaceAddress;
    // A failed join is traced, but the link still becomes ready and can send.
    if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
        TRACE(m_kind.membershipFailed, long(errno));
    in_addr outgoing{};
    outgoing.s_addr = interfaceAddress;
    // The outgoing interface is set only for a configured address; with any interface the system's
    // choice stands.
    if (interfaceAddress != htonl(INADDR_ANY) &&
        setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &outgoing, sizeof outgoing) != 0)
        TRACE("error in setsockopt (IP_MULTICAST_IF) %ld\n", long(errno));
    return true;
}

void CMulticastLink::TraceHostNames()
{
    char name[256] = "";
    // One byte is held back so the name stays terminated even when it fills the buffer.
    if (gethostname(name, sizeof name - 1) != 0)
        return;
    TRACE("my name: %s\n", name);
    const CAddressLookup lookup(name, m_resolve);
    // The lookup ends early when the stop descriptor fires; the worker is then told that the stop
    // ended it, and nothing more is traced.
    if (!lookup.WaitUnless(m_worker.StopFd())) {
        m_worker.EndedByStop();
        return;
    }
    const HostAddresses found = lookup.Result();
    if (found.addresses.empty())
        return;
    // Without a canonical name the short name is traced again.
    TRACE("full name: %s\n", found.canonicalName.empty() ? name : found.canonicalName.c_str());
    int number = 1;
    for (const in_addr& address : found.addresses)
        TRACE(". %d: %s\n", number++, Dotted(address).c_str());
}

void CMulticastLink::ReceiveThread(uint32_t interfaceAddress)
{
    const int fd = OpenSocket();
    if (fd < 0)
        return;
    TraceHostNames();
    // The stop is checked again here because the lookup may have ended because of it; only after a
    // successful Prepare is the link marked ready.
    if (m_worker.StopRequested() || !Prepare(fd, interfaceAddress))
        return;
    m_ready = true;
    ReceiveLoop(fd);
}

void CMulticastLink::ReceiveLoop(int fd)
{
    uint8_t buffer[RECEIVE_LIMIT];
    // Any wait result other than Stopped leads to a read; MSG_DONTWAIT keeps a read without data
    // from blocking, and EAGAIN then simply goes back to the wait.
    while (m_worker.WaitFor(fd, POLLIN, CDeviceWorker::kForever) != CDeviceWorker::Result::Stopped) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // MSG_TRUNC gives the datagram's real length, so a longer one is told apart.
        const ssize_t length = recvfrom(fd, buffer, sizeof buffer, MSG_TRUNC | MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (length < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // Other receive errors are traced, and the loop keeps running.
        if (length < 0) {
            TRACE(m_kind.receiveError, errno);
            continue;
        }
        // The gate first: of another sender's datagram not even the length is traced.
        if (!m_peers.Admit(from))
            continue;
        // With MSG_TRUNC the length can exceed the buffer; such datagrams are dropped with
        // EMSGSIZE.
        if (size_t(length) > sizeof buffer) {
            TRACE(m_kind.receiveError, EMSGSIZE);
            continue;
        }
        TRACE(m_kind.received, int(length), Dotted(from.sin_addr).c_str());
        // Datagrams of any other size are only traced; they neither stamp the time nor reach the
        // store step.
        if (size_t(length) == m_kind.acceptedSize) {
            // The time first: whoever sees the stored values also sees the device as heard.
            m_lastReceive = a_GetTickCount();
            m_store(buffer, size_t(length));
        }
    }
}

#include "CMulticastLink.h"

#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "basalt.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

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
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

}  // namespace

CMulticastLink::CMulticastLink(const MulticastKind& kind, StoreStep store, CAddressLookup::Resolve resolve)
    : m_kind(kind), m_store(std::move(store)), m_resolve(std::move(resolve))
{
}

CMulticastLink::~CMulticastLink() { Stop(); }

void CMulticastLink::Start()
{
    if (m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
    }
    m_interface = InterfaceFromSettings();
    m_thread = std::thread(&CMulticastLink::ReceiveThread, this, m_interface);
}

void CMulticastLink::Stop()
{
    m_ready = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        if (m_socket >= 0)
            shutdown(m_socket, SHUT_RDWR);
    }
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
}

bool CMulticastLink::Send(const uint8_t* data, size_t size)
{
    if (!m_ready)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_kind.port);
    inet_pton(AF_INET, GROUP, &to.sin_addr);
    if (sendto(m_socket, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        TRACE("error in sendto (%d)\n", errno);
        return false;
    }
    return true;
}

CMulticastLink::Silence CMulticastLink::CheckSilence()
{
    const uint32_t now = a_GetTickCount();
    if (now - m_lastCheck <= m_kind.silenceThreshold)
        return Silence::NotDue;
    m_lastCheck = now;
    const uint32_t quiet = now - m_lastReceive.load();
    if (quiet <= m_kind.silenceThreshold)
        return Silence::Heard;
    if (m_kind.silence)
        TRACE(m_kind.silence, long(quiet));
    return Silence::Silent;
}

// ---- the receive thread -------------------------------------------------------------------------

int CMulticastLink::OpenSocket()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        TRACE("error in socket\n");
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping) {
        close(fd);
        return -1;
    }
    m_socket = fd;
    return fd;
}

bool CMulticastLink::Prepare(int fd, uint32_t interfaceAddress)
{
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        TRACE("error in setsockopt (SO_REUSEADDR) %ld\n", long(errno));
    const unsigned char loop = 0;
    if (setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0)
        TRACE("error in setsockopt (IP_MULTICAST_LOOP)\n");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(m_kind.port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        TRACE(m_kind.bindFailed, long(errno));
        return false;
    }
    ip_mreq membership{};
    inet_pton(AF_INET, GROUP, &membership.imr_multiaddr);
    membership.imr_interface.s_addr = interfaceAddress;
    if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
        TRACE(m_kind.membershipFailed, long(errno));
    in_addr outgoing{};
    outgoing.s_addr = interfaceAddress;
    if (interfaceAddress != htonl(INADDR_ANY) &&
        setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &outgoing, sizeof outgoing) != 0)
        TRACE("error in setsockopt (IP_MULTICAST_IF) %ld\n", long(errno));
    return true;
}

// The socket is not bound yet, so nothing but the stop's shut-down makes it readable.
void CMulticastLink::TraceHostNames(int fd) const
{
    char name[256] = "";
    if (gethostname(name, sizeof name - 1) != 0)
        return;
    TRACE("my name: %s\n", name);
    const CAddressLookup lookup(name, m_resolve);
    if (!lookup.WaitUnless(fd))
        return;
    const HostAddresses found = lookup.Result();
    if (found.addresses.empty())
        return;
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
    TraceHostNames(fd);
    if (!Prepare(fd, interfaceAddress))
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        m_ready = true;
    }
    ReceiveLoop(fd);
}

void CMulticastLink::ReceiveLoop(int fd)
{
    uint8_t buffer[RECEIVE_LIMIT];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // MSG_TRUNC gives the datagram's real length, so a longer one is told apart.
        const ssize_t length =
            recvfrom(fd, buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (m_stopping)
            return;
        if (length < 0 || size_t(length) > sizeof buffer) {
            TRACE(m_kind.receiveError, length < 0 ? errno : EMSGSIZE);
            continue;
        }
        TRACE(m_kind.received, int(length), Dotted(from.sin_addr).c_str());
        if (size_t(length) == m_kind.acceptedSize) {
            // The time first: whoever sees the stored values also sees the device as heard.
            m_lastReceive = a_GetTickCount();
            m_store(buffer, size_t(length));
        }
    }
}

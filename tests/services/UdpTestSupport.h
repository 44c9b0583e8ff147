#pragma once
// Fakes and helpers for the tests of the UDP service and the adapter information: a fixed
// adapter list, an account check, an address-change watch, a UDP client on 127.0.0.1, and the
// request datagrams written field by field at their offsets.

#include "CAddressChangeWatch.h"
#include "CLoginChecker.h"
#include "CNetworkAdapters.h"
#include "CSocket.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace udptest {

using Bytes = std::vector<uint8_t>;

inline uint32_t Ip(const char* dotted)
{
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return address.s_addr;
}

// The description is set equal to the name, and the three addresses go through Ip. Fields not set
// here keep NetworkAdapter's own defaults.
inline NetworkAdapter Adapter(const std::string& name, uint32_t index, std::vector<uint8_t> mac, const char* ip,
                              const char* mask, const char* gateway, uint32_t dhcp = 0)
{
    NetworkAdapter adapter;
    adapter.name = name;
    adapter.description = name;
    adapter.index = index;
    adapter.hardwareAddress = std::move(mac);
    adapter.ip = Ip(ip);
    adapter.mask = Ip(mask);
    adapter.gateway = Ip(gateway);
    adapter.dhcp = dhcp;
    return adapter;
}

// Every member takes m_mutex, because a service thread may call Read or Interfaces while the test
// thread calls Set or SetFailing.
class FakeNetworkAdapters : public CNetworkAdapters {
public:
    explicit FakeNetworkAdapters(std::vector<NetworkAdapter> adapters = {}) : m_adapters(std::move(adapters)) {}
    bool Read(std::vector<NetworkAdapter>& adapters) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // While failing, the output vector is left exactly as the caller passed it.
        if (m_fail)
            return false;
        adapters = m_adapters;
        return true;
    }
    std::vector<std::pair<uint32_t, std::string>> Interfaces() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The table always begins with index 1 named "lo", then each adapter's index and name in
        // list order, even while reads are set to fail.
        std::vector<std::pair<uint32_t, std::string>> interfaces{{1, "lo"}};
        for (const NetworkAdapter& adapter : m_adapters)
            interfaces.emplace_back(adapter.index, adapter.name);
        return interfaces;
    }
    void Set(std::vector<NetworkAdapter> adapters)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_adapters = std::move(adapters);
    }
    void SetFailing(bool fail)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fail = fail;
    }

private:
    std::mutex m_mutex;
    std::vector<NetworkAdapter> m_adapters;
    bool m_fail = false;
};

// Knows one account; remembers every name and password it was asked about.
class RecordingLoginChecker : public CLoginChecker {
public:
    RecordingLoginChecker(std::string user, std::string password) : m_user(std::move(user)), m_password(std::move(password))
    {
    }
    // The pair is logged before the comparison, so Asked shows refused attempts too. Only an exact
    // match of both strings succeeds, and the account then gets this process's own uid and gid.
    bool Check(const std::string& user, const std::string& password, LoginAccount& account) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_asked.emplace_back(user, password);
        if (user != m_user || password != m_password)
            return false;
        account.user = user;
        account.uid = getuid();
        account.gid = getgid();
        return true;
    }
    // Returns a copy taken under the lock, so the result does not change while a service thread
    // goes on checking.
    std::vector<std::pair<std::string, std::string>> Asked() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }

private:
    // Mutable so that the const Asked can lock it.
    mutable std::mutex m_mutex;
    std::string m_user, m_password;
    std::vector<std::pair<std::string, std::string>> m_asked;
};

// Every wait reports a change at once, unless told to wait for the cancel descriptor.
class FakeAddressChangeWatch : public CAddressChangeWatch {
public:
    bool Open() override
    {
        ++opens;
        return true;
    }
    // In blocking mode only the cancel descriptor is polled: readable within timeoutMs gives -1, a
    // time-out gives 0, and a poll error also gives 0, since only a poll result of 1 counts.
    int Wait(int timeoutMs, int cancelFd) override
    {
        ++waits;
        if (!blockUntilCancel)
            return 1;
        pollfd cancel{cancelFd, POLLIN, 0};
        return poll(&cancel, 1, timeoutMs) == 1 ? -1 : 0;
    }
    void Close() override { ++closes; }

    // Atomic, because the service calls the methods from its own thread while the test reads the
    // counts or sets the flag.
    std::atomic<int> opens{0}, waits{0}, closes{0};
    std::atomic<bool> blockUntilCancel{false};
};

// A UDP socket on 127.0.0.1 that plays the management tool.
class UdpClient {
public:
    // Bound to `address` of the loopback network (127.0.0.0/8) and `port`, 0 for any free one.
    explicit UdpClient(const char* address = "127.0.0.1", uint16_t port = 0)
        : m_socket(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in local = Loopback(port);
        inet_pton(AF_INET, address, &local.sin_addr);
        bind(m_socket.Fd(), reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    // The port the socket actually got, which is the one the service answers to when 0 was asked
    // for.
    uint16_t Port() const { return m_socket.LocalPort(); }
    int Fd() const { return m_socket.Fd(); }
    void SendTo(uint16_t port, const Bytes& datagram) const
    {
        sockaddr_in to = Loopback(port);
        sendto(m_socket.Fd(), datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // The next datagram (nothing after the time-out, when one is given).
    std::optional<Bytes> Receive(int timeoutMs = UNTIL_DONE) const
    {
        // The datagram is read only when WaitReadable reports 1; any other result gives nothing.
        if (m_socket.WaitReadable(timeoutMs) != 1)
            return std::nullopt;
        // One datagram per call. A datagram longer than 2048 bytes is cut to the buffer, and its
        // remainder is lost.
        Bytes buffer(2048);
        ssize_t n = recv(m_socket.Fd(), buffer.data(), buffer.size(), 0);
        if (n < 0)
            return std::nullopt;
        buffer.resize(size_t(n));
        return buffer;
    }

private:
    static sockaddr_in Loopback(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    CSocket m_socket;
};

// Request datagrams written at the offsets of the layout, independent of the service's code.
inline void Put16(Bytes& d, size_t at, uint16_t v)
{
    // Most significant byte first: Put16(d, 0, 0x0102) gives d[0] = 0x01 and d[1] = 0x02.
    d[at] = uint8_t(v >> 8);
    d[at + 1] = uint8_t(v);
}
inline void PutText(Bytes& d, size_t at, const std::string& text)
{
    // No terminator is written; the zero-filled buffer ends text shorter than its field.
    std::memcpy(&d[at], text.data(), text.size());
}
inline void PutRaw32(Bytes& d, size_t at, uint32_t v)
{
    // Copies the bytes as they lie in memory, so an Ip result lands in network byte order.
    std::memcpy(&d[at], &v, 4);
}

inline Bytes DiscoveryRequest(uint16_t tag)
{
    // Four bytes: command 1 at offset 0 and the tag at offset 2, both big-endian.
    Bytes d(4);
    Put16(d, 0, 1);
    Put16(d, 2, tag);
    return d;
}

inline Bytes AccountRequest(uint16_t command, size_t size, const std::vector<uint8_t>& mac, const std::string& user,
                            const std::string& password)
{
    // Common head: the command at 0, a fixed 0x0BAD at 2, six MAC bytes at 4, the user at 10 and
    // the password at 26, 16 bytes each up to offset 42. `size` sets the total, and unwritten
    // bytes stay zero. mac must hold at least 6 bytes.
    Bytes d(size);
    Put16(d, 0, command);
    Put16(d, 2, 0x0BAD);
    std::memcpy(&d[4], mac.data(), 6);
    PutText(d, 10, user);
    PutText(d, 26, password);
    return d;
}

inline Bytes RebootRequest(const std::vector<uint8_t>& mac, const std::string& user, const std::string& password)
{
    // Command 3, 42 bytes: the datagram ends where the password field ends.
    return AccountRequest(3, 42, mac, user, password);
}

inline Bytes SetAddressRequest(const std::vector<uint8_t>& mac, const std::string& user, const std::string& password,
                               uint32_t dhcp, const char* ip, const char* mask, const char* gateway)
{
    // Command 2, 58 bytes: after the head come dhcp at 42, then ip, mask and gateway at 46, 50 and
    // 54, four bytes each.
    Bytes d = AccountRequest(2, 58, mac, user, password);
    // Unlike the 16-bit fields, dhcp is least significant byte first: 1 becomes 01 00 00 00.
    for (int i = 0; i < 4; ++i)
        d[42 + i] = uint8_t(dhcp >> (8 * i));  // little-endian
    PutRaw32(d, 46, Ip(ip));
    PutRaw32(d, 50, Ip(mask));
    PutRaw32(d, 54, Ip(gateway));
    return d;
}

}  // namespace udptest

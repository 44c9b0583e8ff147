#pragma once
// The gateway of the heating controllers (or of another kind on its port), played on the loopback
// interface: it sends datagrams to the group on the port from a socket of its own and records what
// the controls send there (the datagrams that come from the port).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

class FakeHeatingGateway {
public:
    static constexpr uint16_t PORT = 1501;
    using Datagram = std::vector<uint8_t>;
    using Value = std::array<uint8_t, 6>;

    explicit FakeHeatingGateway(uint16_t port = PORT) : m_port(port)
    {
        m_listen = Open();
        const int on = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(m_port);
        // IsBound turns false if either the bind or joining the group fails; the sockets and the
        // thread are made either way.
        m_bound = bind(m_listen, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
        ip_mreq membership{};
        inet_pton(AF_INET, "224.0.0.100", &membership.imr_multiaddr);
        inet_pton(AF_INET, "127.0.0.1", &membership.imr_interface);
        m_bound = m_bound && setsockopt(m_listen, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0;
        // This socket is never bound, so it sends from a port the system picks rather than m_port,
        // which is what lets Listen drop the gateway's own datagrams.
        m_send = Open();
        m_thread = std::thread([this] { Listen(); });
    }
    ~FakeHeatingGateway()
    {
        // The flag is set before shutdown so that the loop sees it once recvfrom returns and ends;
        // join precedes close so the thread never reads a closed descriptor.
        m_stop = true;
        shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        close(m_listen);
        close(m_send);
    }
    FakeHeatingGateway(const FakeHeatingGateway&) = delete;
    FakeHeatingGateway& operator=(const FakeHeatingGateway&) = delete;

    bool IsBound() const { return m_bound; }

    void Send(const Datagram& datagram) const
    {
        sockaddr_in group{};
        group.sin_family = AF_INET;
        group.sin_port = htons(m_port);
        inet_pton(AF_INET, "224.0.0.100", &group.sin_addr);
        sendto(m_send, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
    }

    // What the controls sent so far.
    std::vector<Datagram> Received() const
    {
        // Listen appends from its own thread, so reads take the same mutex and hand back a copy.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    size_t ReceivedCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received.size();
    }

    // A 384-byte datagram of all 48 points, zero but for `values`, its records in a shuffled order.
    static Datagram AllPoints(const std::map<int, Value>& values, unsigned seed = 1)
    {
        // Each record is eight bytes (point number, a zero byte, six value bytes), so 48 records
        // make 384. With values {5: v}, point 5's record carries v and every other record carries
        // zeros. The same seed always gives the same order.
        std::vector<int> points(48);
        for (int i = 0; i < 48; ++i)
            points[size_t(i)] = i + 1;
        std::shuffle(points.begin(), points.end(), std::mt19937(seed));
        Datagram datagram;
        for (int point : points) {
            const auto found = values.find(point);
            const Value value = found == values.end() ? Value{} : found->second;
            datagram.push_back(uint8_t(point));
            datagram.push_back(0);
            datagram.insert(datagram.end(), value.begin(), value.end());
        }
        return datagram;
    }

private:
    static int Open()
    {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        in_addr loopback{};
        inet_pton(AF_INET, "127.0.0.1", &loopback);
        setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
        return fd;
    }

    void Listen()
    {
        uint8_t buffer[2048];
        while (!m_stop) {
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t length =
                recvfrom(m_listen, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
            // A failed receive, such as one after shutdown, is skipped; a datagram over 2048 bytes
            // is kept cut to that size.
            if (m_stop || length < 0)
                continue;
            if (ntohs(from.sin_port) != m_port)
                continue;  // our own datagrams, looped back
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.emplace_back(buffer, buffer + length);
        }
    }

    uint16_t m_port;
    int m_listen = -1;
    int m_send = -1;
    bool m_bound = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Datagram> m_received;
};

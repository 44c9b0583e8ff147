#pragma once
// The console benches' clients and their round trips: a client of either console sends a line and
// reads its reply line; the telnet one is a bare socket. Many clients at once each come from an
// address of their own, log in, then set a value on their own fader and wait for each reply.
#include "BenchSupport.h"
#include "ConsoleBenchObjects.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class ConsoleClient {
public:
    virtual ~ConsoleClient() = default;
    // Whether it connected and logged in.
    bool Ok() const { return m_ok; }

    // Sends one line and returns its reply line; empty when the connection ended.
    std::string Ask(const std::string& line) { return Send(line) ? ReadLine() : std::string(); }
    bool Set(const std::string& object, int value)
    {
        return !Ask(object + "*gain=" + std::to_string(value) + "\r\n").empty();
    }

protected:
    virtual bool Send(const std::string& line) = 0;
    virtual int Receive(char* buffer, size_t size) = 0;
    // The next line received, its end included; empty when the connection ended. What came after
    // it stays for the next.
    std::string ReadLine()
    {
        size_t end;
        while ((end = m_pending.find('\n')) == std::string::npos) {
            char buffer[4096];
            const int n = Receive(buffer, sizeof buffer);
            if (n <= 0)
                return {};
            m_pending.append(buffer, size_t(n));
        }
        std::string line = m_pending.substr(0, end + 1);
        m_pending.erase(0, end + 1);
        return line;
    }

    bool m_ok = false;

private:
    std::string m_pending;  // received, not yet read as a line
};

// A loopback client of the telnet console (or of a bound that speaks as it does): connects from
// `from`, reads the banner's four lines and, when `login` is given, logs in with it.
class TelnetConsoleClient : public ConsoleClient {
public:
    TelnetConsoleClient(uint16_t port, const std::string& from, const char* login = nullptr)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        m_ok = connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ReadBanner() &&
               (!login || Ask(login) == "doc*login=1 \r\n");
    }
    ~TelnetConsoleClient() override { close(m_fd); }

protected:
    bool Send(const std::string& line) override
    {
        return send(m_fd, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size());
    }
    int Receive(char* buffer, size_t size) override { return int(recv(m_fd, buffer, size, 0)); }

private:
    bool ReadBanner()
    {
        for (int line = 0; line < 4; ++line)
            if (ReadLine().empty())
                return false;
        return true;
    }

    int m_fd = -1;
};

using ConnectConsoleClient = std::function<std::unique_ptr<ConsoleClient>(const std::string& from)>;

// `clients` clients connect and log in, each from an address of its own (an address holds four
// sessions before their login); once all have, each sets a value on its fader `tripsEach` times,
// while this thread, the user-interface thread, serves until none runs. Only the round trips are
// timed. Reports the round trips per second, the seconds per round trip, the CPU time the process
// (clients and console) spent per round trip in microseconds, and whether a client failed.
inline void ClientTrips(const ConnectConsoleClient& connect, int clients, int tripsEach)
{
    std::atomic<int> running{clients};
    std::atomic<long> trips{0};
    std::atomic<bool> failed{false};
    std::optional<Stopwatch> stopwatch;
    std::barrier ready(clients, [&]() noexcept { stopwatch.emplace(); });
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            std::unique_ptr<ConsoleClient> client = connect("127.0.0." + std::to_string(10 + c));
            ready.arrive_and_wait();
            const std::string object = "Fader" + std::to_string(c + 1);
            for (int i = 0; client->Ok() && i < tripsEach; ++i) {
                if (!client->Set(object, i)) {
                    failed = true;
                    break;
                }
                ++trips;
            }
            failed = failed || !client->Ok();
            --running;
        });
    ServeUntil([&] { return running == 0; });
    for (auto& thread : threads)
        thread.join();
    const double seconds = stopwatch->WallMs() / 1000;
    ReportFigure("trips", double(trips) / seconds);
    ReportFigure("trips_inverse", seconds / double(trips));
    ReportFigure("cpu_us_per_trip", stopwatch->CpuMs() * 1000 / double(trips));
    ReportFigure("failed", failed ? 1 : 0);
}

// How long stopping a worker takes while its peer does the worst it can: a pin module that keeps
// answering but never reads, a resolver that never answers, a touch display that never
// acknowledges or whose line is held, a program that ignores its end, a serial parser whose line
// stays silent. Each figure is the time from
// the stop request to the end of the join (or of the destructor), the worst and the median of
// kRuns, beside the bound of 2 s. It runs in a network namespace of its own, where the TCP send
// buffers are 4096 bytes; where it can also make a mount namespace the resolver is a silent
// server on 127.0.0.1:53 (the system's getaddrinfo then blocks for its time-out), else a resolver
// that blocks until released stands in.
#include "CCommandJob.h"
#include "CMulticastLink.h"
#include "network/CWolButtonWorker.h"
#include "network/CXPortWorker.h"
#include "display/ILCDPROPERTIES.h"
#include "IsolatedNetwork.h"
#include "house/LOGAMATICPROPERTIES.h"
#include "house/RS232PARSERPROPERTIES.h"
#include "UniqueFd.h"

#include <arpa/inet.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 10;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool Readable(int fd, int timeoutMs)
{
    pollfd one{fd, POLLIN, 0};
    return poll(&one, 1, timeoutMs) > 0;
}

// The resolver every lookup of the benchmark uses: the system's against the silent server, or a
// stand-in that blocks. `Begun` waits until a lookup has reached the resolver.
class SilentResolver {
public:
    bool Real() const { return m_dns.IsOpen(); }

    // A mount namespace of this process in which /etc/resolv.conf names a server that never answers.
    void TryReal()
    {
        const std::string conf = "/tmp/kelonet-silent-resolv.conf";
        std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:30 attempts:2\n";
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
            return;
        UniqueFd dns(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(53);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(dns.Get(), reinterpret_cast<sockaddr*>(&at), sizeof at) == 0)
            m_dns = std::move(dns);
    }

    // Every lookup asks for `name`, whatever it was given (the link asks for the host's own name,
    // which the hosts file answers).
    CAddressLookup::Resolve Function(const std::string& name)
    {
        if (Real())
            return [name](const std::string&) { return CAddressLookup::SystemResolve(name); };
        return [this](const std::string&) {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_begun;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_released; });
            return HostAddresses{};
        };
    }

    // Waits until a lookup has reached the resolver (its query arrived at the silent server).
    bool Begun()
    {
        if (Real()) {
            if (!Readable(m_dns.Get(), 10000))
                return false;
            char query[512];
            while (recv(m_dns.Get(), query, sizeof query, MSG_DONTWAIT) > 0) {
            }
            return true;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool begun = m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_begun > 0; });
        m_begun = 0;
        return begun;
    }

    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    UniqueFd m_dns;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_begun = 0;
    bool m_released = false;
};

struct Figure {
    std::vector<double> ms;
    void Add(double value) { ms.push_back(value); }
    void Print(const char* name) const
    {
        if (ms.empty()) {
            std::printf("%-44s not measured\n", name);
            return;
        }
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-44s worst %8.2f ms  median %8.2f ms  (%zu runs; bound 2000 ms)\n", name, sorted.back(),
                    sorted[sorted.size() / 2], sorted.size());
    }
};

// Times `stop` once `ready` has said the worker blocks where it should.
template <typename Stop>
void Measure(Figure& figure, bool ready, Stop stop)
{
    if (!ready)
        return;
    const auto start = Clock::now();
    stop();
    figure.Add(Milliseconds(Clock::now() - start));
}

// A pin module that accepts, answers every command it is sent and reads none.
void PinModuleThatNeverReads(Figure& figure)
{
    UniqueFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int small = 1;
    setsockopt(listener.Get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (bind(listener.Get(), reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(listener.Get(), 4) != 0 ||
        getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&at), &length) != 0)
        return;
    for (int run = 0; run < kRuns; ++run) {
        CXPortWorker worker(ntohs(at.sin_port));
        std::atomic<bool> sendWaits{false};
        worker.Thread().SetWaitObserver([&](uint32_t ms) {
            if (ms == CXPortWorker::kSendWaitMs)
                sendWaits = true;
        });
        worker.Start("127.0.0.1");
        if (!Readable(listener.Get(), 5000))
            return;
        UniqueFd module(accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        const uint8_t reply[] = {0x13, 0, 0, 0, 0};
        for (int i = 0; i < 100000 && !sendWaits; ++i) {
            worker.Raise(CXPortWorker::RequestGet);
            (void)send(module.Get(), reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        Measure(figure, sendWaits, [&] { worker.Stop(); });
    }
}

template <typename Worker, typename Begin, typename Stop>
void StopDuringLookup(Figure& figure, SilentResolver& resolver, const std::string& name, Begin begin, Stop stop)
{
    for (int run = 0; run < kRuns; ++run) {
        Worker worker = begin(resolver.Function(name));
        Measure(figure, resolver.Begun(), [&] { stop(*worker); });
    }
}

// A touch display that never acknowledges, or whose line is held by flow control: the editor's
// reader waits for the acknowledge or for room; the figure is the editor's destruction.
void TouchDisplay(Figure& figure, bool heldLine)
{
    for (int run = 0; run < kRuns; ++run) {
        int display = -1, terminal = -1;
        char name[128] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&display, &terminal, name, &raw, nullptr) != 0)
            return;
        UniqueFd displaySide(display), terminalSide(terminal);
        auto editor = std::make_unique<ILCDPROPERTIES>();
        const std::string line = std::string("port=") + name;
        editor->OnLoad(0, reinterpret_cast<long>(line.c_str()));
        if (heldLine)
            tcflow(terminal, TCOOFF);
        const uint8_t selectAndDrag[] = {0x4B, 2, 0, 0, 0, 0, 0, 0x4B, 1, 0x00, 0x08, 0x00, 0x3C, 0x00};
        (void)!write(display, selectAndDrag, sizeof selectAndDrag);
        // Held: give the reader time to take the touches and find no room; else the first
        // command's arrival shows it waits for the acknowledge.
        const bool waiting = heldLine ? (std::this_thread::sleep_for(std::chrono::milliseconds(300)), true)
                                      : Readable(display, 5000);
        Measure(figure, waiting, [&] { editor.reset(); });
    }
}

// A program that ignores SIGTERM and leaves a child holding its output open.
void StubbornProgram(Figure& figure)
{
    const std::string started = "/tmp/kelonet-bench-started";
    for (int run = 0; run < kRuns; ++run) {
        std::filesystem::remove(started);
        auto job = std::make_unique<CCommandJob>(
            std::vector<std::string>{"/bin/sh", "-c", "trap '' TERM; sleep 60 & echo > " + started + "; sleep 60"},
            [](CommandResult&&) {});
        bool running = false;
        for (int i = 0; i < 500 && !running; ++i) {
            running = std::filesystem::exists(started);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Measure(figure, running, [&] { job.reset(); });
    }
}

// A serial parser whose line stays silent: its worker idles between checks. The stop comes at a
// different point of the idle step each run (the step is up to a second), and the figure is the
// parser's destruction.
void SilentSerialParser(Figure& figure)
{
    for (int run = 0; run < kRuns; ++run) {
        auto parser = std::make_unique<RS232PARSERPROPERTIES>();
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + 110 * run));
        Measure(figure, true, [&] { parser.reset(); });
    }
}

}  // namespace

int main(int, char** argv)
{
    IsolateNetwork(argv);
    if (!std::getenv("KELONET_BENCH_NETNS")) {
        std::printf("needs a network namespace of its own; none can be made here\n");
        return 0;
    }
    std::ofstream("/proc/sys/net/ipv4/tcp_wmem") << "4096 4096 4096";
    SilentResolver resolver;
    resolver.TryReal();
    std::printf("resolver: %s\n", resolver.Real() ? "the system's, against a silent server (time-out 30 s, 2 tries)"
                                                 : "a stand-in that blocks (no mount namespace)");

    Figure pins, pinLookup, wolLookup, linkLookup, touchAck, touchHeld, program, parser;
    PinModuleThatNeverReads(pins);
    StopDuringLookup<std::unique_ptr<CXPortWorker>>(
        pinLookup, resolver, "pins.example",
        [](CAddressLookup::Resolve resolve) {
            auto worker = std::make_unique<CXPortWorker>(CXPortWorker::kPort, std::move(resolve));
            worker->Start("pins.example");
            return worker;
        },
        [](CXPortWorker& worker) { worker.Stop(); });
    StopDuringLookup<std::unique_ptr<CWolButtonWorker>>(
        wolLookup, resolver, "wol.example",
        [](CAddressLookup::Resolve resolve) {
            auto worker = std::make_unique<CWolButtonWorker>(std::move(resolve));
            worker->SetHost("wol.example");
            return worker;
        },
        [](CWolButtonWorker& worker) { worker.Stop(); });
    StopDuringLookup<std::unique_ptr<CMulticastLink>>(
        linkLookup, resolver, "link.example",
        [](CAddressLookup::Resolve resolve) {
            auto link = std::make_unique<CMulticastLink>(LOGAMATICPROPERTIES::CHANNEL,
                                                         [](const uint8_t*, size_t) {}, std::move(resolve));
            link->Start();
            return link;
        },
        [](CMulticastLink& link) { link.Stop(); });
    TouchDisplay(touchAck, false);
    TouchDisplay(touchHeld, true);
    StubbornProgram(program);
    SilentSerialParser(parser);

    pins.Print("pin controller, module never reads");
    pinLookup.Print("pin controller, resolver never answers");
    wolLookup.Print("Wake-on-LAN probe, resolver never answers");
    linkLookup.Print("multicast link start, resolver never answers");
    touchAck.Print("touch display, never acknowledges");
    touchHeld.Print("touch display, line held (XOFF)");
    program.Print("command job, program ignores SIGTERM");
    parser.Print("serial parser, line silent");
    resolver.Release();
    std::filesystem::remove("/tmp/kelonet-silent-resolv.conf");
    std::filesystem::remove("/tmp/kelonet-bench-started");
    return 0;
}

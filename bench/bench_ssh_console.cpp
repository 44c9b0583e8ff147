// Round trips of the console over SSH beside the telnet console's, 1 and 8 clients on loopback,
// measured side by side: each client logs in as a user of a user table (the SSH ones by password
// with libssh's client, the telnet ones with the console's login line), then sets a value on an
// object served by the user-interface thread, which runs its event loop as the program does, and
// waits for each reply. Only the round trips are timed: every client has logged in before the
// first is sent. Each figure is the first run in a fresh process; SSH and telnet take turns
// several times, and the median is printed with the lowest and highest. Goal: SSH within 1.5x.
#include "BenchSupport.h"
#include "ConsoleBenchObjects.h"
#include "OffscreenMeasurement.h"
#include "CConsoleAccounts.h"
#include "CDocumentHost.h"
#include "CRootWindow.h"
#include "CUserTable.h"
#include "ConsoleProject.h"
#include "RootWindowProc.h"
#include "SshContext.h"
#include "SshHandles.h"
#include "TelnetContext.h"
#include "basalt.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kTrips = 20000;
constexpr int kTurns = 5;
constexpr int kConsoleCores = 4;
const char kUser[] = "user";
const char kPassword[] = "userpw";

// A client of either console: sends a line, returns when its reply line is in.
class Client {
public:
    virtual ~Client() = default;
    virtual bool Ok() const = 0;
    virtual bool Send(const std::string& line) = 0;
    virtual int Receive(char* buffer, size_t size) = 0;

    bool Ask(const std::string& line)
    {
        if (!Send(line))
            return false;
        char buffer[256];
        for (;;) {
            const int n = Receive(buffer, sizeof buffer);
            if (n <= 0)
                return false;
            if (std::memchr(buffer, '\n', size_t(n)))
                return true;
        }
    }
};

class TelnetClient : public Client {
public:
    TelnetClient(uint16_t port, const std::string& from)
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
        m_ok = connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ReadLines(4) &&
               Ask(std::string("doc*login=") + kUser + "," + kPassword + "\r\n");
    }
    ~TelnetClient() override { close(m_fd); }
    bool Ok() const override { return m_ok; }
    bool Send(const std::string& line) override
    {
        return send(m_fd, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size());
    }
    int Receive(char* buffer, size_t size) override { return int(recv(m_fd, buffer, size, 0)); }

private:
    bool ReadLines(int count)
    {
        char buffer[4096];
        while (count > 0) {
            const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            for (ssize_t i = 0; i < n; ++i)
                count -= buffer[i] == '\n';
        }
        return true;
    }
    int m_fd = -1;
    bool m_ok = false;
};

class SshClient : public Client {
public:
    SshClient(uint16_t port, const std::string& from) : m_session(ssh_new())
    {
        unsigned int portNumber = port;
        int noDelay = 1;
        ssh_options_set(m_session.get(), SSH_OPTIONS_HOST, "127.0.0.1");
        ssh_options_set(m_session.get(), SSH_OPTIONS_PORT, &portNumber);
        ssh_options_set(m_session.get(), SSH_OPTIONS_BINDADDR, from.c_str());
        ssh_options_set(m_session.get(), SSH_OPTIONS_NODELAY, &noDelay);
        ssh_options_set(m_session.get(), SSH_OPTIONS_USER, kUser);
        // The station's key is the bench's own, made for this run: not looked up.
        m_ok = ssh_connect(m_session.get()) == SSH_OK &&
               ssh_userauth_password(m_session.get(), nullptr, kPassword) == SSH_AUTH_SUCCESS;
        if (m_ok)
            m_channel.reset(ssh_channel_new(m_session.get()));
        m_ok = m_ok && m_channel && ssh_channel_open_session(m_channel.get()) == SSH_OK &&
               ssh_channel_request_shell(m_channel.get()) == SSH_OK;
    }
    ~SshClient() override
    {
        m_channel.reset();
        if (m_session)
            ssh_disconnect(m_session.get());
    }
    bool Ok() const override { return m_ok; }
    bool Send(const std::string& line) override
    {
        return ssh_channel_write(m_channel.get(), line.data(), uint32_t(line.size())) == int(line.size());
    }
    int Receive(char* buffer, size_t size) override
    {
        return ssh_channel_read(m_channel.get(), buffer, uint32_t(size), 0);
    }

private:
    SshSessionPtr m_session;
    SshChannelPtr m_channel;
    bool m_ok = false;
};

// `clients` clients, each from an address of its own, log in; once all have, each sets a value
// `tripsEach` times. Reports the round trips per second.
void ClientTrips(const std::function<std::unique_ptr<Client>(const std::string& from)>& connect, int clients,
                 int tripsEach)
{
    std::atomic<int> running{clients};
    std::atomic<long> trips{0};
    std::atomic<bool> failed{false};
    Clock::time_point start;
    std::barrier ready(clients, [&]() noexcept { start = Clock::now(); });
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            std::unique_ptr<Client> client = connect("127.0.0." + std::to_string(10 + c));
            ready.arrive_and_wait();
            const std::string object = "Fader" + std::to_string(c + 1);
            for (int i = 0; client->Ok() && i < tripsEach; ++i) {
                if (!client->Ask(object + "*gain=" + std::to_string(i) + "\r")) {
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
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ReportFigure("trips", trips / seconds);
    ReportFigure("trips_inverse", seconds / double(trips));
    ReportFigure("failed", failed ? 1 : 0);
}

int MeasureOne(const std::string& what, int clients)
{
    const std::string folder = (fs::temp_directory_path() / ("kelonet-bench-" + std::to_string(getpid()))).string();
    fs::create_directories(folder);
    a_SetProgramFolder(folder);
    CUserTable users;
    users.ApplyLine("Administrator,adminpw,1-32");
    users.ApplyLine(std::string(kUser) + "," + kPassword + ",1");
    CDocumentHost root;
    CRootWindow window(&root, RootWindowProc(root));
    std::vector<std::unique_ptr<BenchWindow>> objects;
    for (int i = 1; i <= 8; ++i)
        objects.push_back(std::make_unique<BenchWindow>(&root, &window, "Fader" + std::to_string(i)));
    BenchProject project;
    const TelnetLogin login{true, std::make_shared<CConsoleAccounts>(users), nullptr};
    const int tripsEach = kTrips / clients;
    if (what == "ssh") {
        SshContext console;
        console.root = &root;
        console.project = &project;
        console.address = "127.0.0.1";
        console.settings.port = 1;  // replaced by a free port below
        console.login = login;
        // A free port: the listener's own, given back before the console binds it.
        uint16_t port = 0;
        close(ListenOnLoopback(port, 1));
        console.settings.port = port;
        if (!SshServerStart(&console)) {
            fprintf(stderr, "the SSH console did not start: %s\n", console.failure.c_str());
            return 1;
        }
        ClientTrips([&](const std::string& from) { return std::make_unique<SshClient>(port, from); }, clients,
                    tripsEach);
        SshServerStop(&console);
    } else {
        TelnetContext console;
        console.root = &root;
        console.project = &project;
        console.address = "127.0.0.1";
        console.port = 0;
        console.login = login;
        TelnetServerStart(&console);
        const uint16_t port = TelnetServerPort(&console);
        ClientTrips([&](const std::string& from) { return std::make_unique<TelnetClient>(port, from); }, clients,
                    tripsEach);
        TelnetServerStop(&console);
    }
    for (auto& object : objects)
        a_RemoveHostinfo(&root, &object->m_object);
    fs::remove_all(folder);
    return 0;
}

void PrintSpread(const Spread& spread)
{
    printf("%.0f round trips/s (%.0f-%.0f)", spread.median, spread.low, spread.high);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (!what.empty() && !rest.empty()) {
        PinToFirstCores(kConsoleCores);
        return RunOffscreen(argc, argv, [&] {
            const int result = MeasureOne(what, std::atoi(rest[0].c_str()));
            a_CleanUp();
            return result;
        });
    }
    PrintMachineLoad();
    printf("%d round trips after the logins, consoles on %d cores; SSH and telnet in turn %d times each, each\n"
           "the first run in a fresh process: medians (lowest-highest)\n",
           kTrips, kConsoleCores, kTurns);
    constexpr double kGoal = 1.5;
    for (int clients : {1, 8}) {
        const InTurn turns = RunInTurn(kTurns, "ssh", "telnet", {std::to_string(clients)});
        printf("%d client%s, logged in as a user, setting a value: SSH ", clients, clients == 1 ? "" : "s");
        PrintSpread(turns.Ours("trips"));
        printf("; telnet ");
        PrintSpread(turns.Bound("trips"));
        const Spread ratio = turns.Ratio("trips_inverse");
        printf("; SSH's time over telnet's %.2f (%.2f-%.2f), goal <= %g%s%s\n", ratio.median, ratio.low, ratio.high,
               kGoal, ratio.median <= kGoal ? "" : ": MISSED",
               turns.Ours("failed").high || turns.Bound("failed").high ? " (a client failed)" : "");
    }
    return 0;
}

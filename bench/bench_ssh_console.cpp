// Round trips of the console over SSH beside the telnet console's, 1 and 8 clients on loopback,
// measured side by side: each client logs in as a user of a user table (the SSH ones by password
// with libssh's client, the telnet ones with the console's login line), then sets a value on an
// object served by the user-interface thread, which runs its event loop as the program does, and
// waits for each reply. Only the round trips are timed: every client has logged in before the
// first is sent. Each figure is the first run in a fresh process; SSH and telnet take turns
// several times, and the median is printed with the lowest and highest. Goal: SSH within 1.5x.
// Beside the time, the CPU time a round trip took in the whole process: the clients share the
// consoles' cores, so an SSH client's own cipher work is in both figures, as the telnet client's
// bare socket calls are.
#include "BenchSupport.h"
#include "ConsoleBenchObjects.h"
#include "ConsoleClients.h"
#include "OffscreenMeasurement.h"
#include "CConsoleAccounts.h"
#include "SshContext.h"
#include "SshHandles.h"
#include "TelnetContext.h"
#include "basalt.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kTrips = 20000;
constexpr int kTurns = 5;
constexpr int kConsoleCores = 4;

// A client of the SSH console as a user's would be: libssh's, logged in by password, a shell
// without a terminal (the telnet console echoes nothing either), each reply sent at once.
class SshClient : public ConsoleClient {
public:
    SshClient(uint16_t port, const std::string& from) : m_session(ssh_new())
    {
        unsigned int portNumber = port;
        int noDelay = 1;
        ssh_options_set(m_session.get(), SSH_OPTIONS_HOST, "127.0.0.1");
        ssh_options_set(m_session.get(), SSH_OPTIONS_PORT, &portNumber);
        ssh_options_set(m_session.get(), SSH_OPTIONS_BINDADDR, from.c_str());
        ssh_options_set(m_session.get(), SSH_OPTIONS_NODELAY, &noDelay);
        ssh_options_set(m_session.get(), SSH_OPTIONS_USER, BenchStation::USER);
        // The station's key is the bench's own, made for this run: not looked up.
        m_ok = ssh_connect(m_session.get()) == SSH_OK &&
               ssh_userauth_password(m_session.get(), nullptr, BenchStation::PASSWORD) == SSH_AUTH_SUCCESS;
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

protected:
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
};

int MeasureOne(const std::string& what, int clients)
{
    const std::string folder = (fs::temp_directory_path() / ("kelonet-bench-" + std::to_string(getpid()))).string();
    fs::create_directories(folder);
    a_SetProgramFolder(folder);
    int result = 0;
    {
        BenchStation station;
        TelnetLogin login;
        login.required = true;
        login.accounts = std::make_shared<CConsoleAccounts>(station.users);
        const int tripsEach = kTrips / clients;
        if (what == "ssh") {
            SshContext console;
            console.root = &station.root;
            console.project = &station.project;
            console.address = "127.0.0.1";
            console.login = login;
            // A free port: the listener's own, given back before the console binds it.
            uint16_t port = 0;
            close(ListenOnLoopback(port, 1));
            console.settings.port = port;
            if (SshServerStart(&console)) {
                ClientTrips([&](const std::string& from) { return std::make_unique<SshClient>(port, from); }, clients,
                            tripsEach);
            } else {
                fprintf(stderr, "the SSH console did not start: %s\n", console.failure.c_str());
                result = 1;
            }
            SshServerStop(&console);
        } else {
            TelnetContext console;
            console.root = &station.root;
            console.project = &station.project;
            console.address = "127.0.0.1";
            console.port = 0;
            console.login = login;
            TelnetServerStart(&console);
            const uint16_t port = TelnetServerPort(&console);
            ClientTrips(
                [&](const std::string& from) {
                    return std::make_unique<TelnetConsoleClient>(port, from, BenchStation::LOGIN_LINE);
                },
                clients, tripsEach);
            TelnetServerStop(&console);
        }
    }
    fs::remove_all(folder);
    return result;
}

void PrintSpread(const Spread& spread, const char* unit)
{
    printf("%.0f %s (%.0f-%.0f)", spread.median, unit, spread.low, spread.high);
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
    printf("%d round trips after the logins, clients and consoles on the same %d cores; SSH and telnet in turn\n"
           "%d times each, each the first run in a fresh process: medians (lowest-highest)\n",
           kTrips, kConsoleCores, kTurns);
    constexpr double kGoal = 1.5;
    for (int clients : {1, 8}) {
        const InTurn turns = RunInTurn(kTurns, "ssh", "telnet", {std::to_string(clients)});
        printf("%d client%s, logged in as a user, setting a value: SSH ", clients, clients == 1 ? "" : "s");
        PrintSpread(turns.Ours("trips"), "round trips/s");
        printf("; telnet ");
        PrintSpread(turns.Bound("trips"), "round trips/s");
        const Spread ratio = turns.Ratio("trips_inverse");
        printf("; SSH's time over telnet's %.2f (%.2f-%.2f), goal <= %g%s%s\n", ratio.median, ratio.low, ratio.high,
               kGoal, ratio.median <= kGoal ? "" : ": MISSED",
               turns.Ours("failed").high || turns.Bound("failed").high ? " (a client failed)" : "");
        printf("    CPU time per round trip, clients and console: SSH ");
        PrintSpread(turns.Ours("cpu_us_per_trip"), "us");
        printf("; telnet ");
        PrintSpread(turns.Bound("cpu_us_per_trip"), "us");
        printf("\n");
    }
    return 0;
}

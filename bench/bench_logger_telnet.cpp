// Figures of the event logger and the telnet console: events per second through Log into the
// database (queued, then written in batches), and console round trips per second for 1 and 8
// clients on loopback, each setting a value on an object served by the user-interface thread,
// which runs its event loop as the program does. Bounds: the same rows queued under a plain mutex
// and inserted with one prepared statement in one transaction into a table of the same shape; and
// a bare echo server in C calls, a thread per client answering each line with itself. Each figure
// is the first run in a fresh process; measurement and bound take turns, several times, and the
// median is printed with the lowest and highest. The console's processes run on the same four
// cores. With the console's login asked for, the same clients log in first as a user of a user
// table (objects on his layer) and are measured beside the console without a login. And the
// rate of guesses one address gets answered, while a logged-in client from another address is
// answered: its slowest round trip.
#include "BenchSupport.h"
#include "ConsoleBenchObjects.h"
#include "ConsoleClients.h"
#include "OffscreenMeasurement.h"
#include "CConsoleAccounts.h"
#include "CEventLogger.h"
#include "TelnetContext.h"
#include "basalt.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kConsoleTrips = 40000;
constexpr int kTurns = 5;
constexpr int kConsoleCores = 4;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

long long CountRows(const std::string& file)
{
    sqlite3* db = nullptr;
    long long rows = -1;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM log_messages;", -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return rows;
}

// `threads` callers log `perThread` events each; the logger writes every 100 ms and the rest at
// its stop.
void BenchLogger(const std::string& folder, int threads, int perThread)
{
    fs::remove_all(folder + "/Log");
    CEventLogger logger(std::chrono::milliseconds(100));
    logger.SetFile("");
    std::atomic<long> stamp{1700000000};
    auto start = Clock::now();
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                CEventLogger::Log(stamp++, 2, "Application", "User logged in", i % 4, "bench", t, i, "");
        });
    for (auto& caller : callers)
        caller.join();
    double queued = Seconds(start);
    logger.Stop();
    double written = Seconds(start);
    const int events = threads * perThread;
    ReportFigure("queued", events / queued);
    ReportFigure("written", events / written);
    ReportFigure("rows", double(CountRows(folder + "/Log/event.log")));
}

// The logger's bound: callers put their rows in a vector under a plain mutex; then one prepared
// insert in one transaction writes them into a table of the same shape.
void BareLogger(const std::string& folder, int threads, int perThread)
{
    struct Row {
        long stamp;
        int level, user, index;
    };
    std::mutex mutex;
    std::vector<Row> rows;
    std::atomic<long> stamp{1700000000};
    const auto start = Clock::now();
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                std::lock_guard<std::mutex> lock(mutex);
                rows.push_back({stamp++, i % 4, t, i});
            }
        });
    for (auto& caller : callers)
        caller.join();
    const double queued = Seconds(start);
    const std::string file = folder + "/bare.log";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE log_messages (timestamp INTEGER, msgid INTEGER, device TEXT, detail TEXT, level "
                 "INTEGER, facility TEXT, userdata1 INTEGER, userdata2 INTEGER, userdata3 TEXT, PRIMARY KEY "
                 "(timestamp, msgid, device, detail));",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO log_messages (timestamp, msgid, device, detail, level, facility, userdata1, "
                       "userdata2, userdata3) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9);",
                       -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    for (const Row& row : rows) {
        sqlite3_bind_int64(insert, 1, row.stamp);
        sqlite3_bind_int(insert, 2, 2);
        sqlite3_bind_text(insert, 3, "Application", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, "User logged in", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 5, row.level);
        sqlite3_bind_text(insert, 6, "bench", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 7, row.user);
        sqlite3_bind_int(insert, 8, row.index);
        sqlite3_bind_text(insert, 9, "", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    const double written = Seconds(start);
    const int events = threads * perThread;
    ReportFigure("queued", events / queued);
    ReportFigure("written", events / written);
    ReportFigure("rows", double(CountRows(file)));
}

// ---- console ------------------------------------------------------------------------------------

// One guesser from 127.0.0.2 tries passwords for `seconds`, a new connection whenever the
// console closes one; a logged-in client from 127.0.0.3 sets a value every 10 ms meanwhile.
// Reports the failed logins answered per minute, on average and in the busiest minute, and the
// client's slowest round trip.
void BenchGuesses(uint16_t port, int seconds)
{
    std::atomic<bool> over{false};
    std::vector<Clock::time_point> answered;  // the guesser's own
    std::atomic<double> slowest{0};
    std::atomic<bool> failed{false};
    const auto start = Clock::now();
    std::thread guesser([&] {
        for (int n = 0; !over;) {
            TelnetConsoleClient client(port, "127.0.0.2");
            while (!over && client.Ok() && client.Ask("doc*login=user,guess" + std::to_string(n++) + "\r\n") ==
                                               "doc*login=0 \r\n")
                answered.push_back(Clock::now());
            if (!client.Ok())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::thread user([&] {
        TelnetConsoleClient client(port, "127.0.0.3", BenchStation::LOGIN_LINE);
        failed = !client.Ok();
        for (int i = 0; client.Ok() && !over; ++i) {
            const auto sent = Clock::now();
            if (!client.Set("Fader1", i))
                failed = true;
            slowest = std::max(slowest.load(), Seconds(sent));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    ServeUntil([&] { return Seconds(start) >= seconds; });
    over = true;
    guesser.join();
    user.join();
    size_t busiest = 0;
    for (size_t first = 0, last = 0; last < answered.size(); ++last) {
        while (answered[last] - answered[first] >= std::chrono::minutes(1))
            ++first;
        busiest = std::max(busiest, last - first + 1);
    }
    ReportFigure("guesses_per_minute", double(answered.size()) * 60 / Seconds(start));
    ReportFigure("guesses_busiest_minute", double(busiest));
    ReportFigure("slowest_ms", slowest * 1000);
    ReportFigure("failed", failed ? 1 : 0);
}

// The console's bound: a bare echo server, a thread per client; the banner's four lines, then
// each line sent back as its reply.
class BareConsole {
public:
    BareConsole()
    {
        m_listener = ListenOnLoopback(m_port, 16);
        m_accept = std::thread([this] { Accept(); });
    }
    ~BareConsole()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_accept.join();
        for (auto& session : m_sessions)
            session.join();
        ::close(m_listener);
    }
    uint16_t Port() const { return m_port; }

private:
    void Accept()
    {
        for (;;) {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            m_sessions.emplace_back([this, fd] { Serve(fd); });
        }
    }
    void Serve(int fd)
    {
        const char banner[] = "console\r\n\r\nready\r\n>\r\n";
        ::send(fd, banner, sizeof banner - 1, MSG_NOSIGNAL);
        std::string pending;
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            pending.append(buffer, size_t(n));
            size_t start = 0;
            for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
                ::send(fd, pending.data() + start, end + 1 - start, MSG_NOSIGNAL);
            pending.erase(0, start);
        }
        ::close(fd);
    }
    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_accept;
    std::vector<std::thread> m_sessions;  // joined only after the accept thread ended
};

// `clients` telnet clients of `port`, logged in with `login` when given.
void ConsoleTrips(uint16_t port, int clients, int tripsEach, const char* login = nullptr)
{
    ClientTrips([&](const std::string& from) { return std::make_unique<TelnetConsoleClient>(port, from, login); },
                clients, tripsEach);
}

int MeasureOne(const std::string& what, int count)
{
    std::string folder = (fs::temp_directory_path() / ("kelonet-bench-" + std::to_string(getpid()))).string();
    fs::create_directories(folder);
    a_SetProgramFolder(folder);
    if (what == "log")
        BenchLogger(folder, count, 100000 / count);
    else if (what == "barelog")
        BareLogger(folder, count, 100000 / count);
    else if (what == "bareconsole") {
        BareConsole console;
        ConsoleTrips(console.Port(), count, kConsoleTrips / count);
    } else {
        const bool login = what != "console";
        BenchStation station;
        TelnetContext console;
        console.root = &station.root;
        console.project = &station.project;
        console.address = "127.0.0.1";
        console.port = 0;
        console.login.required = login;
        console.login.accounts = std::make_shared<CConsoleAccounts>(station.users);
        TelnetServerStart(&console);
        if (what == "guesses")
            BenchGuesses(TelnetServerPort(&console), count);
        else
            ConsoleTrips(TelnetServerPort(&console), count, kConsoleTrips / count,
                         login ? BenchStation::LOGIN_LINE : nullptr);
        TelnetServerStop(&console);
    }
    fs::remove_all(folder);
    return 0;
}


void PrintSpread(const char* unit, const Spread& spread)
{
    printf("%.0f %s (%.0f-%.0f)", spread.median, unit, spread.low, spread.high);
}

void PrintRatio(const Spread& ratio, double goal)
{
    printf("ratio %.2f (%.2f-%.2f)", ratio.median, ratio.low, ratio.high);
    if (goal > 0)
        printf(", goal <= %g%s", goal, ratio.median <= goal ? "" : ": MISSED");
}

// Round trips of `ours` and `bound` in turn, 1 and 8 clients; the bound's rate over ours is how
// much longer ours takes.
void PrintConsoleTurns(const char* ours, const char* bound, const char* title, const char* boundTitle, double goalOne,
                       double goalEight)
{
    for (int clients : {1, 8}) {
        const InTurn turns = RunInTurn(kTurns, ours, bound, {std::to_string(clients)});
        printf("%s, %d client%s setting a value: ", title, clients, clients == 1 ? "" : "s");
        PrintSpread("round trips/s", turns.Ours("trips"));
        printf("; %s ", boundTitle);
        PrintSpread("round trips/s", turns.Bound("trips"));
        printf("; ");
        PrintRatio(turns.Ratio("trips_inverse"), clients == 8 ? goalEight : goalOne);
        printf("%s\n", turns.Ours("failed").high || turns.Bound("failed").high ? " (a client failed)" : "");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (!what.empty() && !rest.empty()) {
        if (what.find("console") != std::string::npos)
            PinToFirstCores(kConsoleCores);
        return RunOffscreen(argc, argv, [&] {
            const int result = MeasureOne(what, std::atoi(rest[0].c_str()));
            a_CleanUp();
            return result;
        });
    }
    PrintMachineLoad();
    printf("100,000 events, %d console round trips; each figure the first in a fresh process, measurement and bound\n"
           "in turn %d times each: medians (lowest-highest)\n",
           kConsoleTrips, kTurns);
    for (int threads : {1, 4}) {
        const InTurn log = RunInTurn(kTurns, "log", "barelog", {std::to_string(threads)});
        printf("Log from %d thread%s: queued ", threads, threads == 1 ? "" : "s");
        PrintSpread("events/s", log.Ours("queued"));
        printf(", bound ");
        PrintSpread("events/s", log.Bound("queued"));
        printf(", ");
        PrintRatio(log.Ratio("queued"), 0);
        printf("\n    all in the database ");
        PrintSpread("events/s", log.Ours("written"));
        printf(", bound ");
        PrintSpread("events/s", log.Bound("written"));
        printf(", ");
        PrintRatio(log.Ratio("written"), 0);
        printf("; rows %.0f / %.0f\n", log.Ours("rows").low, log.Bound("rows").low);
    }
    printf("console on %d cores\n", kConsoleCores);
    PrintConsoleTurns("console", "bareconsole", "Console", "bound (bare echo server)", 0, 2.0);
    PrintConsoleTurns("loginconsole", "console", "Console with a user's login", "without the login", 1.05, 1.05);
    const FreshRun guesses = RunFresh("guesses", {"130"});
    printf("Guesses from one address over 130 s: %.1f failed logins answered a minute, %.0f in the busiest minute\n"
           "    (goal <= 5); a logged-in client from another address: slowest round trip %.1f ms (goal <= 50)%s\n",
           guesses["guesses_per_minute"], guesses["guesses_busiest_minute"], guesses["slowest_ms"],
           guesses["failed"] ? " (a client failed)" : "");
    return 0;
}

// Figures of the event logger and the telnet console: events per second through Log into the
// database (queued, then written in batches), and console round trips per second for 1 and 8
// clients on loopback, each setting a value on an object served by the user-interface thread.
#include "CDocumentHost.h"
#include "CEventLogger.h"
#include "CRootWindow.h"
#include "TelnetContext.h"
#include "basalt.h"

#include <QApplication>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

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
    printf("Log from %d thread%s: %d events queued in %.3f s = %.0f events/s; all in the database after %.3f s = "
           "%.0f events/s (%lld rows)\n",
           threads, threads == 1 ? "" : "s", events, queued, events / queued, written, events / written,
           CountRows(folder + "/Log/event.log"));
}

// ---- console ------------------------------------------------------------------------------------

class BenchObject : public HOSTINFO {
public:
    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        if (request->dwOperation == REQ_FIND)
            return (request->dwIndex = strcmp(static_cast<char*>(request->pValue), "gain") == 0 ? 1 : 0);
        if (request->dwOperation == REQ_SET && request->dwIndex == 1) {
            m_value = static_cast<char*>(request->pValue);
            return 1;
        }
        return 0;
    }
    std::string m_value;
};

class BenchWindow : public QWidget, public CObjectWindow {
public:
    BenchWindow(HOSTINFO* root, QWidget* parent, const std::string& name) : QWidget(parent), CObjectWindow(this)
    {
        m_object.SetName(name.c_str());
        a_InitializeHostinfo(this, &m_object, root);
        a_AddHostinfo(root, &m_object);
    }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        return message == WM_APP_REQUEST ? m_object.OnMessage(0, long(lParam)) : 0;
    }
    BenchObject m_object;
};

// A loopback client: connects, reads the banner, then sets values and waits for each reply.
class BenchClient {
public:
    explicit BenchClient(uint16_t port)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        m_ok = connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ReadLines(4);
    }
    ~BenchClient() { close(m_fd); }

    bool Set(const std::string& object, int value)
    {
        std::string line = object + "*gain=" + std::to_string(value) + "\r\n";
        return send(m_fd, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size()) && ReadLines(1);
    }
    bool Ok() const { return m_ok; }

private:
    // Reads until `count` line ends have arrived.
    bool ReadLines(int count)
    {
        char buffer[4096];
        while (count > 0) {
            ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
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

void BenchConsole(CDocumentHost& root, uint16_t port, int clients, int tripsEach)
{
    std::atomic<int> running{clients};
    std::atomic<long> trips{0};
    std::atomic<bool> failed{false};
    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            BenchClient client(port);
            std::string object = "Fader" + std::to_string(c + 1);
            for (int i = 0; client.Ok() && i < tripsEach; ++i) {
                if (!client.Set(object, i)) {
                    failed = true;
                    break;
                }
                ++trips;
            }
            failed = failed || !client.Ok();
            --running;
        });
    // This thread is the user-interface thread: it serves the sessions' requests meanwhile.
    a_WaitServing([&] { return running == 0; });
    for (auto& thread : threads)
        thread.join();
    double s = Seconds(start);
    printf("Console, %d client%s setting a value: %ld round trips in %.3f s = %.0f round trips/s%s\n", clients,
           clients == 1 ? "" : "s", trips.load(), s, trips / s, failed ? " (a client failed)" : "");
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    a_SetUiThread();

    std::string folder = (fs::temp_directory_path() / ("kelonet-bench-" + std::to_string(getpid()))).string();
    fs::create_directories(folder);
    a_SetProgramFolder(folder);
    BenchLogger(folder, 1, 100000);
    BenchLogger(folder, 4, 25000);

    {
        CDocumentHost root;
        CRootWindow window(&root);
        std::vector<std::unique_ptr<BenchWindow>> objects;
        for (int i = 1; i <= 8; ++i)
            objects.push_back(std::make_unique<BenchWindow>(&root, &window, "Fader" + std::to_string(i)));
        TelnetContext console;
        console.root = &root;
        console.address = "127.0.0.1";
        console.port = 0;
        TelnetServerStart(&console);
        uint16_t port = TelnetServerPort(&console);
        BenchConsole(root, port, 1, 20000);
        BenchConsole(root, port, 8, 5000);
        TelnetServerStop(&console);
        for (auto& object : objects)
            a_RemoveHostinfo(&root, &object->m_object);
    }
    fs::remove_all(folder);
    a_CleanUp();
    return 0;
}

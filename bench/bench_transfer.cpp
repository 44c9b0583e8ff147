// Project transfer of a 200 MB file over 127.0.0.1: the service's sender and receiver against a
// bare socket copy of the same bytes in plain POSIX calls (read the file, send, receive, write a
// file, flush it to the disk). Figures: MB/s and CPU seconds per GB of the process that runs both
// halves. Every copy is the first in a fresh process; bare copy and service take turns.
#include "BenchSupport.h"
#include "UpdateTransfer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
// 200 MiB is 209,715,200 bytes. Print divides by 1e6, so one second per copy shows as 209.7 MB/s.
constexpr size_t kFileSize = 200u << 20;
constexpr size_t kBlock = 64 * 1024;
constexpr int kRounds = 3;

// The loop is needed because send may take fewer bytes than asked. MSG_NOSIGNAL turns a closed
// peer into an error return instead of SIGPIPE, and any n <= 0 gives false.
bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The file is written under target + ".part", flushed with fdatasync and only then renamed, so
// target appears only once it is complete.
void BareCopy(const std::string& source, const std::string& target)
{
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port, 5);
    std::thread receiver([&] {
        const int client = ::accept(listener, nullptr, nullptr);
        std::string temporary = target + ".part";
        int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::vector<char> block(kBlock);
        ssize_t n;
        // recv returns 0 once the sender closes its socket, which ends the loop. A short write
        // stops the copy, and MeasureCopy's size check then fails.
        while ((n = ::recv(client, block.data(), block.size(), 0)) > 0)
            if (::write(out, block.data(), size_t(n)) != n)
                break;
        ::fdatasync(out);
        ::close(out);
        ::close(client);
        ::rename(temporary.c_str(), target.c_str());
    });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> block(kBlock);
    ssize_t n;
    while ((n = ::read(in, block.data(), block.size())) > 0)
        if (!SendAll(socket, block.data(), size_t(n)))
            break;
    ::close(in);
    ::close(socket);
    // Closing the socket first gives the receiver its end of stream. The join waits for the
    // rename, so the size is read only after the file is in place.
    receiver.join();
    ::close(listener);
}

void ServiceCopy(UpdateServerContext& server, const std::string& source)
{
    UpdateClientContext client;
    client.serverAddress = "127.0.0.1";
    client.filePath = source;
    client.settings.port = server.ListeningPort();
    server.TakeChanges();
    UpdateClientStart(&client);
    // This polls every millisecond, first until the client stops sending, then until the server
    // shows success with no peer left.
    while (client.IsSending())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The receiver is done when it has put the file in place and the peer is gone.
    for (;;) {
        UpdateStatus status = server.Snapshot();
        if (status.status == "success" && status.peer.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One copy in this process: the bare one into `folder`/bare.pn, or the service's into
// `folder`/Projects.
int MeasureCopy(bool service, const fs::path& folder)
{
    const std::string source = (folder / "Show.pn").string();
    if (!service) {
        const Stopwatch copy;
        BareCopy(source, (folder / "bare.pn").string());
        copy.Report("copy");
        // The result counts only if the copy has exactly kFileSize bytes.
        return fs::file_size(folder / "bare.pn") == kFileSize ? 0 : 1;
    }
    UpdateServerContext server;
    server.settings.port = 0;
    server.settings.targetFolder = (folder / "Projects").string();
    // Port 0 lets the system choose, and ServiceCopy reads the port back from ListeningPort. A
    // start that does not return 1 ends the run before any timing.
    if (UpdateServerStart(&server) != 1) {
        fprintf(stderr, "the receiver does not listen\n");
        return 1;
    }
    // The clock starts after the server listens and reports before its stop, so neither is in the
    // figure.
    const Stopwatch copy;
    ServiceCopy(server, source);
    copy.Report("copy");
    UpdateServerStop(&server);
    return fs::file_size(folder / "Projects" / "Show.pn") == kFileSize ? 0 : 1;
}

void Print(const char* title, const std::vector<FreshRun>& runs)
{
    std::vector<double> rates, cpu, seconds;
    for (const FreshRun& run : runs) {
        // "copy" is in ms. CPU s/GB is copy_cpu in seconds over 0.2097 GB, so 0.5 s of CPU gives
        // 2.384.
        rates.push_back(kFileSize / 1e6 / (run["copy"] / 1e3));
        cpu.push_back(run["copy_cpu"] / 1e3 / (kFileSize / 1e9));
        seconds.push_back(run["copy"] / 1e3);
    }
    printf("%-26s %s MB/s  %s CPU s/GB  (%s s)\n", title, SpreadOf(rates).Text("%.1f").c_str(),
           SpreadOf(cpu).Text("%.3f").c_str(), SpreadOf(seconds).Text("%.3f").c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    // With a side name and a folder, the process makes one copy and exits with its result. Only
    // "service" picks the service; any other name picks the bare copy.
    if (!what.empty() && !rest.empty())
        return MeasureCopy(what == "service", rest[0]);

    std::string pattern = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    fs::create_directories(folder / "Projects");
    {
        // Seed 1 means every run writes the same pseudo-random bytes, in 8-byte words.
        std::mt19937_64 random(1);
        std::vector<uint64_t> bytes(kFileSize / 8);
        for (auto& word : bytes)
            word = random();
        std::ofstream((folder / "Show.pn").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), kFileSize);
    }
    PrintMachineLoad();
    // runs[0] is the bare copy and runs[1] the service. An empty result means a copy failed.
    const auto runs = RunInTurns({{"bare", {folder.string()}}, {"service", {folder.string()}}}, kRounds);
    const bool complete = !runs.empty();
    printf("200 MB over 127.0.0.1; each copy the first in a fresh process; %s\n",
           complete ? "every copy complete" : "A COPY FAILED");
    if (complete) {
        PrintTurns(kRounds);
        Print("bare socket copy (bound):", runs[0]);
        Print("project transfer:", runs[1]);
        const Spread ratio = RatioOf(runs[0], runs[1], "copy");
        printf("transfer / bare throughput: %s (goal at least 0.80x%s)\n", ratio.Text().c_str(),
               ratio.median >= 0.8 ? "" : ": MISSED");
    }
    fs::remove_all(folder);
    return complete ? 0 : 1;
}

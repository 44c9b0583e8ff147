// Project transfer of a 200 MB file over 127.0.0.1: the service's sender and receiver against a
// bare socket copy of the same bytes (read the file, send, receive, write a file, flush it to the
// disk) in the same run. Figures: MB/s and CPU seconds per GB of both processes' halves.
#include "CSocket.h"
#include "UpdateTransfer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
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
using Clock = std::chrono::steady_clock;
constexpr size_t kFileSize = 200u << 20;
constexpr size_t kBlock = 64 * 1024;
constexpr int kRounds = 3;

struct Figure {
    double seconds = 0;
    double cpuSeconds = 0;
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <typename Work> Figure Measure(Work work)
{
    double cpu = CpuSeconds();
    auto start = Clock::now();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(), CpuSeconds() - cpu};
}

void BareCopy(const std::string& source, const std::string& target)
{
    CSocket listener = CSocket::Listen("127.0.0.1", 0, 5);
    std::thread receiver([&] {
        CSocket client(::accept(listener.Fd(), nullptr, nullptr));
        std::string temporary = target + ".part";
        int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::vector<char> block(kBlock);
        ssize_t n;
        while ((n = ::recv(client.Fd(), block.data(), block.size(), 0)) > 0)
            if (::write(out, block.data(), size_t(n)) != n)
                break;
        ::fdatasync(out);
        ::close(out);
        ::rename(temporary.c_str(), target.c_str());
    });
    CSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(listener.LocalPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(socket.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> block(kBlock);
    ssize_t n;
    while ((n = ::read(in, block.data(), block.size())) > 0)
        if (!socket.SendAll(block.data(), size_t(n)))
            break;
    ::close(in);
    socket.Close();
    receiver.join();
}

void ServiceCopy(UpdateServerContext& server, const std::string& source)
{
    UpdateClientContext client;
    client.serverAddress = "127.0.0.1";
    client.filePath = source;
    client.settings.port = server.ListeningPort();
    server.TakeChanges();
    UpdateClientStart(&client);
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

void Print(const char* title, const Figure& figure)
{
    double mb = kFileSize / 1e6;
    printf("%-26s %8.1f MB/s  %6.3f CPU s/GB  (%.3f s)\n", title, mb / figure.seconds,
           figure.cpuSeconds / (kFileSize / 1e9), figure.seconds);
}

} // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    fs::create_directories(folder / "Projects");
    const std::string source = (folder / "Show.pn").string();
    {
        std::mt19937_64 random(1);
        std::vector<uint64_t> bytes(kFileSize / 8);
        for (auto& word : bytes)
            word = random();
        std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), kFileSize);
    }

    UpdateServerContext server;
    server.settings.port = 0;
    server.settings.targetFolder = (folder / "Projects").string();
    if (UpdateServerStart(&server) != 1) {
        fprintf(stderr, "the receiver does not listen\n");
        return 1;
    }

    Figure bare{1e9, 0}, service{1e9, 0};
    for (int round = 0; round < kRounds; ++round) {
        Figure b = Measure([&] { BareCopy(source, (folder / "bare.pn").string()); });
        Figure s = Measure([&] { ServiceCopy(server, source); });
        if (b.seconds < bare.seconds)
            bare = b;
        if (s.seconds < service.seconds)
            service = s;
    }
    UpdateServerStop(&server);
    bool same = fs::file_size(folder / "Projects" / "Show.pn") == kFileSize &&
                fs::file_size(folder / "bare.pn") == kFileSize;

    printf("200 MB over 127.0.0.1, best of %d rounds, %s\n", kRounds, same ? "both copies complete" : "COPY INCOMPLETE");
    Print("bare socket copy (bound):", bare);
    Print("project transfer:", service);
    printf("transfer / bare throughput: %.2fx (goal at least 0.80x)\n", bare.seconds / service.seconds);
    fs::remove_all(folder);
    return same ? 0 : 1;
}

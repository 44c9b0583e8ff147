// update_send HOST PORT FILE: sends one project file to a station's transfer receiver with the
// program's own sender and waits for its end. Prints the sender's last status; exit code 0 only
// on "success", 1 on any other end, 2 on wrong arguments.

#include "UpdateTransfer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: update_send HOST PORT FILE\n");
        return 2;
    }
    const long port = std::strtol(argv[2], nullptr, 10);
    if (port < 1 || port > 65535) {
        std::fprintf(stderr, "update_send: %s is no port\n", argv[2]);
        return 2;
    }
    UpdateClientContext context;
    context.settings.port = static_cast<uint16_t>(port);
    context.serverAddress = argv[1];
    context.filePath = argv[3];
    if (!UpdateClientStart(&context)) {
        std::fprintf(stderr, "update_send: the sender did not start\n");
        return 1;
    }
    // The sender reports only through its context: poll it until its thread is done.
    while (context.IsSending())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const UpdateStatus status = context.Snapshot();
    std::printf("%s (%llu of %llu bytes)\n", status.status.c_str(), static_cast<unsigned long long>(status.bytes),
                static_cast<unsigned long long>(status.fileSize));
    return status.status == "success" ? 0 : 1;
}

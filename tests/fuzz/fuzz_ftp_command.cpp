// The command lines an FTP client sends on its control connection: one session over a connected
// socket pair, logged in or not as the lines say, serving a fresh folder of the temporary program
// folder. The pair has no internet address, so PORT is always refused and no data connection is
// ever made.
#include "CSocket.h"
#include "FakeLoginChecker.h"
#include "FtpConnectionRegistry.h"
#include "FtpRoot.h"
#include "FtpSession.h"
#include "FuzzSupport.h"
#include "LatchedClock.h"

#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    fuzz::EmptySubfolder("Projects");
    const std::string rootFolder = fuzz::Folder().file("Projects");
    std::filesystem::create_directories(rootFolder + "/Sub");
    fuzz::Folder().write("Projects/Demo.pn", "version=V 1.0.0\r\n");

    auto accounts = std::make_shared<FakeLoginChecker>();
    accounts->add("kelo", "secret");
    FtpSettings settings;
    settings.rootFolder = rootFolder;
    settings.loginChecker = accounts;
    // A guard of the input's own, whose refusals cost no time.
    settings.guard = std::make_shared<PasswordDoorGuard>(std::make_shared<LatchedClock>());
    settings.idleTimeout = std::chrono::milliseconds(2000);
    settings.connectTimeout = std::chrono::milliseconds(100);
    settings.stallTimeout = std::chrono::milliseconds(100);
    CFtpRoot root(rootFolder);
    CFtpConnectionRegistry registry;

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        abort();
    CSocket client(pair[0]);
    CSocket control(pair[1]);
    // The client writes its lines and ends its half, then reads every reply, on its own thread,
    // so that neither side can fill the socket's buffer and wait for the other.
    std::thread peer([&] {
        client.SendAll(data, size);
        ::shutdown(client.Fd(), SHUT_WR);
        char reply[4096];
        while (::recv(client.Fd(), reply, sizeof reply, 0) > 0) {
        }
    });
    {
        PasswordDoorGuard::Session guarded =
            settings.guard->Admit(PasswordDoorGuard::Room::Ftp, "ftp", control.PeerAddress());
        CFtpSession session(control, settings, root, registry, 1, guarded);
        session.Run();
    }
    control.Close();
    peer.join();
    return 0;
}

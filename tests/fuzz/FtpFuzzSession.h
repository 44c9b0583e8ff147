#pragma once
// One FTP session for the FTP targets: a fresh folder of the program folder to serve (a
// sub-folder and a project file in it), the user "kelo" with password "secret", short limits,
// and a connected socket pair whose client end `speak` drives on a thread of its own until the
// session ends. The pair has no internet address, so PORT is always refused and no data
// connection is ever made.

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
#include <functional>
#include <thread>

namespace fuzz {

// `tls`: the session's TLS (off by default). `speak` writes the client's bytes; what the server
// sends after it returns is read and dropped.
inline void RunFtpSession(const FtpTls& tls, const std::function<void(const CSocket& client)>& speak)
{
    EmptySubfolder("Projects");
    const std::string rootFolder = Folder().file("Projects");
    std::filesystem::create_directories(rootFolder + "/Sub");
    Folder().write("Projects/Demo.pn", "version=V 1.0.0\r\n");

    auto accounts = std::make_shared<FakeLoginChecker>();
    accounts->add("kelo", "secret");
    FtpSettings settings;
    settings.rootFolder = rootFolder;
    settings.loginChecker = accounts;
    // A guard of the input's own, whose refusals cost no time.
    settings.guard = std::make_shared<PasswordDoorGuard>(std::make_shared<LatchedClock>());
    settings.idleTimeout = std::chrono::milliseconds(2000);
    settings.connectTimeout = std::chrono::milliseconds(1000);  // also the TLS handshake's limit
    settings.stallTimeout = std::chrono::milliseconds(100);
    settings.tls = tls;
    CFtpRoot root(rootFolder);
    CFtpConnectionRegistry registry;

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        abort();
    CSocket client(pair[0]);
    CSocket control(pair[1]);
    // The client ends its half once it has spoken, then reads what is left, on its own thread, so
    // that neither side can fill the socket's buffer and wait for the other.
    std::thread peer([&] {
        speak(client);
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
}

}  // namespace fuzz

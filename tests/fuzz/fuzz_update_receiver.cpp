// The bytes a peer sends to the project-transfer receiver: one connection's header and file, fed
// through a connected socket pair to the receiver's session as its accept thread would, into a
// "Projects" folder of the temporary program folder. No port is opened.
#include "CSocket.h"
#include "CUpdateReceiver.h"
#include "FuzzSupport.h"

#include <sys/socket.h>

#include <cstdlib>
#include <thread>

namespace {

// Gives the fuzz target the session the accept thread runs for each connection.
class Receiver : public CUpdateReceiver {
public:
    using CUpdateReceiver::CUpdateReceiver;
    using CUpdateReceiver::RunSession;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        abort();
    CSocket peer(pair[0]);
    CSocket session(pair[1]);

    UpdateSettings settings;
    settings.port = 0;
    settings.idleLimit = std::chrono::milliseconds(2000);
    settings.sizeLimit = 1 << 20;
    settings.targetFolder = fuzz::Folder().file("Projects");
    UpdateStatusBoard board;
    {
        Receiver receiver(board, settings);
        // The peer writes from its own thread, so input larger than the socket's buffer cannot
        // block the session; it ends its half and the session reads to the end.
        std::thread sender([&] {
            peer.SendAll(data, size);
            ::shutdown(peer.Fd(), SHUT_WR);
        });
        receiver.RunSession(session);
        session.Close();
        sender.join();
    }
    fuzz::EmptySubfolder("Projects");
    return 0;
}

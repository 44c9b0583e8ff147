// FTP over TLS, with TLS required: one session over a connected socket pair whose client asks for
// AUTH TLS in the clear, and then, as the input's first byte says,
//   0: completes the handshake and sends the rest of the input as its command lines through TLS,
//   1: sends the rest in place of the handshake,
//   2: completes the handshake and sends the rest as raw bytes, records of its own making.
// The certificate and key are made once per run. The pair has no internet address, so no data
// connection is ever made.
#include "CSocket.h"
#include "FakeLoginChecker.h"
#include "FtpConnectionRegistry.h"
#include "FtpRoot.h"
#include "FtpSession.h"
#include "FuzzSupport.h"
#include "TlsTestSupport.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

enum class Client { Lines, NoHandshake, RawRecords };

const FtpTls& RequiredTls()
{
    static const FtpTls tls = [] {
        const tlstest::Identity identity;
        fuzz::Folder().write("cert.pem", identity.certificatePem);
        fuzz::Folder().write("key.pem", identity.keyPem);
        ::chmod(fuzz::Folder().file("key.pem").c_str(), 0600);
        FtpTls loaded;
        if (!FtpLoadTls("required", fuzz::Folder().file("cert.pem"), fuzz::Folder().file("key.pem"), loaded).empty())
            abort();
        return loaded;
    }();
    return tls;
}

// The client's side, until the server ends the session.
void Speak(const CSocket& socket, Client kind, const std::string& input)
{
    if (!socket.SendAll(std::string("AUTH TLS\r\n")))
        return;
    // The greeting and the 234, read a byte at a time so nothing of TLS is taken with them.
    std::string plain;
    char c = 0;
    while (plain.find("234 ") == std::string::npos || plain.back() != '\n') {
        if (::recv(socket.Fd(), &c, 1, 0) != 1)
            return;
        plain += c;
    }
    if (kind == Client::NoHandshake) {
        socket.SendAll(input);
        return;
    }
    tlstest::Client tls(socket.Fd());
    if (!tls.connect())
        return;
    if (kind == Client::RawRecords) {
        socket.SendAll(input);
        return;
    }
    tls.write(input);
    tls.close();
    bool ended = false;
    tls.readAll(ended);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    if (size == 0)
        return 0;
    const Client kind = Client(data[0] % 3);
    const std::string input = fuzz::Text(data + 1, size - 1);
    fuzz::EmptySubfolder("Projects");
    const std::string rootFolder = fuzz::Folder().file("Projects");
    std::filesystem::create_directories(rootFolder + "/Sub");
    fuzz::Folder().write("Projects/Demo.pn", "version=V 1.0.0\r\n");

    auto accounts = std::make_shared<FakeLoginChecker>();
    accounts->add("kelo", "secret");
    FtpSettings settings;
    settings.rootFolder = rootFolder;
    settings.loginChecker = accounts;
    settings.deniedDelay = std::chrono::milliseconds(0);
    settings.idleTimeout = std::chrono::milliseconds(2000);
    settings.connectTimeout = std::chrono::milliseconds(200);
    settings.stallTimeout = std::chrono::milliseconds(200);
    settings.tls = RequiredTls();
    CFtpRoot root(rootFolder);
    CFtpConnectionRegistry registry;

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        abort();
    CSocket client(pair[0]);
    CSocket control(pair[1]);
    std::thread peer([&] {
        Speak(client, kind, input);
        ::shutdown(client.Fd(), SHUT_WR);
        char rest[4096];
        while (::recv(client.Fd(), rest, sizeof rest, 0) > 0) {
        }
    });
    {
        CFtpSession session(control, settings, root, registry, 1);
        session.Run();
    }
    control.Close();
    peer.join();
    return 0;
}

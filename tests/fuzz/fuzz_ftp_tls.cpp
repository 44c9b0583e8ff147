// FTP over TLS, with TLS required: one session over a connected socket pair whose client asks for
// AUTH TLS in the clear, and then, as the input's first byte says,
//   0: completes the handshake and sends the rest of the input as its command lines through TLS,
//   1: sends the rest in place of the handshake,
//   2: completes the handshake and sends the rest as raw bytes, records of its own making.
// The certificate and key are made once per run.
#include "FtpFuzzSession.h"
#include "TlsTestSupport.h"

#include <sys/stat.h>

#include <csignal>

namespace {

enum class Client { Lines, NoHandshake, RawRecords };

// Also the run's one set-up: the client's OpenSSL writes with write(), whose SIGPIPE would end the
// run when the server has closed first (the server's own writes raise none).
const FtpTls& RequiredTls()
{
    static const FtpTls tls = [] {
        std::signal(SIGPIPE, SIG_IGN);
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

// The client's side.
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
    fuzz::RunFtpSession(RequiredTls(), [&](const CSocket& client) { Speak(client, kind, input); });
    return 0;
}

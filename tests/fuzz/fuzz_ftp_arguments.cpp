// The arguments of FTP's EPRT, EPSV, PORT and REST and the FtpPassivePorts key, as a client or a
// settings file gives them: an address that reads is one a reply can name again and read back the
// same, an offset reads back as its digits, and a port range never runs backwards.
#include "FtpArguments.h"
#include "FtpPassivePorts.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Same(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

void CheckEprt(const std::string& text)
{
    const auto address = FtpParseEprt(text);
    if (!address)
        return;
    if (address->sin_port == 0 || FtpEprtOtherProtocol(text))
        abort();
    char host[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address->sin_addr, host, sizeof host);
    const std::string again = "|1|" + std::string(host) + "|" + std::to_string(ntohs(address->sin_port)) + "|";
    const auto reread = FtpParseEprt(again);
    if (!reread || !Same(*reread, *address))
        abort();
    // The passive reply of the same address reads back through PORT's parser.
    const std::string reply = FtpPasvReplyText(*address);
    const size_t open = reply.find('(');
    const auto port = FtpParsePort(reply.substr(open + 1, reply.size() - open - 3));
    if (!port || !Same(*port, *address))
        abort();
}

void CheckRest(const std::string& text)
{
    const auto offset = FtpParseRest(text);
    if (offset && (std::to_string(*offset) != text.substr(text.find_first_not_of('0') == std::string::npos
                                                               ? text.size() - 1
                                                               : text.find_first_not_of('0'))
                   || *offset > uint64_t(INT64_MAX)))
        abort();
}

void CheckPassivePorts(const std::string& text)
{
    FtpPortRange range;
    const std::string refused = FtpParsePassivePorts(text, range);
    if (refused.empty() && (range.first > range.last || (range.first == 0) != (range.last == 0)))
        abort();
    if (!refused.empty() && refused.rfind("FtpPassivePorts: '", 0) != 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckEprt(text);
    CheckRest(text);
    CheckPassivePorts(text);
    const FtpEpsvRequest request = FtpParseEpsv(text);
    if (request == FtpEpsvRequest::All && text != "ALL")
        abort();
    if (const auto port = FtpParsePort(text); port && port->sin_family != AF_INET)
        abort();
    return 0;
}

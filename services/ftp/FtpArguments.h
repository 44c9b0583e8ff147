#pragma once
// The arguments of the FTP commands that name data addresses or offsets, and the replies that
// name the server's passive address. Each parser takes the text after the command word and its
// blank, and gives nothing when the text does not read.

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>

// PORT: "h1,h2,h3,h4,p1,p2", each a decimal byte of at most three digits.
std::optional<sockaddr_in> FtpParsePort(const std::string& text);

// EPRT: "<d>1<d>address<d>port<d>" with any printable delimiter d (RFC 2428). Only IPv4 (network
// protocol 1) and a dotted address of four bytes; the port is 1 to 65535.
std::optional<sockaddr_in> FtpParseEprt(const std::string& text);
// Whether an EPRT argument names a network protocol other than 1, to answer 522 rather than 501.
bool FtpEprtOtherProtocol(const std::string& text);

enum class FtpEpsvRequest {
    Passive,       // no argument or "1": open a passive port for IPv4
    All,           // "ALL": only EPSV from now on
    OtherProtocol, // a protocol number other than 1 (answered 522)
    Invalid,
};
// EPSV's argument, without the blank ("" when the command had none).
FtpEpsvRequest FtpParseEpsv(const std::string& text);

// REST: a decimal byte offset that fits in 63 bits.
std::optional<uint64_t> FtpParseRest(const std::string& text);

// "Entering Passive Mode (h1,h2,h3,h4,p1,p2)." for the 227 reply.
std::string FtpPasvReplyText(const sockaddr_in& address);
// "Entering Extended Passive Mode (|||port|)." for the 229 reply.
std::string FtpEpsvReplyText(uint16_t port);

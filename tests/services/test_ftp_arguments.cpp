// The arguments of the FTP commands that name data addresses, offsets and passive ports, and the
// passive replies, each read from a table of what clients send and what they must not get away with.
#include "FtpArguments.h"
#include "FtpPassivePorts.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

// "address:port", or "-" when the text does not read.
std::string Shown(const std::optional<sockaddr_in>& address)
{
    // An empty optional shows as "-", the same mark the tables use for text that does not read.
    if (!address)
        return "-";
    // INET_ADDRSTRLEN holds the longest dotted quad and its terminator.
    char host[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address->sin_addr, host, sizeof host);
    // sin_port is stored in network byte order, so ntohs gives the number clients wrote.
    return std::string(host) + ":" + std::to_string(ntohs(address->sin_port));
}

// The first character of the text is the delimiter, so '!' works as well as '|'. A well-formed
// field other than 1, including "01", counts as another protocol but yields no address. Ports 0
// and 65536, leading zeros, a missing or extra delimiter, and blanks inside fields all fail.
TEST(FtpArguments, Eprt)
{
    const struct {
        const char* text;
        const char* address;
        bool otherProtocol;
    } cases[] = {
        {"|1|132.235.1.2|6275|", "132.235.1.2:6275", false},
        {"!1!10.0.0.1!65535!", "10.0.0.1:65535", false},
        {"|1|0.0.0.0|1|", "0.0.0.0:1", false},
        {"|2|1080::8:800:200C:417A|5282|", "-", true},
        {"|3|10.0.0.1|21|", "-", true},
        {"|1|10.0.0.1|0|", "-", false},
        {"|1|10.0.0.1|65536|", "-", false},
        {"|1|10.0.0.1|000021|", "-", false},
        {"|1|10.0.0.256|21|", "-", false},
        {"|1|10.0.0|21|", "-", false},
        {"|1|10.0.0.1.2|21|", "-", false},
        {"|1|10.0.0.0001|21|", "-", false},
        {"|1|10.0.0.1|21", "-", false},
        {"|1|10.0.0.1|21||", "-", false},
        {"|1|10.0.0.1|-21|", "-", false},
        {"|1| 10.0.0.1|21|", "-", false},
        {"|1|10.0.0.1| 21|", "-", false},
        {"|01|10.0.0.1|21|", "-", true},
        {" 1 10.0.0.1 21 ", "-", false}, // a blank is no delimiter
        {"|||", "-", false},
        {"", "-", false},
        {"|", "-", false},
        {"1,2,3,4,5,6", "-", false},
    };
    // Both functions see each text, so a row shows that a refused address and a foreign protocol
    // are told apart.
    for (const auto& c : cases) {
        EXPECT_EQ(Shown(FtpParseEprt(c.text)), c.address) << c.text;
        EXPECT_EQ(FtpEprtOtherProtocol(c.text), c.otherProtocol) << c.text;
    }
}

// Six decimal bytes: four for the host, then the port as p1*256+p2. For example, 4,1 gives 4*256+1
// = 1025, and 255,255 gives 65535. Any field over 255, a wrong field count, a trailing comma or
// blank, or a zero-padded field fails.
TEST(FtpArguments, Port)
{
    const struct {
        const char* text;
        const char* address;
    } cases[] = {
        {"127,0,0,1,4,1", "127.0.0.1:1025"},
        {"255,255,255,255,255,255", "255.255.255.255:65535"},
        {"127,0,0,1,300,1", "-"},
        {"127,0,0,1,4", "-"},
        {"127,0,0,1,4,1,", "-"},
        {"127,0,0,1,0004,1", "-"},
        {"127,0,0,1,4,1 ", "-"},
        {"", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shown(FtpParsePort(c.text)), c.address) << c.text;
}

// Empty or "1" asks for plain passive mode, and "ALL" is matched in upper case only. 2 to 255 name
// another protocol; 256, "1000" and "-1" are invalid, as are any blanks.
TEST(FtpArguments, Epsv)
{
    const struct {
        const char* text;
        FtpEpsvRequest request;
    } cases[] = {
        {"", FtpEpsvRequest::Passive},     {"1", FtpEpsvRequest::Passive},
        {"ALL", FtpEpsvRequest::All},      {"2", FtpEpsvRequest::OtherProtocol},
        {"255", FtpEpsvRequest::OtherProtocol}, {"256", FtpEpsvRequest::Invalid},
        {"all", FtpEpsvRequest::Invalid},  {"ALL ", FtpEpsvRequest::Invalid},
        {" 1", FtpEpsvRequest::Invalid},   {"1 ", FtpEpsvRequest::Invalid},
        {"-1", FtpEpsvRequest::Invalid},   {"1000", FtpEpsvRequest::Invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FtpParseEpsv(c.text), c.request) << c.text;
}

// The largest accepted offset is INT64_MAX, so 2^63 is refused even though it fits uint64_t.
// Signs, blanks and exponents are refused too.
TEST(FtpArguments, Rest)
{
    const struct {
        const char* text;
        std::optional<uint64_t> offset;
    } cases[] = {
        {"0", 0},
        {"100", 100},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt}, // beyond any file offset
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"1 ", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FtpParseRest(c.text), c.offset) << c.text;
}

TEST(FtpArguments, PassiveReplies)
{
    // Only the family and host are set here; the port is set for each case.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, "192.168.10.200", &address.sin_addr);
    const struct {
        uint16_t port;
        const char* pasv;
        const char* epsv;
    } cases[] = {
        {50000, "Entering Passive Mode (192,168,10,200,195,80).", "Entering Extended Passive Mode (|||50000|)."},
        {255, "Entering Passive Mode (192,168,10,200,0,255).", "Entering Extended Passive Mode (|||255|)."},
        {65535, "Entering Passive Mode (192,168,10,200,255,255).", "Entering Extended Passive Mode (|||65535|)."},
    };
    // For 50000, 195*256+80 gives the last PASV fields "195,80". The loop's last check cuts off
    // "Entering Passive Mode (" (23 characters) and the closing ")." and parses the six numbers
    // that remain.
    for (const auto& c : cases) {
        // FtpPasvReplyText reads the port from the socket address, so it must be in network order;
        // FtpEpsvReplyText takes the plain number.
        address.sin_port = htons(c.port);
        EXPECT_EQ(FtpPasvReplyText(address), c.pasv);
        EXPECT_EQ(FtpEpsvReplyText(c.port), c.epsv);
        // What a client reads back is where the server listens.
        EXPECT_EQ(Shown(FtpParsePort(std::string(c.pasv).substr(23, std::string(c.pasv).size() - 25))),
                  "192.168.10.200:" + std::to_string(c.port));
    }
}

// Empty or blank text reads as 0-0, and a single port as first equal to last. Blanks are trimmed
// only around the whole text. 0, 65536, a reversed range, a missing end, exponents and "099999"
// are refused.
TEST(FtpArguments, PassivePorts)
{
    const struct {
        const char* text;
        bool reads;
        uint16_t first;
        uint16_t last;
    } cases[] = {
        {"", true, 0, 0},
        {"  ", true, 0, 0},
        {"50000-50100", true, 50000, 50100},
        {" 50000-50100 ", true, 50000, 50100},
        {"50000", true, 50000, 50000},
        {"1-65535", true, 1, 65535},
        {"50100-50000", false, 0, 0},
        {"0-10", false, 0, 0},
        {"50000-65536", false, 0, 0},
        {"50000-", false, 0, 0},
        {"-50000", false, 0, 0},
        {"50000 - 50100", false, 0, 0},
        {"50000-50100-50200", false, 0, 0},
        {"5e4", false, 0, 0},
        {"099999", false, 0, 0},
    };
    for (const auto& c : cases) {
        // The range starts at {7,7}, so a successful read must overwrite both fields.
        FtpPortRange range{7, 7};
        const std::string refused = FtpParsePassivePorts(c.text, range);
        if (!c.reads) {
            // The refusal quotes the text exactly as given, including its blanks.
            EXPECT_EQ(refused, std::string("FtpPassivePorts: '") + c.text
                                   + "' is not a port range (first-last, ports 1 to 65535, the first not above the last)");
            continue;
        }
        EXPECT_EQ(refused, "") << c.text;
        EXPECT_EQ(range.first, c.first) << c.text;
        EXPECT_EQ(range.last, c.last) << c.text;
    }
}

} // namespace

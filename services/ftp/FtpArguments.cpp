/*
 * Turns FTP argument text into sockaddr_in addresses, byte offsets and EPSV choices, and formats
 * the passive-mode replies. Every number goes through Number, which bounds its digits and value
 * through ReadDecimal. ReadBytes and EprtFields build on Number, and the public parsers require
 * the whole text to be consumed. Addresses are built from bytes in text order, so sin_addr ends up
 * in network byte order.
 */
#include "FtpArguments.h"

#include "Decimal.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace {

// A decimal number of 1 to `maxDigits` digits from `pos`, at most `limit`; moves `pos` past it.
std::optional<uint64_t> Number(const std::string& text, size_t& pos, size_t maxDigits, uint64_t limit)
{
    // find_first_not_of returns npos past the last digit, and min clamps that to the text's size.
    const size_t end = std::min(text.find_first_not_of("0123456789", pos), text.size());
    const auto value = ReadDecimal(std::string_view(text).substr(pos, end - pos), {0, limit, maxDigits, true});
    // pos moves only on success, so a failed read leaves it where it was.
    if (value)
        pos = end;
    return value;
}

// The whole text is one decimal number of at most `maxDigits` digits, at most `limit`.
std::optional<uint64_t> WholeNumber(const std::string& text, size_t maxDigits, uint64_t limit)
{
    size_t pos = 0;
    auto value = Number(text, pos, maxDigits, limit);
    // "12ab" is rejected because pos stops at 2.
    return value && pos == text.size() ? value : std::nullopt;
}

// `count` decimal bytes of one to three digits from `pos`, between them `separator`.
bool ReadBytes(const std::string& text, size_t& pos, char separator, unsigned char* bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        // A separator is required before every byte but the first, as in "10,0,0,1,4,1".
        if (i > 0 && (pos >= text.size() || text[pos++] != separator))
            return false;
        // "256" fails here because the limit is 255.
        auto value = Number(text, pos, 3, 255);
        if (!value)
            return false;
        bytes[i] = static_cast<unsigned char>(*value);
    }
    return true;
}

sockaddr_in Address(const unsigned char bytes[4], uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    std::memcpy(&address.sin_addr, bytes, 4);
    address.sin_port = htons(port);
    return address;
}

// EPRT's three fields between the delimiters, or false when the frame does not read.
bool EprtFields(const std::string& text, std::string fields[3])
{
    // The delimiter must be printable ASCII (33 to 126). Four characters is the shortest frame,
    // the four delimiters alone.
    if (text.size() < 4 || text[0] < 33 || text[0] > 126)
        return false;
    const char delimiter = text[0];
    size_t pos = 1;
    for (int i = 0; i < 3; ++i) {
        const size_t end = text.find(delimiter, pos);
        if (end == std::string::npos)
            return false;
        fields[i] = text.substr(pos, end - pos);
        pos = end + 1;
    }
    // Text after the fourth delimiter is rejected.
    return pos == text.size();
}

} // namespace

std::optional<sockaddr_in> FtpParsePort(const std::string& text)
{
    unsigned char fields[6];
    size_t pos = 0;
    if (!ReadBytes(text, pos, ',', fields, 6) || pos != text.size())
        return std::nullopt;
    // The port is p1 * 256 + p2, so "…,4,1" gives 1025.
    return Address(fields, uint16_t(fields[4] * 256 + fields[5]));
}

std::optional<sockaddr_in> FtpParseEprt(const std::string& text)
{
    std::string fields[3];
    if (!EprtFields(text, fields) || fields[0] != "1")
        return std::nullopt;
    unsigned char bytes[4];
    size_t pos = 0;
    const std::string& host = fields[1];
    auto port = WholeNumber(fields[2], 5, 65535);
    // Port 0 is rejected along with any host that is not exactly four dotted bytes.
    if (!ReadBytes(host, pos, '.', bytes, 4) || pos != host.size() || !port || *port == 0)
        return std::nullopt;
    return Address(bytes, uint16_t(*port));
}

bool FtpEprtOtherProtocol(const std::string& text)
{
    std::string fields[3];
    // The protocol field must be a number from 0 to 255 other than "1". "|2|::1|5282|" gives true.
    return EprtFields(text, fields) && fields[0] != "1" && WholeNumber(fields[0], 3, 255);
}

FtpEpsvRequest FtpParseEpsv(const std::string& text)
{
    if (text.empty() || text == "1")
        return FtpEpsvRequest::Passive;
    if (text == "ALL")
        return FtpEpsvRequest::All;
    // Any number from 0 to 255 other than "1" counts as another protocol. Other text is Invalid.
    return WholeNumber(text, 3, 255) ? FtpEpsvRequest::OtherProtocol : FtpEpsvRequest::Invalid;
}

std::optional<uint64_t> FtpParseRest(const std::string& text)
{
    // INT64_MAX has 19 digits, so the digit cap does not cut off valid offsets.
    return WholeNumber(text, 19, uint64_t(INT64_MAX));
}

std::string FtpPasvReplyText(const sockaddr_in& address)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &address.sin_addr, 4);
    const unsigned port = ntohs(address.sin_port);
    char text[64];
    // sin_addr's bytes are in network order, and the port is split high byte then low byte, so
    // 1025 prints as 4,1.
    snprintf(text, sizeof text, "Entering Passive Mode (%u,%u,%u,%u,%u,%u).", bytes[0], bytes[1], bytes[2], bytes[3],
             port >> 8, port & 0xff);
    return text;
}

std::string FtpEpsvReplyText(uint16_t port)
{
    return "Entering Extended Passive Mode (|||" + std::to_string(port) + "|).";
}

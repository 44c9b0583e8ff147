// The door's guard reads a request's head only to hold the bounds and to find an upgrade: what it
// passes on, and what it refuses before Qt's HTTP server reads a byte of it.
#include "WebBounds.h"
#include "WebHead.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Verdict = WebHead::Verdict;

// Needs size of at least 28: the 24-byte start and the 4-byte line ends. For size 100, 72 'a's
// fill the field.
std::string Padded(size_t size)
{
    // A request line and one field, the field filled up so that the head, with its blank line,
    // is `size` bytes long.
    const std::string start = "GET / HTTP/1.1\r\nX-Fill: ";
    return start + std::string(size - start.size() - 4, 'a') + "\r\n\r\n";
}

TEST(WebHead, TheHeadAndTheAnnouncedBodyKeepToTheirBounds)
{
    // headBytes counts up to and including the blank line, e.g. 19 + 9 + 2 = 30 for the whole
    // head; it is 0 while incomplete or too large.
    const struct {
        const char* name;
        std::string buffered;
        Verdict verdict;
        size_t headBytes;
        uint64_t bodyBytes;
    } cases[] = {
        {"no blank line yet", "GET / HTTP/1.1\r\nHost: a\r\n", Verdict::Incomplete, 0, 0},
        {"a whole head", "GET /a?b HTTP/1.1\r\nHost: a\r\n\r\n", Verdict::Complete, 30, 0},
        {"lines ended by LF alone", "GET / HTTP/1.1\nHost: a\n\n", Verdict::Complete, 24, 0},
        {"blank lines before it", "\r\n\r\nGET / HTTP/1.1\r\n\r\n", Verdict::Complete, 22, 0},
        {"a head exactly at the bound", Padded(WebBounds::HEAD_BYTES), Verdict::Complete, WebBounds::HEAD_BYTES, 0},
        {"a head a byte past it", Padded(WebBounds::HEAD_BYTES + 1), Verdict::TooLarge, 0, 0},
        {"the bound reached without a blank line", "GET / HTTP/1.1\r\nX: " + std::string(WebBounds::HEAD_BYTES, 'a'),
         Verdict::TooLarge, 0, 0},
        {"a body at the bound", "PUT / HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n", Verdict::Complete, 43,
         WebBounds::BODY_BYTES},
        {"a body a byte past it", "PUT / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", Verdict::BodyTooLarge, 43,
         WebBounds::BODY_BYTES + 1},
        {"2 GiB announced", "PUT / HTTP/1.1\r\nContent-Length: 2147483648\r\n\r\n", Verdict::BodyTooLarge, 46, uint64_t(2) << 30},
        {"a length past 64 bits", "PUT / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         Verdict::BodyTooLarge, 59, 0},
        {"leading zeros", "PUT / HTTP/1.1\r\nContent-Length: 000000000000000000000012\r\n\r\n", Verdict::Complete,
         60, 12},
        {"a signed length", "PUT / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Verdict::Malformed, 38, 0},
        {"two lengths", "PUT / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", Verdict::Malformed, 56, 0},
        {"a transfer coding", "PUT / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", Verdict::NoLength, 46, 0},
        {"a folded field", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", Verdict::Malformed, 28, 0},
        {"a name with a blank", "GET / HTTP/1.1\r\nX Y: a\r\n\r\n", Verdict::Malformed, 26, 0},
        {"no version", "GET /\r\n\r\n", Verdict::Malformed, 9, 0},
        {"not HTTP/1", "GET / HTTP/2.0\r\n\r\n", Verdict::Malformed, 18, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WebHead head = ReadWebHead(c.buffered);
        EXPECT_EQ(head.verdict, c.verdict);
        EXPECT_EQ(head.headBytes, c.headBytes);
        EXPECT_EQ(head.bodyBytes, c.bodyBytes);
    }
}

TEST(WebHead, FieldsAreFoundByTheirNameInAnyCase)
{
    // CONNECTION and upgrade in odd case, "WebSocket" and a Connection list that holds Upgrade
    // among others must still count as an upgrade.
    const WebHead head = ReadWebHead("GET /api/v1/socket?x=1 HTTP/1.1\r\nHost: station\r\nCONNECTION: keep-alive, "
                                     "Upgrade\r\nupgrade: WebSocket\r\nCookie: a=1\r\ncookie: b=2\r\n\r\n");
    ASSERT_EQ(head.verdict, Verdict::Complete);
    EXPECT_EQ(head.method, "GET");
    EXPECT_EQ(head.target, "/api/v1/socket?x=1");
    EXPECT_EQ(head.Field("host"), "station");
    // Repeated fields are joined with ", " in arrival order; an absent field reads as an empty
    // string.
    EXPECT_EQ(head.Field("cookie"), "a=1, b=2");
    EXPECT_EQ(head.Field("origin"), "");
    EXPECT_TRUE(head.IsWebSocketUpgrade());
}

TEST(WebHead, AnUpgradeNeedsBothItsFields)
{
    // Only Connection: Upgrade together with Upgrade: websocket makes an upgrade; h2c shows the
    // Upgrade value is checked.
    const struct {
        const char* fields;
        bool upgrade;
    } cases[] = {
        {"Connection: Upgrade\r\nUpgrade: websocket\r\n", true},
        {"Upgrade: websocket\r\n", false},
        {"Connection: Upgrade\r\n", false},
        {"Connection: Upgrade\r\nUpgrade: h2c\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // Each case gets a request line before its fields and a blank line after them, so every
        // head is complete.
        const WebHead head = ReadWebHead(std::string("GET / HTTP/1.1\r\n") + c.fields + "\r\n");
        EXPECT_EQ(head.IsWebSocketUpgrade(), c.upgrade);
    }
}

}  // namespace

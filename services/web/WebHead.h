#pragma once
// The head of a request (its request line and header fields up to the blank line) as the door's
// guard reads it before Qt's HTTP server gets the connection: only to hold the bounds (the head's
// size, the body's announced length) and to find an upgrade to a WebSocket, whose checks come
// before the upgrade. Qt parses every request it serves; this reads no more than those decisions
// need, and refuses what it can not read plainly (a folded field, two lengths, a transfer coding)
// rather than guess where Qt would see the request end.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct WebHead {
    enum class Verdict {
        Incomplete,    // no blank line yet, within the bound
        Complete,      // the head and, in the fields, the body's length
        TooLarge,      // 431: no blank line within WebBounds::HEAD_BYTES
        BodyTooLarge,  // 413: a Content-Length past WebBounds::BODY_BYTES
        NoLength,      // 411: a body in a transfer coding rather than with its length
        Malformed,     // 400
    };

    Verdict verdict = Verdict::Incomplete;
    size_t headBytes = 0;   // from the buffer's start to the end of the blank line
    uint64_t bodyBytes = 0; // Content-Length, 0 without one
    std::string method;
    std::string target;     // as sent: the path and the query
    std::string version;
    std::map<std::string, std::string> fields;  // names in lower case; repeats joined with ", "

    // A field's value, "" without it.
    const std::string& Field(const std::string& lowerCaseName) const;
    // An upgrade to the WebSocket protocol, as Qt's HTTP server would take it.
    bool IsWebSocketUpgrade() const;
    bool ExpectsContinue() const;
};

// The head at the start of `buffered` (blank lines before it skipped, as Qt skips them).
WebHead ReadWebHead(std::string_view buffered);

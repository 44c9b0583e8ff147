#pragma once
// What the web door's transport hands on, once a request kept to the bounds: the request to
// answer, and the WebSocket upgrade to admit or refuse before it is accepted. The API behind the
// door implements it; the transport knows nothing of sessions or values.
//
// Threads: every call is made on the door's thread, and every callback given out (the reply, the
// link's functions) is called there too; each stays harmless after its connection closed.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct WebDoorRequest {
    std::string method;                          // "GET", "PUT", "POST", ...
    std::string path;                            // as sent: percent-escapes not yet decoded, no query
    std::string query;                           // after '?', raw
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;                            // at most WebBounds::BODY_BYTES
    std::string peerAddress;                     // dotted IPv4 of the peer
};

struct WebDoorAnswer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // e.g. Set-Cookie
};

// An admitted WebSocket's ends as its session sees them.
struct WebDoorLink {
    std::function<void(std::string)> send;                    // queues a text message to the client
    std::function<size_t()> queued;                           // bytes not yet taken by the client
    std::function<void(int code, std::string reason)> close;  // ends the socket (a WebSocket close code)
};

// One admitted WebSocket's session; destroyed when the socket closes.
class WebDoorSocketSession {
public:
    virtual ~WebDoorSocketSession() = default;
    // A text message from the client, in UTF-8, at most WebBounds::SOCKET_MESSAGE_BYTES.
    virtual void OnText(const std::string& message) = 0;
};

class WebDoorRoutes {
public:
    // Makes the session of an admitted socket once it is open; null ends the socket.
    using Opener = std::function<std::unique_ptr<WebDoorSocketSession>(WebDoorLink)>;

    virtual ~WebDoorRoutes() = default;
    // Answers the request, now or later: `reply` runs exactly once, on the door's thread.
    virtual void Handle(const WebDoorRequest& request, std::function<void(WebDoorAnswer)> reply) = 0;
    // An upgrade to a WebSocket: the opener of its session, or the answer that refuses it.
    virtual std::variant<Opener, WebDoorAnswer> AdmitSocket(const WebDoorRequest& upgrade) = 0;
};

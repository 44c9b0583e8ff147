#pragma once
// What the web door's transport hands on, once a request kept to the bounds: the request to
// answer, and the WebSocket upgrade to admit or refuse before it is accepted. The API behind the
// door implements it; the transport knows nothing of sessions or values.
//
// Threads: every call is made on the door's thread, and every callback given out (the reply, the
// link's functions) is called there too; each stays harmless after its connection closed.

#include "WebRequest.h"
#include "WebSocketLink.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>

// The request and its answer, and an admitted WebSocket's ends, as the API takes them.
using WebDoorRequest = WebRequest;   // the body at most WebBounds::BODY_BYTES
using WebDoorAnswer = WebResponse;
using WebDoorLink = WebSocketLink;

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

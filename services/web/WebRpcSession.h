#pragma once
// One WebSocket's JSON-RPC 2.0 session: get, set, subscribe and unsubscribe, and the pushes of
// the changes it subscribed to. Lives on the door's thread; the door destroys it when the socket
// closes, which ends its subscriptions.

#include <memory>
#include <string>

class WebApiCore;
struct WebRpcState;

class WebRpcSession {
public:
    WebRpcSession(std::shared_ptr<WebApiCore> core, std::shared_ptr<WebRpcState> state);
    ~WebRpcSession();
    WebRpcSession(const WebRpcSession&) = delete;
    WebRpcSession& operator=(const WebRpcSession&) = delete;

    // A text message from the client: a request, a notification or a batch.
    void OnText(const std::string& message);

private:
    std::shared_ptr<WebApiCore> m_core;
    std::shared_ptr<WebRpcState> m_state;
};

#pragma once
// What the API keeps of one admitted WebSocket. Door thread, but for `closed`, which the window
// thread reads to drop the socket's watched items.

#include "WebPushPacer.h"
#include "WebSocketGrant.h"
#include "WebSocketLink.h"

#include <atomic>
#include <map>

struct WebRpcState {
    WebRpcState(WebSocketGrant grant, WebSocketLink link) : grant(std::move(grant)), link(std::move(link)) {}

    // Ends the socket once: its subscriptions push nothing more.
    void Close(int code, const std::string& reason)
    {
        if (closed.exchange(true))
            return;
        subscriptions.clear();
        link.close(code, reason);
    }

    const WebSocketGrant grant;
    const WebSocketLink link;
    std::atomic<bool> closed{false};
    struct Subscription {
        WebPushPacer pacer;
        size_t items = 0;
    };
    std::map<int, Subscription> subscriptions;  // by id
    int lastSubscription = 0;
    size_t items = 0;           // items subscribed in all, a bound of the session
    bool pushTimer = false;     // a timer for held pushes is set
};

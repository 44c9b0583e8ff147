#pragma once
// The browser panels behind one web door: their bound, their numbers (never reused while the door
// is open) and the compression they share. The web API admits a panel socket as it admits its
// JSON-RPC socket, then asks here for a place and opens the panel's session. Door's thread.

#include "WebApiContext.h"
#include "WebPanelEncoder.h"
#include "WebPanelPlaces.h"
#include "WebPanelSession.h"
#include "WebPanelSettings.h"

#include <memory>
#include <string>

// An admitted panel socket: whom it acts for and its place among the panels.
struct WebPanelGrant {
    WebSocketGrant grant;
    std::shared_ptr<void> place;
};

class WebPanelDoor {
public:
    // `context.panel` is the station's host; it must be set.
    explicit WebPanelDoor(const WebApiContext& context);

    // A place for a panel from `address`; null when a bound is met.
    std::shared_ptr<void> Reserve(const std::string& address) { return m_places.Take(address); }
    // The session of an admitted panel socket, opened at the station. `use` and `closed` are the
    // web session's (WebPanelSession::Context).
    std::shared_ptr<WebPanelSession> Open(WebPanelGrant grant, WebSocketLink link, std::function<bool()> use,
                                          std::function<void()> closed);

private:
    WebPanelSession::Context m_session;  // what every session shares
    WebPanelPlaces m_places;
    uint64_t m_lastNumber = 0;
};

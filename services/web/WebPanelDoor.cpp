/*
 * Fills in once the context that every panel session shares (the host, the thread posts, the
 * guard's clock and one encoder). Each Open copies it and adds that session's own number, `use`
 * and `closed` callbacks.
 */
#include "WebPanelDoor.h"

WebPanelDoor::WebPanelDoor(const WebApiContext& context)
    : m_places(context.panelSettings.sessions, context.panelSettings.sessionsPerAddress)
{
    m_session.host = context.panel;
    m_session.runOnWindow = context.runOnWindow;
    m_session.runOnDoor = context.runOnDoor;
    m_session.runOnDoorAfter = context.runOnDoorAfter;
    // The clock is read through the guard at each call, not once here.
    m_session.now = [guard = context.guard] { return guard->Clock().Now(); };
    m_session.encoder = std::make_shared<WebPanelEncoder>(context.panelSettings.format);
}

std::shared_ptr<WebPanelSession> WebPanelDoor::Open(WebPanelGrant grant, WebSocketLink link, std::function<bool()> use,
                                                    std::function<void()> closed)
{
    WebPanelSession::Context context = m_session;
    context.use = std::move(use);
    context.closed = std::move(closed);
    // The increment comes first, so the first session is number 1. Numbers keep rising with each
    // Open, even after sessions close.
    auto session = std::make_shared<WebPanelSession>(++m_lastNumber, std::move(context), std::move(link),
                                                     std::move(grant.place));
    session->Open(grant.grant);
    return session;
}

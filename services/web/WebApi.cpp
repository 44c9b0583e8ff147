/*
 * Fronts the web API for the door's transport. Requests and socket upgrades go to a shared
 * WebApiCore; panel pages and panel sockets go through a WebPanelDoor only when the context names
 * a panel host. A panel socket is admitted by the core first, then needs a place among the panels,
 * and once opened it is registered with the core like a JSON-RPC socket, so a session end closes
 * it as well.
 */
#include "WebApi.h"

#include "WebAnswers.h"
#include "WebApiCore.h"
#include "WebPanelFiles.h"
#include "WebRpcState.h"

WebApi::WebApi(WebApiContext context)
    : m_core(std::make_shared<WebApiCore>(context)),
      m_panels(context.panel ? std::make_unique<WebPanelDoor>(context) : nullptr)
{
    // Run after construction, since Start takes weak_from_this, which is empty until a shared_ptr
    // owns the core.
    m_core->Start();
}

WebApi::~WebApi()
{
    // Stops the core first, so tasks still queued for it do nothing and its sockets close with
    // 1001.
    m_core->Stop();
}

void WebApi::Handle(const WebRequest& request, std::function<void(WebResponse)> reply)
{
    // Panel files are tried first; any other path falls through to the core.
    if (m_panels)
        if (std::optional<WebResponse> file = WebPanelFile(request))
            return reply(std::move(*file));
    m_core->Handle(request, std::move(reply));
}

std::variant<WebSocketGrant, WebResponse> WebApi::AdmitSocket(const WebRequest& upgrade)
{
    return m_core->AdmitSocket(upgrade);
}

std::unique_ptr<WebRpcSession> WebApi::OpenSocket(const WebSocketGrant& grant, WebSocketLink link)
{
    std::shared_ptr<WebRpcState> state = m_core->OpenSocket(grant, std::move(link));
    // A null state means the grant's session ended between admission and opening.
    return state ? std::make_unique<WebRpcSession>(m_core, std::move(state)) : nullptr;
}

std::variant<WebPanelGrant, WebResponse> WebApi::AdmitPanel(const WebRequest& upgrade)
{
    if (!m_panels)
        return webanswer::Failure(404, "no such resource");
    auto admitted = m_core->AdmitSocket(upgrade);
    if (auto* refusal = std::get_if<WebResponse>(&admitted))
        return *refusal;
    // The shared_ptr holds the place, so it stays taken while the grant or the panel session keeps
    // it.
    std::shared_ptr<void> place = m_panels->Reserve(upgrade.peerAddress);
    if (!place)
        return webanswer::Failure(503, "too many browser panels open");
    return WebPanelGrant{std::get<WebSocketGrant>(std::move(admitted)), std::move(place)};
}

std::shared_ptr<WebPanelSession> WebApi::OpenPanel(WebPanelGrant grant, WebSocketLink link)
{
    // Kept with the API's sockets, so that a logout, an idle end or a revoked token closes it too.
    std::shared_ptr<WebRpcState> state = m_panels ? m_core->OpenSocket(grant.grant, link) : nullptr;
    if (!state)
        return nullptr;
    // The callbacks hold a shared_ptr to the core, so a live panel session can still check and
    // close its state through it.
    return m_panels->Open(
        std::move(grant), std::move(link), [core = m_core, state] { return core->UseSocket(state); },
        [core = m_core, state] { core->OnRpcClosed(state); });
}

void WebApi::EndTokens(const std::vector<std::string>& names)
{
    m_core->EndTokens(names);
}

/*
 * Forwards each client text, and the session's destruction, to the shared API core together with
 * this socket's state; the session keeps nothing else.
 */
#include "WebRpcSession.h"

#include "WebApiCore.h"
#include "WebRpcState.h"

WebRpcSession::WebRpcSession(std::shared_ptr<WebApiCore> core, std::shared_ptr<WebRpcState> state)
    : m_core(std::move(core)), m_state(std::move(state))
{
}

WebRpcSession::~WebRpcSession()
{
    m_core->OnRpcClosed(m_state);
}

void WebRpcSession::OnText(const std::string& message)
{
    m_core->OnRpcText(m_state, message);
}

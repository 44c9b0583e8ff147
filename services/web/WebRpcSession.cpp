#include "WebRpcSession.h"

WebRpcSession::WebRpcSession(std::shared_ptr<WebApiCore> core, std::shared_ptr<WebRpcState> state)
    : m_core(std::move(core)), m_state(std::move(state))
{
}

WebRpcSession::~WebRpcSession() = default;

void WebRpcSession::OnText(const std::string&) {}

#pragma once
// The web API behind the door's transport: requests and upgrades go to WebApi as they came
// through the bounds, an admitted socket's messages to its JSON-RPC or panel session. Door's thread
// only.

#include "WebApi.h"
#include "WebDoorRoutes.h"

class WebApiRoutes : public WebDoorRoutes {
public:
    explicit WebApiRoutes(WebApiContext context) : m_api(std::move(context)) {}

    void Handle(const WebDoorRequest& request, std::function<void(WebDoorAnswer)> reply) override;
    std::variant<Opener, WebDoorAnswer> AdmitSocket(const WebDoorRequest& upgrade) override;

private:
    std::variant<Opener, WebDoorAnswer> AdmitPanel(const WebDoorRequest& upgrade);

    WebApi m_api;
};

#pragma once
// Routes behind the door for the transport's tests: a request is answered with what the door
// handed on, an upgrade is admitted with `Authorization: Bearer good` and echoes its messages.
// The door calls them on its thread; the test reads the count from its own.

#include "WebDoorRoutes.h"

#include <atomic>

class StubRoutes : public WebDoorRoutes {
public:
    void Handle(const WebDoorRequest& request, std::function<void(WebDoorAnswer)> reply) override
    {
        ++handled;
        reply({200, "text/plain", request.method + " " + request.path + " " + request.query + " " + request.body,
               {{"X-Peer", request.peerAddress}}});
    }
    std::variant<Opener, WebDoorAnswer> AdmitSocket(const WebDoorRequest& upgrade) override
    {
        const auto authorization = upgrade.headers.find("authorization");
        if (authorization == upgrade.headers.end() || authorization->second != "Bearer good")
            return WebDoorAnswer{401, "application/json", R"({"error":"no session"})", {}};
        return Opener([](WebDoorLink link) -> std::unique_ptr<WebDoorSocketSession> {
            return std::make_unique<Echo>(std::move(link));
        });
    }

    std::atomic<int> handled{0};

private:
    class Echo : public WebDoorSocketSession {
    public:
        explicit Echo(WebDoorLink link) : m_link(std::move(link)) {}
        void OnText(const std::string& message) override { m_link.send(message); }

    private:
        WebDoorLink m_link;
    };
};

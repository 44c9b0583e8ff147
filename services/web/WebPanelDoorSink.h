#pragma once
// The station's end of one browser panel: called on the window thread, it hands each call to the
// door's thread, where it reaches the panel's session while its socket is open and nothing after.

#include "WebPanelHost.h"

#include <functional>
#include <memory>

class WebPanelSession;

class WebPanelDoorSink : public WebPanelSink {
public:
    using Task = std::function<void()>;

    WebPanelDoorSink(std::weak_ptr<WebPanelSession> session, std::function<void(Task)> runOnDoor)
        : m_session(std::move(session)), m_runOnDoor(std::move(runOnDoor))
    {
    }

    void View(const WebPanelView& view) override;
    void Tiles(std::vector<WebPanelTile> tiles) override;
    void Notice(const std::string& text) override;
    void End(const std::string& reason) override;

private:
    void OnDoor(std::function<void(WebPanelSession&)> task);

    std::weak_ptr<WebPanelSession> m_session;
    std::function<void(Task)> m_runOnDoor;
};

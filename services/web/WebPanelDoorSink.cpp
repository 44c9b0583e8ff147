/*
 * Wraps each sink call in a task posted through runOnDoor. The task owns copies of its arguments
 * and only a weak pointer to the session, so a session already gone when the task runs is skipped.
 */
#include "WebPanelDoorSink.h"

#include "WebPanelSession.h"

void WebPanelDoorSink::OnDoor(std::function<void(WebPanelSession&)> task)
{
    m_runOnDoor([session = m_session, task = std::move(task)] {
        // The session is locked when the task runs, not when it is posted.
        if (auto open = session.lock())
            task(*open);
    });
}

void WebPanelDoorSink::View(const WebPanelView& view)
{
    OnDoor([view](WebPanelSession& session) { session.View(view); });
}

void WebPanelDoorSink::Tiles(std::vector<WebPanelTile> tiles)
{
    OnDoor([tiles = std::move(tiles)](WebPanelSession& session) mutable { session.Tiles(std::move(tiles)); });
}

void WebPanelDoorSink::Notice(const std::string& text)
{
    OnDoor([text](WebPanelSession& session) { session.Notice(text); });
}

void WebPanelDoorSink::End(const std::string& reason)
{
    OnDoor([reason](WebPanelSession& session) { session.End(reason); });
}

#pragma once
// One browser panel on the door's side: the socket's link, the panel's number at the station, the
// tiles not yet sent, and the flow that keeps a slow browser from piling them up.
//
// Flow: a picture message goes out only while fewer than MAX_UNACKED are unacknowledged and the
// socket holds fewer than MAX_QUEUED_BYTES unwritten; meanwhile changed tiles wait, one per place
// (the newest version), so what waits never grows with the delay. A new view drops the tiles of
// the layer shown before.
//
// Threads: door's thread only. The station's calls come through the WebPanelSink of Open, which
// hands them to this thread (WebPanelDoorSink); the station is called in tasks for
// `runOnWindow`, whose host must outlive them. Closed() is the end: the station's Close is asked
// for and nothing is sent from then on.

#include "WebPanelEncoder.h"
#include "WebPanelHost.h"
#include "WebPanelInputGate.h"
#include "WebSocketGrant.h"
#include "WebSocketLink.h"

#include <QJsonObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class WebPanelSession : public std::enable_shared_from_this<WebPanelSession> {
public:
    using Task = std::function<void()>;
    using TimePoint = WebPanelInputGate::TimePoint;

    static constexpr size_t MAX_UNACKED = 2;
    static constexpr size_t MAX_QUEUED_BYTES = 1024 * 1024;
    // A picture message ends with the tile that takes it past this.
    static constexpr size_t MESSAGE_BYTES = 256 * 1024;
    // How soon a socket too full to take a message is looked at again.
    static constexpr std::chrono::milliseconds RETRY{50};
    // The close code of a message that does not read.
    static constexpr int CLOSE_BAD_MESSAGE = 1007;

    // What a session is given by the door that opens it.
    struct Context {
        WebPanelHost* host = nullptr;  // window thread only
        std::function<void(Task)> runOnWindow;
        std::function<void(Task)> runOnDoor;
        std::function<void(std::chrono::milliseconds, Task)> runOnDoorAfter;
        std::function<TimePoint()> now;
        std::shared_ptr<WebPanelEncoder> encoder;
        // A message of the user's own (input, a tab): keeps the web session alive; false when it
        // ended (the socket is closed already).
        std::function<bool()> use;
        // Called once at Closed().
        std::function<void()> closed;
    };

    WebPanelSession(uint64_t number, Context context, WebSocketLink link, std::shared_ptr<void> place);
    ~WebPanelSession();
    WebPanelSession(const WebPanelSession&) = delete;
    WebPanelSession& operator=(const WebPanelSession&) = delete;

    // Opens the panel at the station for `grant`.
    void Open(const WebSocketGrant& grant);
    // A text message from the browser.
    void OnText(const std::string& text);
    // The socket closed.
    void Closed();
    uint64_t Number() const { return m_number; }

    // The station's calls, on this thread.
    void View(const WebPanelView& view);
    void Tiles(std::vector<WebPanelTile> tiles);
    void Notice(const std::string& text);
    void End(const std::string& reason);

private:
    void Acknowledged(uint32_t sequence);
    void Send();
    void SendInput();
    void SendText(const QJsonObject& message);
    void Refuse(const std::string& why);
    // A task for the door's thread that runs while the session is open.
    Task WhileOpen(std::function<void(WebPanelSession&)> task);

    const uint64_t m_number;
    Context m_context;
    WebSocketLink m_link;
    std::shared_ptr<void> m_place;  // its place among the door's panels
    bool m_closed = false;

    WebPanelView m_view;
    std::map<std::pair<int, int>, WebPanelTile> m_waiting;  // by (y, x): the newest of each place
    std::deque<uint32_t> m_unacked;
    uint32_t m_sequence = 0;
    bool m_retry = false;  // a look after RETRY is set

    WebPanelInputGate m_input;
    bool m_inputAway = false;  // the station has not taken the last events yet
};

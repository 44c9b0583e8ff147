/*
 * Runs one browser panel's socket on the door's thread. Text messages become acks, layer choices
 * and gated input, passed to the station through runOnWindow. The station's View, Tiles, Notice
 * and End become JSON and binary picture messages. Tiles wait in m_waiting by place until Send
 * packs them into messages, bounded by MESSAGE_BYTES, MAX_UNACKED and the socket's queued bytes;
 * acks and a timed retry start it again. Tasks that come back later go through WhileOpen, so they
 * do nothing once the session is gone or closed.
 */
#include "WebPanelSession.h"

#include "WebPanelDoorSink.h"
#include "WebPanelFrame.h"
#include "WebPanelMessage.h"
#include "WebText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <variant>

namespace {

// Station-supplied names and texts go through Utf8Text before they are put into JSON.
QString Shown(const std::string& station)
{
    return QString::fromStdString(Utf8Text(station));
}

}  // namespace

WebPanelSession::WebPanelSession(uint64_t number, Context context, WebSocketLink link, std::shared_ptr<void> place)
    : m_number(number), m_context(std::move(context)), m_link(std::move(link)), m_place(std::move(place))
{
}

WebPanelSession::~WebPanelSession()
{
    // Closing from the destructor asks the station to Close even when no close was reported. The
    // m_closed check makes a second call harmless.
    Closed();
}

void WebPanelSession::Open(const WebSocketGrant& grant)
{
    // The sink is given a weak pointer, not the session itself, with runOnDoor to reach the door's
    // thread.
    auto sink = std::make_shared<WebPanelDoorSink>(weak_from_this(), m_context.runOnDoor);
    m_context.runOnWindow([host = m_context.host, number = m_number, grant, sink] { host->Open(number, grant, sink); });
}

void WebPanelSession::Closed()
{
    if (m_closed)
        return;
    m_closed = true;
    m_waiting.clear();
    // Dropping the place hands it back to the door's bound if this session was its last holder.
    m_place.reset();
    m_context.runOnWindow([host = m_context.host, number = m_number] { host->Close(number); });
    if (m_context.closed)
        m_context.closed();
}

WebPanelSession::Task WebPanelSession::WhileOpen(std::function<void(WebPanelSession&)> task)
{
    return [weak = weak_from_this(), task = std::move(task)] {
        // Locking the weak pointer skips a destroyed session and keeps a live one alive while the
        // task runs.
        if (auto session = weak.lock(); session && !session->m_closed)
            task(*session);
    };
}

// ---- The browser's messages ---------------------------------------------------------------------

void WebPanelSession::OnText(const std::string& text)
{
    if (m_closed)
        return;
    webpanel::Message message = webpanel::Parse(text);
    // A message that does not read closes the socket with CLOSE_BAD_MESSAGE and the parse reason.
    if (const auto* bad = std::get_if<webpanel::Bad>(&message))
        return Refuse(bad->why);
    // Acks are handled before the use check, so they do not keep the web session alive.
    if (const auto* ack = std::get_if<webpanel::Ack>(&message))
        return Acknowledged(ack->sequence);
    // The user's own acts keep his web session alive, and end with it.
    if (m_context.use && !m_context.use())
        return;
    if (const auto* layer = std::get_if<webpanel::Layer>(&message)) {
        // The input the browser sent before the choice goes with it, ahead of it: a tap before a tab
        // acts on the layer it was aimed at, and what follows waits behind the choice.
        m_context.runOnWindow([host = m_context.host, number = m_number, layer = layer->layer,
                               before = m_input.Hand()] {
            if (!before.empty())
                host->Input(number, before);
            host->SelectLayer(number, layer);
        });
        return;
    }
    // Input goes through the gate first; SendInput then keeps at most one batch with the station
    // at a time.
    m_input.Take(std::get<webpanel::Input>(message).events, m_context.now());
    SendInput();
}

void WebPanelSession::Refuse(const std::string& why)
{
    m_link.close(CLOSE_BAD_MESSAGE, why);
    Closed();
}

void WebPanelSession::SendInput()
{
    // While a batch is away, new events wait and merge in the gate until the return task calls
    // SendInput again.
    if (m_inputAway)
        return;
    std::vector<WebPanelInput> events = m_input.Hand();
    if (events.empty())
        return;
    m_inputAway = true;
    Task taken = WhileOpen([](WebPanelSession& session) {
        session.m_inputAway = false;
        session.SendInput();
    });
    m_context.runOnWindow([host = m_context.host, number = m_number, events = std::move(events),
                           back = m_context.runOnDoor, taken = std::move(taken)] {
        host->Input(number, events);
        back(taken);
    });
}

void WebPanelSession::Acknowledged(uint32_t sequence)
{
    // Acks are cumulative: an ack for 7 with [5, 6, 7] unacknowledged clears all three. An unknown
    // or stale sequence is ignored.
    const auto found = std::find(m_unacked.begin(), m_unacked.end(), sequence);
    if (found == m_unacked.end())
        return;
    m_unacked.erase(m_unacked.begin(), found + 1);
    Send();
}

// ---- The station's calls ------------------------------------------------------------------------

void WebPanelSession::View(const WebPanelView& view)
{
    if (m_closed)
        return;
    m_view = view;
    // Tiles still waiting belong to the layer shown before, so they are dropped.
    m_waiting.clear();
    QJsonArray tabs;
    for (const WebPanelTab& tab : view.tabs)
        tabs.append(QJsonObject{{"layer", tab.layer}, {"name", Shown(tab.name)}});
    SendText(QJsonObject{{"type", "view"},
                         {"tabs", tabs},
                         {"active", view.active},
                         {"width", view.width},
                         {"height", view.height}});
}

void WebPanelSession::Tiles(std::vector<WebPanelTile> tiles)
{
    // With no active layer nothing is drawn, so incoming tiles are ignored.
    if (m_closed || m_view.active < 0)
        return;
    for (WebPanelTile& tile : tiles) {
        // Keying by (y, x) makes Send emit tiles in row order. try_emplace copies the tile only
        // when no tile is waiting at that place.
        auto [slot, isNew] = m_waiting.try_emplace({tile.y, tile.x}, tile);
        // A tile whose version is older than the waiting one is ignored; an equal or newer one
        // replaces it.
        if (!isNew && slot->second.version <= tile.version) {
            // The browser still has the version before the waiting one: both changes go.
            const QRect& waiting = slot->second.changed;
            // The bounding union of both changed regions: (0,0,10,10) and (20,0,5,5) give
            // (0,0,25,10). A null region on either side means the whole tile.
            const QRect changed = waiting.isNull() || tile.changed.isNull() ? QRect() : waiting | tile.changed;
            slot->second = std::move(tile);
            slot->second.changed = changed;
        }
    }
    Send();
}

void WebPanelSession::Notice(const std::string& text)
{
    if (!m_closed)
        SendText(QJsonObject{{"type", "notice"}, {"text", Shown(text)}});
}

void WebPanelSession::End(const std::string& reason)
{
    if (m_closed)
        return;
    SendText(QJsonObject{{"type", "end"}, {"reason", Shown(reason)}});
    // End sends its JSON before closing with the normal close code 1000.
    m_link.close(1000, "the panel ended");
    Closed();
}

void WebPanelSession::SendText(const QJsonObject& message)
{
    m_link.send(QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString());
}

void WebPanelSession::Send()
{
    // With MAX_UNACKED at 2, at most two picture messages are unacknowledged; further tiles wait
    // for an ack.
    while (!m_closed && !m_waiting.empty() && m_unacked.size() < MAX_UNACKED) {
        if (m_link.queued() >= MAX_QUEUED_BYTES) {
            // m_retry keeps only one timed retry pending, however often Send meets a full socket.
            if (!m_retry) {
                m_retry = true;
                m_context.runOnDoorAfter(RETRY, WhileOpen([](WebPanelSession& session) {
                    session.m_retry = false;
                    session.Send();
                }));
            }
            return;
        }
        std::vector<WebPanelPart> parts;
        size_t bytes = 0;
        auto next = m_waiting.begin();
        // A message ends once its bytes reach MESSAGE_BYTES, so the last tile may take it past
        // that. Tiles of 200 KiB and 100 KiB go into one message of about 300 KiB.
        while (next != m_waiting.end() && bytes < MESSAGE_BYTES && parts.size() < UINT16_MAX) {
            parts.push_back(m_context.encoder->Encode(m_view.active, next->second));
            bytes += WebPanelFrame::Size(parts.back());
            next = m_waiting.erase(next);
        }
        // Sequence numbers start at 1 and wrap as unsigned after 2^32-1.
        const uint32_t sequence = ++m_sequence;
        m_unacked.push_back(sequence);
        m_link.sendBinary(WebPanelFrame::Encode(sequence, parts).toStdString());
    }
}

#pragma once
// The station's side of the browser panels, as the web door reaches it. The door opens a panel
// for each admitted panel socket, hands on its client's input and layer choices, and receives the
// session's tabs, the changed parts of the picture of its active layer, and notices for its user.
//
// Threads: the host lives on the window thread and every call into it is made there (the door
// hands its calls to WebApiContext::runOnWindow). The host calls a session's WebPanelSink on the
// window thread too; the door's sink hands what it gets on to the door's thread and stays
// harmless after the socket closed. After Close the host never calls that sink again.

#include "WebSocketGrant.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A changed rectangle of one layer's picture, in page coordinates. Tiles of a layer stand on a
// fixed grid: a later tile at the same place replaces an earlier one not yet sent.
struct WebPanelTile {
    int x = 0;
    int y = 0;
    QImage picture;        // the rectangle's pixels (its size is the rectangle's), Format_RGB32
    uint64_t version = 0;  // grows with each change of this place of this layer
    // The region that differs from the place's previous version, in the tile's own coordinates;
    // null: all of it (a tile that is new, or whose previous version is not known to differ so).
    QRect changed;
};

struct WebPanelTab {
    int layer = 0;  // counted from 0, as the layer list counts
    std::string name;
};

// What a session shows: its tabs (the user's layers the project has), the active one and the
// panel's size. Told at the open and whenever any of it changes; the tiles that follow it are of
// `active`, starting with all of them.
struct WebPanelView {
    std::vector<WebPanelTab> tabs;
    int active = -1;  // -1: the user has no layer here, nothing is drawn
    int width = 0;
    int height = 0;
};

// One input event of the browser, in page coordinates.
struct WebPanelInput {
    enum class Kind { Down, Move, Up, Cancel, Wheel, KeyDown, KeyUp };
    enum class Device { Mouse, Touch, Pen };
    Kind kind = Kind::Move;
    Device device = Device::Mouse;
    int pointer = 0;    // the browser's pointer id: each pointer (finger) is followed on its own
    double x = 0;
    double y = 0;
    int button = 0;     // Down/Up: 0 left, 1 middle, 2 right (the browser's numbering)
    int buttons = 0;    // held: bit 0 left, bit 1 right, bit 2 middle (the browser's bits)
    double deltaX = 0;  // Wheel: pixels
    double deltaY = 0;
    int modifiers = 0;  // bit 0 shift, bit 1 control, bit 2 alt, bit 3 meta
    std::string key;    // KeyDown/KeyUp: the browser's key name ("a", "Enter", "ArrowUp")
    std::string text;   // KeyDown: the text the key types, if any
};

class WebPanelSink {
public:
    virtual ~WebPanelSink() = default;
    virtual void View(const WebPanelView& view) = 0;
    // Changed tiles of the session's active layer (every tile of it after View).
    virtual void Tiles(std::vector<WebPanelTile> tiles) = 0;
    // A line for the session's user, e.g. that a window opens only at the station.
    virtual void Notice(const std::string& text) = 0;
    // The session ends: its user lost his place (rights, password, a project without him).
    virtual void End(const std::string& reason) = 0;
};

class WebPanelHost {
public:
    virtual ~WebPanelHost() = default;
    // A panel socket was admitted for `grant`; `panel` is the door's number for it, never reused.
    virtual void Open(uint64_t panel, const WebSocketGrant& grant, std::shared_ptr<WebPanelSink> sink) = 0;
    virtual void Close(uint64_t panel) = 0;
    // The session's own tab: honoured only for a layer of the session's tabs.
    virtual void SelectLayer(uint64_t panel, int layer) = 0;
    // Input in the order the browser sent it; moves of a pointer may have been merged.
    virtual void Input(uint64_t panel, const std::vector<WebPanelInput>& inputs) = 0;
};

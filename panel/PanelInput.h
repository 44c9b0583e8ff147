#pragma once
// One browser session's input, taken to the page as the station's own input would reach it, on
// the window thread. Input reaches the top-most object under the point on the session's layer
// (windows above the objects the page draws, windows among themselves as they are stacked), and
// only when that layer is one of the user's. A browser operates and never edits: the controls'
// windows get mouse, wheel and key events; the objects the page draws get what the station gives
// them outside editing (a double click opens the object's link, which opens only at the station).
// A pressed pointer keeps going to the widget it pressed until it is released or cancelled, each
// pointer on its own; keys go to the widget the session pressed last. While the input is
// delivered, windows a control opens stay off the station's screen (PanelWindowGuard) and a
// `changelayer` it runs switches the session's layer (CBrowserInputScope).

#include "PanelPage.h"
#include "WebPanelHost.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class PanelInput {
public:
    struct Outcome {
        std::vector<std::string> notices;  // e.g. a window that opens only at the station
        std::optional<int> layer;          // a changelayer the input ran: the session's new layer (0-based)
        bool delivered = false;            // an object took the input
    };
    using Clock = std::function<std::chrono::milliseconds()>;

    // `clock` times double clicks; the steady clock unless a test gives its own.
    explicit PanelInput(PanelPage& page, Clock clock = {});
    PanelInput(const PanelInput&) = delete;
    PanelInput& operator=(const PanelInput&) = delete;

    // `layer`: the session's active layer; `userLayers`: bit n = layer n (0-based) the user has.
    Outcome Deliver(const WebPanelInput& input, int layer, uint32_t userLayers);
    // Drops every pointer's capture and the key focus (layer switched, project replaced); a
    // widget still pressed is released away from itself, so it does not take it as a click.
    void Reset();

private:
    // Where a pointer went down: the widget it keeps going to, and the page's point of the
    // widget's window origin.
    struct Press {
        QPointer<QWidget> target;
        QPointer<QWidget> window;
        QPoint windowOrigin;
    };
    struct Hit {
        PanelObject object;
        QWidget* widget = nullptr;  // the deepest widget of the object's window under the point
    };

    std::optional<Hit> HitAt(const QPoint& point, int layer) const;
    void PointerDown(const WebPanelInput& input, int layer, Outcome& outcome);
    void PointerUp(const WebPanelInput& input, bool cancelled, Outcome& outcome);
    void PointerMove(const WebPanelInput& input, int layer, Outcome& outcome);
    void Wheel(const WebPanelInput& input, int layer, Outcome& outcome);
    void Key(const WebPanelInput& input, Outcome& outcome);
    // Whether this press doubles the last one, on the same widget or object (`what`).
    bool IsDoubleClick(const WebPanelInput& input, const void* what);
    void OpenLink(const PanelObject& object, Outcome& outcome);
    void DropStale();

    PanelPage& m_page;
    Clock m_clock;
    uint64_t m_generation;
    std::map<int, Press> m_presses;  // by the browser's pointer id
    QPointer<QWidget> m_keyTarget;
    QPointer<QWidget> m_keyWindow;  // the window of the key target
    struct LastPress {
        std::chrono::milliseconds at{};
        QPoint point;
        int button = -1;
        const void* what = nullptr;
    };
    std::optional<LastPress> m_lastPress;  // the press a next one may double
};

/*
 * Turns one browser session's pointer, wheel and key input into Qt events sent to the widgets of
 * the page's windows. Deliver refuses a layer the user lacks, clears state left from a replaced
 * page, and sets up the layer-switch scope and the window guard before it dispatches by kind. A
 * press hit-tests the top-most object and records a Press per pointer id, which later moves and
 * the release follow; it also sets the key target. Presses on page-drawn objects only feed the
 * double-click check that gives a link notice. Every event goes through Send, so a PanelInputFence
 * keeps it inside the control's window.
 */
#include "PanelInput.h"

#include "CBrowserInputScope.h"
#include "CPlacedObject.h"
#include "PanelInputFence.h"
#include "PanelKeys.h"
#include "PanelWindowGuard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

using Kind = WebPanelInput::Kind;
using Device = WebPanelInput::Device;

// A wheel's notch: the browser scrolls about 100 pixels for it, Qt counts 120 eighths of a degree.
constexpr double ANGLE_PER_PIXEL = 1.2;
// Released here, a pressed widget knows the pointer left it and takes no click.
const QPoint AWAY(-1, -1);

// Bits of the browser's modifier mask: 1 Shift, 2 Control, 4 Alt, 8 Meta; e.g. 5 gives Shift with
// Alt.
Qt::KeyboardModifiers Modifiers(int bits)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, bits & 1);
    modifiers.setFlag(Qt::ControlModifier, bits & 2);
    modifiers.setFlag(Qt::AltModifier, bits & 4);
    modifiers.setFlag(Qt::MetaModifier, bits & 8);
    return modifiers;
}

// The browser numbers the single changing button 0 left, 1 middle, 2 right; any other number
// becomes Qt::NoButton.
Qt::MouseButton Button(int browser)
{
    switch (browser) {
    case 0:
        return Qt::LeftButton;
    case 1:
        return Qt::MiddleButton;
    case 2:
        return Qt::RightButton;
    default:
        return Qt::NoButton;
    }
}

// The held-buttons mask puts right before middle (2 right, 4 middle), unlike the button number
// above; e.g. 3 is left with right held.
Qt::MouseButtons Buttons(int bits)
{
    Qt::MouseButtons buttons;
    buttons.setFlag(Qt::LeftButton, bits & 1);
    buttons.setFlag(Qt::RightButton, bits & 2);
    buttons.setFlag(Qt::MiddleButton, bits & 4);
    return buttons;
}

// std::lround rounds halves away from zero, so a page x of 10.5 becomes 11.
QPoint PagePoint(const WebPanelInput& input)
{
    return QPoint(int(std::lround(input.x)), int(std::lround(input.y)));
}

// A window the station has never shown has laid nothing out yet.
void LayOut(QWidget& window)
{
    // Visible windows are skipped, so the polish and layout pass runs only for hidden ones, before
    // childAt looks for the widget under the point.
    if (window.isVisible())
        return;
    window.ensurePolished();
    // Activating each layout sets its children's geometry, which childAt depends on; findChildren
    // searches recursively, so nested layouts are activated too.
    for (QLayout* layout : window.findChildren<QLayout*>())
        layout->activate();
}

// The fence lives only for this synchronous sendEvent, so an ignored event that climbs to the
// target's parents ends at `window`.
void Send(QWidget& window, QWidget& target, QEvent& event)
{
    const PanelInputFence fence(window);
    QCoreApplication::sendEvent(&target, &event);
}

void SendMouse(QWidget& window, QWidget& target, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // The point goes in three frames: the target's, the window's (mapTo) as the scene position,
    // and the global one (mapToGlobal).
    QMouseEvent event(type, local, target.mapTo(&window, local), target.mapToGlobal(QPointF(local)), button,
                      buttons, modifiers);
    Send(window, target, event);
}

// The widget that takes the keys after a press: the pressed one or the nearest of its parents
// that a click gives the focus, as the station's click would.
QWidget* KeyTargetFor(QWidget& pressed, QWidget& window)
{
    // The walk stops at the window, so no parent outside it takes the keys; when nothing up to the
    // window takes click focus, the pressed widget itself gets them.
    for (QWidget* widget = &pressed; widget; widget = widget->parentWidget()) {
        if (widget->focusPolicy() & Qt::ClickFocus) {
            QWidget* proxy = widget;
            // The focus proxy chain is followed to its end, since focus given to a widget passes
            // to its proxy.
            while (proxy->focusProxy())
                proxy = proxy->focusProxy();
            return proxy;
        }
        if (widget == &window)
            break;
    }
    return &pressed;
}

// The steady clock never goes back, so a wall-clock change cannot make the gap between two presses
// negative.
std::chrono::milliseconds SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

// An empty clock falls back to SteadyNow; the generation is taken now, so DropStale clears only on
// a later change.
PanelInput::PanelInput(PanelPage& page, Clock clock)
    : m_page(page), m_clock(clock ? std::move(clock) : Clock(SteadyNow)), m_generation(page.Generation())
{
}

PanelInput::Outcome PanelInput::Deliver(const WebPanelInput& input, int layer, uint32_t userLayers)
{
    Outcome outcome;
    // A layer outside 0 to 31 has no bit in the mask and would make the shift undefined, so it is
    // refused before any state changes; e.g. layer 3 needs userLayers & 8.
    if (layer < 0 || layer >= 32 || !(userLayers >> layer & 1))
        return outcome;
    DropStale();
    // What the scope reports as the current layer: it starts at the session's and follows each
    // accepted switch, while this call's input keeps its given layer.
    int active = layer;
    // The page is asked for its layers anew on each check, because a control may run changelayer
    // at any point during delivery.
    const auto pageHas = [this](int number) {
        const std::vector<PanelLayer> layers = m_page.Layers();
        return std::any_of(layers.begin(), layers.end(), [number](const PanelLayer& l) { return l.number == number; });
    };
    const CBrowserInputScope scope(
        [&](int number) {
            // A switch is taken only to a layer the user has and the page holds; when every switch
            // is refused, outcome.layer stays empty.
            if (number < 0 || number >= 32 || !(userLayers >> number & 1) || !pageHas(number))
                return false;
            active = number;
            outcome.layer = number;
            return true;
        },
        [&active] { return active; });
    // The guard lives to the end of Deliver; its notices of windows opened meanwhile are appended
    // after those the handlers gave.
    PanelWindowGuard guard;
    switch (input.kind) {
    case Kind::Down:
        PointerDown(input, layer, outcome);
        break;
    case Kind::Move:
        PointerMove(input, layer, outcome);
        break;
    case Kind::Up:
    case Kind::Cancel:
        // Up and Cancel share the release path; a cancel releases away from the widget.
        PointerUp(input, input.kind == Kind::Cancel, outcome);
        break;
    case Kind::Wheel:
        Wheel(input, layer, outcome);
        break;
    case Kind::KeyDown:
    case Kind::KeyUp:
        Key(input, outcome);
        break;
    }
    outcome.notices.insert(outcome.notices.end(), guard.Notices().begin(), guard.Notices().end());
    return outcome;
}

void PanelInput::Reset()
{
    // DropStale runs first, so presses on objects of a replaced page are forgotten rather than
    // released.
    DropStale();
    // A control that acts on any release still switches no layer and opens no window.
    const CBrowserInputScope scope([](int) { return false; }, [] { return -1; });
    PanelWindowGuard guard;
    // The presses are moved out first, so m_presses is already empty while the releases run.
    std::map<int, Press> presses;
    presses.swap(m_presses);
    // Presses whose widget or window was deleted read as null through QPointer and are skipped.
    for (auto& [pointer, press] : presses)
        if (press.target && press.window)
            SendMouse(*press.window, *press.target, QEvent::MouseButtonRelease, AWAY, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    m_keyTarget = nullptr;
    m_keyWindow = nullptr;
    m_lastPress.reset();
}

void PanelInput::DropStale()
{
    const uint64_t generation = m_page.Generation();
    if (generation == m_generation)
        return;
    // The objects are gone or replaced: nothing of theirs is told.
    m_generation = generation;
    m_presses.clear();
    m_keyTarget = nullptr;
    m_keyWindow = nullptr;
    m_lastPress.reset();
}

std::optional<PanelInput::Hit> PanelInput::HitAt(const QPoint& point, int layer) const
{
    // ObjectsOn lists objects bottom to top, so searching from the back finds the top-most one
    // containing the point.
    const std::vector<PanelObject> objects = m_page.ObjectsOn(layer);
    const auto top = std::find_if(objects.rbegin(), objects.rend(),
                                  [&point](const PanelObject& object) { return object.rect.contains(point); });
    if (top == objects.rend())
        return std::nullopt;
    Hit hit{*top};
    if (top->window) {
        LayOut(*top->window);
        // childAt takes window coordinates, hence the object's page origin is subtracted; a point
        // on the window with no child under it hits the window itself.
        QWidget* child = top->window->childAt(point - top->rect.topLeft());
        hit.widget = child ? child : top->window;
    }
    return hit;
}

bool PanelInput::IsDoubleClick(const WebPanelInput& input, const void* what)
{
    // With, say, a 400 ms interval and a distance of 5, presses 300 ms apart at (10,10) and
    // (12,13) double, since |2|+|3| is 5.
    const std::chrono::milliseconds now = m_clock();
    const QPoint point = PagePoint(input);
    const QStyleHints* hints = QGuiApplication::styleHints();
    const int distance =
        input.device == Device::Touch ? hints->touchDoubleTapDistance() : hints->mouseDoubleClickDistance();
    // Presses on empty space both carry a null `what` and can double as well; touch uses the
    // style's tap distance, everything else the mouse distance.
    const bool doubled = m_lastPress && m_lastPress->what == what && m_lastPress->button == input.button &&
                         now - m_lastPress->at < std::chrono::milliseconds(hints->mouseDoubleClickInterval()) &&
                         (point - m_lastPress->point).manhattanLength() <= distance;
    // A third press starts anew.
    if (doubled)
        m_lastPress.reset();
    else
        m_lastPress = LastPress{now, point, input.button, what};
    return doubled;
}

void PanelInput::PointerDown(const WebPanelInput& input, int layer, Outcome& outcome)
{
    const QPoint point = PagePoint(input);
    if (const auto pressed = m_presses.find(input.pointer); pressed != m_presses.end()) {
        // Another button of a pointer already down goes where the first one went.
        Press& press = pressed->second;
        if (press.target && press.window) {
            // The page point is turned into window coordinates with the origin recorded at the
            // first press; double clicks are not checked for these extra buttons.
            const QPoint local = press.target->mapFrom(press.window, point - press.windowOrigin);
            SendMouse(*press.window, *press.target, QEvent::MouseButtonPress, local, Button(input.button),
                      Buttons(input.buttons), Modifiers(input.modifiers));
            outcome.delivered = true;
        }
        return;
    }
    const std::optional<Hit> hit = HitAt(point, layer);
    // The widget when the hit has one, else the page-drawn object, else null for empty space; it
    // keys the double-click check.
    const void* what = !hit ? nullptr : hit->widget ? static_cast<const void*>(hit->widget) : hit->object.object;
    // Checked before the branch, so a press on a page-drawn object or on empty space still becomes
    // the last press.
    const bool doubled = IsDoubleClick(input, what);
    if (!hit || !hit->widget) {
        // A press off every window takes the key focus away, so the keys after it reach nothing.
        m_keyTarget = nullptr;
        m_keyWindow = nullptr;
        // Only a left double click opens a link, and only on an object the page draws.
        if (hit && doubled && input.button == 0)
            OpenLink(hit->object, outcome);
        return;
    }
    QWidget& window = *hit->object.window;
    QWidget& target = *hit->widget;
    const QPoint local = target.mapFrom(&window, point - hit->object.rect.topLeft());
    // Moves and the release follow this widget through the stored press, even once the pointer
    // leaves it.
    m_presses[input.pointer] = Press{&target, &window, hit->object.rect.topLeft()};
    m_keyTarget = KeyTargetFor(target, window);
    m_keyWindow = &window;
    // The second press of a double click is sent as MouseButtonDblClick in place of a press.
    SendMouse(window, target, doubled ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, local,
              Button(input.button), Buttons(input.buttons), Modifiers(input.modifiers));
    outcome.delivered = true;
}

// The station opens an object's link with the desktop's opener: a program on the station's
// screen, so a browser is told of it instead.
void PanelInput::OpenLink(const PanelObject& object, Outcome& outcome)
{
    // Only a CPlacedObject carries a link; any other object, or an empty link, gives no notice and
    // leaves delivered false.
    const auto* placed = dynamic_cast<const CPlacedObject*>(object.object);
    if (!placed || placed->GetLink().empty())
        return;
    outcome.notices.push_back("Opens only at the station: " + placed->GetLink());
    outcome.delivered = true;
}

void PanelInput::PointerUp(const WebPanelInput& input, bool cancelled, Outcome& outcome)
{
    const auto pressed = m_presses.find(input.pointer);
    if (pressed == m_presses.end())
        return;
    // Copied, since the erase below may drop the map entry it came from.
    Press press = pressed->second;
    // The pointer is free once the last of its buttons is up, or when it was cancelled.
    if (cancelled || !(input.buttons & 7))
        m_presses.erase(pressed);
    // The entry is already erased when its widget is gone, so a dead capture does not hold the
    // pointer.
    if (!press.target || !press.window)
        return;
    const QPoint local =
        cancelled ? AWAY : press.target->mapFrom(press.window, PagePoint(input) - press.windowOrigin);
    const Qt::MouseButton button = cancelled ? Qt::LeftButton : Button(input.button);
    SendMouse(*press.window, *press.target, QEvent::MouseButtonRelease, local, button,
              cancelled ? Qt::NoButton : Buttons(input.buttons), Modifiers(input.modifiers));
    outcome.delivered = true;
}

void PanelInput::PointerMove(const WebPanelInput& input, int layer, Outcome& outcome)
{
    const QPoint point = PagePoint(input);
    if (const auto pressed = m_presses.find(input.pointer); pressed != m_presses.end()) {
        const Press& press = pressed->second;
        if (!press.target || !press.window)
            return;
        QWidget& window = *press.window;
        QWidget& target = *press.target;
        // A move has no changing button, so Qt::NoButton; the held buttons come from the browser's
        // mask.
        SendMouse(window, target, QEvent::MouseMove, target.mapFrom(&window, point - press.windowOrigin),
                  Qt::NoButton, Buttons(input.buttons), Modifiers(input.modifiers));
        outcome.delivered = true;
        return;
    }
    // A pointer that hovers reaches only a widget that follows the mouse.
    const std::optional<Hit> hit = HitAt(point, layer);
    if (!hit || !hit->widget || !hit->widget->hasMouseTracking())
        return;
    QWidget& window = *hit->object.window;
    SendMouse(window, *hit->widget, QEvent::MouseMove, hit->widget->mapFrom(&window, point - hit->object.rect.topLeft()),
              Qt::NoButton, Qt::NoButton, Modifiers(input.modifiers));
    outcome.delivered = true;
}

void PanelInput::Wheel(const WebPanelInput& input, int layer, Outcome& outcome)
{
    const QPoint point = PagePoint(input);
    const std::optional<Hit> hit = HitAt(point, layer);
    if (!hit || !hit->widget)
        return;
    QWidget& window = *hit->object.window;
    QWidget& target = *hit->widget;
    const QPoint local = target.mapFrom(&window, point - hit->object.rect.topLeft());
    // The browser counts down and right as positive, Qt away from the user.
    const QPoint pixels(-int(std::lround(input.deltaX)), -int(std::lround(input.deltaY)));
    const QPoint angle(int(std::lround(-input.deltaX * ANGLE_PER_PIXEL)), int(std::lround(-input.deltaY * ANGLE_PER_PIXEL)));
    QWheelEvent event(local, target.mapToGlobal(QPointF(local)), pixels, angle, Buttons(input.buttons),
                      Modifiers(input.modifiers), Qt::NoScrollPhase, false);
    Send(window, target, event);
    outcome.delivered = true;
}

void PanelInput::Key(const WebPanelInput& input, Outcome& outcome)
{
    // Keys need an earlier press on a widget; a target deleted since then reads as null through
    // QPointer, and the key is dropped.
    if (!m_keyTarget || !m_keyWindow)
        return;
    const bool down = input.kind == Kind::KeyDown;
    // Only a press carries the typed text; a release carries none.
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, PanelKeyCode(input.key), Modifiers(input.modifiers),
                    down ? QString::fromStdString(input.text) : QString());
    Send(*m_keyWindow, *m_keyTarget, event);
    outcome.delivered = true;
}

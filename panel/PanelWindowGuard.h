#pragma once
// Held on the window thread while a browser session's input is delivered: a top-level window
// shown meanwhile (a dialog, a message box, a menu, a file chooser, a control's pop-up) is never
// shown on the station's screen. It is kept off the screen before it is mapped and closed from
// the event loop, so a modal exec() returns as if its user had cancelled it, and its name is
// noted for the browser. Guards nest: the innermost one takes the windows. Windows shown outside
// every guard are left alone.

#include <QObject>

#include <string>
#include <vector>

class QWidget;

class PanelWindowGuard : public QObject {
public:
    PanelWindowGuard();
    ~PanelWindowGuard() override;
    PanelWindowGuard(const PanelWindowGuard&) = delete;
    PanelWindowGuard& operator=(const PanelWindowGuard&) = delete;

    // One line per window kept off the screen, e.g. "Opens only at the station: Settings".
    const std::vector<std::string>& Notices() const { return m_notices; }

    // The name a notice gives a window: its title, or what kind of window it is.
    static std::string NameOf(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void KeepOffScreen(QWidget& window);

    std::vector<std::string> m_notices;
};

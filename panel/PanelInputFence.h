#pragma once
// Held while one synthesized input event is sent to a control's widget. An event a widget ignores
// goes up to its parents; the fence ends it at the control's window, so the view behind it never
// sees a browser's input. Only the innermost fence acts (another session's input may be sent from
// a modal loop a control runs), and events of the station's own devices pass.

#include <QObject>

class QWidget;

class PanelInputFence : public QObject {
public:
    explicit PanelInputFence(QWidget& window);
    ~PanelInputFence() override;
    PanelInputFence(const PanelInputFence&) = delete;
    PanelInputFence& operator=(const PanelInputFence&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    PanelInputFence* m_outer;
};

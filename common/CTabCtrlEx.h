#pragma once
// A tab bar that draws its tabs itself in fixed colours: the selected tab's text blue and centred
// in the full tab, the others dark grey at the bottom of their tabs, all on button-face grey.
// Like a native tab control it reports a selection change only when the user made it, so code
// that rebuilds or selects tabs never triggers the change handler.

#include <QColor>
#include <QTabBar>

#include <functional>

class CTabCtrlEx : public QTabBar {
public:
    explicit CTabCtrlEx(QWidget* parent = nullptr);

    // Called after the user changed the current tab (mouse, keys, wheel).
    void SetSelChangeHandler(std::function<void()> handler) { m_onSelChange = std::move(handler); }

    QColor SelectedTextColour() const { return m_crSelected; }
    QColor TextColour() const { return m_crText; }
    QColor BackgroundColour() const { return m_crBackground; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Draws one tab; nothing for an index that is not a tab.
    virtual void DrawItem(QPainter& dc, int index);
    // Fills the whole bar behind the tabs.
    virtual void OnEraseBkgnd(QPainter& dc);

    template <typename Handle>
    void NotifyIfChanged(Handle&& handle)
    {
        const int before = currentIndex();
        handle();
        if (currentIndex() != before && m_onSelChange)
            m_onSelChange();
    }

private:
    const QColor m_crSelected{0, 0, 255};
    const QColor m_crText{50, 50, 50};
    const QColor m_crBackground{212, 208, 200};
    std::function<void()> m_onSelChange;
};

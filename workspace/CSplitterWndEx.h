#pragma once
// The splitter that puts the workspace above the log pane. The log pane keeps its height in
// pixels when the window is resized; dragging the bar sets a new height.

#include <QSplitter>

class CSplitterWndEx : public QSplitter {
public:
    explicit CSplitterWndEx(QWidget* parent = nullptr);

    // Lays the two rows out for the client height `height`: the lower pane keeps its height.
    virtual void LayoutRows(int height);
    // Clamped to [0, client height]; 0 closes the log pane.
    virtual void SetLowerPaneHeight(int height);
    virtual int GetLowerPaneHeight() const { return m_lowerPaneHeight; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The user dragged the bar: the lower pane takes the height it was dragged to.
    void OnSplitterMoved(int position, int index);

    int m_lowerPaneHeight = 0;
    bool m_laying = false;
};

#pragma once
// The scrolling frame of the workspace view: it owns the view and shows the part of the page at
// the scroll position.

#include <QScrollArea>

class CPNView;

class CViewScroller : public QScrollArea {
public:
    // Takes ownership of `view`.
    explicit CViewScroller(CPNView* view, QWidget* parent = nullptr);
    CPNView* GetView() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CPNView* m_view;
};

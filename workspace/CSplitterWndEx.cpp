/*
 * Keeps the lower row at a fixed pixel height whenever the splitter is resized. resizeEvent and
 * SetLowerPaneHeight both call LayoutRows, which gives the lower row m_lowerPaneHeight and the
 * upper row the rest. A drag stores the new lower size, while m_laying keeps the splitter's own
 * setSizes from being mistaken for a drag.
 */
#include "CSplitterWndEx.h"

#include <QResizeEvent>

#include <algorithm>

CSplitterWndEx::CSplitterWndEx(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setChildrenCollapsible(true);
    connect(this, &QSplitter::splitterMoved, this, &CSplitterWndEx::OnSplitterMoved);
}

void CSplitterWndEx::LayoutRows(int height)
{
    if (count() < 2)
        return;  // a single row ignores the lower-pane height
    // Example: height 600 and a 5 px handle give 595, so a lower height of 150 gives sizes 445 and
    // 150.
    const int available = std::max(height - handleWidth(), 0);
    const int lower = std::clamp(m_lowerPaneHeight, 0, available);
    m_laying = true;
    setSizes({available - lower, lower});
    m_laying = false;
}

void CSplitterWndEx::SetLowerPaneHeight(int height)
{
    // The height is clamped to the current client height, so a value set before the first resize
    // clamps to 0.
    m_lowerPaneHeight = std::clamp(height, 0, std::max(this->height(), 0));
    LayoutRows(this->height());
}

void CSplitterWndEx::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    LayoutRows(event->size().height());
}

void CSplitterWndEx::OnSplitterMoved(int, int)
{
    if (m_laying || count() < 2)
        return;
    // value(1) reads the lower row's new size, or 0 if the row is missing.
    m_lowerPaneHeight = sizes().value(1);
}

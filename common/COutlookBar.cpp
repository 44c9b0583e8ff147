/*
 * Draws and drives the object bar widget. RecalcLayout gets tab buttons, the content area and the
 * scroll state from the outlooklayout helpers, and every layout clears the hover. Paint renders
 * the whole bar into m_frame and paintEvent copies that image to the screen, so PlaySlide can
 * shift the image's pixels while m_sliding holds off a fresh paint. Mouse moves track the hovered
 * tab, group and item and repaint only their rectangles. A press selects a tab, toggles a group or
 * starts an item drag with the mouse grabbed; the release sends the item's line to the widget
 * under the cursor.
 */
#include "COutlookBar.h"

#include "KeloBitmap.h"
#include "ObjectWindow.h"
#include "RectConversion.h"
#include "basalt.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>

namespace ol = outlooklayout;

namespace {

// fromRgb keeps only the red, green and blue parts of the constant, so every colour drawn is
// opaque.
QColor Rgb(uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

QString Text(const std::string& text)
{
    return QString::fromUtf8(text);  // drawn as it stands, no mnemonics
}

// A raised button; hovered, its lower and right edges turn black and the text blue.
void DrawTab(QPainter& dc, const CObjectBarTab& tab, const QPalette& palette, bool hover)
{
    // A button with an empty rectangle draws nothing, not even its edges.
    const QRect button = ToQRect(tab.rect);
    if (button.isEmpty())
        return;
    // The fill stays one pixel inside so that the four edge lines drawn next frame it.
    dc.fillRect(button.adjusted(1, 1, -1, -1), palette.color(QPalette::Button));
    dc.setPen(palette.color(QPalette::Light));
    dc.drawLine(button.topLeft(), button.topRight());
    dc.drawLine(button.topLeft(), button.bottomLeft());
    dc.setPen(hover ? QColor(Qt::black) : palette.color(QPalette::Dark));
    dc.drawLine(button.bottomLeft(), button.bottomRight());
    dc.drawLine(button.topRight(), button.bottomRight());
    dc.setPen(hover ? Rgb(ol::TAB_TEXT_HOVER) : QColor(Qt::black));
    dc.drawText(button, Qt::AlignCenter | Qt::TextSingleLine, Text(tab.name));
}

// The open or collapsed mark at the header's right edge: a triangle pointing down while the
// group is open, right while it is collapsed, about as large as a 10-point glyph.
void DrawGlyph(QPainter& dc, const QRect& header, bool open, const QColor& colour)
{
    constexpr int SIZE = ol::GLYPH_SIZE;
    // The SIZE square sits against the header's right edge (right()+1 is the exclusive edge) and
    // is centred vertically; the triangle fills it less 3 pixels on each side.
    const QRectF box(header.right() + 1 - SIZE, header.top() + (header.height() - SIZE) / 2.0, SIZE, SIZE);
    const QRectF mark = box.adjusted(3, 3, -3, -3);
    QPainterPath triangle;
    if (open) {
        triangle.moveTo(mark.topLeft());
        triangle.lineTo(mark.topRight());
        triangle.lineTo(mark.center().x(), mark.bottom());
    } else {
        triangle.moveTo(mark.topLeft());
        triangle.lineTo(mark.right(), mark.center().y());
        triangle.lineTo(mark.bottomLeft());
    }
    triangle.closeSubpath();
    dc.fillPath(triangle, colour);
}

void DrawHeader(QPainter& dc, const CObjectBarGroup& group, bool hover)
{
    // A header rectangle without area draws neither fill, text nor glyph.
    const QRect header = ToQRect(group.GetHeaderRect());
    if (header.isEmpty())
        return;
    const QColor text = Rgb(hover ? ol::HEADER_TEXT_HOVER : ol::HEADER_TEXT);
    dc.fillRect(header, Rgb(ol::HEADER_FILL));
    dc.setPen(text);
    dc.drawText(header, Qt::AlignCenter | Qt::TextSingleLine, Text(group.name));
    DrawGlyph(dc, header, group.open, text);
}

void DrawCaption(QPainter& dc, const CObjectBarItem& item, bool hover)
{
    // The caption starts CAPTION_OFFSET pixels right of the item's left edge, clear of the icon
    // drawn at ICON_OFFSET.
    const QRect row = ToQRect(item.rect).adjusted(ol::CAPTION_OFFSET, 0, 0, 0);
    dc.setPen(Rgb(hover ? ol::ITEM_TEXT_HOVER : ol::ITEM_TEXT));
    dc.drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Text(item.caption));
}

void DrawItem(QPainter& dc, CObjectBarItem& item, bool hover)
{
    dc.fillRect(ToQRect(item.rect), Rgb(ol::ITEM_FILL));
    // Items without an icon path never call GetBitmap; an item whose bitmap is null still gets its
    // fill and caption.
    if (!item.iconPath.empty())
        if (KeloBitmap* icon = item.GetBitmap())
            icon->Draw(dc, item.rect.left + ol::ICON_OFFSET, item.rect.top + ol::ICON_OFFSET);
    DrawCaption(dc, item, hover);
}

} // namespace

COutlookBar::COutlookBar(QWidget* parent, const OutlookBarSettings& settings) : QWidget(parent), m_settings(settings)
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel comes from the off-screen image
    setMouseTracking(true);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QString::number(SCROLL_BAR_ID));
    m_scrollBar->setSingleStep(ol::LINE_STEP);
    // ApplyScroll replaces this geometry once a layout shows the bar.
    m_scrollBar->setGeometry(0, 0, 40, 200);
    m_scrollBar->hide();
    // Any value change that no signal blocker holds back, such as the user dragging the bar, lays
    // out again and repaints.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { OnVScroll(); });
    // The first layout uses the model as it stands; from then on, the refresh timer fires every
    // refreshPeriodMs into timerEvent.
    CObjectBarModel::WriteDefaultObjectsXml();
    RecalcLayout();
    m_refresh.start(m_settings.refreshPeriodMs, this);
}

bool COutlookBar::LoadMenuSection(const std::string& path, const std::string& root, const std::string& section)
{
    const bool read = m_model.ReadMenuSection(path, root, section);
    // Even when the read fails, the first tab of any earlier loads becomes current; with no tabs
    // at all, no tab is current.
    m_model.SetCurrentTab(m_model.GetTabs().empty() ? nullptr : &m_model.GetTabs().front());
    RecalcLayout();
    update();
    return read;
}

// ---- layout ----

void COutlookBar::RecalcLayout()
{
    // The bar's visibility and position as they stand go into the new layout, and its hinted width
    // is reserved for it.
    ol::ScrollState now;
    now.visible = !m_scrollBar->isHidden();
    now.position = m_scrollBar->value();
    const int barWidth = m_scrollBar->sizeHint().width();
    const ol::Layout layout = ol::RecalcLayout(m_model, width(), height(), now, barWidth, m_settings.metrics);
    m_content = layout.content;
    // The hovered objects were found in rectangles the new layout may have moved, so they are
    // dropped; the next mouse move finds them again.
    m_hoverTab = nullptr;
    m_hoverGroup = nullptr;
    m_hoverItem = nullptr;
    ApplyScroll(layout.scroll);
}

void COutlookBar::ApplyScroll(const ol::ScrollState& scroll)
{
    if (!scroll.visible) {
        m_scrollBar->hide();
        return;
    }
    const QSignalBlocker quiet(m_scrollBar);  // the layout already uses the position
    m_scrollBar->setRange(0, scroll.maximum);
    m_scrollBar->setPageStep(scroll.page);
    // Without the blocker, setValue would emit valueChanged and OnVScroll would lay out again
    // inside this layout.
    m_scrollBar->setValue(scroll.position);
    m_scrollBar->setGeometry(ToQRect(scroll.bar));
    m_scrollBar->show();
}

int COutlookBar::LabelsWidth() const
{
    const QFontMetrics metrics(font());
    // Texts are measured in the widget's font through the same UTF-8 conversion that painting
    // uses.
    const auto measure = [&metrics](const std::string& text) { return metrics.horizontalAdvance(Text(text)); };
    return ol::LabelsWidth(m_model, measure, m_scrollBar->sizeHint().width(), m_settings.metrics);
}

QSize COutlookBar::sizeHint() const
{
    constexpr int HEIGHT = 400;
    // A width set through SetWidthHint wins outright, with no screen cap.
    if (m_widthHint > 0)
        return QSize(m_widthHint, HEIGHT);
    // The larger of the text width and the least width, capped at a third of the available screen
    // width: texts of 300 and least 200 on a 1920-wide screen give min(300, 640) = 300, but least
    // 800 gives 640. With no screen found there is no cap.
    const int natural = std::max(LabelsWidth(), m_leastWidth);
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    return QSize(shownOn ? std::min(natural, shownOn->availableGeometry().width() / 3) : natural, HEIGHT);
}

void COutlookBar::SetWidthHint(int width)
{
    m_widthHint = width;
    updateGeometry();
}

void COutlookBar::SetLeastWidth(int least)
{
    m_leastWidth = least;
    updateGeometry();
}

void COutlookBar::resizeEvent(QResizeEvent*)
{
    RecalcLayout();
}

void COutlookBar::OnVScroll()
{
    RecalcLayout();
    update();
}

// ---- painting ----

void COutlookBar::paintEvent(QPaintEvent*)
{
    // During a slide the image is shown as PlaySlide left it; otherwise it is reallocated only
    // when the size changed, then painted in full.
    if (!m_sliding) {
        if (m_frame.size() != size())
            m_frame = QImage(size(), QImage::Format_RGB32);
        Paint(m_frame);
    }
    // WA_OpaquePaintEvent is set, so nothing is erased before the image covers the widget.
    QPainter(this).drawImage(0, 0, m_frame);
}

void COutlookBar::Paint(QImage& image) const
{
    QPainter dc(&image);
    dc.setFont(font());
    const QPalette& colours = palette();
    dc.fillRect(image.rect(), colours.color(QPalette::Button));
    for (const CObjectBarTab& tab : m_model.GetTabs())
        DrawTab(dc, tab, colours, &tab == m_hoverTab);
    // Groups scrolled out of the content area are cut off at its top and bottom.
    const QRect content = ToQRect(m_content);
    dc.setClipRect(QRect(0, content.top(), width(), content.height()));
    dc.fillRect(content, Rgb(ol::CONTENT_BACKGROUND));
    CObjectBarTab* current = m_model.GetCurrentTab();
    if (!current)
        return;
    for (CObjectBarGroup& group : current->groups) {
        DrawHeader(dc, group, &group == m_hoverGroup);
        if (!group.open)
            continue;
        for (CObjectBarItem& item : group.items)
            DrawItem(dc, item, &item == m_hoverItem);
    }
}

// ---- mouse ----

bool COutlookBar::HasCapture() const
{
    // Only OnLButtonDown grabs the mouse here, so capture means an item drag is under way.
    return QWidget::mouseGrabber() == this;
}

void COutlookBar::mouseMoveEvent(QMouseEvent* event)
{
    // While dragging, hover tracking stops; OnLButtonUp brings the hover up to date at the
    // release.
    if (!HasCapture())
        OnMouseMove(POINT{event->position().toPoint().x(), event->position().toPoint().y()});
    QWidget::mouseMoveEvent(event);
}

// Only what changed is repainted: the buttons, headers and captions that gain or lose the hover.
void COutlookBar::OnMouseMove(POINT point)
{
    CObjectBarTab* tab = TabFromPoint(point);
    if (tab != m_hoverTab) {
        // Both the old and the new hover are repainted, with nulls skipped, so one loses the hover
        // look and the other gains it.
        for (const CObjectBarTab* changed : {m_hoverTab, tab})
            if (changed)
                update(ToQRect(changed->rect));
        m_hoverTab = tab;
    }
    // Outside the content area no group stays hovered.
    CObjectBarTab* current = m_model.GetCurrentTab();
    CObjectBarGroup* group = current && ol::PtInRect(m_content, point) ? current->GroupFromPoint(point) : nullptr;
    if (group != m_hoverGroup) {
        for (const CObjectBarGroup* changed : {m_hoverGroup, group})
            if (changed)
                update(ToQRect(changed->GetHeaderRect()));
        // An item belongs to one group, so a change of group also ends the item hover.
        if (m_hoverItem)
            update(ToQRect(m_hoverItem->rect));
        m_hoverGroup = group;
        m_hoverItem = nullptr;
    }
    // m_hoverItem is already null here: it was cleared when the group changed, and a group that
    // stayed null never had an item.
    if (!m_hoverGroup)
        return;
    CObjectBarItem* item = m_hoverGroup->ItemFromPoint(point);
    if (item != m_hoverItem) {
        for (const CObjectBarItem* changed : {m_hoverItem, item})
            if (changed)
                update(ToQRect(changed->rect));
        m_hoverItem = item;
    }
}

// The pointer went elsewhere: nothing of the bar stays hovered.
void COutlookBar::leaveEvent(QEvent* event)
{
    if (!HasCapture())
        OnMouseMove(POINT{-1, -1});
    QWidget::leaveEvent(event);
}

void COutlookBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(POINT{event->position().toPoint().x(), event->position().toPoint().y()});
    QWidget::mousePressEvent(event);
}

void COutlookBar::OnLButtonDown(POINT point)
{
    // The hover may be stale when no move came before the press.
    if (CObjectBarTab* tab = TabFromPoint(point)) {
        // A press on any tab button, the current one included, selects it and plays the slide.
        SelectTab(*tab);
        return;
    }
    CObjectBarTab* current = m_model.GetCurrentTab();
    if (!current || !ol::PtInRect(m_content, point))
        return;
    if (CObjectBarGroup* header = current->GroupHeaderFromPoint(point)) {
        // The groups below a toggled header move, so the whole bar is laid out and repainted.
        header->open = !header->open;
        RecalcLayout();
        update();
        return;
    }
    CObjectBarGroup* group = current->GroupFromPoint(point);
    CObjectBarItem* item = group ? group->ItemFromPoint(point) : nullptr;
    if (!item)
        return;
    // The item is copied, so the line survives a refresh that replaces the group's items before
    // the release.
    m_dragged = *item;
    setCursor(Qt::DragCopyCursor);
    // With the mouse grabbed, the release comes here even over another window; mouseReleaseEvent
    // acts only while the grab holds.
    grabMouse();
}

void COutlookBar::SelectTab(CObjectBarTab& tab)
{
    m_model.SetCurrentTab(&tab);
    // These hovers point into the old tab's groups and are dropped before the slide and the
    // repaint.
    m_hoverGroup = nullptr;
    m_hoverItem = nullptr;
    // The slide runs before the new layout, on the image of the old content.
    PlaySlide(tab);
    {
        // The new tab starts at the top without OnVScroll laying out the old one; RecalcLayout
        // below reads the zero.
        const QSignalBlocker quiet(m_scrollBar);
        m_scrollBar->setValue(0);
    }
    RecalcLayout();
    update();
}

// The buttons between the old and the new current tab slide over the old content, a few rows per
// frame, in the image of the last paint.
void COutlookBar::PlaySlide(const CObjectBarTab& pressed)
{
    const int top = m_content.top;
    const int bottom = m_content.bottom;
    const int height = bottom - top;
    // b is the pressed button's bottom edge. A hidden bar, an image of another size, an empty
    // content area or b exactly at the content top plays no slide.
    const int b = pressed.rect.bottom;
    if (!isVisible() || m_frame.size() != size() || height <= 0 || b == top)
        return;
    const QColor background = Rgb(ol::CONTENT_BACKGROUND);
    // For example, content 240 high and 12 steps move 20 rows per frame; content under 12 rows
    // high moves one row per frame.
    const int step = std::max(1, height / SLIDE_STEPS);
    m_sliding = true;
    for (int i = 0; i < height; i += step) {
        // The last frame moves only the rows left: height 250 with step 20 ends with 10.
        const int n = std::min(step, height - i);
        QPainter dc(&m_frame);
        if (b < top) {  // from the upper stack: everything below the button slides down
            const int from = b + i;
            // The band from `from` to the content bottom is copied n rows lower across the whole
            // width, and the n rows it uncovered are filled.
            dc.drawImage(0, from + n, m_frame.copy(0, from, width(), std::max(0, bottom - from - n)));
            dc.fillRect(m_content.left, from, m_content.right - m_content.left, n, background);
        } else {  // from the lower stack: the button and those above it slide up
            const int to = b - i;
            // The band from n rows below the content top down to `to` moves up to the content top,
            // and the n rows just above `to` are filled.
            dc.drawImage(0, top, m_frame.copy(0, top + n, width(), std::max(0, to - top - n)));
            dc.fillRect(m_content.left, to - n, m_content.right - m_content.left, n, background);
        }
        // The painter must end before repaint, which paints at once; m_sliding keeps paintEvent
        // from painting over the moved pixels.
        dc.end();
        repaint();
    }
    m_sliding = false;
}

void COutlookBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The global position is passed on because the drop target can be any window of the program.
    if (event->button() == Qt::LeftButton && HasCapture())
        OnLButtonUp(event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

// The line goes to the window of this program under the cursor; windows that are no object
// windows (this bar among them) do not take it.
void COutlookBar::OnLButtonUp(QPoint global)
{
    releaseMouse();
    unsetCursor();
    // The hover follows the pointer, which the drag may have left anywhere.
    const QPoint here = mapFromGlobal(global);
    OnMouseMove(rect().contains(here) ? POINT{here.x(), here.y()} : POINT{-1, -1});
    // widgetAt finds only this application's widgets, so a release over another program or the
    // desktop sends nothing.
    QWidget* target = QApplication::widgetAt(global);
    if (!target)
        return;
    std::string line = m_dragged.line;  // whole: no line is cut to a buffer's size
    TRACE("%s\n", line.c_str());
    a_SendLine(target, line.c_str());
    target->setFocus();
}

// ---- folder refresh ----

void COutlookBar::timerEvent(QTimerEvent* event)
{
    // Timers other than m_refresh go to the base class.
    if (event->timerId() != m_refresh.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    OnTimer();
}

void COutlookBar::OnTimer()
{
    // The bar is laid out and repainted only when the model reports that the current tab changed.
    if (!m_model.RefreshCurrentTab())
        return;
    RecalcLayout();
    update();
}

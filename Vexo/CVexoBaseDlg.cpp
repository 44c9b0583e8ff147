/*
 * Builds one front-unit view and paints it from its presenter. The constructor makes one cell
 * control per row, a group frame and, on a Vexo-4, a channel frame, all placed by the presenter's
 * rectangles. Every change of pick goes through ShowFrames, which recolours the cells and moves,
 * colours and raises the frames. A left click on a row picks it and sends the parent two
 * notifications. A right click sends a menu request, and project lines are passed up to the page.
 */
#include "CVexoBaseDlg.h"

#include "CVexoConfigPictures.h"
#include "CVexoCtrlStatic.h"
#include "VexoControlType.h"
#include "basalt.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Cell ids of rows 1..6 and the frames' ids, by unit kind.
constexpr std::array<int, 5> kVexo4Cells = {15555, 15556, 15557, 15558, 15559};
constexpr int kVexo4Group = 15560;
constexpr int kVexo4Channel = 15561;
constexpr std::array<int, 6> kVexo6Cells = {6010, 6012, 6016, 6021, 6025, 6029};
constexpr int kVexo6Group = 6050;

// VexoRect holds edges, not a size. For example, left 10 and right 50 give a width of 40.
QRect ToQRect(const VexoRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

CVexoBaseDlg::CVexoBaseDlg(QWidget* page, CVexoViewPresenter& presenter, const CVexoConfigPictures& pictures)
    : QWidget(page), CObjectWindow(this), m_presenter(presenter), m_pictures(pictures)
{
    const bool vexo4 = presenter.GetUnitType() == VEXO_UNIT_4;
    setObjectName(QString::number(vexo4 ? 6014 : 6020));
    setFixedSize(CVexoViewPresenter::WIDTH, CVexoViewPresenter::HEIGHT);
    for (int row = 1; row <= presenter.GetRowCount(); ++row) {
        // Row n takes entry n-1 of the id table for its unit kind.
        auto* cell = new CVexoCtrlStatic(this, vexo4 ? kVexo4Cells[size_t(row - 1)] : kVexo6Cells[size_t(row - 1)]);
        cell->setGeometry(ToQRect(presenter.RowRect(row)));
        m_cells[size_t(row - 1)] = cell;
    }
    m_group = new CVexoCtrlStatic(this, vexo4 ? kVexo4Group : kVexo6Group);
    if (vexo4) {
        // The channel frame exists only on a Vexo-4 and starts on the rectangle of row 5.
        m_channel = new CVexoCtrlStatic(this, kVexo4Channel);
        m_channel->setGeometry(ToQRect(presenter.RowRect(5)));
    }
    ShowFrames();
}

CVexoBaseDlg::~CVexoBaseDlg() = default;

void CVexoBaseDlg::SelectControl(int row)
{
    m_presenter.SelectControl(row);
    ShowFrames();
}

void CVexoBaseDlg::RefreshSelection()
{
    ShowFrames();
    update();
}

void CVexoBaseDlg::ShowFrames()
{
    for (int row = 1; row <= m_presenter.GetRowCount(); ++row)
        m_cells[size_t(row - 1)]->SetFrameColour(m_presenter.CellFrame(row));
    auto show = [](CVexoCtrlStatic* frame, const CVexoViewPresenter::Frame& state) {
        if (!frame)
            return;
        // With NO_COLOUR, the frame keeps its place and only takes the colour. Raising keeps it
        // above the cells it overlaps.
        if (state.colour != CVexoViewPresenter::NO_COLOUR)
            frame->setGeometry(ToQRect(state.rect));
        frame->SetFrameColour(state.colour);
        frame->raise();
    };
    show(m_group, m_presenter.GroupFrame());
    show(m_channel, m_presenter.ChannelFrame());
    update();
}

void CVexoBaseDlg::OnCellClicked(int row)
{
    SelectControl(row);
    // The parent is told of the pick before the change, each time with this view as the pointer.
    Notify(WM_VEXO_CELLSELECTED);
    Notify(WM_VEXO_CELLCHANGED);
}

void CVexoBaseDlg::Notify(UINT message)
{
    if (parentWidget())
        a_SendPointer(parentWidget(), message, 0, this);
}

// A click on a cell picks its row; the cells themselves let the mouse through.
void CVexoBaseDlg::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int row = m_presenter.RowAt(at.x(), at.y());
    // Row 0 means the point hit no cell, so the press goes to the base handler.
    if (event->button() == Qt::LeftButton && row)
        OnCellClicked(row);
    else
        QWidget::mousePressEvent(event);
}

LRESULT CVexoBaseDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // SendMessage is used so the page's answer to the line comes back as this view's result.
    return message == WM_APP_LINE && parentWidget() ? SendMessage(parentWidget(), message, wParam, lParam) : 0;
}

void CVexoBaseDlg::contextMenuEvent(QContextMenuEvent* event)
{
    Notify(WM_VEXO_VIEWMENU);
    event->accept();
}

void CVexoBaseDlg::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const CVexoViewPresenter& view = m_presenter;
    const VexoFrontUnit& unit = view.Unit();
    dc.drawImage(0, 0, m_pictures.Front(view.GetUnitType()));
    if (HFONT font = a_GetFont("Small Fonts,5"))
        dc.setFont(*font);
    dc.setPen(Qt::black);
    const bool vexo4 = view.GetUnitType() == VEXO_UNIT_4;
    const int buttons = vexo4 ? 4 : 6;
    for (int row = 1; row <= buttons; ++row) {
        if (!view.RowHasControl(row))
            continue;
        // The rows are 29 pixels apart: row 1 is at y 13, row 2 at 42 and row 4 at 100.
        const int y = 13 + 29 * (row - 1);
        dc.drawText(QRect(24, y + 2, 41, 11), Qt::AlignCenter | Qt::TextSingleLine,
                    a_AnsiToQString(unit.labels[size_t(row - 1)]));
        dc.drawImage(8, y + 4, m_pictures.Led());
        dc.drawImage(72, y, m_pictures.Key());
    }
    if (vexo4) {
        if (view.KnobHasControl())
            dc.drawText(QRect(32, 147, 33, 11), Qt::AlignCenter | Qt::TextSingleLine, a_AnsiToQString(unit.labels[4]));
        if (view.KnobChannelHasControl()) {
            for (int y : {128, 141, 154, 167})
                dc.drawImage(8, y, m_pictures.Led());
            dc.drawImage(72, 129, m_pictures.Key());
            dc.drawImage(72, 158, m_pictures.Key());
        }
    }
    if (!view.GetStatusText().empty()) {
        // The banner fills the bottom 11 pixels and is drawn only while there is status text.
        const QRect strip(0, height() - 11, width() - 1, 10);
        dc.fillRect(strip, QColor(255, 0, 0));
        dc.setPen(Qt::black);
        dc.drawText(strip.adjusted(0, 0, -1, -1), Qt::AlignCenter | Qt::TextSingleLine,
                    QString::fromLatin1(view.GetStatusText().c_str()));
    }
    if (view.IsActive()) {
        dc.setPen(QColor(255, 0, 0));
        dc.setBrush(Qt::NoBrush);
        // The outline is inset by one pixel so the right and bottom edges fall inside the widget.
        dc.drawRect(0, 0, width() - 1, height() - 1);
    }
}

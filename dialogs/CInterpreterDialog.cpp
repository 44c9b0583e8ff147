/*
 * Builds a modeless tool window around a CInterpreterDialogPresenter. The presenter holds the
 * rows, selections and edit logic, while this class lays out the controls and mirrors the
 * presenter's rows into two tables. Construction places the controls in dialog units, fills both
 * lists, starts a refresh timer and registers the window with the interpreter. Detach stops the
 * timer and undoes the registration; it runs from done, WM_CLOSE and the destructor. Button
 * handlers and drops change the presenter first and then call ShowLists; the timer rewrites only
 * the cells the presenter reports.
 */
#include "CInterpreterDialog.h"

#include "CInterpreter.h"
#include "DialogStyle.h"
#include "PopupEdit.h"
#include "basalt.h"

#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <set>

namespace {

using Presenter = CInterpreterDialogPresenter;

// Dialog units of the dialog's 8-point font in pixels.
constexpr int DluX(int units) { return units * 3 / 2; }
// Integer division rounds down: DluY(18) = 234 / 8 = 29 pixels, and DluX(111) = 166.
constexpr int DluY(int units) { return units * 13 / 8; }

void Place(QWidget* widget, int left, int top, int width, int height)
{
    // All four values scale, so a 380x154 list at (8,57) lands at 570x250 pixels at (12,92).
    widget->setGeometry(DluX(left), DluY(top), DluX(width), DluY(height));
}

}  // namespace

CInterpreterDialog::CInterpreterDialog(QWidget* parent, CInterpreter& interpreter)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      CObjectWindow(this), m_presenter(&interpreter)
{
    setObjectName(QString::number(IDD));
    // The window deletes itself on close, and the destructor then runs Detach.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle("Interpreter Configuration");
    BuildControls();
    OnInitDialog();
}

CInterpreterDialog::~CInterpreterDialog()
{
    // Also when the dialog goes with its parent and never closed.
    Detach();
}

void CInterpreterDialog::BuildControls()
{
    PaintDialog(this);
    // No button becomes the default when focused, and all share the 18-unit height.
    const auto button = [this](int id, const char* text, int left, int top, int width, auto handler) {
        auto* pushButton = Named(new QPushButton(text, this), id);
        pushButton->setAutoDefault(false);
        PaintButton(pushButton);
        Place(pushButton, left, top, width, 18);
        connect(pushButton, &QPushButton::clicked, this, handler);
    };
    // "&&" shows a single ampersand instead of marking a shortcut key.
    button(IDC_SHOW_FUNCTIONS, "Show Functions && Parameter", 8, 8, 111, [this] { m_presenter.OnShowFunctions(); });
    button(IDC_NEW_REQUEST, "New Request", 8, 32, 65, [this] {
        m_presenter.OnNewRequest();
        ShowLists();
    });
    button(IDC_DELETE_REQUEST, "Delete Request", 78, 32, 65, [this] {
        m_presenter.OnDeleteRequest();
        ShowLists();
    });
    m_requestList = BuildList(IDC_REQUEST_LIST, REQUEST_LIST_TEXT, {{"IN", 40}, {"Request", 300}, {"Value", 100}});
    Place(m_requestList, 8, 57, 380, 154);
    button(IDC_NEW_EXPRESSION, "New Expression", 8, 216, 65, [this] {
        m_presenter.OnNewExpression();
        ShowLists();
    });
    button(IDC_DELETE_EXPRESSION, "Delete Expression", 78, 216, 65, [this] {
        m_presenter.OnDeleteExpression();
        ShowLists();
    });
    m_resultList = BuildList(IDC_RESULT_LIST, RESULT_LIST_TEXT,
                             {{"OUT", 40}, {"Name", 150}, {"Expression", 150}, {"Value", 50}, {"Operation", 150}});
    Place(m_resultList, 8, 239, 380, 125);
    button(IDC_CLOSE, "Close", 146, 371, 59, [this] { close(); });
    setFixedSize(DluX(396), DluY(394));

    for (List list : {List::Requests, List::Results}) {
        // The list value is captured in each connection, so one handler serves both tables.
        connect(ListOf(list), &QTableWidget::itemSelectionChanged, this, [this, list] { SelectionChanged(list); });
        connect(ListOf(list), &QTableWidget::cellDoubleClicked, this,
                [this, list](int row, int column) { OnDblclkList(list, row, column); });
    }
    m_timer = new QTimer(this);
    // The timer is only configured here; OnInitDialog starts it after both lists are filled.
    m_timer->setInterval(REFRESH_PERIOD_MS);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

// A report list, a direct child of the dialog: drag sources send their lines to its parent.
QTableWidget* CInterpreterDialog::BuildList(int id, const char* text,
                                            const std::vector<std::pair<const char*, int>>& columns)
{
    // The table starts with no rows; ShowList adds them from the presenter.
    auto* list = Named(new QTableWidget(0, int(columns.size()), this), id);
    // The window title carries the text that drag sources look for; it is not a visible caption.
    list->setWindowTitle(text);
    QStringList headings;
    for (const auto& column : columns)
        headings << column.first;
    list->setHorizontalHeaderLabels(headings);
    for (int column = 0; column < int(columns.size()); ++column)
        list->setColumnWidth(column, columns[size_t(column)].second);
    list->horizontalHeader()->setSectionsClickable(false);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting stays off so table rows keep the presenter's order, since ShowList and the timer
    // address cells by row number.
    list->setSortingEnabled(false);
    PaintField(list);
    return list;
}

void CInterpreterDialog::OnInitDialog()
{
    m_presenter.FillRequestList();
    m_presenter.FillResultList();
    ShowLists();
    m_timer->start();
    CInterpreter* interpreter = m_presenter.GetInterpreter();
    // The interpreter gets this dialog as its property window; AddDialog lets the interpreter
    // close this dialog when the interpreter is deleted.
    interpreter->m_hPropertyWnd = this;
    interpreter->AddDialog(this);
}

// From now on the dialog leaves the interpreter alone.
void CInterpreterDialog::Detach()
{
    // The timer stops before the presenter lets go of the interpreter, so no refresh runs after
    // Detach.
    m_timer->stop();
    // The null check lets a repeated Detach, as from done and then the destructor, skip the
    // interpreter when the presenter holds none.
    if (CInterpreter* interpreter = m_presenter.GetInterpreter())
        interpreter->RemoveDialog(this);
    m_presenter.Detach();
}

void CInterpreterDialog::done(int result)
{
    Detach();
    QDialog::done(result);
}

std::function<void(CInterpreter&)> CInterpreterDialog::MakeOpener(QWidget* parent)
{
    // QPointer becomes null if the parent is deleted before the opener runs, and the dialog is
    // then created without a parent.
    return [parent = QPointer<QWidget>(parent)](CInterpreter& interpreter) {
        (new CInterpreterDialog(parent, interpreter))->show();
    };
}

LRESULT CInterpreterDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_APP_LINE: {
        // The presenter's answer becomes the message result, after both lists are refreshed to
        // show the line.
        const LRESULT taken = m_presenter.OnLine(wParam, a_LineText(lParam));
        ShowLists();
        return taken;
    }
    case WM_CLOSE:
        // Detach runs before close, so the interpreter no longer lists this dialog while it
        // closes.
        Detach();
        close();
        return 0;
    default:
        return 0;
    }
}

void CInterpreterDialog::OnTimer()
{
    // Each reported cell names a list, row and column; its text is reread from the presenter's
    // rows and written into the existing item, so the timer never rebuilds rows.
    for (const Presenter::Cell& cell : m_presenter.OnTimer()) {
        const std::string& text = m_presenter.GetRows(cell.list)[cell.row].cells[size_t(cell.column)];
        ListOf(cell.list)->item(int(cell.row), cell.column)->setText(a_AnsiToQString(text));
    }
}

// ---- the lists ------------------------------------------------------------------------------

QTableWidget* CInterpreterDialog::ListOf(List list) const
{
    return list == List::Requests ? m_requestList : m_resultList;
}

void CInterpreterDialog::ShowLists()
{
    ShowList(List::Requests);
    ShowList(List::Results);
}

void CInterpreterDialog::ShowList(List list)
{
    QTableWidget* table = ListOf(list);
    const std::vector<Presenter::Row>& rows = m_presenter.GetRows(list);
    // A counter that differs from the presenter's fill count means the rows were refilled, and the
    // table must be rebuilt.
    uint64_t& shownFills = list == List::Requests ? m_shownRequestFills : m_shownResultFills;
    // Blocking signals keeps clearSelection and the rebuild from firing itemSelectionChanged and
    // overwriting the presenter's selection.
    const QSignalBlocker blocker(table);
    if (shownFills != m_presenter.GetFillCount(list)) {
        shownFills = m_presenter.GetFillCount(list);
        table->clearSelection();
        // Dropping to zero rows first discards all old items, so no stale cell survives into the
        // new rows.
        table->setRowCount(0);
        table->setRowCount(int(rows.size()));
        for (int row = 0; row < int(rows.size()); ++row) {
            for (int column = 0; column < table->columnCount(); ++column)
                table->setItem(row, column, new QTableWidgetItem);
            // Column 0 carries the presenter's index, which SelectionChanged and edits use instead
            // of the row number.
            table->item(row, 0)->setData(Qt::UserRole, rows[size_t(row)].index);
        }
    }
    for (int row = 0; row < int(rows.size()); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            const QString text = a_AnsiToQString(rows[size_t(row)].cells[size_t(column)]);
            // Only texts that differ are set, so unchanged cells are left alone.
            if (table->item(row, column)->text() != text)
                table->item(row, column)->setText(text);
        }
    }
}

void CInterpreterDialog::SelectionChanged(List list)
{
    QTableWidget* table = ListOf(list);
    std::set<int> indices;
    // selectedRows gives one entry per fully selected row; the set orders the indices and drops
    // duplicates.
    for (const QModelIndex& selected : table->selectionModel()->selectedRows())
        indices.insert(table->item(selected.row(), 0)->data(Qt::UserRole).toInt());
    m_presenter.SetSelection(list, std::move(indices));
}

void CInterpreterDialog::OnDblclkList(List list, int row, int column)
{
    // Columns the presenter marks as not editable, and rows outside its rows, are ignored.
    if (!Presenter::IsEditable(list, column) || row < 0 || size_t(row) >= m_presenter.GetRows(list).size())
        return;
    QTableWidget* table = ListOf(list);
    POPUPSTRUCT popup;
    // If the cell text cannot be put into the popup, no editor opens.
    if (!a_FillPopupText(popup, m_presenter.GetRows(list)[size_t(row)].cells[size_t(column)]))
        return;
    popup.hOwner = this;
    popup.rcField = ScreenRectOfCell(table, row, column);
    // The lists may be refilled while the editor is open: the edit goes to the row's slot or result.
    const int index = m_presenter.GetRows(list)[size_t(row)].index;
    // The dialog may be closed and deleted while the popup editor runs; the QPointer detects that
    // before this is touched again.
    const QPointer<CInterpreterDialog> alive(this);
    // Only a popup result of 1 applies the edit.
    if (a_PopupEdit(&popup) != 1 || !alive)
        return;
    // The saved index, not the row, names the target, so a refill during editing still reaches the
    // right request or result.
    m_presenter.EditCell(list, index, column, popup.szText);
    ShowLists();
}

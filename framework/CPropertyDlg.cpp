#include "CPropertyDlg.h"

#include "WindowFunctions.h"
#include "basalt.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr int KEYWORD_COLUMN = 0;
constexpr int VALUE_COLUMN = 1;
// The value the row showed before an edit, so a refused edit can put it back.
constexpr int SHOWN_ROLE = Qt::UserRole;

// The window's least size; wider when the object's longest keyword needs it, so that no
// keyword is cut and the value column keeps at least VALUE_WIDTH.
constexpr int LEAST_WIDTH = 320;
constexpr int LEAST_HEIGHT = 400;
constexpr int VALUE_WIDTH = 160;

// Dialogs that are open, for CloseFor; touched on the user-interface thread only.
std::vector<CPropertyDlg*> g_openDialogs;

// A value as one line of its cell: a value that ends with a line end (a command's output) would
// otherwise show as two lines and sit higher than its neighbours.
QString OneLine(QString text)
{
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace('\n', ' ');
    text.replace('\r', ' ');
    return text;
}

} // namespace

CPropertyDlg::CPropertyDlg(HOSTINFO* object, QWidget* owner)
    : QWidget(owner, Qt::Tool), CObjectWindow(this), m_object(object), m_list(new QTableWidget(0, 2, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(a_AnsiToQString(object->GetName()));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Keyword"), QStringLiteral("Value")});
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);  // owned by the window
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    connect(m_list, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { OnItemChanged(item); });
    g_openDialogs.push_back(this);
    Refresh();
    m_list->resizeColumnToContents(KEYWORD_COLUMN);  // every keyword whole; the user may narrow it
    const int frame = m_list->frameWidth() * 2 + m_list->verticalScrollBar()->sizeHint().width();
    resize(std::max(LEAST_WIDTH, m_list->columnWidth(KEYWORD_COLUMN) + VALUE_WIDTH + frame), LEAST_HEIGHT);
}

CPropertyDlg::~CPropertyDlg()
{
    std::erase(g_openDialogs, this);
    if (m_object && m_object->m_hPropertyWnd == this)
        m_object->m_hPropertyWnd = nullptr;
}

void CPropertyDlg::Refresh()
{
    const QSignalBlocker quiet(m_list);  // filling is no edit
    const int current = m_list->currentRow();
    m_list->setRowCount(0);
    if (!m_object)
        return;
    m_object->OnSaveToListCtrl(0, reinterpret_cast<long>(static_cast<HWND>(m_list)));
    for (int row = 0; row < m_list->rowCount(); ++row) {
        if (QTableWidgetItem* keyword = m_list->item(row, KEYWORD_COLUMN)) {
            keyword->setFlags(keyword->flags() & ~Qt::ItemIsEditable);
            keyword->setToolTip(keyword->text());
        }
        if (QTableWidgetItem* value = m_list->item(row, VALUE_COLUMN)) {
            value->setText(OneLine(value->text()));
            value->setData(SHOWN_ROLE, value->text());
        }
    }
    if (current >= 0 && current < m_list->rowCount())
        m_list->setCurrentCell(current, VALUE_COLUMN);
}

bool CPropertyDlg::EditValue(int row, const QString& text)
{
    QTableWidgetItem* keyword = m_list->item(row, KEYWORD_COLUMN);
    QTableWidgetItem* value = m_list->item(row, VALUE_COLUMN);
    if (!m_object || !keyword || !value)
        return false;
    std::string line = a_QStringToAnsi(keyword->text()) + "=" + a_QStringToAnsi(text);
    if (a_LoadLine(m_object, line.c_str())) {
        Refresh();  // the object may have taken the value in its own form
        return true;
    }
    TRACE("Properties of %s: line refused: %s\n", m_object->GetName(), line.c_str());
    SetShownValue(row, value->data(SHOWN_ROLE).toString());
    return false;
}

LRESULT CPropertyDlg::WindowProc(UINT message, WPARAM, LPARAM)
{
    if (message == WM_APP_CHANGED)
        Refresh();
    return 0;
}

// Escape closes the window as its close button does; an edit in progress takes its Escape
// itself (the edit is dropped), so only an Escape nobody took arrives here.
void CPropertyDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CPropertyDlg::CloseFor(HOSTINFO* object)
{
    const std::vector<CPropertyDlg*> open = g_openDialogs;  // closing changes the list
    for (CPropertyDlg* dialog : open) {
        if (dialog->m_object != object)
            continue;
        if (object->m_hPropertyWnd == dialog)
            object->m_hPropertyWnd = nullptr;
        dialog->m_object = nullptr;
        dialog->Refresh();
        dialog->hide();
        dialog->deleteLater();
    }
}

void CPropertyDlg::OnItemChanged(QTableWidgetItem* item)
{
    // Run after the view has finished committing the edit: the line may refill the list.
    if (item->column() == VALUE_COLUMN)
        QMetaObject::invokeMethod(
            this, [this, row = item->row(), text = item->text()] { EditValue(row, text); }, Qt::QueuedConnection);
}

void CPropertyDlg::SetShownValue(int row, const QString& text)
{
    const QSignalBlocker quiet(m_list);
    if (QTableWidgetItem* value = m_list->item(row, VALUE_COLUMN))
        value->setText(text);
}

HWND a_PropertyDlg(int mode, HOSTINFO* root, HOSTINFO* object)
{
    if (!object) {
        TRACE("Property dialog without an object\n");
        return nullptr;
    }
    HWND owner = root ? root->m_hWnd : nullptr;
    auto* dialog = new CPropertyDlg(object, owner);  // owned by its owner window, deleted when closed
    object->m_hPropertyWnd = dialog;
    if (mode == 1) {
        dialog->move(QCursor::pos());
        ShowWindow(dialog, SW_SHOW);
    }
    return dialog;
}

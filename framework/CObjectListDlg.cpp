/*
 * Builds the modeless list of the root table's objects and opens their property dialogs. RowsOf
 * turns the table into name and class rows that the constructor copies into a two-column read-only
 * table. A double click passes the row to OpenRow, which finds the object again by name from the
 * root. a_ObjectDlg2 makes the dialog, owned by the root's window, and shows it at the cursor for
 * mode 1.
 */
#include "CObjectListDlg.h"

#include "CHashTable.h"
#include "ObjectWindow.h"
#include "WindowFunctions.h"
#include "basalt.h"

#include <QCursor>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

CObjectListDlg::CObjectListDlg(HOSTINFO* root, const char* caption, QWidget* owner)
    : QWidget(owner, Qt::Tool), m_root(root), m_list(new QTableWidget(0, 2, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(a_AnsiToQString(caption ? caption : ""));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Class")});
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The rows follow the table's list order. Only whole rows can be selected, one at a time.
    for (const Row& row : RowsOf(root)) {
        const int index = m_list->rowCount();
        m_list->insertRow(index);
        m_list->setItem(index, COLUMN_NAME, new QTableWidgetItem(a_AnsiToQString(row.name)));  // owned by the list
        m_list->setItem(index, COLUMN_CLASS, new QTableWidgetItem(a_AnsiToQString(row.windowClass)));
    }
    auto* layout = new QVBoxLayout(this);  // owned by the window
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    resize(320, 400);
    // The column is ignored, so a double click on either cell opens the row.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OpenRow(row); });
}

std::vector<CObjectListDlg::Row> CObjectListDlg::RowsOf(HOSTINFO* root)
{
    std::vector<Row> rows;
    CHashTable<HOSTINFO*>* table = root ? root->GetHostinfoTable() : nullptr;
    if (!table)
        return rows;
    for (auto* entry = table->GetFirst(); entry; entry = entry->next)
        if (const HOSTINFO* object = entry->value)
            rows.push_back({object->GetName(), object->m_hWnd ? a_GetWindowClassName(object->m_hWnd) : std::string()});
    return rows;
}

HWND CObjectListDlg::OpenRow(int row)
{
    const QTableWidgetItem* name = m_list->item(row, COLUMN_NAME);
    // The name is looked up now rather than stored, so a row whose object was removed finds
    // nothing and opens nothing.
    HOSTINFO* object = name && m_root ? a_FindHostinfo(m_root, a_QStringToAnsi(name->text()).c_str()) : nullptr;
    // The root itself is never opened from the list.
    if (!object || object == m_root)
        return nullptr;
    // An open property window is raised rather than duplicated.
    if (a_IsWindow(object->m_hPropertyWnd)) {
        a_ShowWindowOnTop(object->m_hPropertyWnd);
        return object->m_hPropertyWnd;
    }
    return a_PropertyDlg(1, m_root, object);
}

HWND a_ObjectDlg2(int mode, HOSTINFO* root, const char* caption)
{
    if (!root) {
        TRACE("Object list without a root\n");
        return nullptr;
    }
    auto* dialog = new CObjectListDlg(root, caption, root->m_hWnd);  // owned by the root's window, deleted when closed
    // Any other mode returns the dialog hidden.
    if (mode == 1) {
        dialog->move(QCursor::pos());
        ShowWindow(dialog, SW_SHOW);
    }
    return dialog;
}

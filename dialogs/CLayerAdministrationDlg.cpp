/*
 * Lists each object of a hash table with its layers in a read-only, two-column table of object
 * name and layer numbers. A null table or null entries are skipped. The table starts at the
 * margin, and Layout stretches it on every show and resize, keeping that margin on all four sides.
 */
#include "CLayerAdministrationDlg.h"

#include "DialogStyle.h"
#include "basalt.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace {

constexpr int MARGIN = 10;
constexpr int COLUMN_WIDTH = 200;

}  // namespace

CLayerAdministrationDlg::CLayerAdministrationDlg(QWidget* parent, CHashTable<HOSTINFO*>* objects)
    : QDialog(parent)
{
    setWindowTitle("Layer Administration");
    setWindowModality(Qt::ApplicationModal);
    BuildList();
    FillList(objects);
    // The starting width is two 200-pixel columns, two margins and 30 pixels more, 450 in all.
    resize(2 * COLUMN_WIDTH + 2 * MARGIN + 30, 400);
}

void CLayerAdministrationDlg::BuildList()
{
    m_list = new QTableWidget(0, 2, this);
    m_list->setObjectName(QString::number(IDC_OBJECT_LIST));
    m_list->setHorizontalHeaderLabels({"Objects", "Layers"});
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setColumnWidth(0, COLUMN_WIDTH);
    m_list->setColumnWidth(1, COLUMN_WIDTH);
    PaintField(m_list);
    m_list->move(MARGIN, MARGIN);
}

void CLayerAdministrationDlg::FillList(CHashTable<HOSTINFO*>* objects)
{
    if (!objects)
        return;
    // Entries are walked along the table's next chain, so the rows follow that order.
    for (auto* entry = objects->GetFirst(); entry; entry = entry->next) {
        const HOSTINFO* object = entry->value;
        if (!object)
            continue;
        const int row = m_list->rowCount();
        m_list->insertRow(row);
        // Layers by their numbers 1 to 32, as the designer sees them.
        const std::string layers = print_list_based_char(&object->m_dwLayers, 32, 1, 'u');
        m_list->setItem(row, 0, new QTableWidgetItem(a_AnsiToQString(object->GetName())));
        m_list->setItem(row, 1, new QTableWidgetItem(a_AnsiToQString(layers)));
    }
}

void CLayerAdministrationDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Layout();
}

void CLayerAdministrationDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Layout();
}

void CLayerAdministrationDlg::Layout()
{
    // The same margin on every side as on the left.
    const int margin = m_list->x();
    // std::max keeps the size from going negative when the window is smaller than two margins; for
    // example, a 450x400 window gives a 430x380 table.
    m_list->setGeometry(margin, margin, std::max(0, width() - 2 * margin), std::max(0, height() - 2 * margin));
}

/*
 * Edits two things in one table: which layers the view's selected objects belong to, with one
 * check box per layer slot, and each existing layer's select and deselect lines, edited through a
 * popup. FillList copies the document into a fixed table of MAX_LAYERS rows, and the user's edits
 * change only that table. ApplyChanges writes it all back on OK or Apply and marks the document
 * modified only when something differs. OnFindHiddenObjects works on the document directly,
 * outside the table. Controls are placed by absolute geometry, which Layout recomputes on every
 * show and resize.
 */
#include "CLayerSelectionDlg.h"

#include "DialogStyle.h"
#include "CMessageBox.h"
#include "CPNDoc.h"
#include "PopupEdit.h"
#include "basalt.h"

#include "CPNView.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <strings.h>

namespace {

constexpr int MARGIN = 10;
constexpr int ICON_SIDE = 32;
constexpr int BUTTON_SPACING = 2;
constexpr int INITIAL_COLUMN_WIDTH = 150;
// Objects whose name starts with this text, in any letter case, are skipped by the hidden-object
// search.
constexpr const char* INTERPRETER_PREFIX = "Interpreter";

}  // namespace

CLayerSelectionDlg::CLayerSelectionDlg(CPNDoc* doc, CPNView* view, QWidget* parent)
    : QDialog(parent), m_pDoc(doc), m_pView(view)
{
    setWindowTitle("Layer Selection");
    setWindowModality(Qt::ApplicationModal);
    BuildControls();
    FillList();
}

void CLayerSelectionDlg::BuildControls()
{
    m_icon = new QLabel(this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(ICON_SIDE, ICON_SIDE));
    m_icon->setGeometry(MARGIN, MARGIN, ICON_SIDE, ICON_SIDE);

    m_explanation = new QLabel(
        "Choose the layers, where the selected objects should appear. This refers to ALL selected objects!\n"
        "You can hide Objects, if you deselect their applied layers.\n"
        "Check this by pressing the \"Find\" Button",
        this);
    m_explanation->move(2 * MARGIN + ICON_SIDE, MARGIN);
    m_explanation->adjustSize();

    // One row for every possible layer slot, present or not, so a row index is the layer number
    // used with getonebit and FindLayer.
    m_list = Named(new QTableWidget(CLayerList::MAX_LAYERS, 3, this), IDC_LAYER_LIST);
    m_list->setHorizontalHeaderLabels({"Layer", "Operation when selected", "Operation when deselected"});
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int column = 0; column < 3; ++column)
        m_list->setColumnWidth(column, INITIAL_COLUMN_WIDTH);
    PaintField(m_list);
    // The list starts below whichever of icon and explanation reaches lower; Layout later keeps
    // this left and top and only stretches the list.
    const int listTop = std::max(m_icon->geometry().bottom(), m_explanation->geometry().bottom()) + 1 + MARGIN;
    m_list->move(MARGIN, listTop);

    m_ok = Named(new QPushButton("Ok", this), IDOK);
    m_ok->setDefault(true);
    m_cancel = Named(new QPushButton("Cancel", this), IDCANCEL);
    m_apply = Named(new QPushButton("Apply", this), IDC_APPLY);
    // Apply is enabled only when a box is toggled by double click and is disabled again after
    // applying; editing a line does not enable it.
    m_apply->setEnabled(false);
    m_findHidden = Named(new QPushButton("Find hidden Objects", this), IDC_FIND_HIDDEN);

    connect(m_list, &QTableWidget::cellDoubleClicked, this, &CLayerSelectionDlg::OnDblClickList);
    connect(m_ok, &QPushButton::clicked, this, &CLayerSelectionDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &CLayerSelectionDlg::OnApply);
    connect(m_findHidden, &QPushButton::clicked, this, &CLayerSelectionDlg::OnFindHiddenObjects);

    // At least 560 wide, or wider if the explanation needs it; the height leaves the list about
    // 400 pixels below its top.
    resize(std::max(560, m_explanation->geometry().right() + 1 + MARGIN), listTop + 400);
}

void CLayerSelectionDlg::FillList()
{
    const CLayerList& layers = m_pDoc->GetLayerList();
    const std::vector<HOSTINFO*> none;
    // Without a view there is no selection, so every box starts unticked and ApplyChanges changes
    // no memberships.
    const std::vector<HOSTINFO*>& selection = m_pView ? m_pView->GetSelection() : none;
    for (int n = 0; n < CLayerList::MAX_LAYERS; ++n) {
        auto* layerItem = new QTableWidgetItem;
        layerItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        m_list->setItem(n, COLUMN_LAYER, layerItem);
        m_list->setItem(n, COLUMN_SELECT, new QTableWidgetItem);
        m_list->setItem(n, COLUMN_DESELECT, new QTableWidgetItem);
        for (int column : {COLUMN_SELECT, COLUMN_DESELECT})
            m_list->item(n, column)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);

        // A slot without a layer still gets a row named by its 1-based number, but its line cells
        // stay empty and ApplyChanges never writes them.
        if (const LAYERENTRY* layer = layers.FindLayer(n)) {
            layerItem->setText(a_AnsiToQString(layer->name));
            SetCellText(n, COLUMN_SELECT, layer->selectLine);
            SetCellText(n, COLUMN_DESELECT, layer->deselectLine);
        } else {
            layerItem->setText(QString("Layer %1 (not present)").arg(n + 1));
        }
        // A box is ticked when at least one selected object is on that layer. With A on layer 2
        // and B not, the box shows ticked, and applying then puts both on layer 2.
        const bool onLayer = std::any_of(selection.begin(), selection.end(),
                                         [n](const HOSTINFO* object) { return getonebit(&object->m_dwLayers, n); });
        layerItem->setCheckState(onLayer ? Qt::Checked : Qt::Unchecked);
    }
}

// Reads back the bytes SetCellText stored; a cell never set this way gives an empty string.
std::string CLayerSelectionDlg::CellText(int row, int column) const
{
    // The line's own bytes: the shown text may not convert back to every byte.
    return m_list->item(row, column)->data(Qt::UserRole).toByteArray().toStdString();
}

void CLayerSelectionDlg::SetCellText(int row, int column, const std::string& text)
{
    QTableWidgetItem* item = m_list->item(row, column);
    // The raw string is kept beside the converted display text, so an untouched line compares
    // equal to the layer's line in ApplyChanges.
    item->setData(Qt::UserRole, QByteArray::fromStdString(text));
    item->setText(a_AnsiToQString(text));
}

void CLayerSelectionDlg::OnDblClickList(int row, int column)
{
    // Guards against a row outside the fixed table, such as a double click below the last row.
    if (row < 0 || row >= CLayerList::MAX_LAYERS)
        return;
    if (column == COLUMN_LAYER) {
        // A double click on a row of a check-box list toggles its box.
        QTableWidgetItem* item = m_list->item(row, COLUMN_LAYER);
        // Toggling only changes the table; the objects change when Apply or OK runs ApplyChanges.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        m_apply->setEnabled(true);
        return;
    }
    EditLine(row, column);
}

void CLayerSelectionDlg::EditLine(int row, int column)
{
    // Selecting the row first shows which layer the popup edits.
    m_list->selectRow(row);
    POPUPSTRUCT popup;
    // A longer line keeps its text here; it is changed through its layer line.
    if (!a_FillPopupText(popup, CellText(row, column)))
        return;
    popup.hOwner = m_list;
    popup.rcField = ScreenRectOfCell(m_list, row, column);
    // Any result other than 1 counts as cancelled and leaves the cell as it was.
    if (a_PopupEdit(&popup) != 1)
        return;
    const std::string text(popup.szText);
    // A refused edit keeps the cell's previous text.
    if (!CLayerList::FitsLayerLine(text)) {
        TRACE("layer %d: a line with ',', CR or LF can not be stored in the layer line; the edit is refused\n",
              row + 1);
        return;
    }
    SetCellText(row, column, text);
}

// A changed membership or line is a change of the project: the save prompt must know it.
void CLayerSelectionDlg::ApplyChanges()
{
    // Memberships are written only when a view exists; without one, only the lines below can
    // change.
    bool changed = false;
    if (m_pView) {
        for (int n = 0; n < CLayerList::MAX_LAYERS; ++n) {
            const bool ticked = m_list->item(n, COLUMN_LAYER)->checkState() == Qt::Checked;
            for (HOSTINFO* object : m_pView->GetSelection()) {
                // The old bit is compared before it is overwritten. Every selected object takes
                // the box's state, including objects that already matched it.
                changed = changed || (getonebit(&object->m_dwLayers, n) != 0) != ticked;
                setonebit(&object->m_dwLayers, n, ticked);
            }
        }
    }
    const CLayerList& layers = m_pDoc->GetLayerList();
    for (int n = 0; n < CLayerList::MAX_LAYERS; ++n) {
        if (LAYERENTRY* layer = layers.FindLayer(n)) {
            // Both lines are cut to TEXT_LIMIT before they are compared, so a long cell whose cut
            // text equals the stored line is not counted as a change.
            const std::string select = CellText(n, COLUMN_SELECT).substr(0, LAYERENTRY::TEXT_LIMIT);
            const std::string deselect = CellText(n, COLUMN_DESELECT).substr(0, LAYERENTRY::TEXT_LIMIT);
            changed = changed || select != layer->selectLine || deselect != layer->deselectLine;
            layer->selectLine = select;
            layer->deselectLine = deselect;
        }
    }
    if (changed)
        m_pDoc->SetModifiedFlag(TRUE);
}

void CLayerSelectionDlg::OnOK()
{
    // Changes are applied before the dialog closes, so the view redraws with the new memberships.
    ApplyChanges();
    accept();
    if (m_pView)
        m_pView->ShowActiveLayer();
}

void CLayerSelectionDlg::OnApply()
{
    ApplyChanges();
    if (m_pView)
        m_pView->ShowActiveLayer();
    // Everything in the table is now written, so Apply has nothing left to apply until the next
    // toggle.
    m_apply->setEnabled(false);
}

void CLayerSelectionDlg::OnFindHiddenObjects()
{
    const CLayerList& layers = m_pDoc->GetLayerList();
    uint32_t existing = 0;
    // Mask of every layer number present in the document; an object with none of these bits set is
    // on no existing layer.
    for (const auto& layer : layers.Layers())
        setonebit(&existing, layer->number, 1);

    std::vector<HOSTINFO*> hidden;
    for (auto* entry = m_pDoc->GetHostinfoTable()->GetFirst(); entry; entry = entry->next) {
        HOSTINFO* object = entry->value;
        // The interpreter is never on a page.
        if (!object || strncasecmp(object->GetName(), INTERPRETER_PREFIX, 11) == 0)
            continue;
        // Example: with layers 0 and 3 present, the mask is 0b1001. An object on layer 5 only
        // gives 0, so it is counted as hidden.
        if ((object->m_dwLayers & existing) == 0)
            hidden.push_back(object);
    }
    if (hidden.empty()) {
        a_MessageBox("There are no hidden Objects in your Workspace!", MB_OK);
        return;
    }
    if (a_MessageBox("There ARE hidden Objects in your Workspace!\n"
                     "Do you want them to get visible in the current selected layer?",
                     MB_YESNO) != IDYES)
        return;
    // Without an active layer, the Yes answer changes nothing and the document is not marked
    // modified.
    const LAYERENTRY* active = layers.GetActiveLayer();
    if (!active)
        return;
    for (HOSTINFO* object : hidden)
        setonebit(&object->m_dwLayers, active->number, 1);
    m_pDoc->SetModifiedFlag(TRUE);
    if (m_pView)
        m_pView->ShowActiveLayer();
}

// ---- layout ----

void CLayerSelectionDlg::resizeEvent(QResizeEvent* event)
{
    // Layout runs on each resize and on showing, so placement always follows the current size.
    QDialog::resizeEvent(event);
    Layout();
}

void CLayerSelectionDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Layout();
}

void CLayerSelectionDlg::Layout()
{
    const int left = m_list->x();
    const int top = m_list->y();
    const int buttonHeight = m_ok->sizeHint().height();
    // The list's left margin is mirrored on the right.
    const int listWidth = std::max(0, width() - 2 * left);
    // The list fills the height down to the button row, leaving a margin above and below the
    // buttons.
    m_list->setGeometry(left, top, listWidth, std::max(0, height() - top - buttonHeight - 2 * MARGIN));

    const int third = listWidth / 3;
    m_list->setColumnWidth(COLUMN_LAYER, third);
    m_list->setColumnWidth(COLUMN_SELECT, third);
    // The last column is narrowed by twice the scroll bar width, so the three columns fit beside a
    // vertical scroll bar.
    m_list->setColumnWidth(COLUMN_DESELECT, third - 2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    // Ok, Cancel and Apply centred in a row, Cancel in the middle.
    const int buttonWidth = std::max({m_ok->sizeHint().width(), m_cancel->sizeHint().width(),
                                      m_apply->sizeHint().width()});
    const int y = height() - MARGIN - buttonHeight;
    // Example: width 560 and buttons 80 wide give x = (560 - 240 - 4) / 2 = 158. Cancel then
    // starts at 240, so its middle is 280, the centre of the dialog.
    int x = (width() - 3 * buttonWidth - 2 * BUTTON_SPACING) / 2;
    for (QPushButton* button : {m_ok, m_cancel, m_apply}) {
        button->setGeometry(x, y, buttonWidth, buttonHeight);
        x += buttonWidth + BUTTON_SPACING;
    }
    const int findWidth = m_findHidden->sizeHint().width();
    // Find hidden Objects is right-aligned with the list's right edge on the same row as the other
    // buttons.
    m_findHidden->setGeometry(left + listWidth - findWidth, y, findWidth, buttonHeight);
    update();
}

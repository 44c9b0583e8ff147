/*
 * Shows one tab per layer and keeps only the layer number in each tab's data, so each record is
 * looked up again in the document's layer list whenever it is needed. The document fills and
 * empties the tabs through the CLayerTabs calls. SetDocument must come first: renaming, moving and
 * the context menu all do nothing without a document. A left click that leaves the selection
 * unchanged opens the popup editor for a rename. A context-menu choice goes to the layer list as a
 * move command, after which the document refills every tab.
 */
#include "CLayerTabBar.h"

#include "CPNDoc.h"
#include "PopupEdit.h"
#include "basalt.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr QRgb BAR_BACKGROUND = qRgb(212, 208, 200);

// needsPredecessor true offers the item only when the tab is not the first; false offers it only
// when the tab is not the last.
struct MoveItem {
    int command;
    const char* text;
    bool needsPredecessor;  // else needs a successor
};

// Menu order: head and left first, then right and end.
constexpr MoveItem MOVE_ITEMS[] = {
    {CLayerList::MOVE_TO_HEAD, "Move To Head", true},
    {CLayerList::MOVE_LEFT, "Move Left", true},
    {CLayerList::MOVE_RIGHT, "Move Right", false},
    {CLayerList::MOVE_TO_END, "Move To End", false},
};

}  // namespace

CLayerTabBar::CLayerTabBar(QWidget* parent) : CTabCtrlEx(parent)
{
    setObjectName(QString::number(IDC_LAYER_TABS));
}

// The document's pointer is cleared only while it still names this bar, so a bar that has already
// been replaced does not unhook its successor.
CLayerTabBar::~CLayerTabBar()
{
    if (m_doc && m_doc->GetLayerTabBar() == this)
        m_doc->SetLayerTabBar(nullptr);
}

int CLayerTabBar::InsertLayerTab(int index, const LAYERENTRY& layer)
{
    // An index below zero or past the end appends: with 3 tabs, index -1 or 7 inserts at 3. The
    // tooltip counts from one, so layer number 0 reads "Layer 1".
    const int at = insertTab(index < 0 || index > count() ? count() : index, a_AnsiToQString(layer.name));
    setTabData(at, layer.number);
    setTabToolTip(at, QString("Layer %1").arg(layer.number + 1));
    return at;
}

void CLayerTabBar::DeleteAllItems()
{
    // Signals stay blocked while the tabs go, so emptying the bar reports no selection changes;
    // tabs are removed from the end.
    const QSignalBlocker quiet(this);
    while (count() > 0)
        removeTab(count() - 1);
}

int CLayerTabBar::GetItemLayerNumber(int index) const
{
    if (index < 0 || index >= count())
        return -1;
    bool ok = false;
    const int number = tabData(index).toInt(&ok);
    // A tab whose data is not an integer counts as having no layer.
    return ok ? number : -1;
}

LAYERENTRY* CLayerTabBar::GetItemLayer(int index) const
{
    const int number = GetItemLayerNumber(index);
    return m_doc && number >= 0 ? m_doc->GetLayerList().FindLayer(number) : nullptr;
}

bool CLayerTabBar::SelectLayerTab(int number)
{
    for (int index = 0; index < count(); ++index) {
        if (GetItemLayerNumber(index) == number) {
            setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

bool CLayerTabBar::RenameSelectedTab()
{
    const int index = currentIndex();
    LAYERENTRY* layer = GetItemLayer(index);
    // Only an administrator with a document and a tab that has a layer may rename.
    if (!layer || !m_doc || !m_doc->IsAdministrator())
        return false;
    POPUPSTRUCT popup;
    if (!a_FillPopupText(popup, layer->name))
        return false;
    popup.hOwner = window();
    const QRect tab(mapToGlobal(tabRect(index).topLeft()), tabRect(index).size());
    // The edit field starts at the tab's top-left corner in screen coordinates, is 25 pixels wider
    // than the tab and 3 pixels shorter.
    popup.rcField = {tab.left(), tab.top(), tab.left() + tab.width() + 25, tab.top() + tab.height() - 3};
    // Any result other than 1 from the popup editor leaves the name as it was.
    if (a_PopupEdit(&popup) != 1)
        return false;
    const std::string name = popup.szText;
    // A refused name leaves both the record and the tab text unchanged.
    if (!CLayerList::FitsLayerLine(name)) {
        TRACE("layer name refused: it holds a comma or a line break\n");
        return false;
    }
    layer->name = name;
    setTabText(index, a_AnsiToQString(name));
    m_doc->SetModifiedFlag(TRUE);
    return true;
}

std::unique_ptr<QMenu> CLayerTabBar::BuildContextMenu(int index) const
{
    auto menu = std::make_unique<QMenu>();
    for (const MoveItem& item : MOVE_ITEMS) {
        // With 4 tabs, index 0 offers Move Right and Move To End, and index 3 offers Move To Head
        // and Move Left. A single tab allows nothing, so the menu is empty and null is returned.
        const bool allowed = item.needsPredecessor ? index != 0 : index != count() - 1;
        if (allowed)
            menu->addAction(item.text)->setData(item.command);
    }
    if (menu->isEmpty())
        return nullptr;
    return menu;
}

void CLayerTabBar::MoveLayer(int index, int command)
{
    const LAYERENTRY* layer = GetItemLayer(index);
    // When the list refuses the move, the document is neither marked modified nor are its tabs
    // refilled. FillLayerTabs rebuilds every tab, so indices taken before the move are stale
    // afterwards.
    if (!layer || !m_doc->GetLayerList().MoveLayer(layer->number, command))
        return;
    m_doc->SetModifiedFlag(TRUE);
    m_doc->FillLayerTabs();
}

// A click on the selected tab, or beside the tabs, renames the selected layer.
void CLayerTabBar::mousePressEvent(QMouseEvent* event)
{
    // The selection is read before the base class handles the press, so an unchanged index
    // afterwards means the selected tab or an empty part of the bar was hit.
    const int before = currentIndex();
    CTabCtrlEx::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !m_doc)
        return;
    if (currentIndex() == before && before >= 0)
        RenameSelectedTab();
}

void CLayerTabBar::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_doc)
        return;
    // tabAt gives -1 outside any tab, and that index goes to BuildContextMenu unchanged.
    const int index = tabAt(event->pos());
    std::unique_ptr<QMenu> menu = BuildContextMenu(index);
    if (!menu)
        return;
    // exec blocks until the menu closes; the chosen action's data is the layer list's move
    // command.
    if (QAction* chosen = menu->exec(event->globalPos()))
        MoveLayer(index, chosen->data().toInt());
}

void CLayerTabBar::OnEraseBkgnd(QPainter& dc)
{
    dc.fillRect(rect(), QColor(BAR_BACKGROUND));
}

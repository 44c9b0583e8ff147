#include "CPNView.h"

#include "CMainFrame.h"
#include "CViewCommands.h"
#include "CommandIds.h"
#include "EmptyWorkspace.h"
#include "CDrawable.h"
#include "CDocumentHost.h"
#include "CLayerList.h"
#include "SystemMode.h"
#include "basalt.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

// Set once at start by the application: the embedded panel mode.

namespace {

constexpr const char* OWN_NAME = "Kelonet";
constexpr QRgb PLAIN_PAGE = 0xFFFFFFFF;

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

RECT ToRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QColor FromColorRef(uint32_t colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

bool RunsUnderOwnName()
{
    return QCoreApplication::applicationName() == QLatin1String(OWN_NAME);
}

} // namespace

CPNView::CPNView(CDocumentHost* root, CLayerList* layers, QWidget* parent)
    : QWidget(parent), CObjectWindow(this), m_root(root), m_layers(layers), m_sizePage(ComputePageSize(IsEmbedded())),
      m_commands(std::make_unique<CViewCommands>(*this))
{
    if (m_root) {
        m_root->m_hWnd = this;
        m_root->SetView(this);
    }
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(m_sizePage);
}

CPNView::~CPNView()
{
    if (m_cursorHidden)
        QApplication::restoreOverrideCursor();
    if (m_root && m_root->m_hWnd == this)
        m_root->m_hWnd = nullptr;
    if (m_root && m_root->GetView() == this)
        m_root->SetView(nullptr);
}

QSize CPNView::ComputePageSize(bool embedded)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (embedded && primary)
        return primary->size();
    QSize size(DEFAULT_PAGE_SIDE, DEFAULT_PAGE_SIDE);
    if (primary && QGuiApplication::screens().size() > 1)
        size = size.expandedTo(primary->virtualSize());
    return size;
}

bool CPNView::IsEmbedded() const
{
    return g_bXPEmbedded;
}

// ---- protocol ----

LRESULT CPNView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_APP_REQUEST:
        return OnHostMessage(wParam, lParam);
    case WM_APP_LINE:
        return OnHostLoad(wParam, lParam);
    case WM_APP_SAVE:
        return OnHostSystem(wParam, lParam);
    case WM_APP_LISTCTRL:
        return OnHostSaveToListCtrl(wParam, lParam);
    case WM_APP_ACTIVELAYER:
        return GetActiveLayerNumber();
    case WM_APP_DISPLAYNAME:
        if (!lParam)
            return 0;
        snprintf(reinterpret_cast<char*>(lParam), DISPLAYNAME_SIZE, "%s", "doc");
        return 1;
    default:  // WM_APP+0x14 too: the view is the root's window, not an object of its own
        return 0;
    }
}

long CPNView::OnHostMessage(WPARAM wParam, LPARAM lParam)
{
    return m_root ? m_root->OnMessage(UINT(wParam), long(lParam)) : 0;
}

long CPNView::OnHostLoad(WPARAM code, LPARAM line)
{
    return m_root ? m_root->OnLoad(UINT(code), long(line)) : 0;
}

long CPNView::OnHostSystem(WPARAM wParam, LPARAM lParam)
{
    return m_root ? m_root->OnSystem(UINT(wParam), long(lParam)) : 0;
}

long CPNView::OnHostSaveToListCtrl(WPARAM wParam, LPARAM lParam)
{
    return m_root ? m_root->OnSaveToListCtrl(UINT(wParam), long(lParam)) : 0;
}

// ---- layers and objects ----

int CPNView::GetActiveLayerNumber() const
{
    if (m_layers)
        return m_layers->GetActiveLayerNumber();
    return m_root ? m_root->GetActiveLayer() : -1;
}

const LAYERENTRY* CPNView::ActiveLayerEntry() const
{
    return m_layers ? m_layers->GetActiveLayer() : nullptr;
}

template <class F>
void CPNView::ForEachObject(F&& visit) const
{
    CHashTable<HOSTINFO*>* table = m_root ? m_root->GetHostinfoTable() : nullptr;
    if (!table)
        return;
    for (auto* entry = table->GetFirst(); entry; entry = entry->next)
        if (entry->value)
            visit(entry->value);
}

bool CPNView::OnActiveLayer(const HOSTINFO* object) const
{
    const int layer = GetActiveLayerNumber();
    return layer >= 0 && getonebit(&object->m_dwLayers, layer);
}

bool CPNView::IsSelected(const HOSTINFO* object) const
{
    return std::find(m_selection.begin(), m_selection.end(), object) != m_selection.end();
}

// ---- first update ----

void CPNView::OnInitialUpdate()
{
    if (m_page.size() != m_sizePage) {
        m_page = QImage(m_sizePage, QImage::Format_RGB32);
        m_page.fill(PLAIN_PAGE);
    }
    SetScrollSizes(!IsFullScreen());
    m_ptDragStart.x = -1;
    m_notedLayer = GetActiveLayerNumber();
    if (m_loginHook && !m_loginHook(*this))
        return;
    if (m_layerTabsHook)
        m_layerTabsHook();
    ShowActiveLayer();
    if (m_root && m_root->GetAutoOnline())
        m_root->SetOnline(1);
    const LAYERENTRY* layer = ActiveLayerEntry();
    if (layer && !layer->selectLine.empty()) {
        std::string line = layer->selectLine;
        OnHostLoad(0, reinterpret_cast<LPARAM>(line.data()));
    }
}

// ---- drawing ----

const QImage* CPNView::LayerPicture(const LAYERENTRY* layer)
{
    if (!layer || layer->background.empty())
        return nullptr;
    if (layer->background != m_picturePath) {
        m_picturePath = layer->background;
        m_picture = QImage(QString::fromStdString(a_MakeFullPathName(nullptr, layer->background.c_str())));
        if (m_picture.isNull())
            TRACE("Layer background not readable: %s\n", layer->background.c_str());
    }
    return m_picture.isNull() ? nullptr : &m_picture;
}

void CPNView::ComposeLayer(QPainter& dc, const QRect& area)
{
    const LAYERENTRY* layer = ActiveLayerEntry();
    dc.fillRect(area, layer ? FromColorRef(layer->colour) : QColor(PLAIN_PAGE));
    if (const QImage* picture = LayerPicture(layer)) {
        // Tiles are anchored at the page origin, so a partial recomposition keeps the seams.
        const QPoint offset(area.left() % picture->width(), area.top() % picture->height());
        dc.drawTiledPixmap(area, QPixmap::fromImage(*picture), offset);
    }
}

void CPNView::DrawWindowless(QPainter& dc, const QRect& area, QPoint shift) const
{
    ForEachObject([&](HOSTINFO* object) {
        if (object->m_hWnd || !OnActiveLayer(object))
            return;
        const QRect where = ToQRect(object->m_rcPosition);
        if (!where.intersects(area))
            return;
        auto* drawable = dynamic_cast<CDrawable*>(object);
        if (!drawable)
            return;
        dc.save();
        dc.translate(-shift);
        dc.setClipRect(area.intersected(where));
        drawable->Draw(dc, ToRect(area.intersected(where)));
        dc.restore();
    });
}

void CPNView::RebuildBackground(const RECT* given)
{
    const QRect page(QPoint(0, 0), m_sizePage);
    const QRect area = given ? ToQRect(*given).intersected(page) : page;
    if (m_page.isNull())
        return;
    if (GetActiveLayerNumber() < 0) {
        update();  // the empty workspace is drawn anew by the paint
        return;
    }
    if (!area.isEmpty()) {
        QPainter dc(&m_page);
        ComposeLayer(dc, area);
        DrawWindowless(dc, area, QPoint(0, 0));
    }
    ForEachObject([&](HOSTINFO* object) {
        HWND window = object->m_hWnd;
        if (window && window->parentWidget() == this && OnActiveLayer(object))
            window->update();
    });
    update(area);
}

int CPNView::DrawObjectsInRect(QPainter& dc, const RECT* area)
{
    if (GetActiveLayerNumber() < 0 || !area)
        return 0;
    const QRect rect = ToQRect(*area);
    DrawWindowless(dc, rect, rect.topLeft());
    return 1;
}

void CPNView::ShowObjectWindow(HOSTINFO* object, int layer)
{
    const bool show = layer >= 0 && OnActiveLayer(object);
    object->m_hWnd->setVisible(show);
}

void CPNView::ShowActiveLayer()
{
    const int layer = GetActiveLayerNumber();
    m_picturePath.clear();  // a layer change reads its picture again
    setUpdatesEnabled(false);
    RebuildBackground(nullptr);
    QWidget* frame = g_pMainFrame;
    const bool dialogLayers = m_root && m_root->GetDialogLayers();
    ForEachObject([&](HOSTINFO* object) {
        HWND window = object->m_hWnd;
        if (!window) {
            if (layer < 0 || OnActiveLayer(object))
                update(ToQRect(object->m_rcPosition));
        } else if (window->parentWidget() == this) {
            ShowObjectWindow(object, layer);
        } else if (dialogLayers && frame && window->parentWidget() == frame) {
            ShowObjectWindow(object, layer);
        }
    });
    setUpdatesEnabled(true);
}

void CPNView::OnUpdate(HOSTINFO* object)
{
    if (object)
        update(ToQRect(object->m_rcPosition));
}

QRect CPNView::VisibleRect() const
{
    if (!m_scroller)
        return rect();
    return QRect(GetScrollPosition(), m_scroller->viewport()->size());
}

void CPNView::DrawSelectionFrames(QPainter& dc) const
{
    for (HOSTINFO* object : m_selection) {
        if (!object->m_hWnd && object->m_dwPlacedKind && OnActiveLayer(object))
            a_DrawSelectionFrame(dc, ToQRect(object->m_rcPosition));
    }
}

void CPNView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const UINT virtualKey = key >= Qt::Key_F1 && key <= Qt::Key_F24 ? VK_F1 + UINT(key - Qt::Key_F1) : 0;
    if (virtualKey && m_root && m_root->RunFunctionKey(virtualKey))
        return;
    QWidget::keyPressEvent(event);
}

void CPNView::paintEvent(QPaintEvent* event)
{
    QPainter dc(this);
    if (GetActiveLayerNumber() < 0) {
        EmptyWorkspace::Draw(dc, VisibleRect(), RunsUnderOwnName());
        return;
    }
    const QRect clip = event->rect();
    if (!m_page.isNull() && !clip.isEmpty())
        dc.drawImage(clip.topLeft(), m_page, clip);
    DrawSelectionFrames(dc);
}

// ---- modes ----

void CPNView::SetFullScreenMode(int mode)
{
    m_nFullScreen = mode;
    if (g_pMainFrame)
        g_pMainFrame->SetFullScreen(mode);
    SetScrollSizes(!IsFullScreen());
}

bool CPNView::IsFullScreen() const
{
    return m_nFullScreen == 2 || (m_nFullScreen == 1 && IsEmbedded());
}

void CPNView::SetHideCursor(int mode)
{
    m_nHideCursor = mode;
    // Mode 1 hides only on the embedded system; elsewhere it shows a cursor that mode 2 hid.
    const bool hide = mode == 2 || (mode == 1 && IsEmbedded());
    if (hide == m_cursorHidden)
        return;
    if (hide)
        QApplication::setOverrideCursor(Qt::BlankCursor);
    else
        QApplication::restoreOverrideCursor();
    m_cursorHidden = hide;
}

// ---- coordinates ----

void CPNView::SetScroller(QScrollArea* scroller)
{
    m_scroller = scroller;
    if (!scroller)
        return;
    // The empty workspace is centred in the client area, so it is drawn anew on scrolling.
    auto redrawEmpty = [this] {
        if (GetActiveLayerNumber() < 0)
            update();
    };
    connect(scroller->horizontalScrollBar(), &QScrollBar::valueChanged, this, redrawEmpty);
    connect(scroller->verticalScrollBar(), &QScrollBar::valueChanged, this, redrawEmpty);
}

QPoint CPNView::GetCursorInClient(QSize& client) const
{
    const QWidget* area = m_scroller ? m_scroller->viewport() : this;
    client = area->size();
    return area->mapFromGlobal(QCursor::pos());
}

QPoint CPNView::GetScrollPosition() const
{
    if (!m_scroller)
        return QPoint(0, 0);
    return QPoint(m_scroller->horizontalScrollBar()->value(), m_scroller->verticalScrollBar()->value());
}

void CPNView::ScrollToPosition(QPoint logical)
{
    if (!m_scroller)
        return;
    m_scroller->horizontalScrollBar()->setValue(logical.x());
    m_scroller->verticalScrollBar()->setValue(logical.y());
}

void CPNView::SetScrollSizes(bool fullPage)
{
    if (!m_scroller)
        return;
    const Qt::ScrollBarPolicy policy = fullPage ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    m_scroller->setHorizontalScrollBarPolicy(policy);
    m_scroller->setVerticalScrollBarPolicy(policy);
    if (!fullPage)
        ScrollToPosition(QPoint(0, 0));
    // Nothing to scroll: the bars' ranges follow the page only while the page may scroll.
    m_scroller->horizontalScrollBar()->setEnabled(fullPage);
    m_scroller->verticalScrollBar()->setEnabled(fullPage);
}

void CPNView::ClientToLogical(POINT* point) const
{
    if (!point)
        return;
    const QPoint scroll = GetScrollPosition();
    point->x += scroll.x();
    point->y += scroll.y();
}

void CPNView::ClientRectToLogical(RECT* rect) const
{
    if (!rect)
        return;
    const QPoint scroll = GetScrollPosition();
    *rect = RECT{rect->left + scroll.x(), rect->top + scroll.y(), rect->right + scroll.x(), rect->bottom + scroll.y()};
}

void CPNView::LogicalRectToClient(RECT* rect)
{
    SetScrollSizes(true);
    LogicalToClient(rect);
}

void CPNView::LogicalToClient(RECT* rect) const
{
    if (!rect)
        return;
    const QPoint scroll = GetScrollPosition();
    *rect = RECT{rect->left - scroll.x(), rect->top - scroll.y(), rect->right - scroll.x(), rect->bottom - scroll.y()};
}

// ---- commands ----

bool CPNView::OnCommand(UINT id)
{
    if (m_commands->OnCommand(id))
        return true;
    if (id != ID_UPDATE_TOUCH_PANEL)
        return false;
    OnUpdateTouchPanel();
    return true;
}

bool CPNView::OnUpdateCommand(CCmdUI& ui) const
{
    if (m_commands->OnUpdateCommand(ui, m_selection.size()))
        return true;
    switch (ui.id) {
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
    case ID_EDIT_UNDO:
        ui.Enable(FALSE);  // printing and undo are not offered
        return true;
    case ID_UPDATE_TOUCH_PANEL:
        ui.Enable(TRUE);
        return true;
    default:
        return false;
    }
}

void CPNView::OnUpdateTouchPanel()
{
    char line[] = "update=start";
    OnHostLoad(0, reinterpret_cast<LPARAM>(line));
}

/*
 * Shows the root document's page and edits it. Host messages go to the root. The active layer's
 * colour, tiled background picture and windowless objects are composed into an off-screen page
 * image, and paintEvent copies that image, then draws the selection, move and band frames over it.
 * Object windows are shown or hidden by layer. Mouse and key input, the view's own or forwarded
 * from object windows through the event filter, becomes selection, drag, band-select and
 * connection edits, handled by the selection, command, clipboard and context-menu helpers. Client
 * points are logical page points minus the scroll position.
 */
#include "CPNView.h"

#include "CMainFrame.h"
#include "CMessageBox.h"
#include "CUserControlExport.h"
#include "CViewClipboard.h"
#include "CViewCommands.h"
#include "CViewContextMenu.h"
#include "CViewSelection.h"
#include "ColorConversion.h"
#include "CommandIds.h"
#include "EmptyWorkspace.h"
#include "MessageParams.h"
#include "MouseMessages.h"
#include "RectConversion.h"
#include "CBrowserInputScope.h"
#include "CDocumentFrame.h"
#include "CDrawable.h"
#include "CDocumentHost.h"
#include "CLayerList.h"
#include "CPNDoc.h"
#include "CPlacedObject.h"
#include "PictureReader.h"
#include "SystemMode.h"
#include "ViewEditing.h"
#include "WindowFunctions.h"
#include "basalt.h"

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>

// Set once at start by the application: the embedded panel mode.

namespace {

// EmptyWorkspace::Draw is told whether the application carries this name.
constexpr const char* OWN_NAME = "Kelonet";
// Opaque white: the fill of a fresh page image and of an area with no layer entry.
constexpr QRgb PLAIN_PAGE = 0xFFFFFFFF;

bool RunsUnderOwnName()
{
    return QCoreApplication::applicationName() == QLatin1String(OWN_NAME);
}

// Ctrl's key code, which OnKeyDown matches to show the rectangle of the object under the cursor.
constexpr UINT VK_CONTROL = 0x11;

// Only the left button, Shift and Ctrl are carried over. For example, a left drag with Shift held
// gives MK_LBUTTON|MK_SHIFT, and a held right button adds nothing.
WPARAM KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

struct KeyCode {
    int key;
    UINT virtualKey;
};

// Qt keys whose virtual codes are not contiguous. The function keys are computed in VirtualKey
// instead.
constexpr KeyCode VIRTUAL_KEYS[] = {
    {Qt::Key_PageUp, ViewEditing::VK_PRIOR}, {Qt::Key_PageDown, ViewEditing::VK_NEXT},
    {Qt::Key_Left, ViewEditing::VK_LEFT},    {Qt::Key_Up, ViewEditing::VK_UP},
    {Qt::Key_Right, ViewEditing::VK_RIGHT},  {Qt::Key_Down, ViewEditing::VK_DOWN},
    {Qt::Key_Control, VK_CONTROL},
};

UINT VirtualKey(int key)
{
    // Qt's F1 to F24 run contiguously, so Key_F3 maps to VK_F1 + 2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + UINT(key - Qt::Key_F1);
    for (const KeyCode& code : VIRTUAL_KEYS)
        if (code.key == key)
            return code.virtualKey;
    // 0 means no virtual key; keyPressEvent then tries the clipboard shortcuts.
    return 0;
}

} // namespace

// The page size is computed in the initializer list, before resize uses it. Registering as the
// root's window and view lets the root reach this view.
CPNView::CPNView(CDocumentHost* root, CLayerList* layers, QWidget* parent)
    : QWidget(parent), CObjectWindow(this), m_root(root), m_layers(layers), m_sizePage(ComputePageSize(IsEmbedded())),
      m_selection(std::make_unique<CViewSelection>(*this)), m_commands(std::make_unique<CViewCommands>(*this)),
      m_clipboard(std::make_unique<CViewClipboard>(*this)), m_contextMenu(std::make_unique<CViewContextMenu>(*this))
{
    if (m_root) {
        m_root->m_hWnd = this;
        m_root->SetView(this);
    }
    // Qt need not clear the background first, because paintEvent covers what it paints from the
    // page image or the empty workspace.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // the position text follows the mouse without a button
    setAcceptDrops(true);
    // The widget is as large as the page, so the scroll area scrolls over the whole page.
    resize(m_sizePage);
}

// The override cursor that SetHideCursor pushed is popped. The root is unlinked only while it
// still points at this view, so a view that replaced it stays linked.
CPNView::~CPNView()
{
    if (m_cursorHidden)
        QApplication::restoreOverrideCursor();
    if (m_root && m_root->m_hWnd == this)
        m_root->m_hWnd = nullptr;
    if (m_root && m_root->GetView() == this)
        m_root->SetView(nullptr);
}

// Embedded: exactly the primary screen's size. Otherwise a DEFAULT_PAGE_SIDE square, widened with
// several screens. With two 1920x1080 screens side by side, the virtual size is 3840x1080, and
// each side becomes the larger of DEFAULT_PAGE_SIDE and that extent.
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
    // Application messages go to the root's handlers. Mouse messages from windowed objects carry
    // view (page) points, which are turned into client points by subtracting the scroll position.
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
        return a_AnswerDisplayName(lParam, "doc");
    // Mouse input that windowed objects hand on, in the view's own coordinates.
    case WM_LBUTTONDOWN:
        OnLButtonDown(wParam, ToClient(UnpackPoint(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, ToClient(UnpackPoint(lParam)));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(wParam, ToClient(UnpackPoint(lParam)));
        return 0;
    case WM_RBUTTONDOWN:
        m_contextMenu->OnRButtonDown(wParam, ToClient(UnpackPoint(lParam)), QCursor::pos());
        return 0;
    // Files dropped on an object's window: dropped on the page at that point.
    case WM_DROPFILES:
        // A null pointer in lParam gives 0 (not handled). Otherwise each file is dropped at the
        // given point, and the result is 1.
        if (const auto* drop = a_PointerOf<const DROPFILESINFO>(lParam)) {
            QStringList paths;
            for (const std::string& file : drop->files)
                paths.append(QString::fromStdString(file));
            m_clipboard->OnDropFiles(paths, ToClient(QPoint(drop->point.x, drop->point.y)), drop->shift);
            return 1;
        }
        return 0;
    default:  // WM_APP+0x14 too: the view is the root's window, not an object of its own
        return 0;
    }
}

// Each of the four host handlers hands the message to the root, and answers 0 when there is no
// root.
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
    // The layer list decides first, then the root. -1 (neither exists) means no active layer, and
    // the empty workspace is drawn.
    if (m_layers)
        return m_layers->GetActiveLayerNumber();
    return m_root ? m_root->GetActiveLayer() : -1;
}

const LAYERENTRY* CPNView::ActiveLayerEntry() const
{
    return m_layers ? m_layers->GetActiveLayer() : nullptr;
}

// Out-of-range layers, -1 among them, count as not on the layer. Otherwise bit n of m_dwLayers
// decides; for example, with bit 3 set the object is on layer 3.
bool CPNView::IsOnLayer(const HOSTINFO* object, int layer)
{
    return layer >= 0 && layer < CLayerList::MAX_LAYERS && getonebit(&object->m_dwLayers, layer);
}

bool CPNView::OnActiveLayer(const HOSTINFO* object) const
{
    return IsOnLayer(object, GetActiveLayerNumber());
}

// ---- first update ----

void CPNView::OnInitialUpdate()
{
    // A new generation marks the project's objects and layers as new to whoever compares it.
    ++m_generation;  // the project's objects and layers are new
    NotePageChange(QRect(QPoint(0, 0), m_sizePage));
    // The page image is made again only when its size changed. An image of the right size keeps
    // its pixels until RebuildBackground redraws them.
    if (m_page.size() != m_sizePage) {
        m_page = QImage(m_sizePage, QImage::Format_RGB32);
        m_page.fill(PLAIN_PAGE);
    }
    // In full screen the page does not scroll.
    SetScrollSizes(!IsFullScreen());
    m_selection->AbandonMove();
    m_notedLayer = GetActiveLayerNumber();
    // When the login hook refuses, the layer tabs, the layer display, going online and the layer's
    // select line are all skipped.
    if (m_loginHook && !m_loginHook(*this))
        return;
    if (m_layerTabsHook)
        m_layerTabsHook();
    ShowActiveLayer();
    if (m_root && m_root->GetAutoOnline())
        m_root->SetOnline(1);
    const LAYERENTRY* layer = ActiveLayerEntry();
    // The active layer's select line runs through the root, as if it were loaded from a file.
    if (layer && !layer->selectLine.empty()) {
        std::string line = layer->selectLine;
        a_LoadLine(m_root, line.c_str());
    }
}

// ---- drawing ----

const QImage* CPNView::LayerPicture(const LAYERENTRY* layer)
{
    // Pictures are cached by file name. A picture that cannot be read is cached as a null image,
    // so it is not read again until ShowActiveLayer clears the cache. Null is the answer for no
    // background and for an unreadable one.
    if (!layer || layer->background.empty())
        return nullptr;
    auto held = m_pictures.find(layer->background);
    if (held == m_pictures.end()) {
        QImage picture = a_ReadPicture(a_MakeFullPathName(nullptr, layer->background.c_str()));
        if (picture.isNull())
            TRACE("Layer background not readable: %s\n", layer->background.c_str());
        held = m_pictures.emplace(layer->background, std::move(picture)).first;
    }
    return held->second.isNull() ? nullptr : &held->second;
}

void CPNView::ComposeLayer(QPainter& dc, const QRect& area, const LAYERENTRY* layer)
{
    dc.fillRect(area, layer ? ToQColor(layer->colour) : QColor(PLAIN_PAGE));
    if (const QImage* picture = LayerPicture(layer)) {
        // Tiles are anchored at the page origin, so a partial recomposition keeps the seams.
        const QPoint offset(area.left() % picture->width(), area.top() % picture->height());
        dc.drawTiledPixmap(area, QPixmap::fromImage(*picture), offset);
    }
}

// Only objects without a window, on `layer` and meeting `area` are drawn, each clipped to its
// overlap with the area. `shift` moves the painter back, so with shift (100,50) an object at
// (120,60) lands at (20,10) in the painter.
void CPNView::DrawWindowless(QPainter& dc, const QRect& area, QPoint shift, int layer) const
{
    ForEachObject([&](HOSTINFO* object) {
        if (object->m_hWnd || !IsOnLayer(object, layer))
            return;
        const QRect where = ToQRect(object->m_rcPosition);
        if (!where.intersects(area))
            return;
        // Objects that cannot draw themselves are skipped.
        auto* drawable = dynamic_cast<CDrawable*>(object);
        if (!drawable)
            return;
        // Saving and restoring keeps one object's translation and clip from reaching the next.
        dc.save();
        dc.translate(-shift);
        dc.setClipRect(area.intersected(where));
        drawable->Draw(dc, ToRect(area.intersected(where)));
        dc.restore();
    });
}

// Draws any layer, not only the active one, into the caller's painter at page coordinates.
void CPNView::DrawLayer(QPainter& dc, const QRect& area, int layer)
{
    ComposeLayer(dc, area, m_layers ? m_layers->FindLayer(layer) : nullptr);
    DrawWindowless(dc, area, QPoint(0, 0), layer);
}

// The listener hears only the part on the page, and nothing when that part is empty.
void CPNView::NotePageChange(const QRect& area) const
{
    const QRect onPage = area.intersected(QRect(QPoint(0, 0), m_sizePage));
    if (m_pageListener && !onPage.isEmpty())
        m_pageListener(onPage);
}

void CPNView::OnPageChange(const RECT& area)
{
    NotePageChange(ToQRect(area));
}

void CPNView::OnContentsDeleted()
{
    ++m_generation;
    NotePageChange(QRect(QPoint(0, 0), m_sizePage));
}

// A null rectangle means the whole page. The listener is told first, even when there is no page
// image yet (before OnInitialUpdate), and then nothing is drawn. Otherwise the area of the page
// image is composed again, the windowed children on the active layer repaint themselves, and the
// area is repainted.
void CPNView::RebuildBackground(const RECT* given)
{
    const QRect page(QPoint(0, 0), m_sizePage);
    const QRect area = given ? ToQRect(*given).intersected(page) : page;
    NotePageChange(area);
    if (m_page.isNull())
        return;
    if (GetActiveLayerNumber() < 0) {
        update();  // the empty workspace is drawn anew by the paint
        return;
    }
    if (!area.isEmpty()) {
        QPainter dc(&m_page);
        ComposeLayer(dc, area, ActiveLayerEntry());
        DrawWindowless(dc, area, QPoint(0, 0), GetActiveLayerNumber());
    }
    ForEachObject([&](HOSTINFO* object) {
        HWND window = object->m_hWnd;
        if (window && window->parentWidget() == this && OnActiveLayer(object))
            window->update();
    });
    update(area);
}

// 0 with no active layer or no rectangle. Otherwise the windowless objects in the rectangle are
// drawn with its top-left at the painter's origin, and the result is 1.
int CPNView::DrawObjectsInRect(QPainter& dc, const RECT* area)
{
    if (GetActiveLayerNumber() < 0 || !area)
        return 0;
    const QRect rect = ToQRect(*area);
    DrawWindowless(dc, rect, rect.topLeft(), GetActiveLayerNumber());
    return 1;
}

void CPNView::OnSaveUserControl()
{
    // An empty selection gives nothing to export. A selection holding a user control is refused
    // with a message, and a refused or missing dialog saves nothing.
    if (GetSelection().empty())
        return;
    if (CUserControlExport::HoldsUserControl(GetSelection())) {
        a_MessageBox("User Controls are selected which can not be exported!\nAborting...");
        return;
    }
    std::string name, category;
    if (!m_saveUserControlDialog || !m_saveUserControlDialog(*this, name, category))
        return;
    SaveUserControl(m_root, name, category);
}

bool CPNView::SaveUserControl(HOSTINFO* document, const std::string& name, const std::string& category)
{
    return CUserControlExport(*this, document).Save(name, category);
}

// Needs an object with a window. It is shown only when `layer` is not -1 and the object is on the
// active layer.
void CPNView::ShowObjectWindow(HOSTINFO* object, int layer)
{
    const bool show = layer >= 0 && OnActiveLayer(object);
    object->m_hWnd->setVisible(show);
}

void CPNView::ShowActiveLayer()
{
    const int layer = GetActiveLayerNumber();
    // The picture cache is dropped here, so a changed background file is read again.
    m_pictures.clear();  // a layer change reads the pictures again
    // Updates stay off until every window has been shown or hidden, so no half-switched layer is
    // painted.
    setUpdatesEnabled(false);
    RebuildBackground(nullptr);
    QWidget* frame = g_pMainFrame;
    const bool dialogLayers = m_root && m_root->GetDialogLayers();
    ForEachObject([&](HOSTINFO* object) {
        HWND window = object->m_hWnd;
        if (!window) {
            // With no active layer (-1) every windowless object is repainted; otherwise only those
            // on the layer.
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
    if (!object)
        return;
    const QRect area = ToQRect(object->m_rcPosition);
    NotePageChange(area);
    update(area);
}

// In view coordinates: from the scroll position, as large as the viewport. Without a scroller it
// is the whole widget.
QRect CPNView::VisibleRect() const
{
    if (!m_scroller)
        return rect();
    return QRect(GetScrollPosition(), m_scroller->viewport()->size());
}

void CPNView::DrawSelectionFrames(QPainter& dc) const
{
    for (HOSTINFO* object : m_selection->GetSelection()) {
        // Only windowless placed objects on the active layer get a frame drawn here.
        if (!object->m_hWnd && object->m_dwPlacedKind && OnActiveLayer(object))
            a_DrawSelectionFrame(dc, ToQRect(object->m_rcPosition));
    }
}


// The page image already holds the layer and the windowless objects. The paint copies the dirty
// part of it and draws the frames over it, so they never enter the image.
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
    const std::vector<QRect>& moveFrames = m_selection->GetMoveFrames();
    if (!moveFrames.empty() || m_banding) {
        // adjusted(0,0,-1,-1) keeps the outline inside the rectangle: a 10x10 rectangle at (0,0)
        // is drawn from 0 to 9.
        dc.setPen(QPen(Qt::black, 1, Qt::DotLine));
        dc.setBrush(Qt::NoBrush);
        for (const QRect& frame : moveFrames)
            dc.drawRect(frame.adjusted(0, 0, -1, -1));
        if (m_banding && !m_band.isEmpty())
            dc.drawRect(m_band.adjusted(0, 0, -1, -1));
    }
}

// ---- modes ----

void CPNView::SetFullScreenMode(int mode)
{
    // The frame gets the same mode, and the scroll bars follow the result of IsFullScreen.
    m_nFullScreen = mode;
    if (g_pMainFrame)
        g_pMainFrame->SetFullScreen(mode);
    SetScrollSizes(!IsFullScreen());
}

bool CPNView::IsFullScreen() const
{
    // Mode 2 is full screen everywhere, mode 1 only on the embedded system, and 0 never.
    return m_nFullScreen == 2 || (m_nFullScreen == 1 && IsEmbedded());
}

void CPNView::SetHideCursor(int mode)
{
    m_nHideCursor = mode;
    // Mode 1 hides only on the embedded system; elsewhere it shows a cursor that mode 2 hid.
    const bool hide = mode == 2 || (mode == 1 && IsEmbedded());
    // Qt stacks override cursors, so each hide pushes one and each show pops exactly that one.
    // Repeats are skipped to keep the stack balanced.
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
    // A null scroller leaves the view unscrolled: positions are (0,0) and the scroll sizes are not
    // set.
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

// The cursor relative to the viewport, or to the view without a scroller. The area's size is
// handed back through `client`.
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

// false (full screen): the bars are off and disabled, and the view goes back to the origin, so
// client and logical points agree.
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

// Adds the scroll position: client (10,10) with scroll (200,0) gives logical (210,10). Null is
// ignored, as in the other converters.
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

// This also turns scrolling back on, as SetScrollSizes(true) does, before converting.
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
    // The command helper goes first, then the clipboard. The touch-panel update is the only
    // command the view runs itself.
    if (m_commands->OnCommand(id) || m_clipboard->OnCommand(id))
        return true;
    if (id != ID_UPDATE_TOUCH_PANEL)
        return false;
    OnUpdateTouchPanel();
    return true;
}

bool CPNView::OnUpdateCommand(CCmdUI& ui) const
{
    // Same order as OnCommand. Both helpers are given the current selection size.
    if (m_commands->OnUpdateCommand(ui, m_selection->GetSelection().size()) ||
        m_clipboard->OnUpdateCommand(ui, m_selection->GetSelection().size()))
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
    // A writable buffer holding the line that asks the root to start the touch-panel update.
    char line[] = "update=start";
    a_LoadLine(m_root, line);
}

// ---- selection and direct manipulation ----

std::vector<HOSTINFO*>& CPNView::GetSelection() { return m_selection->GetSelection(); }
// These selection members hand on to the selection helper unchanged.
bool CPNView::IsSelected(const HOSTINFO* object) const { return m_selection->IsSelected(object); }
HOSTINFO* CPNView::HitTest(QPoint client) const { return m_selection->HitTest(client); }
void CPNView::SelectObject(HOSTINFO* object) { m_selection->SelectObject(object); }
void CPNView::DeselectObject(HOSTINFO* object) { m_selection->DeselectObject(object); }
void CPNView::SelectObjectsInRect(HOSTINFO* root, const RECT& rect) { m_selection->SelectObjectsInRect(root, rect); }
void CPNView::ForgetObject(HOSTINFO* object) { m_selection->ForgetObject(object); }
void CPNView::DeleteObject(HOSTINFO* object) { m_selection->DeleteObject(object); }
void CPNView::DeleteSelection() { m_selection->DeleteSelection(); }
void CPNView::InvalidateObject(HOSTINFO* root, HOSTINFO* object) { m_selection->InvalidateObject(root, object); }

// ToClient and ToLogical are inverses: each shifts the point by the current scroll position.
QPoint CPNView::ToClient(QPoint logical) const
{
    return logical - GetScrollPosition();
}

QPoint CPNView::ToLogical(QPoint client) const
{
    return client + GetScrollPosition();
}

bool CPNView::IsAdministrator() const
{
    // A set check wins. Without one, a missing root or a root that is not a project document
    // counts as an administrator.
    if (m_isAdministrator)
        return m_isAdministrator();
    // A root without users (no project document) is edited freely.
    const auto* doc = dynamic_cast<const CPNDoc*>(m_root);
    return !doc || doc->IsAdministrator();
}

void CPNView::MarkDocumentModified()
{
    // Only a project document records the change; any other root ignores it.
    if (auto* doc = dynamic_cast<CPNDoc*>(m_root))
        doc->SetModifiedFlag(TRUE);
}

// ---- capture and the move ----

void CPNView::BeginDrag(QPoint client) { m_selection->BeginDrag(client); }
// The drag members hand on to the selection helper.
void CPNView::DragTo(QPoint client) { m_selection->DragTo(client); }
void CPNView::EndDrag(QPoint client, bool shift) { m_selection->EndDrag(client, shift); }
bool CPNView::IsMoving() const { return m_selection->IsMoving(); }
const std::vector<QRect>& CPNView::GetMoveFrames() const { return m_selection->GetMoveFrames(); }
void CPNView::MoveSelection(POINT offset, bool shift) { m_selection->MoveSelection(offset, shift); }

bool CPNView::HasCapture() const
{
    // True only while this view is Qt's mouse grabber.
    return QWidget::mouseGrabber() == this;
}

void CPNView::TakeCapture()
{
    // Only a visible widget grabs the mouse, so a hidden view takes no capture.
    if (isVisible())
        grabMouse();
}

void CPNView::ReleaseCapture()
{
    if (HasCapture())
        releaseMouse();
    // Runs even without a grab, so a move, a band or a connection that lost its grab is still
    // cleared.
    OnCaptureChanged();
}

void CPNView::OnCaptureChanged()
{
    m_selection->AbandonMove();
    if (m_banding) {
        // The last band is handed to UpdateFrameOutlines once more before it is forgotten, as the
        // mouse move does with each band it replaces.
        m_selection->UpdateFrameOutlines({m_band});
        m_banding = false;
        m_band = QRect();
    }
    m_connecting = false;
    unsetCursor();
}

// ---- mouse ----

void CPNView::SetStatus(const char* text) const
{
    // Without a root or a frame the text goes nowhere.
    if (CDocumentFrame* frame = m_root ? m_root->GetFrame() : nullptr)
        frame->SetStatusText(text);
}

void CPNView::ShowPositionText(QPoint client)
{
    const QPoint logical = ToLogical(client);
    char text[64];
    // For client (10,20) with scroll (100,0) over no object, this gives "110,20 (0)".
    snprintf(text, sizeof text, "%d,%d (%d)", logical.x(), logical.y(), HitTest(client) ? 1 : 0);
    SetStatus(text);
}

void CPNView::OnLButtonDown(WPARAM flags, QPoint client)
{
    // Only an administrator outside full screen edits, and a press during a capture is ignored. A
    // plain press on an object does nothing here: the move begins in OnMouseMove.
    if (!IsAdministrator() || IsFullScreen())
        return;
    HOSTINFO* hit = HitTest(client);
    if (HasCapture())
        return;
    setFocus(Qt::MouseFocusReason);
    // Shift on a windowless placed object edits its caption, and Ctrl toggles the hit object's
    // selection.
    if (hit && !hit->m_hWnd && (flags & MK_SHIFT)) {
        if (auto* placed = dynamic_cast<CPlacedObject*>(hit))
            placed->EditCaption();
    } else if (hit && (flags & MK_CONTROL)) {
        if (IsSelected(hit))
            DeselectObject(hit);
        else
            SelectObject(hit);
    } else if (!hit) {
        // A press on nothing hands an empty rectangle to SelectObjectsInRect.
        SelectObjectsInRect(m_root, RECT{});
    }
}

void CPNView::OnMouseMove(WPARAM flags, QPoint client)
{
    // During a capture: a band follows the mouse, and otherwise a drag moves the selection unless
    // Shift or Ctrl is held (connecting).
    if (HasCapture() && IsAdministrator()) {
        if (m_banding) {
            m_selection->UpdateFrameOutlines({m_band});
            const QPoint to = ToLogical(client);
            // The band is normalised. Start (50,80) and mouse (10,100) give left 10, top 80, right
            // 50, bottom 100.
            m_band = ToQRect(RECT{std::min(m_bandStart.x(), to.x()), std::min(m_bandStart.y(), to.y()),
                                  std::max(m_bandStart.x(), to.x()), std::max(m_bandStart.y(), to.y())});
            m_selection->UpdateFrameOutlines({m_band});
        } else if (!(flags & (MK_SHIFT | MK_CONTROL))) {
            DragTo(client);
        }
        return;
    }
    // Users who may not edit, and full screen, only see the position text.
    if (!IsAdministrator() || IsFullScreen()) {
        ShowPositionText(client);
        return;
    }
    if (!(flags & MK_LBUTTON))
        return;
    HOSTINFO* hit = HitTest(client);
    const bool shift = flags & MK_SHIFT;
    // With the button held: Shift on a selected object, or Shift over anything else, starts a
    // connection; a selected object without Ctrl starts a drag; an empty spot starts a band. Shift
    // on an unselected object does nothing.
    if (hit && shift) {
        if (IsSelected(hit)) {
            setCursor(Qt::DragLinkCursor);
            TakeCapture();
            m_connecting = true;
        }
    } else if (hit && IsSelected(hit) && !(flags & MK_CONTROL)) {
        setCursor(Qt::SizeAllCursor);
        BeginDrag(client);
    } else if (shift) {
        TakeCapture();
        m_connecting = true;
    } else if (!hit) {
        m_bandStart = ToLogical(client);
        m_band = QRect();
        m_banding = true;
        TakeCapture();
    }
}

void CPNView::OnLButtonUp(WPARAM flags, QPoint client)
{
    // A release without capture belongs to no band, drag or connection.
    if (!HasCapture())
        return;
    if (m_banding) {
        // The band is copied first, because ReleaseCapture runs OnCaptureChanged, which empties
        // m_band.
        const RECT band = ToRect(m_band);
        ReleaseCapture();
        SelectObjectsInRect(m_root, band);
        SetStatus("Ready");
    } else if (IsMoving()) {
        EndDrag(client, flags & MK_SHIFT);
    } else {
        // Logical points are the view widget's own coordinates, so mapToGlobal gives the screen
        // point.
        SendConnection(mapToGlobal(ToLogical(client)));
        ReleaseCapture();
    }
}

void CPNView::SendConnection(QPoint global)
{
    // The target is the parent of the widget under the point. Nothing is sent when no widget or no
    // parent is found.
    QWidget* under = QApplication::widgetAt(global);
    HWND target = under ? under->parentWidget() : nullptr;
    if (!target)
        return;
    std::vector<std::string> names;
    names.reserve(GetSelection().size());
    for (const HOSTINFO* object : GetSelection())
        names.emplace_back(object->GetName());
    std::string line = ViewEditing::ConnectionLine(names);
    a_SendLine(target, line.c_str());
}

void CPNView::OnLButtonDblClk(QPoint client)
{
    HOSTINFO* hit = HitTest(client);
    // Only windowless placed objects open a link on a double click.
    if (auto* placed = hit && !hit->m_hWnd ? dynamic_cast<CPlacedObject*>(hit) : nullptr)
        placed->OpenLink();
}

// ---- keys ----

HOSTINFO* CPNView::ObjectUnderCursor() const
{
    // The hit test at the cursor's current position, in client coordinates.
    QSize client;
    return HitTest(GetCursorInClient(client));
}

bool CPNView::OnKeyDown(UINT virtualKey, bool shift)
{
    // The root's function keys win. Ctrl is always taken, and shows the rectangle of the object
    // under the cursor when there is one.
    if (m_root && m_root->RunFunctionKey(virtualKey))
        return true;
    if (virtualKey == VK_CONTROL) {
        if (const HOSTINFO* hit = ObjectUnderCursor()) {
            const RECT& r = hit->m_rcPosition;
            char text[64];
            snprintf(text, sizeof text, "%d,%d-%d,%d", r.left, r.top, r.right, r.bottom);
            SetStatus(text);
        }
        return true;
    }
    // Other keys move the selection by KeyOffset's step for the grid. The result is true only for
    // keys with an offset.
    const auto offset = ViewEditing::KeyOffset(virtualKey, m_nGrid);
    if (offset)
        MoveSelection(*offset, shift);
    return offset.has_value();
}

void CPNView::OnKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    // Releasing Shift ends a connection. Releasing Ctrl over an object puts the status back to
    // "Ready" after the rectangle text.
    if (HasCapture() && m_connecting && key == Qt::Key_Shift)
        ReleaseCapture();
    else if (key == Qt::Key_Control && ObjectUnderCursor())
        SetStatus("Ready");
    // Qt does not tell the left modifier from the right one: either side counts.
    const bool control = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    if (control && shift && key == Qt::Key_F)
        ToggleFullScreen();
    else if (control && shift && key == Qt::Key_C)
        SetHideCursor(m_nHideCursor ? 0 : (IsEmbedded() ? 1 : 2));
    else if (control && alt && key == Qt::Key_P)
        OpenPropertyDialogUnderCursor();
    else if (control && alt && key == Qt::Key_L && m_layerAdministration)
        m_layerAdministration(*this);
}

void CPNView::ToggleFullScreen()
{
    // The same choice as for the cursor, and the cursor follows the mode, so full screen hides it.
    const int mode = m_nFullScreen ? 0 : (IsEmbedded() ? 1 : 2);
    SetFullScreenMode(mode);
    SetHideCursor(mode);
}

void CPNView::OpenPropertyDialogUnderCursor()
{
    HOSTINFO* object = ObjectUnderCursor();
    // No second property dialog opens while the object's dialog window exists.
    if (object && !a_IsWindow(object->m_hPropertyWnd))
        a_PropertyDlg(1, m_root, object);
}

// ---- Qt events ----

void CPNView::keyPressEvent(QKeyEvent* event)
{
    const UINT virtualKey = VirtualKey(event->key());
    // Virtual keys go to OnKeyDown first. Keys it does not take may still be clipboard shortcuts.
    if (virtualKey && OnKeyDown(virtualKey, event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
    } else if (const auto command = CViewClipboard::CommandForKey(event->key(), event->modifiers())) {
        m_clipboard->OnCommand(*command);
        event->accept();
    } else {
        QWidget::keyPressEvent(event);  // passed on: another key, or a function key without text
    }
}

void CPNView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that carry URLs are accepted; dropEvent then keeps only the local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CPNView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CPNView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    event->acceptProposedAction();
    // The drop point is in view (logical) coordinates and is turned into a client point.
    m_clipboard->OnDropFiles(paths, ToClient(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void CPNView::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat releases are skipped, so a held key toggles full screen or the cursor only once.
    if (!event->isAutoRepeat())
        OnKeyUp(event->key(), event->modifiers());
    QWidget::keyReleaseEvent(event);
}

void CPNView::mousePressEvent(QMouseEvent* event)
{
    // Event positions are view (logical) points. They are turned into client points, as the
    // handlers expect.
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(KeyFlags(event->buttons(), event->modifiers()), ToClient(event->position().toPoint()));
    else if (event->button() == Qt::RightButton)
        m_contextMenu->OnRButtonDown(KeyFlags(event->buttons(), event->modifiers()),
                                     ToClient(event->position().toPoint()), QCursor::pos());
    QWidget::mousePressEvent(event);
}

void CPNView::mouseMoveEvent(QMouseEvent* event)
{
    if ((IsMoving() || m_banding || m_connecting) && !HasCapture())
        OnCaptureChanged();  // the capture went elsewhere: the move is abandoned
    OnMouseMove(KeyFlags(event->buttons(), event->modifiers()), ToClient(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void CPNView::mouseReleaseEvent(QMouseEvent* event)
{
    m_forwarding = nullptr;  // a grab took the release from the child that had the press
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(KeyFlags(event->buttons(), event->modifiers()), ToClient(event->position().toPoint()));
    QWidget::mouseReleaseEvent(event);
}

void CPNView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(ToClient(event->position().toPoint()));
    QWidget::mouseDoubleClickEvent(event);
}

void CPNView::wheelEvent(QWheelEvent* event)
{
    if (!GetSelection().empty()) {
        // With a selection the wheel moves it one grid step, at least 1 pixel: up for a wheel
        // turned away from the user, down otherwise.
        const int step = std::max(m_nGrid, 1);
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        MoveSelection(POINT{0, event->angleDelta().y() >= 0 ? -step : step}, shift);
        event->accept();
    } else if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) || !hasFocus()) {
        event->accept();
    } else if (m_scroller) {
        // The scroller scrolls the view, along the axis the wheel turned.
        QScrollBar* bar = event->angleDelta().y() != 0 ? m_scroller->verticalScrollBar()
                                                       : m_scroller->horizontalScrollBar();
        QCoreApplication::sendEvent(bar, event);
    }
}

void CPNView::focusOutEvent(QFocusEvent* event)
{
    // Losing focus ends any capture, drag or band, so none stays active without the keyboard.
    if (HasCapture() || IsMoving() || m_banding)
        ReleaseCapture();
    QWidget::focusOutEvent(event);
}

bool CPNView::event(QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        // Each child added gets this view as its filter, so mouse input on object windows reaches
        // eventFilter.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
    }
    // What a control leaves of a browser's input edits nothing here.
    if (CBrowserInputScope::Current() && event->isInputEvent() && !event->spontaneous())
        return false;
    return QWidget::event(event);
}

bool CPNView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* child = qobject_cast<QWidget*>(watched);
    // A browser operates the controls and never edits the page.
    if (!child || child->parentWidget() != this || CBrowserInputScope::Current())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const WPARAM flags = KeyFlags(mouse->buttons(), mouse->modifiers());
    const bool leftPress = type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton;
    // Forwarding starts with a left press on a child whose object carries an edit mark, or while
    // Ctrl is held. Until the release, every press, move and release of that child goes to the
    // view.
    if (m_forwarding != child) {
        const HOSTINFO* object = leftPress ? a_GetWindowHostinfo(child) : nullptr;
        if (!object || !(object->m_nEditMark || (flags & MK_CONTROL)))
            return false;
        m_forwarding = child;
    }
    // The child's point, mapped into the view, is logical; it is made a client point.
    const QPoint client = ToClient(child->mapToParent(mouse->position().toPoint()));
    if (type == QEvent::MouseButtonPress) {
        OnLButtonDown(flags, client);
    } else if (type == QEvent::MouseMove) {
        OnMouseMove(flags, client);
    } else {
        m_forwarding = nullptr;
        OnLButtonUp(flags, client);
    }
    // The child never sees forwarded input.
    return true;
}

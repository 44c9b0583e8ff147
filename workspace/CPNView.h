#pragma once
// The workspace: one page of the project, the objects of the active layer. The page (layer
// colour, tiled background picture, windowless objects) is composed once into an off-screen
// image and copied to the screen; windowed objects are child widgets on top of it. The view is
// also the root object's window and hands the object protocol to the root.
//
// Its children are the objects' windows alone. Emptying the page destroys them from the front of
// that list, which costs Qt nothing per window only while nothing else stands ahead of them: what
// else works with the view is held by its owner, not parented to the view.
//
// The view's own coordinates are the page's logical coordinates; it scrolls inside a
// CViewScroller, so client coordinates = logical coordinates - scroll position.

#include "CCmdUI.h"
#include "CDocumentHost.h"
#include "CDocumentView.h"
#include "ObjectWindow.h"

#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDocumentHost;
class CLayerList;
class CViewClipboard;
class CViewCommands;
class CViewContextMenu;
class CViewSelection;
class HOSTINFO;
struct LAYERENTRY;

class CPNView : public QWidget, public CObjectWindow, public CDocumentView {
public:
    // `layers` may be null: the active layer is then the root's number, drawn in white.
    explicit CPNView(CDocumentHost* root, CLayerList* layers = nullptr, QWidget* parent = nullptr);
    ~CPNView() override;
    CPNView(const CPNView&) = delete;
    CPNView& operator=(const CPNView&) = delete;

    // The page size for this system: the screen on the embedded panel, else 2048 x 2048 raised
    // to the virtual screen when more than one screen is present.
    static QSize ComputePageSize(bool embedded);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    long OnHostMessage(WPARAM wParam, LPARAM lParam);
    long OnHostLoad(WPARAM code, LPARAM line);
    long OnHostSystem(WPARAM wParam, LPARAM lParam);
    long OnHostSaveToListCtrl(WPARAM wParam, LPARAM lParam);

    // ---- links ----
    CDocumentHost* GetRoot() const { return m_root; }
    void SetLayerList(CLayerList* layers) { m_layers = layers; }
    CLayerList* GetLayerList() const { return m_layers; }
    // Set by CViewScroller when it takes the view.
    void SetScroller(QScrollArea* scroller);
    QScrollArea* GetScroller() const { return m_scroller; }

    // ---- first update; hooks for what later parts of the program add ----
    // The login after a project is shown; false stops the first update (login refused).
    using LOGINHOOK = std::function<bool(CPNView& view)>;
    void SetLoginHook(LOGINHOOK hook) { m_loginHook = std::move(hook); }
    // Fills the layer tab bar for the current user.
    void SetLayerTabsHook(std::function<void()> hook) { m_layerTabsHook = std::move(hook); }
    // Runs each time a project has been created or opened and is shown.
    void OnInitialUpdate();
    int GetNotedLayer() const { return m_notedLayer; }

    // ---- drawing ----
    const QImage& GetPage() const { return m_page; }
    QSize GetPageSize() const override { return m_sizePage; }
    // Recomposes the off-screen page in `area` (logical), the whole page when null, and repaints.
    void RebuildBackground(const RECT* area = nullptr) override;
    // Shows the windows of the active layer's objects, hides the others, recomposes the page.
    void ShowActiveLayer() override;
    // Draws the windowless objects of the active layer that meet `area`, shifted by the area's
    // top left corner; 0 when no layer is active.
    int DrawObjectsInRect(QPainter& dc, const RECT* area);
    // An object changed: its rectangle is repainted; null changes nothing.
    void OnUpdate(HOSTINFO* object) override;
    int GetActiveLayerNumber() const;

    // ---- the page of any layer, for screens other than the station's ----
    // Visits each top-level object of the root's table.
    template <class F>
    void ForEachObject(F&& visit) const;
    // Whether the object stands on the layer by its own layer set; an object of no layer is on none.
    static bool IsOnLayer(const HOSTINFO* object, int layer);
    // Paints the layer's colour, its tiled picture and its windowless objects in `area` (logical),
    // as the page shows them when that layer is active, whichever layer the station shows.
    void DrawLayer(QPainter& dc, const QRect& area, int layer);
    // Hears of every page rectangle drawn anew for the ground or a windowless object, on any
    // layer, and of the whole page when the layers or the project change; empty stops it.
    void SetPageListener(std::function<void(const QRect&)> listener) { m_pageListener = std::move(listener); }
    // Changes whenever the project's objects and layers were replaced: a project shown or closed.
    uint64_t GetPageGeneration() const { return m_generation; }
    void OnPageChange(const RECT& area) override;
    void OnContentsDeleted() override;

    // ---- modes: 0 off, 1 only on the embedded system, 2 always ----
    void SetFullScreenMode(int mode) override;
    int GetFullScreen() const override { return m_nFullScreen; }
    bool IsFullScreen() const override;
    void SetHideCursor(int mode) override;
    int GetHideCursor() const override { return m_nHideCursor; }
    bool IsCursorHidden() const { return m_cursorHidden; }
    void SetGrid(int step) override { m_nGrid = step; }
    int GetGrid() const override { return m_nGrid; }

    // ---- coordinates ----
    QPoint GetScrollPosition() const override;
    // The client area is the scroller's viewport; a view outside a scroller is its own client.
    QPoint GetCursorInClient(QSize& client) const override;
    void ScrollToPosition(QPoint logical);
    // The scroll extent: the page, or 1 x 1 (nothing to scroll) in full screen.
    void SetScrollSizes(bool fullPage);
    void ClientToLogical(POINT* point) const;
    void ClientRectToLogical(RECT* rect) const;
    void LogicalRectToClient(RECT* rect);
    void LogicalToClient(RECT* rect) const;

    // ---- selection and direct manipulation ----
    // Points are client coordinates (logical minus the scroll position), rectangles logical.
    std::vector<HOSTINFO*>& GetSelection();
    bool IsSelected(const HOSTINFO* object) const override;
    // The object under the point: windowed objects first, the last entered wins.
    HOSTINFO* HitTest(QPoint client) const;
    void SelectObject(HOSTINFO* object) override;
    void DeselectObject(HOSTINFO* object);
    // Replaces the selection by the objects the rectangle catches; an empty one clears it.
    void SelectObjectsInRect(HOSTINFO* root, const RECT& rect) override;
    // The object leaves the root's table: it leaves the selection, its window is not touched.
    void ForgetObject(HOSTINFO* object) override;
    // Deletes one object from the page; the selection is not touched.
    void DeleteObject(HOSTINFO* object);
    // Deletes every selected object, the last selected first.
    void DeleteSelection();
    // A move: only frames are drawn until EndDrag moves the objects once.
    void BeginDrag(QPoint client);
    void DragTo(QPoint client);
    // `shift`: Shift is held, which swaps the overlap rule between windowed and drawn objects.
    void EndDrag(QPoint client, bool shift);
    bool IsMoving() const;
    // The frames drawn for a move in progress (logical).
    const std::vector<QRect>& GetMoveFrames() const;
    // A complete move of the selection by `offset`, as the arrow keys make it.
    void MoveSelection(POINT offset, bool shift);
    // Repaints the windows of the active layer's windowed objects that meet the object.
    void InvalidateObject(HOSTINFO* root, HOSTINFO* object);
    // Whether the user may edit the page; the project document's administrator unless set.
    void SetAdministratorCheck(std::function<bool()> check) { m_isAdministrator = std::move(check); }
    bool IsAdministrator() const;
    // Shows the layer administration (a dialog of a layer above the view).
    void SetLayerAdministrationHook(std::function<void(CPNView&)> hook) { m_layerAdministration = std::move(hook); }
    // The dialog that asks for a user control's name and category folder; false when cancelled.
    using SAVEUSERCONTROLHOOK = std::function<bool(CPNView& view, std::string& name, std::string& category)>;
    void SetSaveUserControlHook(SAVEUSERCONTROLHOOK hook) { m_saveUserControlDialog = std::move(hook); }
    // Saves the selection as a user control: refused for a selection holding one, then the
    // dialog, then the export.
    void OnSaveUserControl();
    // Saves the selection as the user control `name` of the library folder `category`.
    bool SaveUserControl(HOSTINFO* document, const std::string& name, const std::string& category);

    // The mouse and key handlers in the terms of the object protocol: key flags MK_*, client
    // points. Windowed objects forward theirs through WindowProc.
    void OnLButtonDown(WPARAM flags, QPoint client);
    void OnMouseMove(WPARAM flags, QPoint client);
    void OnLButtonUp(WPARAM flags, QPoint client);
    void OnLButtonDblClk(QPoint client);
    void OnCaptureChanged();
    // True when the document or the view took the key; `shift`: Shift is held.
    bool OnKeyDown(UINT virtualKey, bool shift);
    // `key` a Qt key; the modifiers held at the release.
    void OnKeyUp(int key, Qt::KeyboardModifiers modifiers);

    // ---- commands ----
    // True when the view ran the command.
    bool OnCommand(UINT id);
    // True when the view has the command (and set its state).
    bool OnUpdateCommand(CCmdUI& ui) const;
    void OnUpdateTouchPanel();
    // The design commands, the logout among them.
    CViewCommands& GetCommands() { return *m_commands; }
    // Copy, cut, paste and delete of the selection; dropped files.
    CViewClipboard& GetClipboard() { return *m_clipboard; }
    // The context menus of a right click.
    CViewContextMenu& GetContextMenu() { return *m_contextMenu; }
    // Marks the project document modified; nothing for another root.
    void MarkDocumentModified();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The document's function keys come before the view's own keys.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    // Marked windowed objects and Ctrl+left presses on them hand their mouse input to the view.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The selection reaches the view's layer test, object walk, capture and status line.
    friend class CViewSelection;

    bool OnActiveLayer(const HOSTINFO* object) const;
    const LAYERENTRY* ActiveLayerEntry() const;
    const QImage* LayerPicture(const LAYERENTRY* layer);
    void ComposeLayer(QPainter& dc, const QRect& area, const LAYERENTRY* layer);
    void DrawWindowless(QPainter& dc, const QRect& area, QPoint shift, int layer) const;
    void NotePageChange(const QRect& area) const;
    void DrawSelectionFrames(QPainter& dc) const;
    // ---- selection and direct manipulation ----
    bool HasCapture() const;
    void TakeCapture();
    void ReleaseCapture();
    QPoint ToClient(QPoint logical) const;
    QPoint ToLogical(QPoint client) const;
    void SetStatus(const char* text) const;
    void ShowPositionText(QPoint client);
    void SendConnection(QPoint global);
    void ToggleFullScreen();
    void ToggleHideCursor();
    void OpenPropertyDialogUnderCursor();
    HOSTINFO* ObjectUnderCursor() const;
    void ShowObjectWindow(HOSTINFO* object, int layer);
    QRect VisibleRect() const;
    bool IsEmbedded() const;

    CDocumentHost* m_root;
    CLayerList* m_layers;
    QPointer<QScrollArea> m_scroller;

    int m_nGrid = 0;
    bool m_connecting = false;          // a connection drag holds the capture
    bool m_banding = false;             // a rubber band holds the capture
    QPoint m_bandStart;                 // logical
    QRect m_band;                       // logical, normalized
    QPointer<QWidget> m_forwarding;     // the child whose press went to the view
    std::function<bool()> m_isAdministrator;
    std::function<void(CPNView&)> m_layerAdministration;
    SAVEUSERCONTROLHOOK m_saveUserControlDialog;
    QSize m_sizePage;
    int m_nFullScreen = 0;
    int m_nHideCursor = 0;
    bool m_cursorHidden = false;
    int m_notedLayer = -1;

    QImage m_page;
    // The layers' pictures by file, read again after a layer change; null for an unreadable file.
    std::map<std::string, QImage> m_pictures;
    std::function<void(const QRect&)> m_pageListener;
    uint64_t m_generation = 0;

    LOGINHOOK m_loginHook;
    std::function<void()> m_layerTabsHook;
    std::unique_ptr<CViewSelection> m_selection;
    std::unique_ptr<CViewCommands> m_commands;
    std::unique_ptr<CViewClipboard> m_clipboard;
    std::unique_ptr<CViewContextMenu> m_contextMenu;
};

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

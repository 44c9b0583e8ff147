#pragma once
// What the document asks of the view that shows its pages. The workspace view implements it and
// registers itself with the root object while it is the root's window.

#include "wintypes.h"

#include <QPoint>
#include <QSize>

class HOSTINFO;

class CDocumentView {
public:
    static constexpr int DEFAULT_PAGE_SIDE = 2048;

    virtual ~CDocumentView() = default;

    virtual QSize GetPageSize() const = 0;
    virtual QPoint GetScrollPosition() const = 0;
    // The mouse cursor in client coordinates, and the client area's size.
    virtual QPoint GetCursorInClient(QSize& client) const = 0;

    // Recomposes the page in `area` (logical), the whole page when null, and repaints.
    virtual void RebuildBackground(const RECT* area = nullptr) = 0;
    // Shows the windows of the active layer's objects, hides the others, recomposes the page.
    virtual void ShowActiveLayer() = 0;
    // An object changed: its rectangle is repainted.
    virtual void OnUpdate(HOSTINFO* object) = 0;
    // A page object changed in `area` where the station's picture stays as it is (the object is
    // on a layer not shown, or only its layer set changed): what draws other layers hears of it.
    virtual void OnPageChange(const RECT& area) { (void)area; }
    // The project's objects and layers are gone; a project's first update follows.
    virtual void OnContentsDeleted() {}

    // Modes: 0 off, 1 only on the embedded system, 2 always.
    virtual void SetFullScreenMode(int mode) = 0;
    virtual int GetFullScreen() const = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void SetHideCursor(int mode) = 0;
    virtual int GetHideCursor() const = 0;
    virtual void SetGrid(int step) = 0;
    virtual int GetGrid() const = 0;

    // The selection of objects for editing. A new object is selected; an empty rectangle clears
    // the selection; an object leaving the root's table leaves the selection.
    virtual bool IsSelected(const HOSTINFO* object) const = 0;
    virtual void SelectObject(HOSTINFO* object) = 0;
    virtual void SelectObjectsInRect(HOSTINFO* root, const RECT& rect) = 0;
    virtual void ForgetObject(HOSTINFO* object) = 0;
};

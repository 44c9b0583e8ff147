#pragma once
// The view's selection and the direct manipulation of the selected objects: hit testing, the
// selection by click and rubber band, deleting, and the move, which draws only frames until it
// ends and then moves every object once. Points are view client coordinates (logical minus the
// scroll position), rectangles logical.

#include "wintypes.h"

#include <QPoint>
#include <QRect>

#include <vector>

class CPNView;
class HOSTINFO;

class CViewSelection {
public:
    explicit CViewSelection(CPNView& view);
    CViewSelection(const CViewSelection&) = delete;
    CViewSelection& operator=(const CViewSelection&) = delete;

    std::vector<HOSTINFO*>& GetSelection() { return m_selection; }
    const std::vector<HOSTINFO*>& GetSelection() const { return m_selection; }
    bool IsSelected(const HOSTINFO* object) const;
    HOSTINFO* HitTest(QPoint client) const;
    void SelectObject(HOSTINFO* object);
    void DeselectObject(HOSTINFO* object);
    void SelectObjectsInRect(HOSTINFO* root, const RECT& rect);
    void ForgetObject(HOSTINFO* object);
    void DeleteObject(HOSTINFO* object);
    void DeleteSelection();
    void InvalidateObject(HOSTINFO* root, HOSTINFO* object);

    void BeginDrag(QPoint client);
    void DragTo(QPoint client);
    void EndDrag(QPoint client, bool shift);
    bool IsMoving() const { return m_ptDragStart.x != -1; }
    const std::vector<QRect>& GetMoveFrames() const { return m_moveFrames; }
    void MoveSelection(POINT offset, bool shift);
    // A move that loses the capture ends without moving anything: its frames leave the page.
    void AbandonMove();
    // Repaints the outlines of `frames` (logical) on the view.
    void UpdateFrameOutlines(const std::vector<QRect>& frames);

private:
    bool IsTopLevelWindowed(const HOSTINFO* object) const;
    bool IsPlaced(const HOSTINFO* object) const;
    void MarkSelected(HOSTINFO* object);
    QRect DragFrame(const HOSTINFO* object, POINT offset) const;
    void ShowMoveFrames(POINT offset);

    CPNView& m_view;
    POINT m_ptDragStart{-1, 0};
    POINT m_ptDragLast{};
    std::vector<HOSTINFO*> m_selection;
    std::vector<QRect> m_moveFrames;  // logical, drawn over the page during a move
};

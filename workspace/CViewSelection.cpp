/*
 * Keeps the view's list of selected objects and does the hit testing, marking, deleting and moving
 * for them. Only objects on the active layer take part: windowed objects whose window is a direct
 * child of the view, and windowless placed objects. A windowed object is shown as selected through
 * m_nEditMark and a repaint of its window; any other object through a repaint of its rectangle on
 * the view. A move runs BeginDrag, then DragTo for each step, then EndDrag, or AbandonMove instead
 * of EndDrag. Until it ends, only the frames in m_moveFrames are repainted, and EndDrag then moves
 * each object once.
 */
#include "CViewSelection.h"

#include "CPNDoc.h"
#include "CPNView.h"
#include "CPlacedObject.h"
#include "RectConversion.h"
#include "ViewEditing.h"
#include "WindowFunctions.h"
#include "basalt.h"

#include <algorithm>
#include <cstdio>

namespace {

RECT Grown(RECT r)
{
    // One pixel larger on each side, so the edges of a deleted object are repainted too.
    return RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
}

POINT Difference(POINT a, POINT b)
{
    return POINT{a.x - b.x, a.y - b.y};
}

} // namespace

CViewSelection::CViewSelection(CPNView& view) : m_view(view) {}

bool CViewSelection::IsSelected(const HOSTINFO* object) const
{
    return std::find(m_selection.begin(), m_selection.end(), object) != m_selection.end();
}

bool CViewSelection::IsTopLevelWindowed(const HOSTINFO* object) const
{
    return object->m_hWnd && object->m_hWnd->parentWidget() == &m_view;
}

bool CViewSelection::IsPlaced(const HOSTINFO* object) const
{
    return !object->m_hWnd && object->m_dwPlacedKind != 0;
}

HOSTINFO* CViewSelection::HitTest(QPoint client) const
{
    // Candidates are gathered in ForEachObject order with a flag for windowed objects. HitIndex
    // picks one, and its index maps back through the parallel objects vector.
    const QPoint logical = m_view.ToLogical(client);
    std::vector<HOSTINFO*> objects;
    std::vector<ViewEditing::Candidate> candidates;
    m_view.ForEachObject([&](HOSTINFO* object) {
        const bool windowed = IsTopLevelWindowed(object);
        if ((windowed || IsPlaced(object)) && m_view.OnActiveLayer(object)) {
            objects.push_back(object);
            candidates.push_back({object->m_rcPosition, windowed});
        }
    });
    const auto hit = ViewEditing::HitIndex(candidates, POINT{logical.x(), logical.y()});
    return hit ? objects[*hit] : nullptr;
}

void CViewSelection::MarkSelected(HOSTINFO* object)
{
    // A windowed object off the active layer gets no mark.
    if (!object->m_hWnd) {
        m_view.update(ToQRect(object->m_rcPosition));
    } else if (m_view.OnActiveLayer(object)) {
        object->m_nEditMark = 1;
        object->m_hWnd->update();
    }
}

void CViewSelection::SelectObject(HOSTINFO* object)
{
    // Null objects and objects already selected are ignored, so the selection holds no duplicates.
    if (!object || IsSelected(object))
        return;
    m_selection.push_back(object);
    MarkSelected(object);
}

void CViewSelection::DeselectObject(HOSTINFO* object)
{
    const auto found = std::find(m_selection.begin(), m_selection.end(), object);
    if (found == m_selection.end())
        return;
    m_selection.erase(found);
    // An object that is not selected is left alone. Otherwise its mark is cleared the same way
    // MarkSelected set it.
    if (object->m_hWnd) {
        object->m_nEditMark = 0;
        object->m_hWnd->update();
    } else {
        m_view.update(ToQRect(object->m_rcPosition));
    }
}

void CViewSelection::SelectObjectsInRect(HOSTINFO* root, const RECT& rect)
{
    // A rubber band always replaces the selection. An empty or inverted rectangle, such as
    // {10,10,10,50} with zero width, leaves nothing selected.
    while (!m_selection.empty())
        DeselectObject(m_selection.front());
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    CHashTable<HOSTINFO*>* table = root ? root->GetHostinfoTable() : nullptr;
    if (!table)
        return;
    std::vector<HOSTINFO*> objects;
    std::vector<RECT> candidates;
    // Windowed objects are gathered first and placed objects second. The indices from
    // CoveredSelection map into this order, and the selection keeps it.
    for (bool windowed : {true, false}) {
        for (auto* entry = table->GetFirst(); entry; entry = entry->next) {
            HOSTINFO* object = entry->value;
            if (!object || !m_view.OnActiveLayer(object))
                continue;
            if (windowed ? IsTopLevelWindowed(object) : IsPlaced(object)) {
                objects.push_back(object);
                candidates.push_back(object->m_rcPosition);
            }
        }
    }
    for (size_t index : ViewEditing::CoveredSelection(candidates, rect))
        m_selection.push_back(objects[index]);
    for (HOSTINFO* object : m_selection)
        MarkSelected(object);
}

void CViewSelection::ForgetObject(HOSTINFO* object)
{
    // Drops the object without repainting anything.
    std::erase(m_selection, object);
}

void CViewSelection::DeleteObject(HOSTINFO* object)
{
    if (!object)
        return;
    // A windowed object's area comes from its window's child rectangle, any other's from
    // m_rcPosition. An object that has no window and is not a CPlacedObject stays, with only a
    // trace. This method neither touches the selection nor marks the document.
    RECT area = object->m_rcPosition;
    if (HWND window = object->m_hWnd) {
        a_GetChildRect(window, &area);  // the view's own coordinates are logical
        DestroyWindow(window);
    } else if (auto* placed = dynamic_cast<CPlacedObject*>(object)) {
        placed->Delete();
    } else {
        TRACE("Object %s can't be deleted from the page\n", object->GetName());
        return;
    }
    const RECT grown = Grown(area);
    m_view.RebuildBackground(&grown);
}

void CViewSelection::DeleteSelection()
{
    if (m_selection.empty())
        return;
    // Each object leaves the selection before it is destroyed, and the document is marked modified
    // once for the whole batch.
    while (!m_selection.empty()) {
        HOSTINFO* object = m_selection.back();
        m_selection.pop_back();
        DeleteObject(object);
    }
    m_view.MarkDocumentModified();
}

void CViewSelection::InvalidateObject(HOSTINFO* root, HOSTINFO* object)
{
    if (!root || !object)
        return;
    const QRect area = ToQRect(object->m_rcPosition);
    // Repaints every windowed neighbour on the active layer whose rectangle overlaps the object's.
    m_view.ForEachObject([&](HOSTINFO* other) {
        if (IsTopLevelWindowed(other) && m_view.OnActiveLayer(other) && ToQRect(other->m_rcPosition).intersects(area))
            other->m_hWnd->update();
    });
}

QRect CViewSelection::DragFrame(const HOSTINFO* object, POINT offset) const
{
    // The frame is offset and then snapped with the same grid that EndDrag uses, so it shows where
    // the object will land.
    return ToQRect(ViewEditing::SnapRect(ViewEditing::OffsetRect(object->m_rcPosition, offset), m_view.GetGrid()));
}

// One rectangle around all frames: a region of every outline costs more to build than the
// area takes to paint.
void CViewSelection::UpdateFrameOutlines(const std::vector<QRect>& frames)
{
    QRect bounds;
    for (const QRect& f : frames)
        bounds |= f;
    // A single frame repaints only four one-pixel strips and leaves its inside alone; QRect's
    // right() and bottom() are inclusive, so the strips sit on the outline itself. Several frames
    // repaint their union.
    if (frames.size() == 1) {
        const QRect& f = frames.front();
        m_view.update(QRect(f.left(), f.top(), f.width(), 1));
        m_view.update(QRect(f.left(), f.bottom(), f.width(), 1));
        m_view.update(QRect(f.left(), f.top(), 1, f.height()));
        m_view.update(QRect(f.right(), f.top(), 1, f.height()));
    } else if (!bounds.isEmpty()) {
        m_view.update(bounds);
    }
}

void CViewSelection::ShowMoveFrames(POINT offset)
{
    // The old outlines are repainted away before the new frames replace them.
    UpdateFrameOutlines(m_moveFrames);
    m_moveFrames.clear();
    m_moveFrames.reserve(m_selection.size());
    for (const HOSTINFO* object : m_selection)
        m_moveFrames.push_back(DragFrame(object, offset));
    UpdateFrameOutlines(m_moveFrames);
}

void CViewSelection::BeginDrag(QPoint client)
{
    // Setting the start point makes IsMoving true, and the frames start at offset zero.
    m_ptDragStart = m_ptDragLast = POINT{client.x(), client.y()};
    m_view.TakeCapture();
    ShowMoveFrames(POINT{0, 0});
}

void CViewSelection::DragTo(QPoint client)
{
    if (!IsMoving())
        return;
    const POINT point{client.x(), client.y()};
    // old is the offset shown so far, and step is the movement since the last point. A step of
    // zero repaints nothing.
    const POINT old = Difference(m_ptDragLast, m_ptDragStart);
    const POINT step = Difference(point, m_ptDragLast);
    if (step.x == 0 && step.y == 0)
        return;
    const POINT moved{old.x + step.x, old.y + step.y};
    QRect bounds;
    for (const HOSTINFO* object : m_selection)
        bounds |= ToQRect(object->m_rcPosition);
    const RECT b = ViewEditing::OffsetRect(ToRect(bounds), moved);
    // The moved bounds of the whole selection go to ClampToPage. Its correction is added both to
    // the frames and to m_ptDragLast, so the next step starts from the corrected point. The status
    // text shows the bounds before the correction.
    const POINT clamp = ViewEditing::ClampToPage(b, m_view.GetPageSize());
    ShowMoveFrames(POINT{moved.x + clamp.x, moved.y + clamp.y});
    m_ptDragLast = POINT{point.x + clamp.x, point.y + clamp.y};
    char text[64];
    snprintf(text, sizeof text, "%d,%d-%d,%d", b.left, b.top, b.right, b.bottom);
    m_view.SetStatus(text);
}

void CViewSelection::EndDrag(QPoint, bool shift)
{
    if (!IsMoving())
        return;
    // The offset runs from the start to the last corrected point; the point given to EndDrag is
    // not used. Updates stay off while objects move, so the view repaints once at the end.
    const POINT offset = Difference(m_ptDragLast, m_ptDragStart);
    m_view.ReleaseCapture();
    auto* doc = dynamic_cast<CPNDoc*>(m_view.GetRoot());
    m_view.setUpdatesEnabled(false);
    for (HOSTINFO* object : m_selection) {
        const RECT old = object->m_rcPosition;
        RECT moved = ViewEditing::SnapRect(ViewEditing::OffsetRect(old, offset), m_view.GetGrid());
        // Only a move of a single object is passed through the document's AdjustObjectRect, with
        // the shift flag.
        if (m_selection.size() == 1 && doc)
            doc->AdjustObjectRect(object, moved, shift);
        object->m_rcPosition = moved;
        object->m_bModified = -1;
        m_view.RebuildBackground(&old);
        m_view.RebuildBackground(&moved);
        if (object->m_hWnd) {
            a_MoveWindowTo(object->m_hWnd, moved.left, moved.top);
            object->m_hWnd->update();
        }
        InvalidateObject(m_view.GetRoot(), object);
    }
    m_view.setUpdatesEnabled(true);
    if (!m_selection.empty())
        m_view.MarkDocumentModified();
    m_view.SetStatus("Ready");
}

void CViewSelection::MoveSelection(POINT offset, bool shift)
{
    // Replays a whole drag from (0,0) to the offset, so a move by offset gets the same page clamp
    // and grid snap as a mouse drag.
    BeginDrag(QPoint(0, 0));
    DragTo(QPoint(offset.x, offset.y));
    EndDrag(QPoint(15, 15), shift);
}

void CViewSelection::AbandonMove()
{
    if (!IsMoving())
        return;
    // The frames are erased and nothing moves; the start's x of -1 ends IsMoving.
    UpdateFrameOutlines(m_moveFrames);
    m_moveFrames.clear();
    m_ptDragStart.x = -1;
}

/*
 * Shared lifetime, picture and row handling of the page objects the view draws. The bitmap and
 * layer rows change the object's state and then tell the owner view, through Redraw or
 * OnPageChange, so that it recomposes or repaints. Both the destructor and Delete take the object
 * out of its parent's table.
 */
#include "CDrawnObject.h"

#include "CDocumentHost.h"
#include "CDocumentView.h"
#include "TextRequest.h"
#include "WindowFunctions.h"
#include "basalt.h"

#include <algorithm>

CDrawnObject::~CDrawnObject()
{
    a_CleanHostinfo(this);  // closes the framework's property dialog of the object, if open
    if (m_pBitmap)
        a_UnregisterBitmap3(m_bitmapName.c_str());
    // Only when the parent's entry under this name is this object, so another object holding the
    // same name keeps its entry.
    if (m_pParent && a_FindHostinfo(m_pParent, GetName()) == this)
        a_RemoveHostinfo(m_pParent, this);
}

long CDrawnObject::OnTimer(UINT, long) { return 0; }

long CDrawnObject::OnMessage(UINT, long) { return 0; }

void CDrawnObject::Delete()
{
    if (m_pParent)
        a_RemoveHostinfo(m_pParent, this);
    // Cleared before delete so the destructor does not look the object up in the parent again.
    m_pParent = nullptr;
    delete this;
}

bool CDrawnObject::IsOnActiveLayer()
{
    const auto* document = dynamic_cast<const CDocumentHost*>(a_FindRootHostinfo(this));
    const int layer = document ? document->GetActiveLayer() : -1;
    // Layers are bits 0 to 31 of m_dwLayers; -1, from no root document or no active layer, gives
    // false.
    return layer >= 0 && layer < 32 && getonebit(&m_dwLayers, layer);
}

bool CDrawnObject::ChangePicture(const std::string& name)
{
    KeloBitmap* picture = nullptr;
    if (!name.empty()) {
        picture = a_GetBitmap3(name.c_str());
        // Returns before the old picture is released, so a failed change leaves the object as it
        // was.
        if (!picture)
            return false;
    }
    if (m_pBitmap)
        a_UnregisterBitmap3(m_bitmapName.c_str());
    m_pBitmap = picture;
    m_bitmapName = name;
    return true;
}

void CDrawnObject::Redraw(const RECT& before)
{
    if (!m_pOwnerView)
        return;
    // The union of the old and new rectangles: before 0,0,10,10 and now 5,5,20,20 give 0,0,20,20,
    // so both the uncovered and the newly covered area are recomposed.
    const RECT area{std::min(before.left, m_rcPosition.left), std::min(before.top, m_rcPosition.top),
                    std::max(before.right, m_rcPosition.right), std::max(before.bottom, m_rcPosition.bottom)};
    if (!IsOnActiveLayer()) {
        m_pOwnerView->OnPageChange(area);
        return;
    }
    m_pOwnerView->RebuildBackground(&area);
    m_pOwnerView->OnUpdate(this);
}

void CDrawnObject::InvalidateOwnRect()
{
    if (m_hInvalidateWnd)
        InvalidateRect(m_hInvalidateWnd, &m_rcPosition, TRUE);
}

BOOL CDrawnObject::LinkRow(REQUESTITEM* request)
{
    if (IsTextGet(request))
        return PutText(request, GetLink());
    if (!IsTextSet(request))
        return 0;
    SetLink(TextOf(request));
    return 1;
}

BOOL CDrawnObject::BitmapRow(REQUESTITEM* request)
{
    if (IsTextGet(request))
        return PutText(request, m_bitmapName);
    if (!IsTextSet(request))
        return 0;
    // Taken before the change, because OnPictureChanged may fit the object to another size.
    const RECT before = m_rcPosition;
    if (!ChangePicture(TextOf(request)))
        return 0;
    OnPictureChanged();
    Redraw(before);
    return 1;
}

BOOL CDrawnObject::LayerRow(REQUESTITEM* request)
{
    if (IsTextGet(request))
        return PutText(request, print_list_based_char(&m_dwLayers, 32, 0, 'u'));
    if (!IsTextSet(request))
        return 0;
    put_list_based_char(TextOf(request), &m_dwLayers, 32, 0, 'u');
    // Only a page change: a new layer set alone does not change what the active layer shows.
    if (m_pOwnerView)
        m_pOwnerView->OnPageChange(m_rcPosition);
    return 1;
}

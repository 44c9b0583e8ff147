/*
 * Implements the picture object. Its keyword rows route the saved application and bitmap rows and
 * the layer command to the base's handlers. A changed picture resizes the position rectangle and
 * repaints it. Draw copies the part of the picture under the area being painted.
 */
#include "CBitmapObject.h"

#include "KeloBitmap.h"
#include "basalt.h"

#include <QPainter>

CBitmapObject::CBitmapObject(CDocumentView* ownerView) : CKeywordObject(ownerView)
{
    m_dwPlacedKind = KIND;
}

const CKeywordTable<CBitmapObject>& CBitmapObject::Keywords()
{
    // Searched row by row, in this order.
    static const KEYWORDENTRY_T<CBitmapObject> rows[] = {
        {"application", [](REQUESTITEM* r, CBitmapObject* o) -> BOOL { return o->LinkRow(r); }, KW_SAVED},
        {"bitmap", [](REQUESTITEM* r, CBitmapObject* o) -> BOOL { return o->BitmapRow(r); }, KW_SAVED},
        {"layer", [](REQUESTITEM* r, CBitmapObject* o) -> BOOL { return o->LayerRow(r); }, KW_COMMAND},
        {nullptr, nullptr, 0},
    };
    static const CKeywordTable<CBitmapObject> table(rows);
    return table;
}

void CBitmapObject::OnPictureChanged()
{
    if (const KeloBitmap* picture = GetBitmap()) {
        // Only a present picture resizes the object; without one the old rectangle stays.
        m_rcPosition.right = m_rcPosition.left + picture->GetWidth();
        m_rcPosition.bottom = m_rcPosition.top + picture->GetHeight();
        InvalidateOwnRect();
    }
}

void CBitmapObject::Draw(QPainter& dc, const RECT& area)
{
    const KeloBitmap* picture = GetBitmap();
    if (!picture)
        return;
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    // The area's offset into the picture: an object at left 100 painted from left 130 starts at
    // picture column 30.
    int x = area.left - m_rcPosition.left;
    int y = area.top - m_rcPosition.top;
    // An area beginning left of or above the object reads from the picture's edge and spans the
    // picture's full width or height instead of the area's.
    if (x < 0) {
        x = 0;
        width = picture->GetWidth();
    }
    if (y < 0) {
        y = 0;
        height = picture->GetHeight();
    }
    picture->Draw(dc, RECT{area.left, area.top, area.left + width, area.top + height},
                  RECT{x, y, x + width, y + height});
}

#include "CBitmapObject.h"

#include "CKeywordTable.h"
#include "KeloBitmap.h"
#include "TextRequest.h"
#include "basalt.h"

#include <QPainter>

namespace {

std::function<void(CBitmapObject&)>& PropertyDialogRunner()
{
    static std::function<void(CBitmapObject&)> runner;
    return runner;
}

}  // namespace

CBitmapObject::CBitmapObject(CDocumentView* ownerView) : CDrawnObject(ownerView)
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

long CBitmapObject::OnLoad(UINT code, long line)
{
    return Keywords().ExecuteLine(*this, code, reinterpret_cast<const char*>(line), "Bitmap");
}

long CBitmapObject::OnSave(UINT saveCode, long file)
{
    if (saveCode != 0) {
        TRACE("Unknown wSaveCode %x\n", saveCode);
        return 0;
    }
    Keywords().Save(*this, reinterpret_cast<HANDLE>(file), "bitmap");
    return 0;
}

long CBitmapObject::OnSaveToListCtrl(UINT, long listView)
{
    Keywords().FillList(*this, reinterpret_cast<HWND>(listView));
    return 0;
}

void CBitmapObject::ShowPropertyDialog()
{
    if (PropertyDialogRunner())
        PropertyDialogRunner()(*this);
}

void CBitmapObject::SetPropertyDialogRunner(std::function<void(CBitmapObject&)> runner)
{
    PropertyDialogRunner() = std::move(runner);
}

BOOL CBitmapObject::BitmapRow(REQUESTITEM* request)
{
    if (IsTextGet(request))
        return PutText(request, GetBitmapName());
    if (!IsTextSet(request))
        return 0;
    const RECT before = m_rcPosition;
    if (!ChangePicture(TextOf(request)))
        return 0;
    if (const KeloBitmap* picture = GetBitmap()) {
        m_rcPosition.right = m_rcPosition.left + picture->GetWidth();
        m_rcPosition.bottom = m_rcPosition.top + picture->GetHeight();
        InvalidateOwnRect();
    }
    Redraw(before);
    return 1;
}

void CBitmapObject::Draw(QPainter& dc, const RECT& area)
{
    const KeloBitmap* picture = GetBitmap();
    if (!picture)
        return;
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    int x = area.left - m_rcPosition.left;
    int y = area.top - m_rcPosition.top;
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

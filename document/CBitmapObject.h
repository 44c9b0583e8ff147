#pragma once
// A picture file shown 1:1 at the object's position on a page. The object has no window: the
// view paints it into the page. Its size is always the picture's.

#include "CDrawnObject.h"

#include <functional>
#include <string>

template <class T>
class CKeywordTable;

class CBitmapObject : public CDrawnObject {
public:
    static constexpr uint32_t KIND = 1;

    explicit CBitmapObject(CDocumentView* ownerView);

    // line = (long)(intptr_t)const char* "keyword=value"; 1 when handled.
    long OnLoad(UINT code, long line) override;
    // file = (long)(intptr_t)FILE*; save code 0 writes the lines of the main project text.
    long OnSave(UINT saveCode, long file) override;
    long OnSaveToListCtrl(UINT code, long listView) override;
    void ShowPropertyDialog() override;
    void Draw(QPainter& dc, const RECT& area) override;

    // The dialog the property command opens; with none registered the command does nothing.
    static void SetPropertyDialogRunner(std::function<void(CBitmapObject&)> runner);

private:
    static const CKeywordTable<CBitmapObject>& Keywords();

    BOOL BitmapRow(REQUESTITEM* request);
};

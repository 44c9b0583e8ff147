#pragma once
// A picture file shown 1:1 at the object's position on a page. The object has no window: the
// view paints it into the page. Its size is always the picture's.

#include "CKeywordObject.h"

class CBitmapObject : public CKeywordObject<CBitmapObject> {
public:
    static constexpr uint32_t KIND = 1;
    static constexpr const char* TRACE_NAME = "Bitmap";
    static constexpr const char* DEFINITION = "bitmap";

    explicit CBitmapObject(CDocumentView* ownerView);

    void Draw(QPainter& dc, const RECT& area) override;

    // The rows, searched one by one in their order.
    static const CKeywordTable<CBitmapObject>& Keywords();

private:
    // Takes the picture's size.
    void OnPictureChanged() override;
};

#pragma once
// The common part of the page objects the view draws (bitmaps and textboxes): the view that shows
// them, an optional shared picture held by its file name, the rows both have (link and layer
// set), the repaint after a change, and the way such an object leaves its parent.

#include "CPlacedObject.h"

#include <string>

class CDocumentView;
class KeloBitmap;

class CDrawnObject : public CPlacedObject {
public:
    explicit CDrawnObject(CDocumentView* ownerView) : m_pOwnerView(ownerView) {}
    // Releases the picture; an object still in its parent's table leaves it.
    virtual ~CDrawnObject();
    CDrawnObject(const CDrawnObject&) = delete;
    CDrawnObject& operator=(const CDrawnObject&) = delete;

    long OnTimer(UINT code, long param) override;
    long OnMessage(UINT code, long request) override;
    // Leaves the parent's table and deletes the object (created with new).
    void Delete() override;

    const std::string& GetBitmapName() const { return m_bitmapName; }
    CDocumentView* GetOwnerView() const { return m_pOwnerView; }

    // Whether the document shows a layer and the object is on it.
    bool IsOnActiveLayer();

protected:
    KeloBitmap* GetBitmap() const { return m_pBitmap; }
    // Takes the picture of the file `name`, or none for an empty name. False, with nothing
    // changed, when the picture can not be had.
    bool ChangePicture(const std::string& name);
    // After a change of the object, `before` being its rectangle before: on the active layer the
    // view recomposes the old and the new rectangle; on another it is only told of the change.
    void Redraw(const RECT& before);
    // Repaints the object's rectangle in the window that shows it.
    void InvalidateOwnRect();

    // The rows "application", "bitmap" and "layer".
    BOOL LinkRow(REQUESTITEM* request);
    BOOL BitmapRow(REQUESTITEM* request);
    BOOL LayerRow(REQUESTITEM* request);
    // The picture was taken or cleared through the "bitmap" row: the object fits itself to it.
    virtual void OnPictureChanged() = 0;

private:
    CDocumentView* m_pOwnerView;
    KeloBitmap* m_pBitmap = nullptr;
    std::string m_bitmapName;
};

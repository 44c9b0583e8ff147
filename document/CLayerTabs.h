#pragma once
// The layer tabs as the document fills and reads them: one tab per layer the current user may
// see, in list order. The layer tab bar implements it.

struct LAYERENTRY;
class CPNDoc;

class CLayerTabs {
public:
    virtual ~CLayerTabs() = default;

    // Inserts a tab for the layer (appended when the index is beyond the end); its index.
    virtual int InsertLayerTab(int index, const LAYERENTRY& layer) = 0;
    virtual void DeleteItem(int index) = 0;
    virtual void DeleteAllItems() = 0;
    virtual int GetItemCount() const = 0;
    virtual int GetCurSel() const = 0;
    virtual void SetCurSel(int index) = 0;
    virtual int GetItemLayerNumber(int index) const = 0;
    // Selects the tab of the layer with this number; false when it has none.
    virtual bool SelectLayerTab(int number) = 0;
    // The document the tabs select layers in; null when it is gone.
    virtual void SetDocument(CPNDoc* doc) = 0;
};

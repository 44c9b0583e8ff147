#pragma once
// The layer tab bar: one tab per layer that the logged-in user may see. Each tab keeps its
// layer's number (the layer list owns the records, which a re-read line may replace). An
// administrator renames a layer by clicking its selected tab; the context menu moves a layer
// within the document's layer list.

#include "../Common Source/CTabCtrlEx.h"

#include <memory>
#include <string>

class CPNDoc;
class QMenu;
struct LAYERENTRY;

class CLayerTabBar : public CTabCtrlEx {
public:
    static constexpr int IDC_LAYER_TABS = 32792;

    explicit CLayerTabBar(QWidget* parent = nullptr);

    void SetDocument(CPNDoc* doc) { m_doc = doc; }

    // ---- the tabs as the document fills them ----
    // Inserts a tab for the layer (appended when the index is beyond the end); its index.
    int InsertLayerTab(int index, const LAYERENTRY& layer);
    void DeleteAllItems();
    // The layer number a tab stands for, -1 for none; its record in the document's list.
    int GetItemLayerNumber(int index) const;
    LAYERENTRY* GetItemLayer(int index) const;
    // Selects the first tab of that layer without reporting a change; false when none has it.
    bool SelectLayerTab(int number);

    // ---- renaming and reordering ----
    // The popup editor over the selected tab (administrators only); true when renamed.
    bool RenameSelectedTab();
    // "Move To Head" (1), "Move Right" (2), "Move Left" (3), "Move To End" (4) as the tab at
    // `index` allows; null when it allows none.
    std::unique_ptr<QMenu> BuildContextMenu(int index) const;
    // Moves the layer of the tab at `index` in the document's list and rebuilds the tabs.
    void MoveLayer(int index, int command);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void OnEraseBkgnd(QPainter& dc) override;

private:
    CPNDoc* m_doc = nullptr;
};

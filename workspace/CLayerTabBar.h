#pragma once
// The layer tab bar: one tab per layer that the logged-in user may see. Each tab keeps its
// layer's number (the layer list owns the records, which a re-read line may replace). An
// administrator renames a layer by clicking its selected tab; the context menu moves a layer
// within the document's layer list.

#include "CLayerTabs.h"
#include "CTabCtrlEx.h"

#include <memory>
#include <string>

class CPNDoc;
class QMenu;
struct LAYERENTRY;

class CLayerTabBar : public CTabCtrlEx, public CLayerTabs {
public:
    static constexpr int IDC_LAYER_TABS = 32792;

    explicit CLayerTabBar(QWidget* parent = nullptr);
    ~CLayerTabBar() override;

    void SetDocument(CPNDoc* doc) override { m_doc = doc; }

    // ---- the tabs as the document fills them ----
    int InsertLayerTab(int index, const LAYERENTRY& layer) override;
    void DeleteItem(int index) override { removeTab(index); }
    void DeleteAllItems() override;
    int GetItemCount() const override { return count(); }
    int GetCurSel() const override { return currentIndex(); }
    void SetCurSel(int index) override { setCurrentIndex(index); }
    // The layer number a tab stands for, -1 for none; its record in the document's list.
    int GetItemLayerNumber(int index) const override;
    LAYERENTRY* GetItemLayer(int index) const;
    // Selects the first tab of that layer without reporting a change; false when none has it.
    bool SelectLayerTab(int number) override;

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

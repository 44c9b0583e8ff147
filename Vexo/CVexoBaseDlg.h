#pragma once
// A front-unit view of the configuration page: the unit as it looks on the wall, the labels of
// the rows that carry a control, the picked row in red, its group in grey, the status banner and,
// while the view is the page's selected slot, a red outline. The geometry, the pick and the
// frames are its presenter's; the view paints them and tells its parent page of clicks (a cell:
// WM_VEXO_CELLSELECTED, then WM_VEXO_CELLCHANGED) and of context menu requests
// (WM_VEXO_VIEWMENU), each with the view as lParam. Lines dropped on it (a palette item let go
// over the view) go on to the page.

#include "CVexoViewPresenter.h"
#include "ObjectWindow.h"
#include "wintypes.h"

#include <QWidget>

#include <array>
#include <memory>

class CVexoConfigPictures;
class CVexoCtrlStatic;

constexpr UINT WM_VEXO_CELLSELECTED = 0x84C;
constexpr UINT WM_VEXO_CELLCHANGED = 0x84D;
constexpr UINT WM_VEXO_VIEWMENU = 0x84E;

class CVexoBaseDlg : public QWidget, public CObjectWindow {
public:
    CVexoBaseDlg(QWidget* page, CVexoViewPresenter& presenter, const CVexoConfigPictures& pictures);
    ~CVexoBaseDlg() override;

    CVexoViewPresenter& Presenter() const { return m_presenter; }
    // Picks the row (0: none) and shows it.
    void SelectControl(int row);
    // The pick, frames and status as the presenter has them now.
    void RefreshSelection();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnCellClicked(int row);
    void ShowFrames();
    void Notify(UINT message);

    CVexoViewPresenter& m_presenter;
    const CVexoConfigPictures& m_pictures;
    std::array<CVexoCtrlStatic*, CVexoViewPresenter::MAX_ROWS> m_cells{};
    CVexoCtrlStatic* m_group = nullptr;
    CVexoCtrlStatic* m_channel = nullptr;  // Vexo-4 only
};

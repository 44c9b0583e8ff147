#pragma once
// Which layers the view's selected objects belong to, and the select and deselect lines of the
// layers, edited in place. "Find hidden Objects" brings objects that belong to no existing layer
// into the active one.

#include <QDialog>

#include <string>

class CPNDoc;
class CPNView;
class HOSTINFO;
class QLabel;
class QPushButton;
class QTableWidget;

class CLayerSelectionDlg : public QDialog {
public:
    // Control ids, used as the object names of the controls.
    static constexpr int IDC_LAYER_LIST = 1111;
    static constexpr int IDC_APPLY = 1101;
    static constexpr int IDC_FIND_HIDDEN = 1102;
    static constexpr int COLUMN_LAYER = 0;
    static constexpr int COLUMN_SELECT = 1;
    static constexpr int COLUMN_DESELECT = 2;

    CLayerSelectionDlg(CPNDoc* doc, CPNView* view, QWidget* parent = nullptr);

    // Applies the ticks and lines, closes, and lets the view show the active layer again.
    void OnOK();
    void OnApply();
    void OnFindHiddenObjects();
    // A double click on a cell of the list.
    void OnDblClickList(int row, int column);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void FillList();
    void ApplyChanges();
    void EditLine(int row, int column);
    void Layout();
    std::string CellText(int row, int column) const;
    void SetCellText(int row, int column, const std::string& text);

    CPNDoc* m_pDoc;
    CPNView* m_pView;
    QLabel* m_icon = nullptr;
    QLabel* m_explanation = nullptr;
    QTableWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_findHidden = nullptr;
};

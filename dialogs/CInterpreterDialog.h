#pragma once
// "Interpreter Configuration": the interpreter's requests and results, refreshed every second,
// edited in place and by drops from the functions-and-connections dialog. Modeless; several can
// be open at once. The interpreter closes every open one when it is deleted; the dialog deletes
// itself when it closes.

#include "CInterpreterDialogPresenter.h"
#include "ObjectWindow.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CInterpreter;
class QTableWidget;
class QTimer;

class CInterpreterDialog : public QDialog, public CObjectWindow {
public:
    // Control ids, used as the object names of the controls.
    static constexpr int IDD = 2000;
    static constexpr int IDC_RESULT_LIST = 1002;
    static constexpr int IDC_REQUEST_LIST = 1099;
    static constexpr int IDC_NEW_EXPRESSION = 3002;
    static constexpr int IDC_DELETE_EXPRESSION = 3003;
    static constexpr int IDC_NEW_REQUEST = 3004;
    static constexpr int IDC_SHOW_FUNCTIONS = 3005;
    static constexpr int IDC_DELETE_REQUEST = 3006;
    static constexpr int IDC_CLOSE = 8;
    static constexpr int REFRESH_PERIOD_MS = 1000;
    // Drag sources find the two drop targets by these window texts.
    static constexpr const char* REQUEST_LIST_TEXT = "Connections";
    static constexpr const char* RESULT_LIST_TEXT = "Connections1";

    CInterpreterDialog(QWidget* parent, CInterpreter& interpreter);
    ~CInterpreterDialog() override;

    // What `showinterpreterdialog` runs: a new dialog over `parent` each time.
    static std::function<void(CInterpreter&)> MakeOpener(QWidget* parent);

    // Drops and forwarded keyword lines (WM_APP+1); WM_CLOSE from the interpreter.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The once-a-second refresh of the values.
    void OnTimer();
    const QTimer* GetRefreshTimer() const { return m_timer; }

    void done(int result) override;

private:
    using List = CInterpreterDialogPresenter::List;

    void BuildControls();
    QTableWidget* BuildList(int id, const char* text, const std::vector<std::pair<const char*, int>>& columns);
    void OnInitDialog();
    void Detach();
    QTableWidget* ListOf(List list) const;
    // Rebuilds a list the presenter has refilled, else updates the cells that differ.
    void ShowList(List list);
    void ShowLists();
    void SelectionChanged(List list);
    void OnDblclkList(List list, int row, int column);

    CInterpreterDialogPresenter m_presenter;
    QTableWidget* m_resultList = nullptr;
    QTableWidget* m_requestList = nullptr;
    QTimer* m_timer = nullptr;
    uint64_t m_shownRequestFills = 0;
    uint64_t m_shownResultFills = 0;
};

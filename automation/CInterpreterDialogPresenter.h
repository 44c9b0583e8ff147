#pragma once
// What the interpreter configuration dialog shows and does, without widgets: the rows of the
// request list and of the result list, the once-a-second refresh of their values, the buttons,
// accepted cell edits and the keyword lines dropped on the dialog. Every row carries the index
// (from 0) of the request slot or result it shows; the handlers find their slot or result by that
// index, never by the row's position. The interpreter's lock is held while its members are read
// or changed and released before another window is asked anything.

#include "wintypes.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CInterpreter;
struct HOSTINFO;

class CInterpreterDialogPresenter {
public:
    enum RequestColumn { REQUEST_NUMBER, REQUEST_TEXT, REQUEST_VALUE, REQUEST_COLUMNS };
    enum ResultColumn { RESULT_NUMBER, RESULT_NAME, RESULT_EXPRESSION, RESULT_VALUE, RESULT_TARGET, RESULT_COLUMNS };
    enum class List { Requests, Results };

    struct Row {
        int index = 0;  // the slot or result index from 0
        std::vector<std::string> cells;
    };
    struct Cell {
        List list;
        size_t row;
        int column;
    };

    explicit CInterpreterDialogPresenter(CInterpreter* interpreter);

    // The dialog goes or the interpreter is deleted: from now on nothing touches the interpreter.
    void Detach() { m_interpreter = nullptr; }
    CInterpreter* GetInterpreter() const { return m_interpreter; }

    const std::vector<Row>& GetRows(List list) const { return Lists(list).rows; }
    // The selected rows by their indices, in list order; a refill clears the list's selection.
    void SetSelection(List list, std::set<int> indices) { Lists(list).selection = std::move(indices); }
    const std::set<int>& GetSelection(List list) const { return Lists(list).selection; }
    // Counts the refills of a list: a view rebuilds the list when the count has changed.
    uint64_t GetFillCount(List list) const { return Lists(list).fills; }

    void FillRequestList();
    void FillResultList();
    // Column 4 of every result row anew.
    void RefreshResultTargets();
    // The last values of the requests and the outputs of the results; answers the cells changed.
    std::vector<Cell> OnTimer();

    void OnNewRequest();
    void OnDeleteRequest();
    void OnNewExpression();
    void OnDeleteExpression();
    static bool IsEditable(List list, int column);
    // An accepted popup edit of a cell of the row that shows `index`; false (nothing changed) for
    // a cell that is not editable or a row no longer shown.
    bool EditCell(List list, int index, int column, const std::string& text);
    // A keyword line sent to the dialog (WM_APP+1): 1 when taken, 0 for the default handling.
    LRESULT OnLine(WPARAM mode, const char* line);
    // Asks the root's window to open the functions-and-connections dialog.
    void OnShowFunctions();

private:
    struct ListState {
        std::vector<Row> rows;
        std::set<int> selection;
        uint64_t fills = 0;
    };
    ListState& Lists(List list) { return list == List::Requests ? m_requests : m_results; }
    const ListState& Lists(List list) const { return list == List::Requests ? m_requests : m_results; }

    HOSTINFO* Owner() const;
    void Refilled(ListState& list, std::vector<Row> rows);
    std::string TargetText(const std::string& target) const;
    void EditRequest(const std::string& text);
    void EditResult(int index, int column, const std::string& text);
    void Connect(const std::string& objects);
    void ConnectTargets(const std::string& objects);
    void MarkModified();

    CInterpreter* m_interpreter;
    ListState m_requests;
    ListState m_results;
};

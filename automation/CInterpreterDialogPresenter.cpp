/*
 * Keeps the dialog's two lists, requests and results, as rows of text cells that carry their
 * zero-based slot index, and turns button presses, cell edits and dropped lines into changes of
 * the interpreter. Every read or change of the interpreter's requests, results and pending lists
 * happens under its recursive lock. The rows are built from copies taken under that lock, and
 * display names are looked up after it is released. A refill replaces the rows and clears the
 * selection, while OnTimer only updates value cells and reports which ones changed.
 */
#include "CInterpreterDialogPresenter.h"

#include "CInterpreter.h"
#include "KeywordLine.h"
#include "ObjectWindow.h"
#include "basalt.h"

#include <algorithm>
#include <mutex>

namespace {

using List = CInterpreterDialogPresenter::List;

// What a request row needs of its slot, copied under the lock.
struct RequestCopy {
    // Zero-based position in the interpreter's vector; the first cell shows it one-based through
    // Number.
    int index;
    HWND window;
    std::string head;  // the object part of the stored name
    bool dotted;       // the name has a part after a "."
    // Empty when the stored name has no part after a dot.
    std::string subAddress;
    std::string keyword;
    std::string lastValue;
};

struct ResultCopy {
    int index;
    std::string name;
    std::string expression;
    std::string target;
};

// Index 0 shows as "1", and the same number names the calculator output, so result index 0 is
// written as "out1=...".
std::string Number(int index) { return std::to_string(index + 1); }

// The target of a result for a dropped object: "A1*gain", or "A1*ch2.gain" for "A1.ch2".
std::string DropTarget(const std::string& object, const std::string& function)
{
    // Only the first dot splits, so "A1.ch2.x" with "gain" gives "A1*ch2.x.gain".
    const size_t dot = object.find('.');
    if (dot == std::string::npos)
        return object + "*" + function;
    return object.substr(0, dot) + "*" + object.substr(dot + 1) + "." + function;
}

}  // namespace

CInterpreterDialogPresenter::CInterpreterDialogPresenter(CInterpreter* interpreter) : m_interpreter(interpreter) {}

HOSTINFO* CInterpreterDialogPresenter::Owner() const { return m_interpreter ? m_interpreter->m_pParent : nullptr; }

void CInterpreterDialogPresenter::Refilled(ListState& list, std::vector<Row> rows)
{
    // The selection holds slot indexes of the old rows, so every refill clears it; fills grows by
    // one each time.
    list.rows = std::move(rows);
    list.selection.clear();
    ++list.fills;
}

void CInterpreterDialogPresenter::MarkModified()
{
    if (m_interpreter)
        m_interpreter->m_bModified = -1;
}

// ---- the lists ------------------------------------------------------------------------------

void CInterpreterDialogPresenter::FillRequestList()
{
    if (!m_interpreter)
        return;
    std::vector<RequestCopy> copies;
    {
        // The lock covers only the copying; a_GetDisplayName runs afterwards on the copies.
        std::lock_guard<std::recursive_mutex> lock(m_interpreter->GetLock());
        const auto& requests = m_interpreter->GetRequests();
        for (size_t i = 0; i < requests.size(); ++i) {
            const CInterpreterRequest* record = requests[i].get();
            // Empty slots are null and give no row, so row positions and slot indexes differ:
            // filled slots 0 and 2 give rows 0 and 1 carrying indexes 0 and 2.
            if (!record)
                continue;
            const char* sub = record->SubAddress();
            // An unbound request passes a null window to the display-name lookup.
            copies.push_back({int(i), record->pBound ? record->pBound->m_hWnd : nullptr, record->ObjectHead(),
                              sub != nullptr, sub ? sub : "", record->keyword, record->lastValue});
        }
    }
    std::vector<Row> rows;
    rows.reserve(copies.size());
    for (const RequestCopy& copy : copies) {
        std::string text = a_GetDisplayName(copy.window, copy.head);
        // Head "A1", sub-address "ch2" and keyword "gain" show as A1's display name followed by
        // ".ch2*gain".
        if (copy.dotted)
            text += "." + copy.subAddress;
        rows.push_back({copy.index, {Number(copy.index), text + "*" + copy.keyword, copy.lastValue}});
    }
    Refilled(m_requests, std::move(rows));
}

void CInterpreterDialogPresenter::FillResultList()
{
    if (!m_interpreter)
        return;
    std::vector<ResultCopy> copies;
    {
        std::lock_guard<std::recursive_mutex> lock(m_interpreter->GetLock());
        const auto& results = m_interpreter->GetResults();
        for (size_t i = 0; i < results.size(); ++i)
            if (!results[i].expression.empty())
                copies.push_back({int(i), results[i].name, results[i].expression, results[i].target});
    }
    std::vector<Row> rows;
    rows.reserve(copies.size());
    for (const ResultCopy& copy : copies)
        rows.push_back({copy.index, {Number(copy.index), copy.name, copy.expression, "", TargetText(copy.target)}});
    Refilled(m_results, std::move(rows));
}

// The object path (or the object's display name when it has a window), "*" and the keyword.
std::string CInterpreterDialogPresenter::TargetText(const std::string& target) const
{
    const KeywordLineParts parts = SplitKeywordLine(target);
    const std::string path(parts.objectPath);
    HOSTINFO* object = a_FindHostinfo(Owner(), path.c_str());
    return a_GetDisplayName(object ? object->m_hWnd : nullptr, path) + "*" + std::string(parts.keyword);
}

void CInterpreterDialogPresenter::RefreshResultTargets()
{
    if (!m_interpreter)
        return;
    std::vector<std::string> targets;
    {
        std::lock_guard<std::recursive_mutex> lock(m_interpreter->GetLock());
        const auto& results = m_interpreter->GetResults();
        // Targets are collected in row order under the lock; a row whose index lies past the
        // results gets an empty target. TargetText then runs outside the lock.
        for (const Row& row : m_results.rows)
            targets.push_back(size_t(row.index) < results.size() ? results[size_t(row.index)].target : "");
    }
    for (size_t i = 0; i < m_results.rows.size(); ++i)
        m_results.rows[i].cells[RESULT_TARGET] = TargetText(targets[i]);
}

std::vector<CInterpreterDialogPresenter::Cell> CInterpreterDialogPresenter::OnTimer()
{
    std::vector<Cell> changed;
    if (!m_interpreter)
        return changed;
    // Held for the whole pass, so the request values and calculator outputs come from one
    // consistent state.
    std::lock_guard<std::recursive_mutex> lock(m_interpreter->GetLock());
    const auto& requests = m_interpreter->GetRequests();
    for (size_t i = 0; i < m_requests.rows.size(); ++i) {
        Row& row = m_requests.rows[i];
        const size_t slot = size_t(row.index);
        // Only cells whose cached text differs from the slot's last value are rewritten and
        // reported, so the view repaints just those.
        if (slot >= requests.size() || !requests[slot] || requests[slot]->lastValue == row.cells[REQUEST_VALUE])
            continue;
        row.cells[REQUEST_VALUE] = requests[slot]->lastValue;
        changed.push_back({List::Requests, i, REQUEST_VALUE});
    }
    const size_t resultCount = m_interpreter->GetResults().size();
    const CCalculator& calculator = m_interpreter->GetCalculator();
    for (size_t i = 0; i < m_results.rows.size(); ++i) {
        Row& row = m_results.rows[i];
        if (size_t(row.index) >= resultCount)
            continue;
        // The output is read by the same zero-based index that SetExpression used for this result.
        std::string value = CInterpreter::ValueText(calculator.GetOutput(row.index));
        if (value == row.cells[RESULT_VALUE])
            continue;
        row.cells[RESULT_VALUE] = std::move(value);
        changed.push_back({List::Results, i, RESULT_VALUE});
    }
    return changed;
}

// ---- buttons --------------------------------------------------------------------------------

void CInterpreterDialogPresenter::OnNewRequest()
{
    if (!m_interpreter)
        return;
    // FirstEmptySlot answers one-based (1 to 99) and 0 when all are taken.
    const int n = m_interpreter->FirstEmptySlot();
    if (n == 0) {
        TRACE("Interpreter Configuration: all %d requests are taken\n", CInterpreter::MAX_REQUESTS);
        return;
    }
    // An empty keyword and object give a blank definition in slot n, which the row edit or a drop
    // fills in later.
    m_interpreter->SetRequest(n, Owner(), "", "");
    MarkModified();
    FillRequestList();
}

void CInterpreterDialogPresenter::OnDeleteRequest()
{
    if (!m_interpreter)
        return;
    for (int index : m_requests.selection)
        m_interpreter->DeleteRequest(index + 1);
    if (!m_requests.selection.empty())
        MarkModified();
    FillRequestList();
}

void CInterpreterDialogPresenter::OnNewExpression()
{
    if (!m_interpreter)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_interpreter->GetLock());
        auto& results = m_interpreter->GetResults();
        size_t i = 0;
        // Finds the first result without expression; when every existing one has an expression, i
        // equals the size and a new result is appended.
        while (i < results.size() && !results[i].expression.empty())
            ++i;
        // With 9999 results all in use, nothing is added.
        if (i == size_t(CInterpreter::MAX_RESULTS)) {
            TRACE("Interpreter Configuration: all %d results have expressions\n", CInterpreter::MAX_RESULTS);
            return;
        }
        if (i == results.size())
            results.emplace_back();
        results[i].expression = "1";
        // A new result starts as the constant 1, e.g. index 0 becomes "out1=1;".
        m_interpreter->GetCalculator().SetExpression(int(i), "out" + Number(int(i)) + "=1;");
    }
    MarkModified();
    FillResultList();
}

void CInterpreterDialogPresenter::OnDeleteExpression()
{
    if (!m_interpreter)
        return;
    for (int index : m_results.selection)
        m_interpreter->ClearExpression(index + 1);
    if (!m_results.selection.empty())
        MarkModified();
    FillResultList();
}

void CInterpreterDialogPresenter::OnShowFunctions()
{
    if (!m_interpreter)
        return;
    HOSTINFO* root = a_FindRootHostinfo(m_interpreter);
    if (!root || !root->m_hWnd) {
        TRACE("Interpreter Configuration: the project has no window for the functions dialog\n");
        return;
    }
    // The request goes as a keyword line to the project root's window; without a root window
    // nothing is sent.
    a_SendLine(root->m_hWnd, "*parameterdlg=");
}

// ---- cell edits -----------------------------------------------------------------------------

bool CInterpreterDialogPresenter::IsEditable(List list, int column)
{
    // Requests allow only their text column; results allow name, expression and target, so
    // EditResult's default branch is the target.
    if (list == List::Requests)
        return column == REQUEST_TEXT;
    return column == RESULT_NAME || column == RESULT_EXPRESSION || column == RESULT_TARGET;
}

bool CInterpreterDialogPresenter::EditCell(List list, int index, int column, const std::string& text)
{
    if (!m_interpreter || !IsEditable(list, column))
        return false;
    std::vector<Row>& rows = Lists(list).rows;
    // The row is found by slot index, not position, and its cell takes the new text before the
    // interpreter changes.
    const auto row = std::find_if(rows.begin(), rows.end(), [index](const Row& r) { return r.index == index; });
    if (row == rows.end())
        return false;
    row->cells[size_t(column)] = text;
    if (list == List::Requests)
        EditRequest(text);
    else
        EditResult(index, column, text);
    return true;
}

// The edited row, when still selected, is redefined through the same lines a drop sends.
void CInterpreterDialogPresenter::EditRequest(const std::string& text)
{
    const KeywordLineParts parts = SplitKeywordLine(text);
    // An empty keyword is sent as a single space. The function line comes first because Connect
    // pairs only the functions already pending and then clears both lists.
    const std::string function = "*function=" + (parts.keyword.empty() ? std::string(" ") : std::string(parts.keyword));
    const std::string connection = "*connection=" + std::string(parts.objectPath);
    // "function" is not handled in OnLine, so this line reaches the interpreter through
    // a_LoadLine; the connection line then ends in Connect.
    OnLine(0, function.c_str());
    OnLine(0, connection.c_str());
}

void CInterpreterDialogPresenter::EditResult(int index, int column, const std::string& text)
{
    // Emptying the expression frees the result; it is cleared outside the lock, before the branch
    // below takes it.
    if (column == RESULT_EXPRESSION && text.empty()) {
        m_interpreter->ClearExpression(index + 1);
        MarkModified();
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_interpreter->GetLock());
    auto& results = m_interpreter->GetResults();
    if (size_t(index) >= results.size())
        return;
    CInterpreterResult& result = results[size_t(index)];
    switch (column) {
    case RESULT_NAME:
        result.name = text;
        break;
    case RESULT_EXPRESSION:
        result.expression = text;
        // Index 2 with text "in1*2" sets the calculator expression "out3=in1*2;".
        m_interpreter->GetCalculator().SetExpression(index, "out" + Number(index) + "=" + text + ";");
        break;
    default:
        result.target = text;
        break;
    }
    MarkModified();
}

// ---- dropped lines --------------------------------------------------------------------------

LRESULT CInterpreterDialogPresenter::OnLine(WPARAM mode, const char* line)
{
    if (!m_interpreter || !line)
        return 0;
    std::string keyword;
    std::string value;
    a_GetKeyword(line, keyword);
    a_GetParameter(line, value);
    // Only the two connection keywords are handled here; any other line goes to the interpreter.
    if (keyword == "connection") {
        Connect(value);
        return 1;
    }
    if (keyword == "connection1") {
        ConnectTargets(value);
        return 1;
    }
    // The interpreter may delete itself here (destroy=1) and close this dialog: nothing after.
    return a_LoadLine(m_interpreter, line, UINT(mode)) ? 1 : 0;
}

// The dropped objects go to the selected request rows in order, once for every pending function:
// a later function redefines the same rows.
void CInterpreterDialogPresenter::Connect(const std::string& objects)
{
    struct Definition {
        int slot;
        std::string function;
        std::string object;
    };
    std::vector<Definition> definitions;
    {
        std::lock_guard<std::recursive_mutex> lock(m_interpreter->GetLock());
        CStringList& connections = m_interpreter->GetPendingConnections();
        CStringList& functions = m_interpreter->GetPendingFunctions();
        if (!objects.empty())
            CInterpreter::SplitCommaList(objects, connections);
        // Each pending function pairs the objects with the selected rows by position, up to the
        // shorter of the two lists. Functions "gain" and "mute", objects A1, A2 and A3, and
        // selection 4 and 7 define slots 5 and 8 with A1 and A2 twice, so "mute" is what stays. A3
        // is dropped when the lists are cleared.
        for (const std::string& function : functions) {
            auto selected = m_requests.selection.begin();
            for (auto object = connections.begin(); object != connections.end() && selected != m_requests.selection.end();
                 ++object, ++selected)
                definitions.push_back({*selected + 1, function, *object});
        }
        // Both lists are emptied even when nothing was paired, so a drop with no pending function
        // loses its objects.
        connections.clear();
        functions.clear();
    }
    // Defining asks the bound object for its keyword: outside the lock.
    for (const Definition& definition : definitions)
        m_interpreter->SetRequest(definition.slot, Owner(), definition.function, definition.object);
    // With nothing defined, the modified flag and the rows stay as they were.
    if (definitions.empty())
        return;
    MarkModified();
    FillRequestList();
}

// The dropped objects become the targets of the selected result rows in order.
void CInterpreterDialogPresenter::ConnectTargets(const std::string& objects)
{
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_interpreter->GetLock());
        CStringList& connections = m_interpreter->GetPendingConnections();
        CStringList& functions = m_interpreter->GetPendingFunctions();
        auto& results = m_interpreter->GetResults();
        if (!objects.empty())
            CInterpreter::SplitCommaList(objects, connections);
        for (const std::string& function : functions) {
            auto selected = m_results.selection.begin();
            for (auto object = connections.begin(); object != connections.end() && selected != m_results.selection.end();
                 ++object, ++selected) {
                // A selected index past the results is skipped; the object still pairs with that
                // selected row, so it is used up.
                if (size_t(*selected) >= results.size())
                    continue;
                // Object "A2" with function "gain" gives the target "A2*gain"; later functions
                // overwrite the same targets.
                results[size_t(*selected)].target = DropTarget(*object, function);
                changed = true;
            }
        }
        connections.clear();
        functions.clear();
    }
    if (!changed)
        return;
    MarkModified();
    // Rewrites only the target cells, so the rows and their selection stay, unlike a
    // FillResultList refill.
    RefreshResultTargets();
}

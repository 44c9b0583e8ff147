/*
 * Binds numbered request slots to keywords of other objects in the tree and feeds their values
 * into a CCalculator as inputs in<n>. Numbered results hold expressions whose changed outputs are
 * sent as "target=value" lines. Keyword lines from the host, or from the interpreter's own file,
 * define slots and results. A worker thread polls on a fixed interval: it reads bound inputs
 * through the relay on the user-interface thread, sends changed results, then advances beat and
 * clock. Shared state sits under the recursive m_lock. Each slot's generation is bumped on every
 * redefinition, bind or unbind, so answers that arrive after the lock was dropped are thrown away
 * when the slot has changed meanwhile.
 */
#include "CInterpreter.h"
#include "ScopedCount.h"

#include "CInterpreterRelay.h"
#include "CKeywordTable.h"
#include "PlainFile.h"
#include "TextRequest.h"
#include "basalt.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using FilePtr = std::unique_ptr<FILE, decltype(&fclose)>;

uint64_t SteadyMilliseconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// NaN never equals itself, so without this test a NaN result would count as changed and be sent
// again on every pass.
bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A decimal int as "%d" reads it; advances `p`. False on no digits or overflow.
bool ReadNumber(const char*& p, long& value)
{
    char* end = nullptr;
    // strtol sets errno only on failure, so errno is cleared first; end == p means no digit was
    // read.
    errno = 0;
    value = strtol(p, &end, 10);
    if (end == p || errno == ERANGE)
        return false;
    p = end;
    return true;
}

// The object path and keyword of "path*keyword" as a keyword line splits them.
void SplitObjectKeyword(std::string text, std::string& objectPath, std::string& keyword)
{
    // The min turns npos into the whole length, so text without CR or LF is kept as it is.
    text.erase(std::min(text.find_first_of("\r\n"), text.size()));
    objectPath.clear();
    keyword.clear();
    // A line starting with ';' goes whole into objectPath, with an empty keyword.
    if (!text.empty() && text[0] == ';') {
        objectPath = text;
        return;
    }
    text.erase(std::min(text.find('='), text.size()));
    // The last star splits the text, so "a*b*c" gives the path "a*b" and the keyword "c"; text
    // with no star is all keyword.
    const size_t star = text.rfind('*');
    if (star == std::string::npos) {
        keyword = text;
        return;
    }
    objectPath = text.substr(0, star);
    keyword = text.substr(star + 1);
}

// request=<n>,<object path>*<keyword>
bool ParseRequest(const char* text, int& n, std::string& objectPath, std::string& keyword)
{
    long number = 0;
    // The slot must lie between 1 and MAX_REQUESTS, with the comma straight after the digits.
    if (!ReadNumber(text, number) || number < 1 || number > CInterpreter::MAX_REQUESTS || *text != ',')
        return false;
    n = int(number);
    SplitObjectKeyword(text + 1, objectPath, keyword);
    return true;
}

struct ResultFields {
    int count = 0;
    long number = 0;
    std::string name;
    std::string expression;
    std::string target;
};

// result=<n>,"<name>",<expression>,<target>, read field by field as a scan pattern would; the name
// may be empty (it is saved that way).
ResultFields ParseResult(const char* p)
{
    // count tells how many fields were read in order. Tracing "3,\"\",in1," gives number 3, an
    // empty name and the expression "in1". The target after the last comma is empty, so count
    // stays 3. The expression ends at the first comma, and the target ends at the first white
    // space.
    ResultFields fields;
    if (!ReadNumber(p, fields.number))
        return fields;
    fields.count = 1;
    if (p[0] != ',' || p[1] != '"')
        return fields;
    p += 2;
    const char* quote = strchr(p, '"');
    if (!quote)
        return fields;
    fields.name.assign(p, quote);
    fields.count = 2;
    p = quote + 1;
    if (*p != ',')
        return fields;
    ++p;
    const size_t expressionLength = strcspn(p, ",");
    // An empty expression leaves count at 2, which KeywordResult refuses.
    if (expressionLength == 0)
        return fields;
    fields.expression.assign(p, expressionLength);
    fields.count = 3;
    p += expressionLength;
    if (*p != ',')
        return fields;
    ++p;
    while (*p && isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* end = p;
    while (*end && !isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (end != p) {
        fields.target.assign(p, end);
        fields.count = 4;
    }
    return fields;
}

}  // namespace

// Searched one by one from the first row; every row is a command.
const CInterpreter::Keyword CInterpreter::s_keywords[] = {
    {"", [](REQUESTITEM* r, CInterpreter* o) -> BOOL { return o->KeywordResolve(r); }, KW_COMMAND},
    {"connection", [](REQUESTITEM* r, CInterpreter* o) -> BOOL { return o->KeywordConnection(r); }, KW_COMMAND},
    {"connection1", [](REQUESTITEM* r, CInterpreter* o) -> BOOL { return o->KeywordConnection1(r); }, KW_COMMAND},
    {"destroy", [](REQUESTITEM* r, CInterpreter* o) -> BOOL { return o->KeywordDestroy(r); }, KW_COMMAND},
    {"function", [](REQUESTITEM* r, CInterpreter* o) -> BOOL { return o->KeywordFunction(r); }, KW_COMMAND},
    {"request", [](REQUESTITEM* r, CInterpreter* o) -> BOOL { return o->KeywordRequest(r); }, KW_COMMAND},
    {"result", [](REQUESTITEM* r, CInterpreter* o) -> BOOL { return o->KeywordResult(r); }, KW_COMMAND},
    {"run", [](REQUESTITEM* r, CInterpreter* o) -> BOOL { return o->KeywordRun(r); }, KW_COMMAND},
    {nullptr, nullptr, 0},
};
// The row count leaves out the closing null row, so OnMessage's bound check never reaches it.
const int CInterpreter::s_keywordRows = int(std::size(s_keywords)) - 1;

CInterpreter::CInterpreter() : m_tick(&SteadyMilliseconds), m_relay(std::make_unique<CInterpreterRelay>(this))
{
    m_wType = OBJECT_TYPE;
}

CInterpreter::~CInterpreter()
{
    // The worker is joined here only once it has set m_workerDone.
    StopThread();
    if (m_worker.joinable() && m_workerDone)
        m_worker.join();  // stopped from inside one of its calls, and finished since
    if (m_worker.joinable())
        TRACE("Interpreter: deleted while its worker waits for it\n");
    // The object is unregistered and then detached from its parent, if it has one.
    a_CleanHostinfo(this);
    if (m_pParent)
        a_RemoveHostinfo(m_pParent, this);
}

// ---- keyword lines --------------------------------------------------------------------------

const CKeywordTable<CInterpreter>& CInterpreter::Keywords()
{
    // The table is built once, on first use.
    static const CKeywordTable<CInterpreter> table(s_keywords);
    return table;
}

int CInterpreter::FindKeyword(const char* keyword)
{
    // An unknown keyword maps to row 0, the empty keyword, whose handler resolves result names.
    const int row = Keywords().Find(keyword);
    if (row >= 0)
        return row;
    TRACE("Interpreter Keyword not found: %s\n", keyword ? keyword : "");
    return 0;
}

long CInterpreter::OnLoad(UINT mode, long line)
{
    const char* text = a_LineText(line);
    if (!text)
        return 0;
    std::string keyword;
    std::string value;
    a_GetKeyword(text, keyword);
    a_GetParameter(text, value);
    // destroy answers 0, so nothing of the object is touched after it is gone.
    if (!Keywords().Set(*this, FindKeyword(keyword.c_str()), value))
        return 0;
    // Mode 1 is a line from the interpreter's own file, which does not mark the object modified.
    if (mode != 1)
        m_bModified = -1;
    return 1;
}

BOOL CInterpreter::KeywordResolve(REQUESTITEM* request)
{
    // This handler only tags the request's index with RESULT_REFERENCE when a result has that
    // name. It answers 0 in every case.
    if (!request->pKeyword || !*request->pKeyword)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int index = FindResult(request->pKeyword);
    if (index >= 0)
        request->dwIndex = uint32_t(index) | RESULT_REFERENCE;
    return 0;
}

// Each function named by earlier function lines is paired with each object in this line, and every
// pair takes the first empty slot. Two functions and two objects take four slots. A pair is
// skipped with a trace once all MAX_REQUESTS slots are taken.
BOOL CInterpreter::KeywordConnection(REQUESTITEM* request)
{
    if (!IsTextSet(request) || !*TextOf(request))
        return 0;
    CStringList objects;
    SplitCommaList(TextOf(request), objects);
    CStringList functions;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        // The pending functions are moved out under the lock, so they make requests only once and
        // the lock is free while SetRequest asks objects.
        functions.swap(m_pendingFunctions);
    }
    for (const std::string& function : functions) {
        for (const std::string& object : objects) {
            const int slot = FirstEmptySlot();
            if (slot == 0) {
                TRACE("Interpreter: no free request for %s*%s\n", object.c_str(), function.c_str());
                continue;
            }
            SetRequest(slot, m_pParent, function, object);
        }
    }
    return 1;
}

BOOL CInterpreter::KeywordConnection1(REQUESTITEM* request)
{
    if (!IsTextSet(request) || !*TextOf(request))
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Both pending lists end up empty, so a connection1 line drops earlier function lines without
    // making any requests.
    SplitCommaList(TextOf(request), m_pendingConnections);
    m_pendingConnections.clear();
    m_pendingFunctions.clear();
    return 1;
}

BOOL CInterpreter::KeywordDestroy(REQUESTITEM* request)
{
    // Only the text "1" deletes. Delete may postpone itself while a worker call is being served.
    if (IsTextSet(request) && strcmp(TextOf(request), "1") == 0)
        Delete();
    return 0;
}

BOOL CInterpreter::KeywordFunction(REQUESTITEM* request)
{
    if (request->dwType != TYPE_TEXT)
        return 0;
    // A get answers 1 without filling anything. A set appends names that stay pending until a
    // connection line uses them.
    if (request->dwOperation == REQ_GET)
        return 1;
    if (request->dwOperation != REQ_SET)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    SplitCommaList(TextOf(request), m_pendingFunctions);
    return 1;
}

BOOL CInterpreter::KeywordRequest(REQUESTITEM* request)
{
    if (!IsTextSet(request))
        return 0;
    int n = 0;
    std::string objectPath;
    std::string keyword;
    if (!ParseRequest(TextOf(request), n, objectPath, keyword)) {
        TRACE("Interpreter: request ignored (slot 1 to %d, a comma and object*keyword): %s\n", MAX_REQUESTS,
              TextOf(request));
        // A malformed line still answers 1 and is only traced.
        return 1;
    }
    SetRequest(n, m_pParent, keyword, objectPath);
    return 1;
}

BOOL CInterpreter::KeywordResult(REQUESTITEM* request)
{
    if (!IsTextSet(request))
        return 0;
    const char* text = TextOf(request);
    const ResultFields fields = ParseResult(text);
    // The target may be missing (count 3), in which case it is stored empty.
    if (fields.count < 3) {
        TRACE("Interpreter: result ignored (n,\"name\",expression,target): %s\n", text);
        return 1;
    }
    if (fields.number < 1 || fields.number > MAX_RESULTS) {
        TRACE("Interpreter: result number out of 1 to %d: %s\n", MAX_RESULTS, text);
        return 1;
    }
    if (fields.name.size() > MAX_FIELD || fields.expression.size() > MAX_FIELD || fields.target.size() > MAX_FIELD) {
        TRACE("Interpreter: result field longer than %zu characters: %.300s\n", MAX_FIELD, text);
        return 1;
    }
    DefineResult(int(fields.number), fields.name, fields.expression, fields.target);
    return 1;
}

BOOL CInterpreter::KeywordRun(REQUESTITEM* request)
{
    if (request->dwType != TYPE_TEXT)
        return 0;
    if (request->dwOperation == REQ_GET)
        return 1;
    if (request->dwOperation != REQ_SET)
        return 0;
    const char* text = TextOf(request);
    // run=1 reloads the file before starting, so the loaded slots and results are in place first.
    // Texts other than "1" and "0" do nothing.
    if (strcmp(text, "1") == 0) {
        LoadConfiguration();
        StartThread();
    } else if (strcmp(text, "0") == 0) {
        StopThread();
    }
    return 0;
}

// ---- requests and results -------------------------------------------------------------------

std::string CInterpreter::ValueText(double value)
{
    char text[64];
    // The general format keeps 6 significant digits: 0.5 becomes "0.5" and 1234567 becomes
    // "1.23457e+06".
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

// Items are appended and the list is not cleared. Empty items between commas are kept, but one
// after a final comma is not: "a,,b," gives "a", "", "b", and empty text gives nothing.
void CInterpreter::SplitCommaList(const std::string& text, CStringList& list)
{
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
        list.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    if (start < text.size())
        list.push_back(text.substr(start));
}

// Slots are numbered from 1. The result is null when n is out of range or the slot is empty.
// Callers hold m_lock.
CInterpreterRequest* CInterpreter::Slot(int n)
{
    if (n < 1 || size_t(n) > m_requests.size())
        return nullptr;
    return m_requests[size_t(n) - 1].get();
}

int CInterpreter::FirstEmptySlot()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (int n = 1; n <= MAX_REQUESTS; ++n)
        if (!Slot(n))
            return n;
    // 0 means every slot from 1 to MAX_REQUESTS is taken.
    return 0;
}

bool CInterpreter::SetRequest(int n, HOSTINFO* root, const std::string& keyword, const std::string& objectName)
{
    if (n < 1 || n > MAX_REQUESTS) {
        TRACE("Interpreter: request %d out of 1 to %d\n", n, MAX_REQUESTS);
        return false;
    }
    HWND window = nullptr;
    uint64_t generation = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_requests.size() < size_t(n))
            m_requests.resize(size_t(n));
        auto& slot = m_requests[size_t(n) - 1];
        if (!slot)
            slot = std::make_unique<CInterpreterRequest>();
        slot->Define(keyword, objectName);
        // The new generation invalidates any answer still on its way for the slot's earlier
        // definition.
        slot->generation = generation = ++m_generation;
        if (HOSTINFO* object = a_FindHostinfo(root, objectName.c_str())) {
            slot->pBound = object;
            window = object->m_hWnd;
        } else {
            // An object not found yet leaves the slot unbound; OnSystem binds it when an object of
            // that name is added.
            slot->dwOperation = REQ_GET;
        }
    }
    // The lock is released first, because the object is asked through its window.
    if (window)
        AskKeywordIndex(n, generation, window, keyword);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Every defined slot gives the calculator an input in<n> starting at 0, whether it is bound or
    // not.
    m_calculator.AddInput("in" + std::to_string(n) + "=0;");
    return true;
}

// The object answers the look-up with its keyword's row; the lock is not held meanwhile.
void CInterpreter::AskKeywordIndex(int n, uint64_t generation, HWND window, const std::string& keyword)
{
    // The keyword is copied so the request has a buffer of its own. The answer is kept only if the
    // slot still has the generation it had when asked.
    std::string text = keyword;
    REQUESTITEM request;
    request.dwOperation = REQ_FIND;
    request.pValue = text.data();
    request.pKeyword = text.c_str();
    a_SendWindowRequest(window, &request);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CInterpreterRequest* record = Slot(n);
    if (record && record->generation == generation)
        record->dwIndex = request.dwIndex;
}

void CInterpreter::DeleteRequest(int n)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Only the pointer is reset, so the slot is free again for FirstEmptySlot; the vector keeps
    // its size.
    if (Slot(n))
        m_requests[size_t(n) - 1].reset();
}

void CInterpreter::DefineResult(int n, const std::string& name, const std::string& expression,
                                const std::string& target)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_results.size() < size_t(n))
        m_results.resize(size_t(n));
    CInterpreterResult& result = m_results[size_t(n) - 1];
    result.name = name;
    result.expression = expression;
    result.target = target;
    result.lastSent = 0.0;
    // Result n is calculator expression n-1. For example, n=2 with "in1*2" stores "out2=in1*2;".
    // lastSent is reset to 0, so an output of 0 is not sent.
    m_calculator.SetExpression(n - 1, "out" + std::to_string(n) + "=" + expression + ";");
}

void CInterpreter::ClearExpression(int n)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (n < 1 || size_t(n) > m_results.size())
        return;
    m_results[size_t(n) - 1].expression.clear();
    // An empty expression leaves the result in place but skipped by ChangedResultLines and the
    // file.
    m_calculator.SetExpression(n - 1, std::string());
}

// The last result of that name counts.
int CInterpreter::FindResult(const char* name)
{
    // Every result is scanned, so with duplicate names the highest index wins; -1 means none.
    // Callers hold m_lock.
    int found = -1;
    for (size_t i = 0; i < m_results.size(); ++i)
        if (m_results[i].name == name)
            found = int(i);
    return found;
}

// ---- the interpreter as a source of values --------------------------------------------------

long CInterpreter::OnMessage(UINT code, long param)
{
    REQUESTITEM* request = a_RequestOf(param);
    if (!request)
        return 0;
    // A tagged index was handed out by KeywordResolve or a find below, and it reads a calculator
    // output.
    if (request->dwIndex & RESULT_REFERENCE)
        return ReadResult(*request);
    // A request that has a keyword but no row yet gets its row looked up once, here.
    if (request->pKeyword && request->dwIndex == 0)
        request->dwIndex = uint32_t(FindKeyword(request->pKeyword));
    if (request->dwOperation == REQ_FIND) {
        const char* key = TextOf(request);
        request->dwIndex = uint32_t(FindKeyword(key));
        // Results are searched only when the keyword is unknown (row 0) and not empty.
        if (request->dwIndex == 0 && *key) {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            const int index = FindResult(key);
            if (index >= 0)
                request->dwIndex = uint32_t(index) | RESULT_REFERENCE;
        }
        return 1;
    }
    // Rows at or past the handler count are refused, so an index from outside never reads past the
    // table.
    if (request->dwIndex >= uint32_t(s_keywordRows))
        return 0;
    const Keyword& entry = s_keywords[request->dwIndex];
    return entry.handler ? entry.handler(request, this) : 0;
}

// A get of a result: answers 1 only when the value differs from what the request holds.
long CInterpreter::ReadResult(REQUESTITEM& request)
{
    if (request.dwOperation != REQ_GET || !request.pValue)
        return 0;
    double value = 0.0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        // The tag bit is cleared to leave the result index, which is the calculator's expression
        // index.
        value = m_calculator.GetOutput(int(request.dwIndex & ~RESULT_REFERENCE));
    }
    switch (request.dwType) {
    case TYPE_INT: {
        auto* held = static_cast<int32_t*>(request.pValue);
        // Truncate goes toward zero and saturates, so 2.7 holds as 2 and NaN as 0.
        const int32_t now = CCalculator::Truncate(value);
        if (*held == now)
            return 0;
        *held = now;
        return 1;
    }
    case TYPE_FLOAT: {
        auto* held = static_cast<float*>(request.pValue);
        const float now = float(value);
        if (SameValue(*held, now))
            return 0;
        *held = now;
        return 1;
    }
    case TYPE_TEXT: {
        auto* held = static_cast<char*>(request.pValue);
        char now[16];
        // The text form is the truncated integer, so -2.7 reads as "-2".
        snprintf(now, sizeof now, "%d", CCalculator::Truncate(value));
        if (strcmp(held, now) == 0)
            return 0;
        strcpy(held, now);
        return 1;
    }
    default:
        return 0;
    }
}

// ---- tree events ----------------------------------------------------------------------------

long CInterpreter::OnSystem(UINT code, long param)
{
    HOSTINFO* object = a_SystemObject(param);
    // The interpreter's own additions and removals are ignored.
    if (!object || object == this)
        return 0;
    if (code == SYSTEM_OBJECT_ADDED) {
        // Asks are collected under the lock and sent after it is released, since each one calls
        // into another object's window.
        struct Ask {
            int slot;
            uint64_t generation;
            HWND window;
            std::string keyword;
        };
        std::vector<Ask> asks;
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            for (size_t i = 0; i < m_requests.size(); ++i) {
                CInterpreterRequest* record = m_requests[i].get();
                // Only unbound records whose object path starts with the added object's name are
                // bound.
                if (!record || record->pBound || record->ObjectHead() != object->GetName())
                    continue;
                record->pBound = object;
                record->dwOperation = REQ_FIND;
                record->dwType = 0;
                // The record is set up as a find of its keyword, with pValue pointing at its own
                // keyword text.
                record->pValue = record->keyword.data();
                record->generation = ++m_generation;
                asks.push_back({int(i) + 1, record->generation, object->m_hWnd, record->keyword});
            }
        }
        for (const Ask& ask : asks)
            if (ask.window)
                AskKeywordIndex(ask.slot, ask.generation, ask.window, ask.keyword);
    } else if (code == SYSTEM_OBJECT_REMOVED) {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        for (auto& record : m_requests) {
            if (!record || record->pBound != object)
                continue;
            record->pBound = nullptr;
            record->dwOperation = REQ_GET;
            // Unbinding bumps the generation, so a poll already under way for this slot discards
            // its answer.
            record->generation = ++m_generation;
        }
    }
    return 0;
}

// ---- the file -------------------------------------------------------------------------------

// Only request and result lines are taken: the file travels with projects, and a run or destroy
// line in it would start the load again or delete the object while it loads.
void CInterpreter::LoadConfiguration()
{
    const std::string path = a_MakeFullTempPathName(FILE_NAME);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return;
    a_ReadLines(path, [this](std::string& line) {
        if (!a_PrepareLine(line))
            return;
        std::string keyword;
        a_GetKeyword(line.c_str(), keyword);
        if (keyword != "request" && keyword != "result") {
            TRACE("Interpreter: line of %s skipped: %.300s\n", FILE_NAME, line.c_str());
            return;
        }
        // Mode 1 keeps the loaded lines from marking the object modified.
        a_LoadLine(this, line.c_str(), 1);
    });
}

// Empty slots and results without an expression are left out, and slot and result numbers are
// kept, so loading the text gives back the same numbering.
std::string CInterpreter::ConfigurationText()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::string text;
    for (size_t i = 0; i < m_requests.size(); ++i) {
        if (const CInterpreterRequest* record = m_requests[i].get())
            text += "request=" + std::to_string(i + 1) + "," + record->objectName + "*" + record->keyword + "\r\n";
    }
    for (size_t i = 0; i < m_results.size(); ++i) {
        const CInterpreterResult& result = m_results[i];
        if (result.expression.empty())
            continue;
        text += "result=" + std::to_string(i + 1) + ",\"" + result.name + "\"," + result.expression + "," +
                result.target + "\r\n";
    }
    return text;
}

// The configuration goes to the interpreter's own file in the temporary directory; the file handle
// passed in is not used. The answer is 0 in every case.
long CInterpreter::OnSave(UINT code, long file)
{
    const std::string text = ConfigurationText();
    const std::string path = a_MakeFullTempPathName(FILE_NAME);
    FilePtr out(OpenPlainFileStream(path.c_str(), "wb"), &fclose);
    if (!out) {
        TRACE("Interpreter: can not write %s\n", path.c_str());
        return 0;
    }
    if (fwrite(text.data(), 1, text.size(), out.get()) != text.size())
        TRACE("Interpreter: writing %s failed\n", path.c_str());
    return 0;
}

long CInterpreter::OnSaveToListCtrl(UINT code, long listView) { return 0; }

long CInterpreter::OnTimer(UINT code, long param) { return 0; }

// ---- lifetime -------------------------------------------------------------------------------

void CInterpreter::AddDialog(HWND dialog)
{
    // A null window and a window already listed are ignored.
    if (dialog && std::find(m_dialogs.begin(), m_dialogs.end(), dialog) == m_dialogs.end())
        m_dialogs.push_back(dialog);
}

void CInterpreter::RemoveDialog(HWND dialog)
{
    m_dialogs.erase(std::remove(m_dialogs.begin(), m_dialogs.end(), dialog), m_dialogs.end());
    if (m_hPropertyWnd == dialog)
        m_hPropertyWnd = nullptr;
}

void CInterpreter::CloseDialogs()
{
    std::vector<HWND> dialogs;
    // The list is swapped out first, so RemoveDialog, if a closing dialog calls it, cannot change
    // the list being walked. The property window is closed as well, even when it was never added.
    dialogs.swap(m_dialogs);
    if (m_hPropertyWnd && std::find(dialogs.begin(), dialogs.end(), m_hPropertyWnd) == dialogs.end())
        dialogs.push_back(m_hPropertyWnd);
    m_hPropertyWnd = nullptr;
    for (HWND dialog : dialogs)
        SendMessage(dialog, WM_CLOSE, 0, 0);
}

void CInterpreter::Delete()
{
    if (m_deleting)
        return;
    // Both guards prevent deleting the object while the worker or StopThread still use it. The
    // relay message deletes it later, after the current call has returned.
    if (m_servingWorker > 0 || m_stopping) {
        // The worker waits for the call on this thread's stack: stop it now, delete afterwards.
        m_running = 0;
        m_wake.notify_all();
        PostMessage(m_relay.get(), CInterpreterRelay::RELAY_DELETE, 0, 0);
        return;
    }
    m_deleting = true;
    CloseDialogs();
    // run=0 stops and joins the worker before the object is detached and deleted; nothing may
    // touch the object after delete.
    a_LoadLine(this, "run=0");
    if (m_pParent)
        a_RemoveHostinfo(m_pParent, this);
    delete this;
}

// ---- the worker -----------------------------------------------------------------------------

void CInterpreter::SetTickSource(std::function<uint64_t()> tick)
{
    // An empty function puts back the steady clock.
    m_tick = tick ? std::move(tick) : std::function<uint64_t()>(&SteadyMilliseconds);
}

void CInterpreter::StartThread()
{
    if (m_stopping) {
        TRACE("Interpreter: not started while its worker is being stopped\n");
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        // A worker that has not yet set m_workerDone is still looping, so it only gets a new run
        // id. A new thread is started only after the finished one is joined.
        if (m_worker.joinable() && !m_workerDone) {
            // Still in its loop (perhaps told to stop from inside one of its calls): it goes on.
            m_running = NextThreadId();
            return;
        }
    }
    if (m_worker.joinable())
        m_worker.join();  // it has left its loop and only returns
    m_workerDone = false;
    m_running = NextThreadId();
    m_worker = std::thread([this] { WorkerMain(); });
}

uint32_t CInterpreter::NextThreadId()
{
    // 0 means stopped, so the serial skips 0 when it wraps around.
    if (++m_threadSerial == 0)
        ++m_threadSerial;
    return m_threadSerial;
}

void CInterpreter::StopThread()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_running = 0;
    }
    {
        // Taking the sleep mutex once means the worker is either waiting, or has not yet checked
        // m_running and will see 0, so the notify below cannot be lost.
        std::lock_guard<std::mutex> sleep(m_sleepMutex);
    }
    m_wake.notify_all();
    // From inside a call the worker waits for, waiting would never end: the worker sees the flag
    // when that call returns and is joined by the next start or the destructor.
    if (!m_worker.joinable() || m_servingWorker > 0 || m_stopping)
        return;
    // While m_stopping is set, a Delete or StartThread reached during the wait postpones or
    // refuses instead of waiting again.
    m_stopping = true;
    a_WaitServing([this] { return m_workerDone.load(); });
    m_worker.join();
    m_stopping = false;
}

void CInterpreter::WorkerMain()
{
    uint64_t lastBeat = m_tick();
    uint64_t lastClock = lastBeat;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        // The calculator's interval is set to the default poll time before the first pass.
        m_calculator.SetInterval(DEFAULT_POLL_MS);
    }
    while (RunPass(lastBeat, lastClock)) {
        ++m_passes;
        SleepBetweenPasses();
    }
}

// One pass: read the bound inputs, send the changed results, advance beat and clock. The lock
// is never held while a call waits for the user-interface thread.
bool CInterpreter::RunPass(uint64_t& lastBeat, uint64_t& lastClock)
{
    std::vector<PollTarget> targets;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_running == 0) {
            // m_workerDone is set under the same lock StartThread checks, so a start either keeps
            // this loop running or sees it finished.
            m_workerDone = true;
            return false;
        }
        for (size_t i = 0; i < m_requests.size(); ++i) {
            const CInterpreterRequest* record = m_requests[i].get();
            if (record && record->pBound)
                targets.push_back({int(i) + 1, record->generation, record->keyword,
                                   record->reread ? std::string() : record->lastValue});
        }
    }
    PollInputs(targets);
    for (const std::string& line : ChangedResultLines())
        a_SendPointer(m_relay.get(), CInterpreterRelay::RELAY_LINE, 0, line.c_str());

    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const uint64_t now = m_tick();
    // The elapsed time goes to the beat on every pass. The clock fields advance once more than 899
    // ms have passed: with passes every 250 ms, on every fourth pass.
    m_calculator.BeatTick(unsigned(now - lastBeat));
    lastBeat = now;
    if (now - lastClock > 899) {
        m_calculator.ClockTick();
        lastClock = now;
    }
    return true;
}

void CInterpreter::PollInputs(const std::vector<PollTarget>& targets)
{
    // One item is reused for every target. Its buffer is zeroed and loaded with the last value,
    // cut to leave a terminating zero.
    auto item = std::make_unique<PollItem>();
    for (const PollTarget& target : targets) {
        item->slot = target.slot;
        item->generation = target.generation;
        item->keyword = target.keyword;
        item->buffer.fill('\0');
        target.lastValue.copy(item->buffer.data(), item->buffer.size() - 1);
        // A zero answer from the relay leaves the input unchanged.
        if (!a_SendPointer(m_relay.get(), CInterpreterRelay::RELAY_POLL, 0, item.get()))
            continue;
        // The object wrote into the buffer, so it is terminated again before it is read as text.
        item->buffer.back() = '\0';
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        CInterpreterRequest* record = Slot(target.slot);
        // The answer is kept only when the slot still has the generation it had when polled.
        if (!record || record->generation != target.generation)
            continue;  // redefined or unbound meanwhile
        record->lastValue = item->buffer.data();
        record->reread = false;
        // The object's text becomes the right side of the input statement in<n>=<text>.
        m_calculator.EvaluateLine("in" + std::to_string(target.slot) + "=" + record->lastValue);
    }
}

// Results whose value changed since it was last sent; a result without expression sends nothing,
// and NaN counts as equal to NaN so it is not sent again on every pass.
std::vector<std::string> CInterpreter::ChangedResultLines()
{
    std::vector<std::string> lines;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (size_t i = 0; i < m_results.size(); ++i) {
        CInterpreterResult& result = m_results[i];
        if (result.expression.empty())
            continue;
        const double value = m_calculator.GetOutput(int(i));
        if (SameValue(value, result.lastSent))
            continue;
        // lastSent is updated before the lines go out, so a line whose send fails is not retried.
        result.lastSent = value;
        lines.push_back(result.target + "=" + ValueText(value));
    }
    return lines;
}

void CInterpreter::SleepBetweenPasses()
{
    std::unique_lock<std::mutex> sleep(m_sleepMutex);
    // The predicate ends the wait as soon as StopThread clears m_running, and it keeps spurious
    // wakeups from cutting the sleep short.
    m_wake.wait_for(sleep, std::chrono::milliseconds(m_pollMs.load()), [this] { return m_running.load() == 0; });
}

// ---- calls run on the user-interface thread for the worker -----------------------------------

LRESULT CInterpreter::ServePoll(PollItem* item)
{
    if (!item)
        return 0;
    HOSTINFO* object = nullptr;
    REQUESTITEM request;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        CInterpreterRequest* record = Slot(item->slot);
        // Runs on the user-interface thread. The slot must be unchanged since the worker read it
        // and must still be bound.
        if (!record || record->generation != item->generation || !record->pBound)
            return 0;
        // An object that left the tree without the tree telling us is not called.
        if (a_FindHostinfo(m_pParent, record->objectName.c_str()) != record->pBound)
            return 0;
        object = record->pBound;
        record->dwOperation = REQ_GET;
        record->dwType = TYPE_TEXT;
        request.dwOperation = REQ_GET;
        request.dwIndex = record->dwIndex;
        request.dwType = TYPE_TEXT;
        request.pValue = item->buffer.data();
        request.pKeyword = item->keyword.c_str();
    }
    LRESULT answer = 0;
    {
        // While the object answers, m_servingWorker is above 0, so a Delete or StopThread reached
        // from inside the call postpones instead of waiting for the worker, which is itself
        // waiting on this call.
        ScopedCount serving(m_servingWorker);
        answer = a_SendObjectRequest(object, &request);
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CInterpreterRequest* record = Slot(item->slot);
    if (record && record->generation == item->generation)
        record->dwIndex = request.dwIndex;
    return answer;
}

LRESULT CInterpreter::ServeLine(const char* line)
{
    if (!line || !m_pParent)
        return 0;
    ScopedCount serving(m_servingWorker);
    // A result line such as "target=value" is loaded into the parent, with the same serving count
    // as ServePoll.
    return a_LoadLine(m_pParent, line);
}

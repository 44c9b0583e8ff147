/*
 * Reads conditions from a file and evaluates them. Each line gives a quoted name, an id, one
 * character that is dropped, a type word and a text. ReadConditionFile parses the lines;
 * ParseCondition then resolves a value condition's object path and keyword to an object and a row,
 * or turns a TIME text into a time rule. EvaluateCondition reads the target's integer or checks
 * the rule against the automation clock, and answers 1 only when the truth changed since its last
 * call. Value conditions keep the path and keyword as lengths into their own text, and Keyword
 * reads the keyword from that text.
 */
#include "Condition.h"

#include "AutomationClock.h"
#include "CEntryBudget.h"
#include "KeywordLine.h"
#include "TextFileLines.h"
#include "TextScanner.h"
#include "TimeRuleText.h"
#include "basalt.h"

#include <algorithm>
#include <array>

namespace {

struct TypeWord {
    const char* word;
    int type;
};

// Matched case-sensitively and in whole; any other word gives CONDITION_NONE.
constexpr TypeWord TYPE_WORDS[] = {
    {"EQUAL", CONDITION_EQUAL},
    {"LOWER", CONDITION_LOWER},
    {"TIME", CONDITION_TIME},
};

constexpr uint32_t FIND_TYPE = 4;
// The most characters of a refused line that its trace shows.
constexpr size_t TRACE_EXCERPT = 80;

int TypeOfWord(std::string_view word)
{
    for (const TypeWord& entry : TYPE_WORDS)
        if (word == entry.word)
            return entry.type;
    return CONDITION_NONE;
}

bool IsValueCondition(int type) { return type == CONDITION_EQUAL || type == CONDITION_LOWER; }

// A part of a condition's text as the C string the framework's calls take, without allocating.
class TextPart {
public:
    // Copies at most CONDITION_TEXT_LIMIT characters and ends them with a NUL, so a longer part is
    // cut.
    explicit TextPart(std::string_view part) { m_text[part.copy(m_text.data(), CONDITION_TEXT_LIMIT)] = '\0'; }
    const char* c_str() const { return m_text.data(); }

private:
    std::array<char, CONDITION_TEXT_LIMIT + 1> m_text;
};

// The keyword's row as the object confirms it; 0 when it does not.
uint32_t FindRow(HOSTINFO* object, std::string_view keyword)
{
    TextPart text(keyword);
    REQUESTITEM find;
    find.dwOperation = REQ_FIND;
    find.dwType = FIND_TYPE;
    find.pValue = const_cast<char*>(text.c_str());
    // An answer of 0 means the object does not confirm the keyword. Otherwise the row is dwIndex
    // when the object filled it, else the answer itself.
    const LRESULT result = a_SendObjectRequest(object, &find);
    if (result == 0)
        return 0;
    return find.dwIndex != 0 ? find.dwIndex : uint32_t(result);
}

void ParseValueCondition(HOSTINFO* root, Condition& condition)
{
    // The text as a C string sees it: it ends at a NUL byte.
    const KeywordLineParts parts = SplitKeywordLine(std::string_view(condition.text.c_str()));
    const TextPart path(parts.objectPath);
    const TextPart keyword(parts.keyword);
    int compare = 0;
    // A value that does not scan leaves the compare value 0.
    TextScanner(parts.value).Int(compare);
    // Cleared first, so a failed look-up leaves no root: HasTarget is then false and evaluation
    // answers 0.
    condition.target = ConditionTarget{};
    condition.target.compareValue = compare;

    HOSTINFO* top = a_FindRootHostinfo(root);
    // The path is looked up from the topmost root, and an empty path finds nothing.
    HOSTINFO* object = parts.objectPath.empty() ? nullptr : a_FindHostinfo(top, path.c_str());
    if (!object) {
        TRACE("condition '%s': no object '%s'\n", condition.name.c_str(), path.c_str());
        return;
    }
    const uint32_t row = FindRow(object, parts.keyword);
    if (row == 0) {
        TRACE("condition '%s': object '%s' has no keyword '%s'\n", condition.name.c_str(), path.c_str(),
              keyword.c_str());
        return;
    }
    condition.target.root = top;
    // Keyword takes the keyword from the text at pathLength + 1, one separator character after the
    // path.
    condition.pathLength = uint8_t(parts.objectPath.size());
    condition.keywordLength = uint8_t(parts.keyword.size());
    condition.target.rowOwner = object;
    condition.target.row = row;
}

// The target as it is now: looked up by path; the row is found again when another object took
// the path. Null while the path names no object that confirms the keyword.
HOSTINFO* CurrentTarget(Condition& condition)
{
    ConditionTarget& target = condition.target;
    // Looked up again on every evaluation, so an object that replaced another under the same path
    // is found.
    HOSTINFO* object = a_FindHostinfo(target.root, TextPart(condition.TargetPath()).c_str());
    // The same object keeps its known row. A different object is asked for the keyword and, when
    // it confirms it, becomes the row's owner.
    if (!object || object == target.rowOwner)
        return object;
    const uint32_t row = FindRow(object, condition.Keyword());
    if (row == 0)
        return nullptr;
    target.row = row;
    target.rowOwner = object;
    return object;
}

bool ValueTruth(Condition& condition, HOSTINFO* target)
{
    // The buffer starts as the compare value, so for EQUAL an answer of 0 (nothing written) means
    // the value equals it.
    int value = condition.target.compareValue;
    REQUESTITEM request;
    request.dwOperation = REQ_GET;
    request.dwIndex = condition.target.row;
    request.dwType = TYPE_INT;
    request.pValue = &value;
    const LRESULT changed = a_SendObjectRequest(target, &request);
    // Integer gets write (and answer nonzero) only when the value differs from the buffer's.
    if (condition.type == CONDITION_EQUAL)
        return changed == 0;
    // When the value equals the compare value nothing is written, the buffer keeps the compare
    // value, and LOWER is false.
    return value < condition.target.compareValue;
}

}  // namespace

bool Condition::HasTarget() const { return IsValueCondition(type) && target.root != nullptr; }

std::string_view Condition::Keyword() const
{
    if (!HasTarget() || keywordLength == 0)
        return {};
    return std::string_view(text).substr(size_t(pathLength) + 1, keywordLength);
}

int FindConditionType(const char* word)
{
    return word ? TypeOfWord(word) : CONDITION_NONE;
}

bool ParseConditionLine(std::string_view line, Condition& condition)
{
    TextScanner scanner(line);
    Condition parsed;
    std::string_view name, typeWord;
    // Only a line without a quoted, non-empty name is refused. A line that fails later still gives
    // a condition, with its name and whatever fields were read.
    if (!scanner.Quoted(name) || name.empty())
        return false;
    parsed.name.assign(name.substr(0, CONDITION_NAME_LIMIT));
    char ignored = 0;
    // The character after the id is read and dropped.
    if (scanner.Int(parsed.id) && scanner.Char(ignored) && scanner.Word(typeWord)) {
        // The word as a C string sees it: it ends at a NUL byte.
        typeWord = typeWord.substr(0, std::min(CONDITION_TYPE_LIMIT, typeWord.find('\0')));
        parsed.type = TypeOfWord(typeWord);
        // The rest of the line, with trailing white space removed, is the condition's text.
        std::string_view text = scanner.Rest();
        while (!text.empty() && TextScanner::IsSpace(text.back()))
            text.remove_suffix(1);
        parsed.text.assign(text.substr(0, CONDITION_TEXT_LIMIT));
        if (parsed.type == CONDITION_NONE)
            TRACE("condition '%s': unknown type '%s'\n", parsed.name.c_str(), std::string(typeWord).c_str());
    }
    // The condition is replaced as a whole only on success; a refused line leaves it as it was.
    condition = std::move(parsed);
    return true;
}

void ParseCondition(HOSTINFO* root, Condition& condition, std::string_view text)
{
    LocalTimeMemo memo;
    ParseCondition(root, condition, text, memo);
}

void ParseCondition(HOSTINFO* root, Condition& condition, std::string_view text, LocalTimeMemo& memo)
{
    // Each parse starts from state 0, so the first evaluation that finds the condition true
    // reports a change, and a false one reports none.
    condition.state = 0;
    if (IsValueCondition(condition.type)) {
        // Path and keyword are kept as lengths into the condition's own text.
        if (text.data() != condition.text.data() || text.size() != condition.text.size())
            condition.text.assign(text.substr(0, CONDITION_TEXT_LIMIT));
        ParseValueCondition(root, condition);
    }
    else if (condition.type == CONDITION_TIME)
        condition.rule = ParseTimeRuleText(text, memo);
}

int EvaluateCondition(Condition* condition)
{
    if (!condition)
        return 0;
    bool truth = false;
    if (IsValueCondition(condition->type)) {
        // An unresolved value condition, or a target that is gone, answers 0 and keeps its state.
        if (!condition->HasTarget())
            return 0;
        HOSTINFO* target = CurrentTarget(*condition);
        if (!target)
            return 0;
        truth = ValueTruth(*condition, target);
    } else if (condition->type == CONDITION_TIME) {
        truth = EvaluateTimeRule(AutomationClock::Current().Now(), condition->rule);
    } else {
        return 0;
    }
    // Answers 1 only on a change: true after false gives 1, and true again gives 0.
    const int state = truth ? 1 : 0;
    if (state == condition->state)
        return 0;
    condition->state = state;
    return 1;
}

// The first condition with that id; with repeated ids the later ones are never found.
Condition* FindConditionById(ConditionList& list, int id)
{
    for (Condition& condition : list)
        if (condition.id == id)
            return &condition;
    return nullptr;
}

// Counts the lines that start with a quoted non-empty name, the only lines that can become
// conditions, so the list is reserved in one step.
size_t CountNamedLines(TextFileLines& file)
{
    size_t named = 0;
    file.ForEach([&named](std::string_view line) {
        std::string_view name;
        named += TextScanner(line).Quoted(name) && !name.empty() ? 1 : 0;
    });
    return named;
}

bool ReadConditionFile(HOSTINFO* root, ConditionList& list, const char* fileName)
{
    TextFileLines file;
    return ReadConditionFile(root, list, fileName, file);
}

bool ReadConditionFile(HOSTINFO* root, ConditionList& list, const char* fileName, TextFileLines& file)
{
    const std::string path = a_MakeFullTempPathName(fileName);
    // An unreadable file leaves the list unchanged and answers false.
    if (!file.Read(path))
        return false;
    // Refilled in place: the memory of the last reading is used again.
    list.clear();
    CEntryBudget budget(path);
    // The budget may stop keeping entries; the lines after it is full are still counted but
    // skipped.
    budget.Reserve(list, CountNamedLines(file));
    LocalTimeMemo memo;
    size_t lineNumber = 0;
    file.ForEach([&](std::string_view line) {
        ++lineNumber;
        if (budget.Full())
            return;
        Condition condition;
        if (!ParseConditionLine(line, condition)) {
            // Blank lines are skipped silently; other refused lines are traced with at most 80
            // characters.
            if (line.find_first_not_of(" \t") != std::string_view::npos)
                TRACE("condition line %zu skipped (expected \"name\" id x TYPE text): %s\n", lineNumber,
                      std::string(line.substr(0, TRACE_EXCERPT)).c_str());
            return;
        }
        // The condition's own text is passed, so the path and keyword lengths index into it.
        ParseCondition(root, condition, condition.text, memo);
        const size_t bytes = CEntryBudget::Bytes<Condition>(condition.name, condition.text);
        budget.Keep(list, std::move(condition), bytes, lineNumber);
    });
    // True even when lines were refused or the budget was full.
    return true;
}

/*
 * Reads "macro.asc" into a list of numbered, named macro records and looks a record up by number.
 * LoadMacroList parses each line with ParseMacroLine and keeps records while the CEntryBudget
 * allows. It traces lines that fail to parse unless they are blank. The list is replaced only when
 * the file could be opened.
 */
#include "MacroRecord.h"

#include "CEntryBudget.h"
#include "TextScanner.h"
#include "basalt.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr size_t TRACE_EXCERPT = 80;

bool IsBlankLine(const std::string& line)
{
    // Returns true for the empty line too, so empty lines are skipped without a trace.
    return std::all_of(line.begin(), line.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

}  // namespace

bool ParseMacroLine(const std::string& line, MacroRecord& record)
{
    TextScanner scanner(line);
    MacroRecord parsed;
    // Both a non-empty quoted name and a number are required. The command that follows is
    // optional.
    if (!scanner.Quoted(parsed.name) || parsed.name.empty() || !scanner.Int(parsed.number))
        return false;
    scanner.Word(parsed.command);  // anything after the command is ignored
    // The caller's record is written only on success; on failure it keeps its old contents.
    record = std::move(parsed);
    return true;
}

bool LoadMacroList(MacroList& list, const char* fileName)
{
    const std::string path = a_MakeFullTempPathName(fileName);
    MacroList loaded;
    CEntryBudget budget(path);
    size_t lineNumber = 0;
    const BOOL opened = a_ReadLines(path, [&](std::string& line) {
        ++lineNumber;
        // Once the budget is full, later lines are still counted but no longer parsed or kept.
        if (budget.Full())
            return;
        MacroRecord record;
        if (ParseMacroLine(line, record)) {
            const size_t bytes = CEntryBudget::Bytes<MacroRecord>(record.name, record.command);
            budget.Keep(loaded, std::move(record), bytes, lineNumber);
        } else if (!IsBlankLine(line)) {
            TRACE("macro line %zu skipped (expected \"name\" number command): %s\n", lineNumber,
                  line.substr(0, TRACE_EXCERPT).c_str());
        }
    });
    // When the file cannot be opened the list keeps its old records, and the partial result is
    // dropped.
    if (!opened)
        return false;
    list = std::move(loaded);
    return true;
}

int FindMacro(const MacroList& list, int number, MacroRecord& out)
{
    for (const MacroRecord& record : list)
        if (record.number == number) {
            out = record;
            return 1;
        }
    // Only the number of `out` is cleared; its name and command keep whatever they held before.
    out.number = 0;
    return 0;
}

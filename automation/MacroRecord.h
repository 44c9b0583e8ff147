#pragma once
// A macro of "macro.asc": a numbered, named keyword line, and the list the document keeps of them.

#include <string>
#include <vector>

struct MacroRecord {
    std::string name;     // may contain blanks
    std::string command;  // one keyword line without blanks; empty when the file gives none
    int number = 0;
};

using MacroList = std::vector<MacroRecord>;

// One line of "macro.asc": "name" number command. False when it yields no name and number.
bool ParseMacroLine(const std::string& line, MacroRecord& record);
// Reads the file of that name in the project's temporary folder. When it cannot be opened the
// list keeps its records (false); otherwise the list becomes the file's macros in file order.
bool LoadMacroList(MacroList& list, const char* fileName);
// Copies the first record with that number out (1); 0 with the out record's number 0 when none.
int FindMacro(const MacroList& list, int number, MacroRecord& out);

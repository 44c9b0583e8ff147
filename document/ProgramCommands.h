#pragma once
// Programs of the system that the document and its dialogs start: configured in the settings
// store, started as an argument vector through the root's launcher, never through a shell.

#include <string>
#include <vector>

class CDocumentHost;

using ProgramCommand = std::vector<std::string>;

// A configured command line as an argument vector: words split at blanks, a word in double
// quotes may hold blanks.
ProgramCommand SplitCommand(const std::string& text);

// The program for `key` of the section "Settings"; `fallback` when the store has no value. An
// empty value switches the program off.
ProgramCommand ConfiguredCommand(const char* key, ProgramCommand fallback);

// Starts `argv` through the root's launcher without waiting; traces, under the name `what`,
// a program that is switched off or cannot start.
void StartProgram(CDocumentHost* root, const char* what, ProgramCommand argv);

// The on-screen keyboard ("OnScreenKeyboard"); the program brings its running window back itself.
void ShowKeyboard(CDocumentHost* root, const char* what);

#pragma once
// Options of the Kelonet command line. Qt's own options (such as -platform) are the application
// object's: they are passed over here, wherever they stand, so that the command line is judged
// (and --help or --version answered) before any display is tried.

#include "EventExportQuery.h"

#include <string>

// The commands on the station's tokens for machines: each does its work in the program folder and
// ends, as --export-events does.
enum class TokenAction { None, Add, List, Revoke };

struct CommandLine {
    std::string programFolder;  // --program-folder DIR; empty = the executable's folder
    std::string settingsFile;   // --settings FILE; empty = the default settings profile
    std::string projectFile;    // the optional file to open
    bool embedded = false;      // --embedded: the embedded panel mode
    bool exportEvents = false;  // --export-events: write the event log as CSV and end
    bool doors = false;         // --doors: print the network doors the settings open and end
    TokenAction tokenAction = TokenAction::None;  // --add-token, --list-tokens, --revoke-token
    std::string tokenName;      // --add-token NAME, --revoke-token NAME
    std::string tokenUser;      // --user USER, with --add-token
    EventExportQuery exportQuery;  // --from, --to, --level, --db, --raw: what the export takes
    std::string error;          // set when the command line cannot be used
    std::string answer;         // --help or --version: the text to print before ending
    std::string display;        // Qt's options that choose the platform or display, as given ("-platform xcb")
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// One line naming the options, for error output.
const char* CommandLineUsage();

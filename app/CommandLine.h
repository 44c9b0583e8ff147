#pragma once
// Options of the Kelonet command line. Qt's own options (such as -platform) are unknown here, so
// a command line that holds them is read again once the application object has taken them out.

#include <string>

struct CommandLine {
    std::string programFolder;  // --program-folder DIR; empty = the executable's folder
    std::string settingsFile;   // --settings FILE; empty = the default settings profile
    std::string projectFile;    // the optional file to open
    bool embedded = false;      // --embedded: the embedded panel mode
    std::string error;          // set when the command line cannot be used
    std::string answer;         // --help or --version: the text to print before ending
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// One line naming the options, for error output.
const char* CommandLineUsage();

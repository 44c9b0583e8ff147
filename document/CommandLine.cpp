/*
 * Turns the program's arguments into a CommandLine. The result has an optional project file, the
 * --embedded flag, and the options listed in kValueOptions, each of which takes the next argument.
 * Parsing stops at the first error, which goes into cl.error with whatever was read before it.
 * After "--", every argument is a project file, even one that starts with "--".
 */
#include "CommandLine.h"

#include <cstring>

namespace {

// Options that take the next argument as their value.
struct ValueOption {
    const char* name;
    // The member of CommandLine that receives the option's value.
    std::string CommandLine::*target;
    const char* missing;
};

constexpr ValueOption kValueOptions[] = {
    {"--program-folder", &CommandLine::programFolder, "--program-folder needs a folder"},
    {"--settings", &CommandLine::settingsFile, "--settings needs a file"},
};

const ValueOption* FindValueOption(const char* arg)
{
    for (const ValueOption& option : kValueOptions)
        if (strcmp(arg, option.name) == 0)
            return &option;
    return nullptr;
}

// The project file: at most one, never empty.
bool TakeProjectFile(CommandLine& cl, const char* arg)
{
    if (arg[0] == '\0')
        cl.error = "empty project file name";
    else if (!cl.projectFile.empty())
        cl.error = "only one project file can be opened";
    else
        cl.projectFile = arg;
    return cl.error.empty();
}

}  // namespace

const char* CommandLineUsage()
{
    return "usage: Kelonet [--program-folder DIR] [--settings FILE] [--embedded] [project]";
}

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine cl;
    bool optionsEnded = false;  // after "--" every argument is a file name
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Anything not starting with "--" is a file, so "-x" is taken as a project file name.
        if (optionsEnded || strncmp(arg, "--", 2) != 0) {
            if (!TakeProjectFile(cl, arg))
                return cl;
        } else if (strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (strcmp(arg, "--embedded") == 0) {
            cl.embedded = true;
        } else if (const ValueOption* option = FindValueOption(arg)) {
            // The value may not be missing or empty: "--settings" as the last argument gives
            // "--settings needs a file". The next argument is taken as it is, so in "--settings
            // --embedded" the settings file is "--embedded".
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                cl.error = option->missing;
                return cl;
            }
            cl.*(option->target) = argv[++i];
        } else {
            cl.error = std::string("unknown option ") + arg;
            return cl;
        }
    }
    return cl;
}

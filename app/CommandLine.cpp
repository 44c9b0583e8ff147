#include "CommandLine.h"

#include <cstring>

CommandLine ParseCommandLine(int argc, char** argv)
{
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (strcmp(arg, "--program-folder") == 0) {
            if (i + 1 >= argc) {
                cl.error = "--program-folder needs a folder";
                return cl;
            }
            cl.programFolder = argv[++i];
        } else if (strcmp(arg, "--embedded") == 0) {
            cl.embedded = true;
        } else if (strncmp(arg, "--", 2) == 0) {
            cl.error = std::string("unknown option ") + arg;
            return cl;
        } else if (cl.projectFile.empty()) {
            cl.projectFile = arg;
        } else {
            cl.error = "only one project file can be opened";
            return cl;
        }
    }
    return cl;
}

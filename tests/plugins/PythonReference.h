#pragma once
// Runs tests/plugins/filter_reference.py and gives its output lines.

#include "PythonInterpreter.h"
#include "RunProgram.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// The script's output for `arguments`, with `input` on its standard input; empty when it failed.
inline std::vector<std::string> FilterReference(const std::vector<std::string>& arguments, const std::string& input = {})
{
    std::vector<std::string> argv{Python().toStdString(), KELONET_SOURCE_DIR "/tests/plugins/filter_reference.py"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ProgramRun run = RunProgram(argv, input);
    if (!run.exited || run.exitCode != 0) {
        std::fputs(run.errors.c_str(), stderr);
        return {};
    }
    std::vector<std::string> lines;
    std::istringstream output(run.output);
    for (std::string line; std::getline(output, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

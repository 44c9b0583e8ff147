/*
 * Splits a project's command line into words and accepts it only when its first word is a plain
 * program path.
 */
#include "SplitCommandLine.h"

#include "CCommandRunner.h"

namespace {

bool IsPlainProgram(const std::string& word)
{
    // Refuses an empty word, a word starting with '-', and any byte below 0x20 or 0x7f.
    if (word.empty() || word.front() == '-')
        return false;
    for (unsigned char c : word)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> words = SplitCommandWords(line);
    // A blank line gives no words and also yields nullopt.
    if (words.empty() || !IsPlainProgram(words.front()))
        return std::nullopt;
    return words;
}

#include "SplitCommandLine.h"

namespace {

bool IsPlainProgram(const std::string& word)
{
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
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    if (words.empty() || !IsPlainProgram(words.front()))
        return std::nullopt;
    return words;
}

#pragma once
// A text file read in one go and handed out line by line as views into that one buffer, the way
// a_ReadLines hands out lines: LF ends a line, a CR right before it is dropped, a line longer than
// LINE_PIECE_SIZE comes in pieces of that size, and a last line without line end is still a line.

#include "basalt.h"

#include <algorithm>
#include <string>
#include <string_view>

class TextFileLines {
public:
    // Replaces the text by the file's bytes, in the memory of the last text where it fits; false (traced)
    // when the file can not be opened or read.
    bool Read(const std::string& fsPath);

    // At least as many as ForEach hands out, for reserving.
    size_t LineCountBound() const;

    template <class F>
    void ForEach(F&& line) const
    {
        std::string_view rest(m_text);
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            const bool last = end == std::string_view::npos;
            std::string_view text = rest.substr(0, last ? rest.size() : end);
            rest.remove_prefix(last ? rest.size() : end + 1);
            if (!text.empty() && text.back() == '\r')
                text.remove_suffix(1);
            if (last && text.empty())
                return;
            do {
                const size_t piece = std::min(text.size(), LINE_PIECE_SIZE);
                line(text.substr(0, piece));
                text.remove_prefix(piece);
            } while (!text.empty());
        }
    }

private:
    std::string m_text;
};

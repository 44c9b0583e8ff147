#pragma once
// A text file handed out line by line as views into one reused buffer, the way a_ReadLines hands
// out lines: LF ends a line, a CR right before it is dropped, a line longer than LINE_PIECE_SIZE
// comes in pieces of that size, and a last line without line end is still a line. The file is
// read in chunks of CHUNK_SIZE, so a large file costs no memory of its size: a reader of a file
// of thousands of lines meets only the pages of one chunk, and those again at the next reading.

#include "CBoundedRead.h"
#include "UniqueFd.h"
#include "basalt.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TextFileLines {
public:
    // Room for a whole piece and its line end, so that every chunk gives at least one line or piece.
    static constexpr size_t CHUNK_SIZE = 64 * 1024;
    static_assert(CHUNK_SIZE >= LINE_PIECE_SIZE + 2);

    // Opens the file and reads it to its end; false (traced) when it can not be opened or read, is
    // larger than the bound of text, or the program is stopped meanwhile.
    bool Read(const std::string& fsPath);

    // Reads the file from its start and hands out its lines.
    template <class F>
    void ForEach(F&& line)
    {
        if (!Rewind())
            return;
        while (!m_rest.empty() || Fill()) {
            const size_t end = m_rest.find('\n');
            if (end == std::string_view::npos && !m_atEnd) {
                // A line longer than a piece goes before its end is read: with two bytes more than a
                // piece and no LF among them, what follows the piece is more than a dropped CR.
                if (m_rest.size() >= LINE_PIECE_SIZE + 2) {
                    line(m_rest.substr(0, LINE_PIECE_SIZE));
                    m_rest.remove_prefix(LINE_PIECE_SIZE);
                } else if (!Fill()) {
                    return;
                }
                continue;
            }
            const bool last = end == std::string_view::npos;
            std::string_view text = m_rest.substr(0, last ? m_rest.size() : end);
            m_rest.remove_prefix(last ? m_rest.size() : end + 1);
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
    bool Rewind();
    // Moves what is left to the buffer's start and reads on behind it; false at the end of the file
    // with nothing read, or on a read error (traced).
    bool Fill();

    UniqueFd m_file;
    std::string m_path;
    std::optional<CBoundedRead> m_reading;  // from the start, since the last Rewind
    std::unique_ptr<char[]> m_buffer;
    std::string_view m_rest;  // in m_buffer: read, not yet handed out
    bool m_atEnd = false;
    bool m_failed = false;
};

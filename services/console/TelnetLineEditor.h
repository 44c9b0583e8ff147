#pragma once
// Turns the bytes a console client sends into command lines, byte by byte from one table:
// carriage return ends a line, Ctrl-C throws it away, backspace removes the last character;
// blanks, quotes, line feed, a few control bytes and the telnet command bytes 240 to 255 are
// dropped. The editor keeps no other state, so no byte sequence can hold back a line's end.
// What it held of a line is wiped once the line is done: a line may hold a password.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class TelnetLineEditor {
public:
    // A line longer than this is discarded when it ends.
    static constexpr size_t LINE_LIMIT = 4095;

    // Called for every completed line; `overlong` when it passed the limit (its text is then
    // what was kept and must not run).
    using LineHandler = std::function<void(const std::string& line, bool overlong)>;

    TelnetLineEditor() = default;
    TelnetLineEditor(const TelnetLineEditor&) = delete;
    TelnetLineEditor& operator=(const TelnetLineEditor&) = delete;
    ~TelnetLineEditor();

    void Feed(const char* data, size_t size, const LineHandler& complete);
    const std::string& Pending() const { return m_line; }

private:
    void FeedByte(unsigned char byte, const LineHandler& complete);

    std::string m_line;
    bool m_overlong = false;
};

#pragma once
// Turns the bytes a console client sends into command lines. Carriage return ends a line,
// Ctrl-C throws it away, backspace removes the last character; blanks, quotes, line feed and
// a few control bytes are dropped. Telnet negotiation (IAC sequences with their option and
// subnegotiation bytes) is dropped whole, so clients that negotiate and clients that do not
// type the same lines.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class TelnetLineEditor {
public:
    // A line longer than this is discarded when it ends.
    static constexpr size_t LINE_LIMIT = 4095;
    // A subnegotiation longer than this is taken as garbage and ends.
    static constexpr size_t SUBNEGOTIATION_LIMIT = 4096;

    // Called for every completed line; `overlong` when it passed the limit (its text is then
    // what was kept and must not run).
    using LineHandler = std::function<void(const std::string& line, bool overlong)>;

    void Feed(const char* data, size_t size, const LineHandler& complete);
    const std::string& Pending() const { return m_line; }

private:
    enum class Mode : uint8_t { Data, Command, Option, Subnegotiation, SubnegotiationCommand };

    void FeedData(unsigned char byte, const LineHandler& complete);
    void FeedNegotiation(unsigned char byte);

    Mode m_mode = Mode::Data;
    size_t m_subnegotiationLength = 0;
    std::string m_line;
    bool m_overlong = false;
};

#pragma once
// Cuts a byte stream into keyword lines: every LF ends a line (a CR before it stays, the line
// parser drops it). A line longer than the window is handed on in pieces of the window's size,
// as the plain-text reader does, so an overlong line never stalls or ends a stream.

#include <cstddef>
#include <functional>
#include <string>

class CLineAssembler {
public:
    using LineSink = std::function<void(const char* line)>;
    static constexpr size_t WINDOW = 4095;  // characters of one piece (the NUL not counted)

    explicit CLineAssembler(LineSink sink);

    void Feed(const char* data, size_t size);
    // Hands on what is still pending; `evenWhenEmpty` hands on an empty rest as well.
    void Finish(bool evenWhenEmpty);

private:
    void Emit();

    LineSink m_sink;
    std::string m_pending;
};

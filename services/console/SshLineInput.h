#pragma once
// The bytes of an SSH session's channel as the console's line editor takes them. A line ends with
// CR (a terminal's Enter), LF (a pipe's line end) or CR LF, each once; DEL, which a terminal sends
// for its erase key, erases as backspace does. For a client with a terminal, which shows only what
// comes back, the typed bytes are echoed.

#include "TelnetLineEditor.h"

#include <string>

class SshLineInput {
public:
    // Feeds the bytes through `editor` to `complete`. With `echo`, what the client's terminal should
    // show of them is appended to it; a line's bytes are echoed as they come, before the line ends.
    void Feed(const char* data, size_t size, TelnetLineEditor& editor, const TelnetLineEditor::LineHandler& complete,
              std::string* echo);

private:
    bool m_afterCr = false;
};

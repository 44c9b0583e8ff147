/*
 * Normalises an SSH channel's bytes for the line editor one at a time: an LF right after a CR is
 * dropped, a lone LF becomes CR and DEL becomes backspace, and the echo is made from the byte
 * after this change.
 */
#include "SshLineInput.h"

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kBackspace = 8;
constexpr char kDelete = 127;

void Echo(char byte, std::string& echo)
{
    // Backspace echoes as back, space, back, which blanks the erased cell; any other control byte,
    // and DEL, echoes nothing.
    if (byte == kCr)
        echo += "\r\n";
    else if (byte == kBackspace)
        echo += "\b \b";
    else if (static_cast<unsigned char>(byte) >= 32 && byte != kDelete)
        echo += byte;
}

}  // namespace

void SshLineInput::Feed(const char* data, size_t size, TelnetLineEditor& editor,
                        const TelnetLineEditor::LineHandler& complete, std::string* echo)
{
    for (size_t i = 0; i < size; ++i) {
        char byte = data[i];
        const bool afterCr = m_afterCr;
        // Kept across Feed calls, so a CR at the end of one packet and an LF at the start of the
        // next still end one line.
        m_afterCr = byte == kCr;
        if (byte == kLf && afterCr)
            continue;
        if (byte == kLf)
            byte = kCr;
        else if (byte == kDelete)
            byte = kBackspace;
        if (echo)
            Echo(byte, *echo);
        editor.Feed(&byte, 1, complete);
    }
}

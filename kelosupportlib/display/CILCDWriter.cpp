/*
 * Builds each display command into one escaped frame, writes it and the optional NUL-terminated
 * text, then waits for one acknowledge byte.
 */
#include "display/CILCDWriter.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uint8_t kFrameStart = 0xAA;

}  // namespace

size_t EscapeILCDCommand(uint8_t* frame, size_t length)
{
    for (size_t i = 1; i < length; ++i) {
        if (frame[i] != kFrameStart)
            continue;
        // Shifting the tail up by one leaves frame[i] doubled. Example: AA 'C' 'K' AA 05 becomes
        // AA 'C' 'K' AA AA 05, length 6.
        std::memmove(frame + i + 1, frame + i, length - i);
        ++length;
        ++i;  // past the inserted byte
    }
    return length;
}

void CILCDWriter::Send(std::initializer_list<uint8_t> command, const std::string* text)
{
    if (Stopped())
        return;
    // Room for the start byte and the command with every argument byte doubled.
    std::array<uint8_t, 2 * 8> frame{kFrameStart};
    std::copy(command.begin(), command.end(), frame.begin() + 1);
    const size_t length = EscapeILCDCommand(frame.data(), command.size() + 1);
    m_port.Write(frame.data(), length);
    // size() + 1 also writes the terminating NUL that c_str provides.
    if (text)
        m_port.Write(reinterpret_cast<const uint8_t*>(text->c_str()), text->size() + 1);
    // Checked again so that a stop requested during the write skips the acknowledge wait.
    if (Stopped())
        return;
    uint8_t acknowledge = 0;
    m_port.Read(&acknowledge, 1);
}

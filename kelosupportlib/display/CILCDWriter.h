#pragma once
// The commands sent to the touch display, one routine per opcode. Each is one frame (0xAA, the
// opcode letters, the arguments: bytes as they are, 16-bit values high byte first) in which every
// later 0xAA is doubled, written in one piece; "DT" writes its text with the NUL behind the frame,
// undoubled. After each command one byte is read back as the display's acknowledge; its value
// does not matter and a missing one costs only the read time-out. Once a stop is requested no
// command is written and no acknowledge waited for, so a display that never answers cannot hold
// its owner for more than the read under way.

#include "CDeviceWorker.h"
#include "display/CSerialPort.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// Doubles every 0xAA of the frame from its second byte on, in place (the buffer has room for the
// doubled bytes); the frame's new length.
size_t EscapeILCDCommand(uint8_t* frame, size_t length);

class CILCDWriter {
public:
    // `reader` is the thread that writes; its stop request ends the writing.
    CILCDWriter(CSerialPort& port, const CDeviceWorker& reader) : m_port(port), m_reader(reader) {}

    void ACB(uint8_t red, uint8_t green, uint8_t blue) { Send({'A', 'C', 'B', red, green, blue}); }
    void ACF(uint8_t red, uint8_t green, uint8_t blue) { Send({'A', 'C', 'F', red, green, blue}); }
    void CK(uint16_t x, uint16_t y) { Send({'C', 'K', High(x), Low(x), High(y), Low(y)}); }
    void De(uint16_t width, uint16_t height) { Send({'D', 'e', High(width), Low(width), High(height), Low(height)}); }
    void DL(uint16_t x, uint16_t y) { Send({'D', 'L', High(x), Low(x), High(y), Low(y)}); }
    void DR(uint8_t style, uint16_t first, uint16_t second)
    {
        Send({'D', 'R', style, High(first), Low(first), High(second), Low(second)});
    }
    void DT(const std::string& text) { Send({'D', 'T'}, &text); }

    bool Stopped() const { return m_reader.StopRequested(); }

private:
    static uint8_t High(uint16_t value) { return uint8_t(value >> 8); }
    static uint8_t Low(uint16_t value) { return uint8_t(value); }
    void Send(std::initializer_list<uint8_t> command, const std::string* text = nullptr);

    CSerialPort& m_port;
    const CDeviceWorker& m_reader;
};

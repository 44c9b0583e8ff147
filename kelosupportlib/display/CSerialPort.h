#pragma once
// A serial port opened by its name for reading and writing by one owner: the name is a plain path
// to a terminal device, or "COMn" ("\\.\COMn"), which the settings map to a device. The line is
// put into raw mode (no echo, no line editing, no character translation); speed, framing and flow
// control stay as the system has them. The settings the port had are restored when it is closed.

#include "UniqueFd.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <termios.h>

class CSerialPort {
public:
    // How long a read waits for the first byte unless a test sets another time.
    static constexpr std::chrono::milliseconds DEFAULT_READ_TIMEOUT{1000};

    CSerialPort() = default;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;
    ~CSerialPort();

    // The device a port name stands for; none (traced) for a name that is no plain path.
    // "COMn" is the settings' value "COMn", else /dev/ttyS<n-1>.
    static std::optional<std::string> DevicePath(const std::string& name);
    // The read time-out of ports opened from now on, for every port of the process; the
    // previous one is answered.
    static std::chrono::milliseconds SetReadTimeout(std::chrono::milliseconds timeout);

    // Opens the port of that name, closing one that is open; false (traced) when the name is no
    // plain path, the device does not exist, is no terminal or is held by another owner.
    bool Open(const std::string& name);
    void Close();
    bool IsOpen() const { return m_fd.IsOpen(); }

    // A descriptor (-1: none) that, once readable, ends the port's waits at once: a read then
    // answers 0 and a write that has to wait fails. The reader's stop signal, so that a line
    // that never answers or never takes a byte cannot hold a stop for the read time-out.
    void SetCancel(int fd) { m_cancel = fd; }

    // Waits up to the read time-out for bytes and reads what has arrived, at most `size`;
    // 0 when none came in time, the wait was cancelled or the port is closed.
    size_t Read(uint8_t* buffer, size_t size);
    // Writes all bytes unless the line takes none for a read time-out or the wait is cancelled;
    // false then or on error.
    bool Write(const uint8_t* bytes, size_t size);

private:
    // Waits up to the read time-out for `events` on the port; false on time-out, cancel or error.
    bool WaitFor(short events) const;

    UniqueFd m_fd;
    int m_cancel = -1;
    std::chrono::milliseconds m_timeout = DEFAULT_READ_TIMEOUT;
    std::optional<termios> m_saved;  // the line settings found at opening
};

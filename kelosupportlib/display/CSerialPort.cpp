/*
 * Maps a port name to a device and opens it non-blocking. It checks that the device is a terminal,
 * takes an exclusive lock and switches the line to raw mode, keeping the earlier settings for
 * Close to restore. Reads and writes never block inside the system calls: WaitFor polls the port,
 * together with the optional cancel descriptor, for up to the time-out that Open copied from
 * g_readTimeout.
 */
#include "display/CSerialPort.h"

#include "CSettingsProfile.h"
#include "KeloSupportSettings.h"
#include "basalt.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string_view>
#include <utility>

#include <strings.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Process-wide and atomic so SetReadTimeout may run on any thread; each port copies it only in
// Open, so a change leaves ports that are already open as they are.
std::atomic<int> g_readTimeout{int(CSerialPort::DEFAULT_READ_TIMEOUT.count())};

// A non-empty text without control characters or '"' that does not begin with '-'.
bool IsPlainPath(const std::string& name)
{
    if (name.empty() || name.front() == '-')
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '"')
            return false;
    return true;
}

// n of a name "COMn" or "\\.\COMn" (any case, n from 1 to 999); 0 for any other name.
int ComNumber(const std::string& name)
{
    std::string_view text = name;
    if (text.starts_with(R"(\\.\)"))
        text.remove_prefix(4);
    // A length of 4 to 6 allows one to three digits after "COM", and a leading '0' (COM0, COM01)
    // is refused. Example: \\.\com12 loses its prefix and gives 12.
    if (text.size() < 4 || text.size() > 6 || strncasecmp(text.data(), "COM", 3) != 0 || text[3] == '0')
        return 0;
    int number = 0;
    for (char digit : text.substr(3)) {
        if (digit < '0' || digit > '9')
            return 0;
        number = number * 10 + (digit - '0');
    }
    return number;
}

// The pattern with its placeholder replaced by the number.
std::string Numbered(std::string pattern, std::string_view placeholder, int number)
{
    // Only the first occurrence is replaced; a pattern without the placeholder comes back
    // unchanged.
    if (const size_t at = pattern.find(placeholder); at != std::string::npos)
        pattern.replace(at, placeholder.size(), std::to_string(number));
    return pattern;
}

// Raw input and output; the speed, framing and flow control bits stay as they are.
termios RawSettings(termios settings)
{
    settings.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
    settings.c_oflag &= ~tcflag_t(OPOST);
    settings.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag |= CREAD;
    // With VMIN and VTIME at 0, read returns at once with whatever is buffered; all waiting is
    // done by poll in WaitFor.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    return settings;
}

}  // namespace

CSerialPort::~CSerialPort() { Close(); }

std::optional<std::string> CSerialPort::DevicePath(const std::string& name)
{
    if (!IsPlainPath(name)) {
        TRACE("Serial port \"%s\" refused: not a plain path\n", name.c_str());
        return std::nullopt;
    }
    const int number = ComNumber(name);
    // Any name that is not COMn is used as the path itself.
    if (number == 0)
        return name;
    const ProfileSetting& port = KeloSupportSettings::COM_PORT;
    // Example: for COM3 the key's "<n>" becomes 3 and the fallback's "<n-1>" becomes 2.
    return CSettingsProfile::ReadString(CSettingsProfile::SECTION, Numbered(port.key, "<n>", number),
                                        Numbered(port.fallback, "<n-1>", number - 1));
}

std::chrono::milliseconds CSerialPort::SetReadTimeout(std::chrono::milliseconds timeout)
{
    return std::chrono::milliseconds(g_readTimeout.exchange(int(timeout.count())));
}

bool CSerialPort::Open(const std::string& name)
{
    Close();
    const std::optional<std::string> path = DevicePath(name);
    if (!path)
        return false;
    // Non-blocking: opening does not wait for the modem lines, and a stalled line holds no write.
    UniqueFd port(open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    const int fd = port.Get();
    if (!port.IsOpen()) {
        TRACE("Serial port %s: %s\n", path->c_str(), strerror(errno));
        return false;
    }
    struct stat info {};
    termios settings{};
    const char* refusal = nullptr;
    // The lock is taken before the settings change, so a port held by another owner is not
    // altered. settings keeps the values from before raw mode, and Close restores them.
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || !isatty(fd) || tcgetattr(fd, &settings) != 0)
        refusal = "not a terminal device";
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        refusal = "in use by another owner";
    else if (const termios raw = RawSettings(settings); tcsetattr(fd, TCSANOW, &raw) != 0)
        refusal = "cannot be set to raw mode";
    if (refusal) {
        TRACE("Serial port %s: %s\n", path->c_str(), refusal);
        return false;
    }
    // The descriptor moves into m_fd only after every check has passed, so a refused port never
    // reports IsOpen.
    m_fd = std::move(port);
    m_saved = settings;
    m_timeout = std::chrono::milliseconds(g_readTimeout.load());
    return true;
}

void CSerialPort::Close()
{
    if (!m_fd.IsOpen())
        return;
    if (m_saved)
        tcsetattr(m_fd.Get(), TCSANOW, &*m_saved);
    m_fd.Reset();
    m_saved.reset();
}

bool CSerialPort::WaitFor(short events) const
{
    pollfd waits[2] = {{m_fd.Get(), events, 0}, {m_cancel, POLLIN, 0}};
    int ready;
    do
        ready = poll(waits, m_cancel >= 0 ? 2 : 1, int(m_timeout.count()));
    while (ready < 0 && errno == EINTR);
    // The cancel descriptor wins when both are ready. An error or hang-up on the port that is not
    // among the events also gives false. With no cancel descriptor only the first entry is polled,
    // and waits[1].revents stays 0.
    return ready > 0 && !waits[1].revents && (waits[0].revents & events);
}

size_t CSerialPort::Read(uint8_t* buffer, size_t size)
{
    if (!m_fd.IsOpen() || size == 0 || !WaitFor(POLLIN))
        return 0;
    const ssize_t count = read(m_fd.Get(), buffer, size);
    // A single read follows the wait; a read error or end of file gives 0, just as a time-out
    // does.
    return count > 0 ? size_t(count) : 0;
}

bool CSerialPort::Write(const uint8_t* bytes, size_t size)
{
    if (!m_fd.IsOpen())
        return false;
    while (size > 0) {
        const ssize_t written = write(m_fd.Get(), bytes, size);
        if (written > 0) {
            bytes += written;
            size -= size_t(written);
            continue;
        }
        // A zero-byte write, EAGAIN or EINTR waits for room. Each wait may take the full time-out,
        // so a slow line can keep Write busy longer than one time-out in all.
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (!WaitFor(POLLOUT))
            return false;
    }
    return true;
}

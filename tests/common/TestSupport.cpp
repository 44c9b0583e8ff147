/*
 * Test fixtures that point the framework at a fresh program folder, tick count, trace sink or
 * dialog handlers while they live, and put the previous ones back when they go. TempProgramFolder
 * saves the framework's program folder before setting its own, and its destructor restores that
 * folder before deleting the tree. The wait helpers poll a condition and either process Qt events
 * or only yield, so a test can choose whether sends to the user-interface thread are served. The
 * remaining functions read and write files, list temporary files, build a small PNG and take
 * process ids that scripts write.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

TempProgramFolder::TempProgramFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kelonet-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    m_path = made ? made : pattern;
    // Every sub-folder is created up front, so code under test that writes into one of them finds
    // it there.
    for (const char* sub : {"Temp", "Spool", "Log", "Menu", "Dialogs", "Bitmaps", "Controls", "Devices", "Interfaces"})
        fs::create_directories(fs::path(m_path) / sub);
    m_previous = a_GetProgramFolder();
    a_SetProgramFolder(m_path);
}

TempProgramFolder::~TempProgramFolder()
{
    a_SetProgramFolder(m_previous);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_path, ec);
}

void TempProgramFolder::write(const std::string& relative, const std::string& content) const
{
    fs::path p = fs::path(m_path) / relative;
    // Creating the parent folders lets `relative` name a file in a sub-folder that does not exist
    // yet; the ofstream truncates any earlier content.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> TemporaryFilesBeside(const std::string& target)
{
    const fs::path path(target);
    const std::string prefix = path.filename().string() + ".";
    const std::string suffix = ".tmp";
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder sets `ec` and yields no entries, so the result is then empty.
    for (const auto& entry : fs::directory_iterator(path.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        // The length test lets the dot of the prefix and the dot of the suffix be one character:
        // for target "a.ini" the prefix is "a.ini." (6) and the suffix ".tmp" (4), so "a.ini.tmp",
        // of length 9 = 6 + 4 - 1, is counted as well as "a.ini.X.tmp".
        if (name.size() >= prefix.size() + suffix.size() - 1 && name.rfind(prefix, 0) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string TempProgramFolder::read(const std::string& relative) const
{
    return ReadFile((fs::path(m_path) / relative).string());
}

void TempProgramFolder::installTestModule(const std::string& name, const std::string& subfolder) const
{
    fs::path target = fs::path(m_path) / subfolder;
    fs::create_directories(target);
    // Overwriting lets a test install the same module twice; copy_file throws when the built
    // module is missing.
    fs::copy_file(fs::path(TEST_MODULE_DIR) / (name + ".so"), target / (name + ".so"),
                  fs::copy_options::overwrite_existing);
}

ManualTickSource::ManualTickSource(uint32_t start)
    : m_now(start), m_previous(a_SetTickSource([this] { return m_now.load(); }))
{
}

ManualTickSource::~ManualTickSource()
{
    a_SetTickSource(std::move(m_previous));
}

TraceCollector::TraceCollector()
{
    // Lines are appended under the mutex, so lines(), contains() and clear() can run while other
    // threads trace.
    a_SetTraceSink([this](HWND, const std::string& text) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(text);
    });
}

TraceCollector::~TraceCollector() { a_SetTraceSink(nullptr); }

std::vector<std::string> TraceCollector::lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

bool TraceCollector::contains(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& line : m_lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

void TraceCollector::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // A negative time-out, such as UNTIL_DONE, never expires; `done` is checked first, so a
        // condition that already holds returns true without processing any events.
        if (timeoutMs >= 0 && timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool waitWithoutServing(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timeoutMs >= 0 && timer.elapsed() > timeoutMs)
            return false;
        // No events are processed here, so a send queued to this thread stays pending for as long
        // as the wait lasts.
        std::this_thread::yield();
    }
    return true;
}

bool waitForQueuedSend(int timeoutMs)
{
    return waitWithoutServing([] { return a_PendingSendCount() != 0; }, timeoutMs);
}

std::string PngClaiming(uint32_t width, uint32_t height)
{
    auto bigEndian = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char byte : body) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        // The length counts the data only, and the CRC-32 covers the type and the data but not the
        // length, inverted at the end.
        return bigEndian(uint32_t(data.size())) + body + bigEndian(~crc);
    };
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", bigEndian(width) + bigEndian(height) + std::string("\x08\x02\x00\x00\x00", 5)) +
           chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", "");
}

int takeWrittenPid(const TempProgramFolder& folder, const std::string& file, int timeoutMs)
{
    // Waiting for the newline means the whole line has arrived before stoi reads the leading
    // digits.
    if (!pumpUntil([&] { return folder.read(file).find('\n') != std::string::npos; }, timeoutMs))
        return 0;
    const int pid = std::stoi(folder.read(file));
    // Emptying the file makes the next call wait for a new line rather than read the same id
    // again.
    folder.write(file, "");
    return pid;
}

std::tm localNoon(int year, int month, int day)
{
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = 12;
    // mktime normalizes the fields and fills the weekday and the day of the year; its returned
    // time is not needed. A day past the month's end rolls over, so day 32 of month 1 becomes day
    // 1 of month 2.
    mktime(&date);
    return date;
}

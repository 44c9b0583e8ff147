#pragma once
// The python peer of the project transfer service (update_peer.py) run as a process, and a few
// helpers around the receiver's folder.

#include "PythonInterpreter.h"
#include "RunProgram.h"
#include "TestSupport.h"

#include <QStringList>

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace updatetest {

// The arguments of a program run: the program, then `arguments`.
inline std::vector<std::string> ProgramArguments(const QString& program, const QStringList& arguments)
{
    std::vector<std::string> argv{program.toStdString()};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    return argv;
}

// One run of the peer; the destructor ends it when it still runs.
class Peer {
public:
    explicit Peer(const QStringList& arguments)
        : m_process(ProgramArguments(
              Python(), QStringList{QString(KELONET_SOURCE_DIR) + "/tests/services/update_peer.py"} + arguments))
    {
    }

    // The next line the peer prints, trimmed ("" when it ends first).
    std::string ReadLine(int timeoutMs = UNTIL_DONE)
    {
        std::string line;
        m_process.ReadLine(line, timeoutMs);
        return QString::fromStdString(line).trimmed().toStdString();
    }
    // Lets a paused sender go on.
    void Continue() { m_process.Write("go\n"); }
    // Waits for the end; true on a clean exit.
    bool Finish(int timeoutMs = UNTIL_DONE) { return m_process.Wait(timeoutMs) && m_process.Succeeded(); }
    std::string Errors() const { return m_process.Errors(); }

private:
    ChildProgram m_process;
};

inline QStringList SendArguments(uint16_t port, const std::string& path, const std::string& dataFile)
{
    return {"send", "--port", QString::number(port), "--path", QString::fromStdString(path), "--data",
            QString::fromStdString(dataFile)};
}

inline std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

inline void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// Names of the entries of a folder, hidden ones included.
inline std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Threads of this process.
inline size_t ThreadCount()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

} // namespace updatetest

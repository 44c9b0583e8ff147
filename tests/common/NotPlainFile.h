#pragma once
// Something other than a plain file, made where the program writes a file of its own. The pipe's
// read end is held open here: a writer that opens the pipe then goes through at once and what it
// wrote can be seen, where without a reader its open would block for ever.

#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class NotPlainFile {
public:
    enum class Kind { Pipe, Device, Folder };
    static constexpr Kind KINDS[] = {Kind::Pipe, Kind::Device, Kind::Folder};

    NotPlainFile(const std::string& path, Kind kind) : m_path(path), m_kind(kind)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        switch (kind) {
        case Kind::Pipe:
            mkfifo(path.c_str(), 0600);
            m_reader.Reset(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
            break;
        case Kind::Device:
            std::filesystem::create_symlink("/dev/null", path);
            break;
        case Kind::Folder:
            std::filesystem::create_directory(path);
            break;
        }
    }

    const char* Name() const { return m_kind == Kind::Pipe ? "pipe" : m_kind == Kind::Device ? "device" : "folder"; }
    // False when something stood at the path already.
    bool IsMade() const
    {
        struct stat st;
        if (lstat(m_path.c_str(), &st) != 0)
            return false;
        switch (m_kind) {
        case Kind::Pipe:
            return S_ISFIFO(st.st_mode) && m_reader.IsOpen();
        case Kind::Device:
            return S_ISLNK(st.st_mode);
        case Kind::Folder:
            return S_ISDIR(st.st_mode);
        }
        return false;
    }

    // What has been written into the pipe so far.
    std::string Received() const
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while (m_reader.IsOpen() && (n = read(m_reader.Get(), buffer, sizeof buffer)) > 0)
            text.append(buffer, size_t(n));
        return text;
    }

private:
    std::string m_path;
    Kind m_kind;
    UniqueFd m_reader;
};
